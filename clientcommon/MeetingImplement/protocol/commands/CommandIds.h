#pragma once
// Ids of every server command the client writes or reads: the value of
// attribute "id" of the element "cmd". Requests are written by the client,
// replies and notices read. Sub-message ids travel in attribute "id" of the
// "msg" element inside a 6700 transfer, or inside room data (6519/6619).
// The transfer sub-ids 6741-6743 (votes) and the top-level call commands
// 6741-6746 share numbers and never meet.
#include "wbaselib/rvtypes.h"

namespace meetingcore {
namespace cmdid {

// Entrance server ("ver" "1.0").
constexpr RV_UINT16 ENTRANCE_QUERY_CONFIG_SERVER = 1000;  // request
constexpr RV_UINT16 ENTRANCE_QUERY_CONFIG_SERVER_REPLY = 1100;

// Front server: requests even, replies odd; every command but 30010 has "ver" "2.0".
constexpr RV_UINT16 FRONT_USER_LOGIN = 30000;
constexpr RV_UINT16 FRONT_USER_LOGIN_REPLY = 30001;
constexpr RV_UINT16 FRONT_QUERY_ROOM_LIST = 30002;
constexpr RV_UINT16 FRONT_QUERY_ROOM_LIST_REPLY = 30003;
constexpr RV_UINT16 FRONT_LOGIN_ROOM = 30004;
constexpr RV_UINT16 FRONT_LOGIN_ROOM_REPLY = 30005;
constexpr RV_UINT16 FRONT_FREE_ROOM = 30006;
constexpr RV_UINT16 FRONT_EXIT_ROOM = 30008;
constexpr RV_UINT16 FRONT_USER_LOGOUT = 30010;

// Meeting server, requests.
constexpr RV_UINT16 MS_LOGIN = 6501;  // the only meeting-server command with "ver" ("2.0")
constexpr RV_UINT16 MS_QUERY_OFFLINE_USER = 6503;
constexpr RV_UINT16 MS_ALLOW_KNOCK_USER = 6504;
constexpr RV_UINT16 MS_LOGOUT = 6505;
constexpr RV_UINT16 MS_KICK_USER = 6506;
constexpr RV_UINT16 MS_CLOSE_ROOM = 6507;
constexpr RV_UINT16 MS_UPDATE_USER_AV_INFO = 6508;
constexpr RV_UINT16 MS_SET_USER_STATE = 6509;
constexpr RV_UINT16 MS_SET_MEETING_STATE = 6510;
constexpr RV_UINT16 MS_REQUEST_CHAIR_RIGHTS = 6511;
constexpr RV_UINT16 MS_SEND_CHAT_MSG = 6512;
constexpr RV_UINT16 MS_SEND_ROOM_WND_STATE = 6513;
constexpr RV_UINT16 MS_MEETING_SILENT = 6514;
constexpr RV_UINT16 MS_SET_MEETING_CHAR = 6515;
constexpr RV_UINT16 MS_SEND_FILE = 6516;
constexpr RV_UINT16 MS_INIT_COMPLETA = 6517;
constexpr RV_UINT16 MS_SET_ROOM_DATA = 6519;  // room data item (the water mark)
constexpr RV_UINT16 MS_QUERY_AV_MIX_PARAM = 6520;
constexpr RV_UINT16 MS_SET_AV_MIX_PARAM = 6521;
constexpr RV_UINT16 MS_CREATE_GROUP_ROOM = 6523;
constexpr RV_UINT16 MS_ENTER_GROUP_ROOM = 6524;
constexpr RV_UINT16 MS_CLOSE_GROUP_ROOM = 6525;
constexpr RV_UINT16 MS_ENTER_MAIN_ROOM = 6526;
constexpr RV_UINT16 MS_QUERY_DEPT_INFO = 6528;
constexpr RV_UINT16 MS_CHECK_CHAT_MSG = 6529;
constexpr RV_UINT16 MS_OPERATE_RIGHTS = 6530;
constexpr RV_UINT16 MS_SET_ROLE_PERMISSION = 6532;
constexpr RV_UINT16 MS_SET_VIDEO_POLLING_PARAM = 6533;
constexpr RV_UINT16 MS_QUERY_ROOM_CONFIG = 6534;  // invite code or video polling list
constexpr RV_UINT16 MS_SET_USER_PERMISSION = 6535;
constexpr RV_UINT16 MS_CLOSE_MEETING_CHAR = 6550;

// Meeting server, replies and notices.
constexpr RV_UINT16 MS_LOGIN_REPLY = 6601;
constexpr RV_UINT16 MS_USER_ENTER = 6602;
constexpr RV_UINT16 MS_OFFLINE_USER = 6603;
constexpr RV_UINT16 MS_KNOCK_USER = 6604;
constexpr RV_UINT16 MS_USER_LEAVE = 6605;
constexpr RV_UINT16 MS_KICK_USER_NOTICE = 6606;
constexpr RV_UINT16 MS_CLOSE_ROOM_NOTICE = 6607;
constexpr RV_UINT16 MS_USER_AV_INFO = 6608;
constexpr RV_UINT16 MS_USER_STATE = 6609;
constexpr RV_UINT16 MS_MEETING_STATE = 6610;
constexpr RV_UINT16 MS_CHAIR_RIGHTS_REPLY = 6611;
constexpr RV_UINT16 MS_CHAT_MSG = 6612;
constexpr RV_UINT16 MS_ROOM_WND_STATE = 6613;
constexpr RV_UINT16 MS_MEETING_SILENT_NOTICE = 6614;  // no payload
constexpr RV_UINT16 MS_MEETING_CHAR = 6615;
constexpr RV_UINT16 MS_FILE_OFFER = 6616;
constexpr RV_UINT16 MS_WAIT_FOR_ADMISSION = 6617;  // no payload
constexpr RV_UINT16 MS_REFUSED_6618 = 6618;        // never reaches the room
constexpr RV_UINT16 MS_ROOM_DATA = 6619;
constexpr RV_UINT16 MS_AV_MIX_PARAM_REPLY = 6620;  // never reaches the room
constexpr RV_UINT16 MS_VIDEO_OSD_PARAM = 6622;
constexpr RV_UINT16 MS_GROUP_ROOM_CREATED = 6623;
constexpr RV_UINT16 MS_GROUP_ROOM_ENTER = 6624;
constexpr RV_UINT16 MS_GROUP_ROOM_CLOSED = 6625;
constexpr RV_UINT16 MS_MAIN_ROOM_ENTER = 6626;
constexpr RV_UINT16 MS_DEPT_INFO_REPLY = 6628;
constexpr RV_UINT16 MS_CHAT_CHECKED = 6629;
constexpr RV_UINT16 MS_OPERATE_RIGHTS_REPLY = 6630;
constexpr RV_UINT16 MS_ROLE_PERMISSION_INFO = 6631;
constexpr RV_UINT16 MS_ROLE_PERMISSION_CHANGED = 6632;
constexpr RV_UINT16 MS_VIDEO_POLLING_STATE = 6633;
constexpr RV_UINT16 MS_ROOM_CONFIG_REPLY = 6634;
constexpr RV_UINT16 MS_USER_PERMISSION_CHANGED = 6635;
constexpr RV_UINT16 MS_MEETING_CHAR_CLOSED = 6650;  // no payload

// Transfer between users, both directions.
constexpr RV_UINT16 MS_TRANS_DATA = 6700;

// Calls (top-level commands).
constexpr RV_UINT16 MS_CALL_INVITATION = 6741;
constexpr RV_UINT16 MS_CALL_INVITATION_REPLY = 6742;
constexpr RV_UINT16 MS_HANGUP = 6743;
constexpr RV_UINT16 MS_HANGUP_REPLY = 6744;
constexpr RV_UINT16 MS_CALL_STATE = 6745;
constexpr RV_UINT16 MS_QUERY_CALL_LIST = 6746;

// Sub-messages of the transfer 6700 ("msg" id).
constexpr RV_UINT16 SUB_VNC_CONTROL_STATE = 6701;
constexpr RV_UINT16 SUB_CONTROL_CAMERA = 6702;
constexpr RV_UINT16 SUB_SET_VIDEO_PARAM = 6705;
constexpr RV_UINT16 SUB_FILE_STATUS = 6706;
constexpr RV_UINT16 SUB_SET_VIRTUAL_VIDEO_DEV = 6707;
constexpr RV_UINT16 SUB_QUERY_PTZ_CAMERA_PARAM = 6708;
constexpr RV_UINT16 SUB_SEND_PTZ_CAMERA_PARAM = 6709;
constexpr RV_UINT16 SUB_SET_PTZ_CAMERA_PARAM = 6710;
constexpr RV_UINT16 SUB_QUERY_AUDIO_PARAM = 6718;
constexpr RV_UINT16 SUB_SEND_AUDIO_PARAM = 6719;
constexpr RV_UINT16 SUB_SEND_VIDEO_PARAM = 6720;
constexpr RV_UINT16 SUB_START_QUICK_ROLL_CALL = 6721;
constexpr RV_UINT16 SUB_STOP_QUICK_ROLL_CALL = 6722;
constexpr RV_UINT16 SUB_QUICK_ROLL_CALL_ACK = 6723;
constexpr RV_UINT16 SUB_SET_AUDIO_PARAM = 6735;
constexpr RV_UINT16 SUB_QUERY_VIDEO_PARAM = 6737;
constexpr RV_UINT16 SUB_REFUSED_6738 = 6738;  // the whole 6700 is dropped
constexpr RV_UINT16 SUB_START_VOTE = 6739;
constexpr RV_UINT16 SUB_STOP_VOTE = 6740;
constexpr RV_UINT16 SUB_CLOSE_VOTE = 6741;
constexpr RV_UINT16 SUB_BROAD_VOTE_RESULT = 6742;
constexpr RV_UINT16 SUB_SEND_VOTE_RESULT = 6743;
constexpr RV_UINT16 SUB_QUERY_WATER_MARK_ABILITY = 6748;
constexpr RV_UINT16 SUB_WATER_MARK_ABILITY_ACK = 6749;

// Kinds of room data ("msg" id inside RoomData of 6519/6619).
constexpr RV_UINT16 ROOM_DATA_WATER_MARK = 6750;

// Result of 6601 when the room password was refused.
constexpr RV_INT32 LOGIN_RESULT_ROOM_PASSWORD_REFUSED = 8457;

}  // namespace cmdid
}  // namespace meetingcore
