#pragma once
// Rooms, their configuration and exclusive rights, and group rooms.
#include <ctime>

#include "MeetingCore/AVParamRecords.h"

namespace meetingcore {

// A room server that the front server allocated.
struct RoomServiceInfo {
    RV_STRING server_addr;  // an address link
    RV_STRING server_name;
};
typedef std::list<RoomServiceInfo> RoomServiceList;

struct RoomInfo {
    RV_UINT32 id = 0;
    // The id sent at the meeting-server login; id is sent when this is 0.
    RV_UINT32 login_id = 0;
    RV_INT32 app_id = 0;
    RV_UINT32 company_id = 0;
    RV_UINT32 max_user = 0;
    RV_UINT32 cur_user = 0;
    RV_INT32 verify_mode = 0;
    RV_STRING name;
    RoomServiceList service_list;
    RV_BOOL is_top_node = 0;
    RV_STRING room_node_id;
    RV_STRING room_server_node_id;
    RV_STRING token;
    time_t start_time = 0;
    RV_BYTE room_mode = 0;
    RV_BYTE is_locked = 0;
    RV_BYTE is_enable_chat_check = 0;
    RV_BYTE is_enable_send_file = 0;
    RV_BYTE is_enable_voice_motivation = 0;
    RV_BYTE is_reserve_presenter_video = 0;
    RV_BYTE h323_video_mode = 0;
    RV_BYTE user_right = 0;
    RV_UINT32 user_id = 0;  // the id the room allocated to this client
    RVStringMap invite_codes;

    RoomInfo() = default;
    RoomInfo(const RoomInfo&) = default;
    RoomInfo(RoomInfo&&) = default;
    RoomInfo& operator=(const RoomInfo&) = default;
    // Moves the strings, the list and the map; the source keeps its numbers.
    RoomInfo& operator=(RoomInfo&& other) noexcept {
        if (this == &other) return *this;
        id = other.id;
        login_id = other.login_id;
        app_id = other.app_id;
        company_id = other.company_id;
        max_user = other.max_user;
        cur_user = other.cur_user;
        verify_mode = other.verify_mode;
        name = std::move(other.name);
        service_list = std::move(other.service_list);
        is_top_node = other.is_top_node;
        room_node_id = std::move(other.room_node_id);
        room_server_node_id = std::move(other.room_server_node_id);
        token = std::move(other.token);
        start_time = other.start_time;
        room_mode = other.room_mode;
        is_locked = other.is_locked;
        is_enable_chat_check = other.is_enable_chat_check;
        is_enable_send_file = other.is_enable_send_file;
        is_enable_voice_motivation = other.is_enable_voice_motivation;
        is_reserve_presenter_video = other.is_reserve_presenter_video;
        h323_video_mode = other.h323_video_mode;
        user_right = other.user_right;
        user_id = other.user_id;
        invite_codes = std::move(other.invite_codes);
        return *this;
    }
};
typedef std::list<RoomInfo> RoomInfoList;

// Which parts of a RoomInfo a room-state change carries. No flag is 256.
enum MeetingState : RV_UINT32 {
    MS_LOCK = 1,
    MS_MODE = 2,
    MS_CHATMSGCHECK = 4,
    MS_SENDFILE = 8,
    MS_KEEPVIDEO = 16,
    MS_VOICEMOTIVATION = 32,
    MS_H323VIDEOMODE = 64,
    MS_ROOMINVITECODE = 128,
    MS_ROOMLINK = 512,
};

// The room's feature switches and limits.
struct RoomConfig {
    RV_BYTE enable_wb = 0;
    RV_BYTE enable_web = 0;
    RV_BYTE enable_app_share = 0;
    RV_BYTE enable_media_share = 0;
    RV_BYTE enable_chat = 0;
    RV_BYTE enable_file = 0;
    RV_BYTE enable_vote = 0;
    RV_BYTE enable_audio = 0;
    RV_BYTE enable_video = 0;
    RV_BYTE enable_multi_video = 0;
    RV_BYTE enable_multi_display = 0;
    RV_BYTE enable_av_mix = 0;
    RV_BYTE room_wnd_mode = 0;
    RV_UINT32 audio_broadcast_count = 0;
    RV_UINT32 video_broadcast_count = 0;
    RV_UINT32 video_recv_count_chair = 0;
    RV_UINT32 video_recv_count_attender = 0;
    RV_UINT32 video_width = 0;
    RV_UINT32 video_height = 0;
    RV_UINT32 video_bitrate = 0;
    RV_UINT32 video_framerate = 0;
    RV_UINT32 media_bitrate = 0;
};

// The room's default video setting.
struct RoomDefaultAVConfig {
    RV_BYTE is_use_server_setting = 0;  // 1: clients take the server's video setting
    VideoParam video;
};

// Room configuration items the server can change during the meeting.
enum RoomConfigState {
    RCS_INVITECODE = 1,
    RCS_VIDEOPOLLING = 2,
};

// A request or answer about an exclusive right of the room.
struct OperateRightsData {
    enum Operate {
        FREE_RIGHTS = 0,
        QUERY_RIGHTS = 1,
        LOCK_RIGHTS = 2,
        UNLOCK_RIGHTS = 3,
        TRY_RIGHTS = 4,
    };
    enum Rights {
        BROADCAST_LAYOUT = 1,
        BROADCAST_VIDEO_POLLING = 2,
        MANUAL_ROLL_CALL = 3,
        APP_SHARE = 4,
        MEDIA_SHARE = 5,
        WHITEBOARD_SHARE = 6,
    };

    Operate operate = FREE_RIGHTS;
    RV_UINT32 rights = 0;  // a Rights value
    RV_UINT32 user = 0;
    RV_UINT32 rights_index = 0;
};

struct GroupRoomUser {
    RV_UINT32 id = 0;
    RV_BYTE rights = 0;
};
typedef std::map<RV_UINT32, GroupRoomUser> GroupRoomUserMap;

// One group (breakout) room of the meeting.
struct GroupRoomInfo {
    RV_UINT32 id = 0;
    RV_UINT32 creator_user_id = 0;
    RV_UINT32 local_time = 0;
    RV_UINT32 duration_time = 0;
    RV_UINT32 max_user_count = 0;
    RV_BYTE is_enable_join = 0;
    RV_BYTE is_enable_leave = 0;
    RV_STRING room_theme;
    RV_STRING room_srv_node_id;
    RV_STRING srv_addr;  // address link of its room server
    RV_STRING token;
    GroupRoomUserMap user_map;
};
typedef std::list<GroupRoomInfo> GroupRoomList;

}  // namespace meetingcore
