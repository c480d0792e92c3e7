#pragma once
// Logins, the last join, and the servers of a room.
#include "MeetingCore/LayoutRecords.h"

namespace meetingcore {

// What the front server tells the client about itself after the user login.
struct LocalDoMainInfo {
    RV_UINT32 local_user = 0;
    RV_STRING local_node;
    RV_STRING front_protocol;
};

// How the account is named; LAT_NONE joins a room by number as a guest.
enum LoginAccountType {
    LAT_NONE = 0,
    LAT_USERNAME = 1,
    LAT_EMAIL = 2,
    LAT_PHONE = 3,
};

// What the user gave to join.
struct LoginParam {
    LoginAccountType account_type = LAT_NONE;
    RV_STRING account_name;      // or the nickname of a guest
    RV_STRING account_password;  // sent to the front server only
    RV_STRING account_param;     // account token
    RV_UINT32 room_info = 0;     // number of the room to join
    RV_STRING room_password;
    RV_UINT32 company_info = 0;
    RV_UINT32 room_app = 0;
    RV_STRING room_server_node;
    RV_STRING init_command;
};

// Actions to run once the meeting has started; all off by default.
struct LoginCmdRun {
    bool cmd_broadcast_video = false;
    bool cmd_broadcast_audio = false;
    bool cmd_meeting_record = false;
    bool cmd_full_screen = false;
    RoomWndState::SplitStyle cmd_switch_layout = RoomWndState::SPLIT_STYLE_AUTO;
};

// The last join, for a quick rejoin.
struct LastStartupMeetingInfo {
    RV_BYTE enable_audio = 0;
    RV_BYTE enable_video = 0;
    RV_UINT32 user = 0;
    RV_UINT32 room = 0;
    RV_UINT32 company = 0;
    RV_UINT32 proxy_type = 0;
    RV_UINT32 proxy_port = 0;
    RV_STRING proxy_addr;
    RV_STRING entrance_addr;
    RV_STRING server_type;
    RV_STRING config_center_addr;
    RV_STRING startup_addr;
    RV_STRING time_stamp;
};

// One server entry the user can choose at login.
struct LoginServerInformation {
    RV_STRING entrance;
    RV_STRING type;  // "public" marks the public cloud
    RV_STRING address;
    RV_STRING container;
};

// Key of a room's server table.
enum ServerType {
    ST_NONE = 0,
    ST_FRONT = 1,
    ST_MEETING = 2,
    ST_AVMP = 3,  // media server
    ST_VNC = 4,   // screen-share server
    ST_FILE = 5,
    ST_WB = 6,   // whiteboard document server
    ST_WEB = 7,  // web document server
};

struct Address {
    RV_UINT32 port = 0;
    RV_STRING address;  // host name or dotted address

    Address() = default;
    Address(const RV_STRING& addr, RV_UINT32 p) : port(p), address(addr) {}
};

// One server of the room.
struct ServerParam {
    ServerType type = ST_NONE;
    RV_INT32 app_id = 0;  // application id of the session to it
    RV_INT32 code = 0;
    GUID guid = GUID_NULL;
    std::list<Address> address;
    // The addresses as one address link: "TCP:%s:%d;" per address, run together.
    RV_STRING link;
    RV_STRING extern_;
};
typedef std::map<ServerType, ServerParam> ServerParamMap;

// The servers of the room as the meeting server's login reply lists them.
struct RoomSrvInfo {
    RV_STRING protocol_version;
    RV_BYTE is_support_rvp = 0;
    ServerParamMap servers;
};

struct ResolveLink {
    RV_UINT32 port = 0;
    RVStringList ip;  // the addresses for that port
};

// The entrance server's answer for one host.
struct HostResolve {
    RV_STRING host;
    std::list<ResolveLink> resolve;
};

}  // namespace meetingcore
