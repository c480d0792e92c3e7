#pragma once
// A participant's audio channel and cameras.
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

// The change that an audio/video update of a user carries for one channel.
enum DeviceOperate {
    DO_NONE = 0,
    DO_ADD = 1,
    DO_MODIFY = 2,
    DO_REMOVE = 3,
};

struct AudioChannel {
    RV_BYTE id = 0;
    RV_BYTE state = 0;  // 2: broadcast
    RV_BYTE is_have_audio = 0;
    RV_INT32 cap_dev_index = 0;
    DeviceOperate operation = DO_NONE;
    RV_UINT32 source_id = 0;
    // Per received channel id, the playback source created to receive it
    // (0 = none); the media layer adds and removes entries.
    std::map<RV_BYTE, RV_UINT32> source;
    RV_STRING name;
};

struct VideoChannel {
    RV_BYTE id = 0;
    RV_UINT32 render_id = 0;  // 0 when no renderer shows the channel
    RV_BYTE state = 0;        // 2: broadcast
    RV_BYTE is_have_video = 0;
    RV_BYTE is_recv_video = 0;
    DeviceOperate operation = DO_NONE;
    RV_STRING name;
    RV_STRING alias;
    RV_STRING identifier;  // the local capture device (UTF-8), for the client's own cameras
};

// Keyed by channel id (the u8 id held in a u32 key).
typedef std::map<RV_UINT32, VideoChannel> VideoChannelMap;

}  // namespace meetingcore
