#pragma once
// Participants of the room.
#include "MeetingCore/ChannelRecords.h"

namespace meetingcore {

// Media channel ids of a media-file share and of a screen share's sound.
constexpr RV_BYTE MEDIA_SHARE_AUDIO_ID = 240;
constexpr RV_BYTE MEDIA_SHARE_VIDEO_ID = 240;
constexpr RV_BYTE APP_SHARE_AUDIO_ID = 253;

// RoomUserInfo::level
enum RoomUserLevel {
    LISTENER = 1,
    ATTENDER = 2,
    CHAIR = 3,
};

// RoomUserInfo::is_offline
enum RoomUserOnline {
    USER_ONLINE = 0,
    USER_OFFLINE = 1,
};

// The last digit is the family, the tens digit the variant.
enum TerminalType : RV_UINT32 {
    DESKTOP_CLIENT = 1,
    DESKTOP_WIN = 21,
    DESKTOP_MAC = 31,
    HARDWARE_CLIENT = 2,
    HARDWARE_X = 12,
    HARDWARE_V = 22,
    HARDWARE_MBP = 32,
    MOBILE_CLIENT = 3,
    MOBILE_IOS = 13,
    MOBILE_ANDROID = 23,
    MOBILE_ANDROID_TV = 33,
    MOBILE_ANDROID_MB = 43,
    MOBILE_ANDROID_MP = 53,
    TELEPHONE_CLIENT = 4,
    H323_CLIENT = 14,
    VIRTUAL_RECORD = 5,
    VIRTUAL_H323 = 15,
    VIRTUAL_HH = 6,
    VIRTUAL_SHARESCREEN = 16,
};

// A virtual user (the family digit 6) is kept apart from real users.
constexpr bool IsVirtualTerminal(RV_UINT32 terminal) { return terminal % 10 == 6; }

// Which parts of a RoomUserInfo a state change carries.
enum MeetingUserState : RV_UINT32 {
    MUS_PRESENTER = 1,
    MUS_APP_SHARE = 2,
    MUS_APP_SHARE_CONFIG = 4,
    MUS_MEDIA_SHARE = 8,
    MUS_OUT_MUTE = 16,
    MUS_PRIVATE_TALK = 32,
    MUS_AUDIO_SHARE = 64,
    MUS_VIDEO_SHARE = 128,
    MUS_MANAGER_RIGHTS = 256,
    MUS_GROUP_MEETING = 512,
    MUS_CONTACT_INFO = 1024,
    MUS_AUDIO_INFO = 2048,
    MUS_VIDEO_INFO = 4096,
    MUS_DATA_SHARER = 8192,
};

struct RoomUserInfo {
    struct State {
        RV_BYTE presenter = 0;  // 2: the user is the presenter
        RV_BYTE data_sharer = 0;
        RV_BYTE phone_invite = 0;
        RV_BYTE out_mute = 0;
        RV_BYTE group_meeting = 0;
        RV_BYTE super_manager = 0;
        RV_BYTE manager = 0;
    };
    struct PrivateTalk {
        RV_BYTE state = 0;  // 2: a private talk is active
        RV_UINT32 operate_user = 0;
        RV_UINT32 talk_with_user = 0;
    };
    struct MediaShare {
        RV_BYTE state = 0;       // 0 none, 1 paused, 2 playing
        RV_BYTE is_restore = 0;  // 1 when a paused share resumed
        RV_BYTE audio_channel = 0;
        RV_BYTE video_channel = 0;
    };
    struct AppShare {
        RV_BYTE state = 0;          // 2: the user shares the screen
        RV_BYTE audio_channel = 0;  // APP_SHARE_AUDIO_ID when the share carries sound
    };
    struct Contact {
        RV_BYTE sex = 0;
        RV_STRING nickname;  // the display name
        RV_STRING telphone;
        RV_STRING mobile;
        RV_STRING email;
    };

    RV_BYTE type = 0;  // 1 account, 0 guest
    RV_BYTE level = 0;
    RV_BYTE is_offline = USER_ONLINE;
    RV_UINT32 id = 0;  // 0 is never a valid user
    RV_UINT32 seat_list = 0;
    RV_UINT32 src_user_id = 0;
    RV_UINT32 buy_server_flag = 0;
    TerminalType terminal = static_cast<TerminalType>(0);
    RV_UINT32 language = 0;
    RV_STRING username;
    RV_STRING role;
    RV_STRING ip_address;
    RV_STRING dept_id;
    RV_STRING node_id;
    State state;
    PrivateTalk private_talk;
    MediaShare media_share;
    AppShare app_share;
    Contact contact;
    AudioChannel audio_channel;
    VideoChannelMap video_channels;
    RV_INT32 cur_virtual_dev = 0;
    RV_INT32 default_video_dev = 0;  // -1 when the server gives none
};

typedef std::list<RoomUserInfo> RoomUserInfoList;
typedef std::map<RV_UINT32, RoomUserInfo> RoomUserInfoMap;

// One node of the organisation tree.
struct DeptNodeInfo {
    RV_INT32 node_type = 0;
    RV_STRING node_id;
    RV_STRING node_name;
    RV_STRING parent_id;
    RV_INT32 level = 0;
};
typedef std::list<DeptNodeInfo> DeptNodeList;

}  // namespace meetingcore
