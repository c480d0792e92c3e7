// The component-library face of the camera stand-in, and its test entry for
// plugging and pulling cameras.
#include <algorithm>
#include <cwchar>

#include "Cameras.h"
#include "VideoDevice.h"

namespace {
ComponentObject g_classes[] = {
    {"VideoDevice", &CLSID_VideoDevice, nullptr, &standinentry::NewWithFactory<videostandin::VideoDevice>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES(g_classes, devicestandin::LiveObjectCount)

// Test seam: objects of this library alive in the process.
extern "C" DEVICE_STANDIN_EXPORT int StandinLiveObjects() { return devicestandin::LiveObjectCount(); }

// Test entry: plugs (plugged non-zero) the camera with that id, identifier
// and name, or pulls the camera with that identifier; objects see it after
// their NotifyCapDeviceChange. Returns the number of cameras, -1 for a null
// identifier.
extern "C" DEVICE_STANDIN_EXPORT int VideoDeviceStandinPlug(int id, const wchar_t* identifier, const wchar_t* name,
                                                            int plugged) {
    if (!identifier) return -1;
    videostandin::CameraList& list = videostandin::Cameras();
    std::lock_guard<std::mutex> guard(list.lock);
    auto it = std::find_if(list.cameras.begin(), list.cameras.end(), [identifier](const VideoCapDeviceInfo& c) {
        return std::wcsncmp(c.wszDeviceIdentifier, identifier, VIDEO_DEVICE_TEXT_CAPACITY) == 0;
    });
    if (plugged && it == list.cameras.end()) {
        VideoCapDeviceInfo info;
        info.nDeviceID = id;
        std::wcsncpy(info.wszDeviceIdentifier, identifier, VIDEO_DEVICE_TEXT_CAPACITY - 1);
        std::wcsncpy(info.wszDeviceName, name ? name : identifier, VIDEO_DEVICE_TEXT_CAPACITY - 1);
        list.cameras.push_back(info);
    }
    if (!plugged && it != list.cameras.end()) list.cameras.erase(it);
    return static_cast<int>(list.cameras.size());
}
