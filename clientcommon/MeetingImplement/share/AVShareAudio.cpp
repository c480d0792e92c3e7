// The audio half of the share component: remote channels into playback
// sources, the microphone as send source, device operations, stored audio
// parameters and audio device changes.
#include <memory>
#include <utility>

#include "CommonUtil/MessageDispatcher.h"
#include "MeetingCore/ILocalAVDevice.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IUserManager.h"
#include "devices/AppAVDevice.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/AppComponent.h"
#include "runtime/AppConfig.h"
#include "runtime/CVApplication.h"
#include "share/AVShareComponent.h"

namespace meetingcore {

namespace {

typedef std::pair<RVStringVector, RVStringVector> NameListPair;  // {added, removed}

// An index past the end gives an empty name instead of failing. This also covers a negative index
// cast to unsigned: -1 arrives as 4294967295, which is beyond the list.
RV_STRING NameAt(const RVStringVector& list, RV_UINT32 index) {
    return index < list.size() ? list[index] : RV_STRING();
}

// Exact comparison; the first match wins, so two devices with the same name both resolve to the
// lower index. -1 means the name is not in the list, and callers test for it before they touch a
// device.
int IndexOf(const RVStringVector& list, const RV_STRING& name) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

IAudioDevice* AVShareComponent::GetAudioDevice() { return m_local_audio_device.container.device; }

// Starts (state 2) or stops (any other state) playback of one remote audio channel. The result is
// the playback source concerned, 0 when there was none. On a stop it is the id just destroyed: if
// channel 1 held source 7, the first stop returns 7 and leaves 0 in the entry, and a second stop
// returns 0 without calling the transport.
RV_UINT32 AVShareComponent::RecvAudio(RV_UINT32 mixUserId, const RoomUserInfo* info, BYTE state, BYTE channel) {
    CVC_LOG_A("%s()\n", "RecvAudio");
    IAudioDevice* device = m_local_audio_device.container.device;
    if (!AVMPCall::IsValid(m_avutil) || !device) {
        CVC_LOG_A("AVShareComponent::RecvAudio Fail.\n");
        return 0;
    }
    if (!info) {
        CVC_LOG_A("AVShareComponent::RecvAudio info == nullptr.\n");
        // Without a user record there is no source id to look up, so a stop goes to the transport
        // under the raw user id, and a start is ignored.
        if (state != 2) {
            AVMPCall::StopRecvMedia(m_avutil, mixUserId, MEDIA_TYPE_AUDIO, channel);
            OnRecordReceiveMedia(mixUserId, MEDIA_TYPE_AUDIO, 0, false);
        }
        return 0;
    }
    IUserManager* users = Users();
    // The local user's own sound must not be played back to them, so no source is made for it.
    if (users && info->id == users->GetLocalUserID()) {
        CVC_LOG_A("AVShareComponent::RecvAudio is LocalUser.\n");
        return 0;
    }
    // The edits below go to a copy; they take effect when ModifyUser stores it.
    RoomUserInfo user = *info;
    RV_UINT32 source = 0;
    if (state == 2) {
        // Indexing inserts a 0 entry for a channel not seen before, so 0 covers both "new" and
        // "stopped earlier". A repeated start finds a non-zero entry and reuses that source rather
        // than creating a second one.
        RV_UINT32& entry = user.audio_channel.source[channel];
        if (entry == 0) {
            entry = device->CreatePlaySource(1, 0);
            // Channel 0 is mirrored in the source_id and state fields as well as in the map; both
            // places have to be kept in step here and in the stop branch.
            if (channel == 0) {
                user.audio_channel.source_id = entry;
                user.audio_channel.state = state;
            }
            CVC_LOG_A("AVShareComponent::RecvAudio User Source [%d,%d] source id:%d.\n", user.id, channel, entry);
        }
        source = entry;
    } else {
        // A lookup with find rather than indexing, so that stopping an unknown channel does not
        // add an entry for it.
        auto it = user.audio_channel.source.find(channel);
        if (it != user.audio_channel.source.end()) {
            if (channel == 0) {
                user.audio_channel.source_id = 0;
                user.audio_channel.state = state;
            }
            source = it->second;
            it->second = 0;
            // Never received: nothing to destroy or to stop.
            if (source != 0) device->DestroyPlaySource(source);
            CVC_LOG_A("AVShareComponent::RecvAudio Remove User Source [%d,%d] source id:%d.\n", user.id, channel,
                      source);
        }
    }
    if (users) users->ModifyUser(user.id, user);
    // Reached with 0 when the source could not be created or the channel had none; the transport
    // and the recording are then left alone, although the user record has been written.
    if (source == 0) return 0;
    if (state == 2) {
        AVMPCall::StartRecvMedia2(m_avutil, user.id, MEDIA_TYPE_AUDIO, channel, source, CHANNELTYPE_UNRELIABLE);
    } else {
        AVMPCall::StopRecvMedia(m_avutil, user.id, MEDIA_TYPE_AUDIO, channel);
    }
    OnRecordReceiveMedia(user.id, MEDIA_TYPE_AUDIO, channel, state == 2);
    return source;
}

// Tells the transport to pause or resume one channel. The playback source and the user's record
// are not touched here, unlike a stop through RecvAudio.
void AVShareComponent::PauseAudio(RV_UINT32 user, BYTE audio, bool pause) {
    CVC_LOG_A("%s()\n", "PauseAudio");
    if (!m_avutil) {
        CVC_LOG_A("AVShareComponent::PauseAudio Fail :%d.\n", pause);
        return;
    }
    CVC_LOG_A("AVShareComponent::PauseAudio [%d,%d]:pause:%d.\n", user, audio, pause);
    AVMPCall::PauseRecvMedia(m_avutil, user, MEDIA_TYPE_AUDIO, audio, pause ? 1 : 0);
}

// This and the setters that follow pass the request to the local device hub and do nothing without
// one. They write no settings themselves; the OnApply and OnSet methods further down do that.
bool AVShareComponent::SetAudioDeviceParam(const AudioParam& param) {
    CVC_LOG_A("%s()\n", "SetAudioDeviceParam");
    return LocalAV() ? LocalAV()->ApplyAudioParam(param) : false;
}

void AVShareComponent::SetEnableCapDevice(bool bEnable) {
    CVC_LOG_A("%s()\n", "SetEnableCapDevice");
    if (LocalAV()) LocalAV()->SetEnableCapDevice(bEnable);
}

void AVShareComponent::SetCapVolume(RV_UINT32 nVolume) {
    CVC_LOG_A("%s()\n", "SetCapVolume");
    if (LocalAV()) LocalAV()->SetCapVolume(nVolume);
}

void AVShareComponent::SelectCapDevice(RV_UINT32 nDevIndex) {
    CVC_LOG_A("%s()\n", "SelectCapDevice");
    if (LocalAV()) LocalAV()->SelectCapDevice(nDevIndex);
}

void AVShareComponent::SetEnablePlayDevice(bool bEnable) {
    CVC_LOG_A("%s()\n", "SetEnablePlayDevice");
    if (LocalAV()) LocalAV()->SetEnablePlayDevice(bEnable);
}

void AVShareComponent::SetPlayVolume(RV_UINT32 nVolume) {
    CVC_LOG_A("%s()\n", "SetPlayVolume");
    if (LocalAV()) LocalAV()->SetPlayVolume(nVolume);
}

void AVShareComponent::SelectPlayDevice(RV_UINT32 nDevIndex) {
    CVC_LOG_A("%s()\n", "SelectPlayDevice");
    if (LocalAV()) LocalAV()->SelectPlayDevice(nDevIndex);
}

void AVShareComponent::SetPlaySoftMute(bool bMute) {
    CVC_LOG_A("%s()\n", "SetPlaySoftMute");
    if (LocalAV()) LocalAV()->SetPlaySoftMute(bMute);
}

// Finds the stored devices again by name after the name lists have changed, because a device's
// index can shift while its name stays. With "Mic B" stored at index 1 and a list that now holds
// just "Mic B", the lookup gives 0: capture is stopped, started on 0, and 0 is stored.
void AVShareComponent::RestartAudioDevice() {
    CVC_LOG_A("%s()\n", "RestartAudioDevice");
    IAudioDevice* device = m_local_audio_device.container.device;
    IMeetingConfig* config = Config();
    IUserManager* users = Users();
    if (!device || !config || !users) return;
    const RoomUserInfo* local = users->GetLocalUser();
    RoomUserInfo user = local ? *local : RoomUserInfo();
    const AudioParam* stored = config->ReadAudioParam();
    AudioParam param = stored ? *stored : AudioParam();
    bool changed = false;
    int cap = GetAudioDeviceIndexByName(param.cap_dev_name.c_str(), true);
    // A missing device (-1) or an unmoved one is left as it is, which avoids interrupting the
    // sound for nothing.
    if (cap >= 0 && cap != param.cap_dev_index) {
        CVC_LOG_A("UpdateAudioDevice Cap Index = %d.\n", cap);
        device->StopCapture();
        device->StartCapture(cap);
        param.cap_dev_index = cap;
        // The user record gets the capture index too; the playback index goes to the stored
        // parameters alone.
        user.audio_channel.cap_dev_index = cap;
        changed = true;
    }
    int play = GetAudioDeviceIndexByName(param.play_dev_name.c_str(), false);
    if (play >= 0 && play != param.play_dev_index) {
        CVC_LOG_A("UpdateAudioDevice Play Index = %d.\n", play);
        device->StopPlay();
        device->StartPlay(play);
        param.play_dev_index = play;
        changed = true;
    }
    // When neither device moved, the store and the user record are not written.
    if (!changed) return;
    config->WriteAudioParam(param);
    users->ModifyUser(users->GetLocalUserID(), user);
}

// Searches the name lists cached in m_local_audio_device, not the system, so the answer is as
// recent as the last refresh of that copy.
int AVShareComponent::GetAudioDeviceIndexByName(const TCHAR* name, bool is_capture) {
    CVC_LOG_A("%s()\n", "GetAudioDeviceIndexByName");
    if (!name) return -1;
    const LocalAudioInfo::Container& c = m_local_audio_device.container;
    return IndexOf(is_capture ? c.capture_device_name_list : c.play_device_name_list, name);
}

// The device lists are replaced, but param->param keeps the caller's values when no audio
// parameters are stored.
void AVShareComponent::BuildRemoteAudioParam(RemoteAudioParam* param) {
    CVC_LOG_A("%s()\n", "BuildRemoteAudioParam");
    if (!param) return;
    param->cap_device_list.clear();
    param->play_device_list.clear();
    const LocalAudioInfo::Container& c = m_local_audio_device.container;
    param->cap_device_list.assign(c.capture_device_name_list.begin(), c.capture_device_name_list.end());
    param->play_device_list.assign(c.play_device_name_list.begin(), c.play_device_name_list.end());
    IMeetingConfig* config = Config();
    const AudioParam* stored = config ? config->ReadAudioParam() : nullptr;
    if (stored) param->param = *stored;
}

int AVShareComponent::GetCapDeviceCount() {
    CVC_LOG_A("%s()\n", "GetCapDeviceCount");
    return static_cast<int>(m_local_audio_device.container.capture_device_name_list.size());
}

int AVShareComponent::GetPlayDeviceCount() {
    CVC_LOG_A("%s()\n", "GetPlayDeviceCount");
    return static_cast<int>(m_local_audio_device.container.play_device_name_list.size());
}

void AVShareComponent::OnSetEnableCapDevice(bool /*enable*/) {}

// Records the chosen microphone in two places: index and name in the audio parameters, and the
// name alone in the user's default devices. Each record is read, changed in a copy and written
// back whole, so its other fields survive; a missing record starts from defaults.
void AVShareComponent::OnApplyCapDevice(RV_UINT32 index) {
    IMeetingConfig* config = Config();
    if (!config) return;
    // An index outside the list yields an empty name, which is then stored in both records.
    const RV_STRING name = NameAt(m_local_audio_device.container.capture_device_name_list, index);
    const AudioParam* stored = config->ReadAudioParam();
    AudioParam param = stored ? *stored : AudioParam();
    param.cap_dev_index = static_cast<RV_INT32>(index);
    param.cap_dev_name = name;
    config->WriteAudioParam(param);
    const UserDefaultAVDevice* defaults = config->ReadUserDefaultAVDevice();
    UserDefaultAVDevice device = defaults ? *defaults : UserDefaultAVDevice();
    device.audio_capture = name;
    config->WriteUserDefaultAVDevice(device);
}

// Replaces the capture volume in a copy of the stored parameters, so the device choice and the
// processing flags keep their values.
void AVShareComponent::OnSetCapVolume(RV_UINT32 volume) {
    IMeetingConfig* config = Config();
    if (!config) return;
    const AudioParam* stored = config->ReadAudioParam();
    AudioParam param = stored ? *stored : AudioParam();
    param.cap_volume = static_cast<RV_INT32>(volume);
    config->WriteAudioParam(param);
}

// The flag itself is not stored; the listener learns of the switch through the same notification
// as a volume change.
void AVShareComponent::OnSetEnablePlayDevice(bool /*enable*/) {
    if (m_audio_play_volume_change_notify) m_audio_play_volume_change_notify->OnAudioPlayVolumeChange();
}

// The playback counterpart of OnApplyCapDevice, with the same two records and the same empty name
// for an index outside the list.
void AVShareComponent::OnApplyPlayDevice(RV_UINT32 index) {
    IMeetingConfig* config = Config();
    if (!config) return;
    const RV_STRING name = NameAt(m_local_audio_device.container.play_device_name_list, index);
    const AudioParam* stored = config->ReadAudioParam();
    AudioParam param = stored ? *stored : AudioParam();
    param.play_dev_index = static_cast<RV_INT32>(index);
    param.play_dev_name = name;
    config->WriteAudioParam(param);
    const UserDefaultAVDevice* defaults = config->ReadUserDefaultAVDevice();
    UserDefaultAVDevice device = defaults ? *defaults : UserDefaultAVDevice();
    device.audio_play = name;
    config->WriteUserDefaultAVDevice(device);
}

// The store is written before the listener is called, so a listener that reads the volume back
// gets the new one. The listener is called even when there is no store.
void AVShareComponent::OnSetPlayVolume(RV_UINT32 volume) {
    IMeetingConfig* config = Config();
    if (config) {
        const AudioParam* stored = config->ReadAudioParam();
        AudioParam param = stored ? *stored : AudioParam();
        param.play_volume = static_cast<RV_INT32>(volume);
        config->WriteAudioParam(param);
    }
    if (m_audio_play_volume_change_notify) m_audio_play_volume_change_notify->OnAudioPlayVolumeChange();
}

// Stores a complete parameter set and brings the user record and the default devices into line
// with it. A missing user manager skips the user record but not the storing.
void AVShareComponent::OnApplyAudioParam(const AudioParam& param) {
    CVC_LOG_A("%s()\n", "OnApplyAudioParam");
    IMeetingConfig* config = Config();
    IUserManager* users = Users();
    if (!config) return;
    const AudioParam* stored_ptr = config->ReadAudioParam();
    const AudioParam stored = stored_ptr ? *stored_ptr : AudioParam();
    // Both comparisons have to be made before WriteAudioParam, which replaces the values they
    // compare against. A change of either name or index counts as a change of device.
    const bool cap_changed = param.cap_dev_name != stored.cap_dev_name || param.cap_dev_index != stored.cap_dev_index;
    const bool play_changed =
        param.play_dev_name != stored.play_dev_name || param.play_dev_index != stored.play_dev_index;
    if (cap_changed && users) {
        const RoomUserInfo* local = users->GetLocalUser();
        RoomUserInfo user = local ? *local : RoomUserInfo();
        user.audio_channel.cap_dev_index = param.cap_dev_index;
        users->ModifyUser(users->GetLocalUserID(), user);
    }
    // The full set goes in first and the device methods then refine it: they look the name up
    // again by index. With index 1, name "X" and a list of "A" and "B", the store ends up with 1
    // and "B". In the opposite order this write would put "X" back.
    config->WriteAudioParam(param);
    if (cap_changed) OnApplyCapDevice(static_cast<RV_UINT32>(param.cap_dev_index));
    if (play_changed) OnApplyPlayDevice(static_cast<RV_UINT32>(param.play_dev_index));
    CVC_LOG_A(
        "UseAudioParam:capIndex=%d,playIndex=%d,capVolume=%d, playVolume=%d, \n \t\tis_auto_adjust=%d,"
        "is_cap_volume_auto_adjust=%d,encoder_id=%d,\n aec=%d,ans=%d,fec=%d,agc=%d,\n \t\t,vad=%d,"
        "audio_engine=%d \n",
        param.cap_dev_index, param.play_dev_index, param.cap_volume, param.play_volume, param.is_auto_adjust,
        param.is_cap_volume_auto_adjust, param.encoder_id, param.aec, param.ans, param.fec, param.agc, param.vad,
        param.audio_engine);
}

// Restarts capture when the stored microphone name now sits at another index than the stored one.
// A name no longer in the list, or an unchanged index, leaves the running capture alone.
void AVShareComponent::RestartAudioCapture() {
    IMeetingConfig* config = Config();
    IAudioDevice* device = m_local_audio_device.container.device;
    const AudioParam* stored = config ? config->ReadAudioParam() : nullptr;
    if (!stored || !device) return;
    int index = IndexOf(m_local_audio_device.container.capture_device_name_list, stored->cap_dev_name);
    if (index < 0 || index == stored->cap_dev_index) return;
    CVC_LOG_A("RestartAudioCapture Cap Index = %d.\n", index);
    device->StopCapture();
    device->StartCapture(index);
}

// Replaces or removes the microphone as the send source on audio channel 0. All conditions are
// tested before anything is removed, so a call refused for disabled audio or a missing device
// leaves the present source in place.
bool AVShareComponent::SetAudioSource(LocalAudioDevice* device, bool add) {
    CVC_LOG_A("%s()\n", "SetAudioSource");
    const ClientConfig* client = GetClientConfig();
    if (!client || !client->default_room_config.enable_audio || !device || !device->container.device ||
        !AVMPCall::IsValid(m_avutil)) {
        return false;
    }
    // The old source is taken out first in both cases, which makes a repeated add a replacement.
    // If the add then fails, channel 0 is left without a source and the result is false.
    AVMPCall::RemoveSource(m_avutil, MEDIA_TYPE_AUDIO, 0);
    if (!add) return true;
    if (FAILED(AVMPCall::AddSource2(m_avutil, MEDIA_TYPE_AUDIO, 0, device->container.device, CHANNELTYPE_UNRELIABLE))) {
        CVC_LOG_A("add audio device failed.\n");
        return false;
    }
    return true;
}

// Sets up the local audio device from the stored parameters and publishes to the user record
// whether a microphone exists. Stored parameters are required; a missing room configuration counts
// as audio being enabled.
void AVShareComponent::InitAudioDevAndUserInfo() {
    CVC_LOG_A("%s()\n", "InitAudioDevAndUserInfo");
    IMeetingConfig* config = Config();
    IUserManager* users = Users();
    if (!config || !users) return;
    const RoomConfig* room = config->ReadRoomConfig();
    const AudioParam* stored = config->ReadAudioParam();
    if ((room && !room->enable_audio) || !stored) return;
    AudioParam param = *stored;
    // The parameters are passed by pointer and may come back adjusted, hence the write to the
    // store straight after.
    InitAudioDevice(&m_local_audio_device, &param);
    config->WriteAudioParam(param);
    const RoomUserInfo* local = users->GetLocalUser();
    RoomUserInfo user = local ? *local : RoomUserInfo();
    // Depends on the capture name list, so it has to follow InitAudioDevice.
    user.audio_channel.is_have_audio = m_local_audio_device.container.capture_device_name_list.empty() ? 0 : 1;
    users->SetLocalUser(&user);
    users->ModifyUser(users->GetLocalUserID(), user);
}

void AVShareComponent::OnAudioDeviceChange(const RVStringVector& add_capture, const RVStringVector& remove_capture,
                                           const RVStringVector& add_play, const RVStringVector& remove_play) {
    CVC_LOG_A("AVShareComponent::OnMicChange:add:%d,remove:%d.\n", static_cast<int>(add_capture.size()),
              static_cast<int>(remove_capture.size()));
    CVC_LOG_A("AVShareComponent::OnPlayChange:add:%d,remove:%d.\n", static_cast<int>(add_play.size()),
              static_cast<int>(remove_play.size()));
    // The lists are references owned by the caller, so they are copied into heap pairs whose
    // ownership moves along with the call. OnAudioDeviceChangeMessage takes the pairs over again.
    PostDeviceChange(1, std::make_unique<NameListPair>(add_capture, remove_capture),
                     std::make_unique<NameListPair>(add_play, remove_play));
}

// Handles a posted device change: refreshes the cached device data, renews the send source if
// needed, then informs the listener.
void AVShareComponent::OnAudioDeviceChangeMessage(LPARAM l, RV_UINT userdata) {
    // Both pointers are taken into ownership before either is tested, so if one is null the other
    // is still freed.
    std::unique_ptr<NameListPair> capture(reinterpret_cast<NameListPair*>(l));
    std::unique_ptr<NameListPair> play(reinterpret_cast<NameListPair*>(userdata));
    if (!capture || !play) return;
    AppAVDevice* hub = CVApplication::GetInstance()->GetAppComponent()->GetAppAVDevice();
    bool changed = false;
    // changed stays false without a hub. The send source is registered again just when the copy
    // reports a difference, while the listener gets the lists either way, after the cached data
    // has been refreshed.
    if (hub) hub->GetAppAudio()->CopyAudioInfo(&m_local_audio_device, &changed);
    if (changed) SetAudioSource(&m_local_audio_device, true);
    if (m_meetingAudio_device_notify) {
        m_meetingAudio_device_notify->OnAudioDeviceChange(capture->first, capture->second, play->first, play->second);
    }
}

// Does not restart the device on the calling thread but posts a message to the meeting dispatcher.
// Without a dispatcher the notification is dropped.
void AVShareComponent::OnAudioRestartCaptureNotify() {
    if (m_dispatcher)
        m_dispatcher->PostToDispatcher(GetHandlerIdentifier(), MEETING_MSG_RESTART_AUDIO_CAPTURE_NOTIFY, 0, 0, 0);
}

// Restarts capture on the stored index even though it has not changed, where RestartAudioCapture
// acts on a moved device. A negative stored index means there is no device to start, so the
// current capture is not stopped.
void AVShareComponent::OnRestartAudioCaptureMessage() {
    IMeetingConfig* config = Config();
    const AudioParam* stored = config ? config->ReadAudioParam() : nullptr;
    IAudioDevice* device = m_local_audio_device.container.device;
    if (!stored || stored->cap_dev_index < 0 || !device) return;
    CVC_LOG_A("MEETING_MSG_RESTART_AUDIO_CAPTURE_NOTIFY Index = %d.\n", stored->cap_dev_index);
    device->StopCapture();
    device->StartCapture(stored->cap_dev_index);
}

}  // namespace meetingcore
