/*
 * Pushes audio and video choices into the meeting's local device object, reached through the one
 * meeting pointer that Init stores and Release clears. The default-audio path and SetVideo copy
 * the stored record from the meeting configuration, or start from a default-built one, overwrite
 * some fields and apply the copy. SetVideoParam instead starts from the record it is handed and
 * first turns the camera index into a device id. The configuration is only read here, and the
 * paths return without effect when a needed object is absent.
 */
#include "Common/AppAVConfigHelper.h"

#include <QDebug>
#include <QString>
#include <string>

#include "MeetingCore/IAppComponent.h"
#include "MeetingCore/IAppConfig.h"
#include "MeetingCore/ILocalAVDevice.h"
#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IMeetingDataContainer.h"

namespace {

// Counts wide characters for the reader's buffer, and bytes where the UTF-8 form of a name is cut.
constexpr int kNameChars = 256;

// A null at either link gives null, so callers test one pointer; after Release they find no
// device.
meetingcore::ILocalAVDevice* LocalDevice(meetingcore::IMeetingApplication* meeting) {
    meetingcore::IAppComponent* component = meeting ? meeting->GetAppComponent() : nullptr;
    return component ? component->GetLocalAVDevice() : nullptr;
}

meetingcore::IMeetingConfig* MeetingConfig(meetingcore::IMeetingApplication* meeting) {
    meetingcore::IMeetingDataContainer* data = meeting ? meeting->GetMeetingDataContainer() : nullptr;
    return data ? data->GetMeetingConfig() : nullptr;
}

}  // namespace

// A null meeting is stored too, which has the same effect as Release.
bool AppAVConfigHelper::Init(meetingcore::IMeetingApplication* meeting) {
    SetObj(meeting);
    return meeting != nullptr;
}

void AppAVConfigHelper::Release() { SetObj(nullptr); }

void AppAVConfigHelper::FindDefaultDevice(int count, const DeviceNameReader& name_of, bool log, int* index,
                                          std::string* name) {
    *index = 0;
    name->clear();
    // The loop runs on after a match, so the last one wins: "default", "Mic", "default" gives
    // index 2.
    for (int i = 0; i < count; ++i) {
        // Cleared for each device, so a reader that writes nothing leaves an empty name instead of
        // the previous device's.
        RV_WCHAR wide[kNameChars] = {};
        name_of(i, wide, kNameChars);
        // The conversion below reads up to the first zero, so one is forced even if the reader
        // filled the whole buffer.
        wide[kNameChars - 1] = 0;
        QByteArray utf8 = QString::fromWCharArray(wide).toUtf8();
        if (utf8.isEmpty()) continue;
        if (utf8.size() > kNameChars) utf8.truncate(kNameChars);
        if (log) qDebug() << "Audio Capture name:" << utf8.constData();
        if (utf8 == "default") {
            *index = i;
            *name = utf8.toStdString();
        }
    }
}

void AppAVConfigHelper::UseSystemDefaultAudioDevice() {
    meetingcore::ILocalAVDevice* device = LocalDevice(GetObj());
    meetingcore::IMeetingConfig* config = MeetingConfig(GetObj());
    if (!device || !config || !device->GetAudioDevice()) return;

    int cap_index = 0, play_index = 0;
    std::string cap_name, play_name;
    const int cap_count = device->GetCapDevicesCount();
    qDebug() << "Audio Capture Count :" << cap_count;
    FindDefaultDevice(
        cap_count, [device](int i, RV_WCHAR* n, unsigned size) { device->GetCapDeviceInfo(i, n, size); }, true,
        &cap_index, &cap_name);
    const int play_count = device->GetPlayDevicesCount();
    qDebug() << "Audio Play Count :" << play_count;
    FindDefaultDevice(
        play_count, [device](int i, RV_WCHAR* n, unsigned size) { device->GetPlayDeviceInfo(i, n, size); }, false,
        &play_index, &play_name);

    // Working on a copy keeps the stored fields that are not set below.
    const meetingcore::AudioParam* stored = config->ReadAudioParam();
    meetingcore::AudioParam param = stored ? *stored : meetingcore::AudioParam();
    param.cap_dev_index = cap_index;
    param.cap_dev_name = cap_name;
    param.cap_volume = 100;
    param.play_dev_index = play_index;
    param.play_dev_name = play_name;
    param.play_volume = 100;
    device->ApplyAudioParam(param);
}

void AppAVConfigHelper::SetVideo(int w, int h, int f) {
    meetingcore::ILocalAVDevice* device = LocalDevice(GetObj());
    meetingcore::IMeetingConfig* config = MeetingConfig(GetObj());
    if (!device || !config) return;
    const meetingcore::VideoParam* stored = config->ReadVideoParam(0);
    meetingcore::VideoParam param = stored ? *stored : meetingcore::VideoParam();
    param.width = w;
    param.heigth = h;
    param.framerate = f;
    device->ApplyVideoParam(0, param);
}

void AppAVConfigHelper::SetVideoParam(const meetingcore::RemoteConfigVideoParam& remote) {
    meetingcore::IMeetingApplication* meeting = GetObj();
    meetingcore::ILocalAVDevice* device = LocalDevice(meeting);
    if (!device) return;
    meetingcore::VideoParam param = remote.video;
    // The record names the camera by list position, while the device calls below take an id. If
    // position 1 has id 3, the record is applied to device 3 with cap_dev_index 3.
    const int id = device->GetVideoDeviceIDByIndex(param.cap_dev_index);
    qDebug() << "AppAVConfigHelper::SetVideoParam :" << param.cap_dev_index << "is default :" << param.is_defCamera
             << "deivce id:" << id << "width :" << param.width << "height :" << param.heigth;
    meetingcore::IAppConfig* app_config = meeting->GetAppConfig();
    const meetingcore::VideoParam* def = app_config ? app_config->ReadDefaultVideoParam(0) : nullptr;
    // This one field comes from the local default record when there is one; the others stay as
    // received.
    if (def) param.video_csp = def->video_csp;
    param.cap_dev_index = id;
    device->ApplyVideoParam(id, param);
    if (param.is_defCamera) {
        device->SetDefaultVideoDevice(id);
        return;
    }
    meetingcore::IMeetingConfig* config = MeetingConfig(meeting);
    const meetingcore::RoomConfig* room = config ? config->ReadRoomConfig() : nullptr;
    // The record says this camera is not the default. If it currently is, and the room has both
    // video switches on, the default moves to device 0.
    if (room && room->enable_video && room->enable_multi_video && device->GetDefaultVideoDevice() == id) {
        device->SetDefaultVideoDevice(0);
    }
}
