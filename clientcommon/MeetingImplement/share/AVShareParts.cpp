/*
 * Plugs AVShareComponent into the meeting's table of part factories. One hook builds a component
 * and runs its Init before handing it out; the other takes a tagged device change and routes it to
 * the component's matching On... method. The tag decides which field of the change is read, so a
 * change must fill the field that belongs to its kind.
 */
#include "share/AVShareParts.h"

#include "runtime/MeetingPartFactories.h"
#include "share/AVShareComponent.h"

namespace meetingcore {

namespace {

void ApplyDeviceChange(AVShareComponent* av, const AVShareDeviceChange& c) {
    if (!av) return;
    switch (c.kind) {
        case AVShareDeviceChange::SET_ENABLE_CAP_DEVICE: av->OnSetEnableCapDevice(c.enable); break;
        case AVShareDeviceChange::SET_CAP_VOLUME: av->OnSetCapVolume(c.value); break;
        case AVShareDeviceChange::APPLY_CAP_DEVICE: av->OnApplyCapDevice(c.value); break;
        case AVShareDeviceChange::SET_ENABLE_PLAY_DEVICE: av->OnSetEnablePlayDevice(c.enable); break;
        case AVShareDeviceChange::SET_PLAY_VOLUME: av->OnSetPlayVolume(c.value); break;
        case AVShareDeviceChange::APPLY_PLAY_DEVICE: av->OnApplyPlayDevice(c.value); break;
        case AVShareDeviceChange::APPLY_AUDIO_PARAM:
            // The audio and video parameters travel as pointers and are dereferenced here, so a
            // change that carries none is dropped.
            if (c.audio) av->OnApplyAudioParam(*c.audio);
            break;
        case AVShareDeviceChange::SET_ENABLE_VIDEO: av->OnSetEnableVideo(c.enable); break;
        case AVShareDeviceChange::SET_DEFAULT_VIDEO_DEVICE: av->OnSetDefaultVideoDevice(c.id); break;
        case AVShareDeviceChange::APPLY_VIDEO_PARAM:
            if (c.video) av->OnApplyVideoParam(c.id, *c.video);
            break;
    }
}

}  // namespace

void InstallAVSharePart(MeetingPartFactories* parts) {
    InstallPart(&parts->av_share,
                [](commonutil::MessageDispatcher* dispatcher, MeetingDataContainer* data) -> AVShareComponent* {
                    auto* av = new AVShareComponent();
                    // Any result other than 0 is a failure, positive codes included, and the
                    // half-built component is deleted.
                    if (av->Init(dispatcher, data) != 0) {
                        delete av;
                        return nullptr;
                    }
                    return av;
                });
    parts->av_share.device_change = ApplyDeviceChange;
}

}  // namespace meetingcore
