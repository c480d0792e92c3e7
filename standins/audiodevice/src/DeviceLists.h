#pragma once
// The audio devices this stand-in offers, shared by its objects. Each list
// starts with one device named "default". A test plugs and pulls devices
// through AudioDeviceStandinPlug.
#include <mutex>
#include <string>
#include <vector>

namespace audiostandin {

struct DeviceLists {
    std::mutex lock;
    std::vector<std::wstring> capture{L"default", L"Tone Microphone"};
    std::vector<std::wstring> play{L"default", L"Loopback Speaker"};
};

DeviceLists& Devices();

}  // namespace audiostandin
