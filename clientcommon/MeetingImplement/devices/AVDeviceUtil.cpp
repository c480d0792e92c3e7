/*
 * Builds the device part of the terminal description by asking the local device hub for its
 * cameras, microphones and speakers and joining their names as UTF-8 text.
 */
#include "devices/AVDeviceUtil.h"

#include <vector>

#include "CommonUtil/StringUtil.h"
#include "MeetingCore/IAppComponent.h"
#include "MeetingCore/ILocalAVDevice.h"

namespace meetingcore {

namespace {

constexpr int kCameraRoom = 64;
constexpr RV_UINT32 kNameSize = 256;

template <class Count, class Name>
RV_STRING AudioNames(Count count, Name name) {
    // Two devices "A" and "B" give "A;B;", and no device gives an empty text.
    RV_STRING text;
    for (int i = 0; i < count(); ++i) {
        RV_WCHAR buffer[kNameSize] = {};
        name(i, buffer, kNameSize);
        // Forces a terminator, so a name that fills the whole buffer still ends inside it.
        buffer[kNameSize - 1] = 0;
        std::string utf8;
        text += commonutil::Unicode2String(buffer, &utf8) + ";";
    }
    return text;
}

}  // namespace

void AVDeviceUtil::GetTerminalAVDeviceInfo(IAppComponent* app, TerminalDeviceInfo* info) {
    if (!app || !info) return;
    ILocalAVDevice* hub = app->GetLocalAVDevice();
    if (!hub) return;

    std::vector<VideoCapDeviceInfo> cameras(kCameraRoom);
    int count = kCameraRoom;
    hub->GetLocalVideoDevice(cameras.data(), &count);
    RV_STRING models;
    // count comes back from the hub, so it is also held to the 64 entries that the vector has.
    for (int i = 0; i < count && i < kCameraRoom; ++i) {
        cameras[i].wszDeviceName[VIDEO_DEVICE_TEXT_CAPACITY - 1] = 0;
        std::string name;
        models += commonutil::Unicode2String(cameras[i].wszDeviceName, &name) + ";";
    }
    info->camaraModel = models;
    info->microphone = AudioNames([hub] { return hub->GetCapDevicesCount(); },
                                  [hub](int i, RV_WCHAR* b, RV_UINT32 n) { hub->GetCapDeviceInfo(i, b, n); });
    info->speaker = AudioNames([hub] { return hub->GetPlayDevicesCount(); },
                               [hub](int i, RV_WCHAR* b, RV_UINT32 n) { hub->GetPlayDeviceInfo(i, b, n); });
}

}  // namespace meetingcore
