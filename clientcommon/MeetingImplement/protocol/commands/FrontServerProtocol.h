#pragma once
// Front server: user login, room list, room allocation and release (30000-30010).
// Every command but 30010 carries "ver" "2.0". Writers run inside
// ServerMsgProcessor::SendSessionData on the caller's thread and return false
// only for a null element; readers run on the front link's work thread and
// return an empty payload for a null element or a refused reply.
#include "MeetingCore/LoginRecords.h"
#include "MeetingCore/RoomRecords.h"
#include "protocol/SessionData.h"

class TiXmlElement;

namespace meetingcore {

enum MCURoomListType {
    ALL_MCU_ROOM_LIST = 1,
    LOCAL_MCU_ROOM_LIST = 2,
};

// Payload type lists; consumers unpack with exactly these types.
typedef SessionMsgMultiData<RV_INT32, LocalDoMainInfo> FrontUserLoginReply;        // 30001
typedef SessionMsgMultiData<RV_INT32, RoomInfoList, RV_INT32> FrontRoomListReply;  // 30003: result, rooms, is top node
typedef SessionMsgMultiData<RV_INT32, RoomInfo> FrontLoginRoomReply;               // 30005

class FrontServerProtocol {
public:
    // 30000. The client fields come from the installed configuration
    // (ProtocolEnvironment); "LoginServerAddr" is the session's remote address
    // when the transport knows the session.
    static bool UserLogin(TiXmlElement* cmd, RV_UINT32 session, const LoginParam* param);
    // 30001: result (-1 when missing) and, for result 0, the local node and user.
    static SessionMsgPtr OnUserLogin(TiXmlElement* cmd);
    // 30002
    static bool QueryRoomList(TiXmlElement* cmd, MCURoomListType type);
    // 30003: refused when the result is 0 and "RoomNodeID" is missing or empty.
    static SessionMsgPtr OnQueryRoomList(TiXmlElement* cmd);
    // 30004: "PreferServer" only when prefer_server is not null.
    static bool LoginRoom(TiXmlElement* cmd, RV_UINT32 room, const char* node, int room_app, const char* prefer_server);
    // 30005
    static SessionMsgPtr OnLoginRoom(TiXmlElement* cmd);
    // 30006
    static bool FreeRoom(TiXmlElement* cmd, RV_UINT32 room, const char* room_node, const char* token);
    // 30008
    static bool ExitRoom(TiXmlElement* cmd, RV_UINT32 room, const char* room_node);
    // 30010: the id only.
    static bool UserLogout(TiXmlElement* cmd);
};

}  // namespace meetingcore
