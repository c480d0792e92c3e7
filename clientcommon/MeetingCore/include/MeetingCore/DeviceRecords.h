#pragma once
// Video views and the client's local audio and video devices.
#include <array>

#include "MeetingCore/MeetingTypes.h"
#include "avcore/IAudioDevice.h"
#include "avcore/IVideoDevice.h"
#include "avcore/IVideoRenderManager.h"

namespace meetingcore {

// Native view handle.
typedef void* VideoView;

// One video view that the user interface asks the media layer to create,
// show and destroy. By default a shown local view of channel 0 of user 0.
struct VideoViewInfo {
    enum DisPlayMode {
        TILED = 1,
        RATIOTILED = 2,
        RATIO = 3,
    };

    bool local = true;
    bool show = true;
    RV_BYTE channel = 0;
    RV_UINT32 user = 0;
    DisPlayMode mode = RATIOTILED;
    RV_UINT32 render_id = 0;  // 0 until the view exists
    // The renderer that holds the view, and the camera of a local view; not
    // owned (the media layer holds the references).
    IVideoRenderManager* render = nullptr;
    IVideoDevice* device = nullptr;
    RV_UINT group = 0;  // views paused and resumed together
    VideoView view = nullptr;
    RECT area;
};

// The client's audio devices. The mute flags hold the mute state
// (non-zero = muted) despite their names.
struct LocalAudioInfo {
    struct Container {
        IAudioDevice* device = nullptr;  // one reference while not null, released by its holder
        RVStringVector capture_device_name_list;
        RVStringVector play_device_name_list;
    };

    Container container;
    RV_BOOL enable_cap_mute = 0;
    RV_BOOL enable_play_mute = 0;
};

// The client's cameras.
struct LocalVideoInfo {
    struct Container {
        RV_INT32 id = 0;                        // camera channel id (the record's nDeviceID)
        IVideoDevice* device = nullptr;         // one reference while not null
        IVideoRenderManager* render = nullptr;  // one reference while not null
        RV_BOOL add_available_dev = 0;
        VideoCapDeviceInfo video_capture_device_info;
    };
    typedef std::vector<Container> VDContainerVector;

    RV_INT32 all_device_count = 0;
    VDContainerVector video_device_vector;
    bool all_devide_enable = true;
    // The capture devices as last enumerated.
    std::array<VideoCapDeviceInfo, MAX_VIDEO_CAP_DEVICE_INFO> cur_cap_device_info{};
};

typedef LocalVideoInfo::VDContainerVector VDContainerVector;

}  // namespace meetingcore
