#pragma once
// The cameras this stand-in offers, shared by its objects. Two cameras at
// start; a test plugs and pulls cameras through VideoDeviceStandinPlug.
#include <mutex>
#include <vector>

#include "avcore/VideoDefine.h"

namespace videostandin {

struct CameraList {
    std::mutex lock;
    std::vector<VideoCapDeviceInfo> cameras;
};

// Filled with the two start cameras on first use.
CameraList& Cameras();

}  // namespace videostandin
