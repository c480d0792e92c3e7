// The component-library face of the audio device stand-in, and its test
// entry for plugging and pulling devices.
#include <algorithm>

#include "AudioDevice.h"
#include "DeviceLists.h"

namespace {
ComponentObject g_classes[] = {
    {"AudioDevice", &CLSID_AudioDevice, nullptr, &standinentry::New<audiostandin::AudioDevice>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES(g_classes, devicestandin::LiveObjectCount)

// Test seam: objects of this library alive in the process.
extern "C" DEVICE_STANDIN_EXPORT int StandinLiveObjects() { return devicestandin::LiveObjectCount(); }

// Test seam: how often an audio engine of this library went to sleep for
// lack of work.
extern "C" DEVICE_STANDIN_EXPORT int AudioDeviceStandinIdleWaits() { return audiostandin::EngineIdleWaits().load(); }

// Test entry: plugs (plugged non-zero) or pulls the capture (capture
// non-zero) or playback device of that name; objects see it after their
// RefreshDeviceList. Returns the new length of the list, -1 for a null name.
extern "C" DEVICE_STANDIN_EXPORT int AudioDeviceStandinPlug(int capture, const wchar_t* name, int plugged) {
    if (!name) return -1;
    audiostandin::DeviceLists& lists = audiostandin::Devices();
    std::lock_guard<std::mutex> guard(lists.lock);
    std::vector<std::wstring>& list = capture ? lists.capture : lists.play;
    auto it = std::find(list.begin(), list.end(), std::wstring(name));
    if (plugged && it == list.end()) list.push_back(name);
    if (!plugged && it != list.end()) list.erase(it);
    return static_cast<int>(list.size());
}
