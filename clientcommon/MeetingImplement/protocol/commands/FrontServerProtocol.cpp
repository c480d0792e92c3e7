/*
 * Builds the front-server requests as XML and turns the three replies that have readers into
 * session messages. Each writer fills the element it is handed, prints it through PrintBuilt and
 * returns whether it may be sent. Each reader starts from result -1, so a reply without "Result"
 * counts as failed, and reads the remaining fields only when the result is 0. Failed replies still
 * yield a message, which carries the code to the receiver.
 */
#include "protocol/commands/FrontServerProtocol.h"

#include <tinyxml.h>

#include "MeetingCore/ClientRecords.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/ProtocolEnvironment.h"
#include "util/MeetingImplementUtil.h"

namespace meetingcore {

using namespace cmdfield;

namespace {

const char kFrontVersion[] = "2.0";

// At debug level 0 the front writers print what they built; at any other
// level the link prints it while sending. Secrets are masked either way.
void PrintBuilt(TiXmlElement* cmd) { MeetingImplementUtil::PrintXml(cmd, MeetingImplementUtil::debug_flag_ == 0); }

// Turns null into empty text, since building or assigning a std::string from a null pointer is
// undefined.
const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

// Everything that can fail is checked before SetCommand, so a false return leaves the element
// untouched. The session is used only to look up the remote address.
bool FrontServerProtocol::UserLogin(TiXmlElement* cmd, RV_UINT32 session, const LoginParam* param) {
    if (!cmd || !param) return false;
    const ClientConfig* config = ProtocolEnvironment::ReadClientConfig();
    if (!config) {
        CVC_LOG_A("FrontServerProtocol::UserLogin: no client configuration.\n");
        return false;
    }
    SetCommand(cmd, cmdid::FRONT_USER_LOGIN, kFrontVersion);
    AddInt(cmd, "ClientType", config->client_type);
    AddInt(cmd, "TerminalType", config->terminal);
    AddInt(cmd, "AppType", config->room_app_id);
    AddText(cmd, "ProductName", config->product_id);
    // Any account type other than LAT_NONE counts as 1: the field says whether an account is used,
    // and the next one says which kind.
    AddInt(cmd, "UserType", param->account_type != LAT_NONE ? 1 : 0);
    AddInt(cmd, "UserLoginType", param->account_type);
    AddText(cmd, "UserName", param->account_name);
    AddText(cmd, "UserPassword", param->account_password);
    AddText(cmd, "Token", param->account_param);
    std::string address;
    // "LoginServerAddr" is optional. It is left out when the session's remote address is unknown
    // or empty, and the login is still sent.
    if (ProtocolEnvironment::RemoteAddress(session, &address)) {
        if (address.empty()) {
            CVC_LOG_A("WriteFrontUserLoginReq:szIP not have memry.\n");
        } else {
            AddText(cmd, "LoginServerAddr", address);
        }
    }
    PrintBuilt(cmd);
    return true;
}

SessionMsgPtr FrontServerProtocol::OnUserLogin(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    RV_INT32 result = -1;
    LocalDoMainInfo info;
    const char* version = WXmlParser_GetVersion(cmd);
    // Taken before the result is known, so the protocol version is reported for a refused login
    // too.
    info.front_protocol = OrEmpty(version);
    ReadInt(cmd, "Result", &result, -1);
    if (result == 0) {
        ReadText(cmd, "LocalNodeID", &info.local_node);
        ReadInt(cmd, "LocalUserID", &info.local_user, 0);
    }
    return MakeSessionMsg<RV_INT32, LocalDoMainInfo>(result, std::move(info));
}

bool FrontServerProtocol::QueryRoomList(TiXmlElement* cmd, MCURoomListType type) {
    if (!SetCommand(cmd, cmdid::FRONT_QUERY_ROOM_LIST, kFrontVersion)) return false;
    AddInt(cmd, "IsGetAllList", type);
    AddInt(cmd, "IsGetRoomDesc", 0);
    PrintBuilt(cmd);
    return true;
}

SessionMsgPtr FrontServerProtocol::OnQueryRoomList(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    RV_INT32 result = -1;
    RV_INT32 is_top_node = 0;
    RoomInfoList rooms;
    ReadInt(cmd, "Result", &result, -1);
    // A refusal is passed on with an empty room list, so the receiver sees the code instead of no
    // message at all.
    if (result != 0) return MakeSessionMsg<RV_INT32, RoomInfoList, RV_INT32>(result, std::move(rooms), is_top_node);
    std::string room_node;
    // A successful reply must name the node its rooms belong to. Without it no payload is made,
    // because the rooms below could not be addressed.
    if (!ReadNonEmpty(cmd, "RoomNodeID", &room_node)) {
        CVC_LOG_A("FrontServerProtocol::OnQueryRoomList: no RoomNodeID.\n");
        return SessionMsgPtr();
    }
    ReadInt(cmd, "IsTopNode", &is_top_node, 0);
    // Node and top-node flag come once, on the command, and are copied into each room so that an
    // entry can be used apart from its list. user_id is not part of this reply and is set to 0.
    for (TiXmlElement* e = cmd->FirstChildElement("RoomInfo"); e; e = e->NextSiblingElement("RoomInfo")) {
        RoomInfo room;
        room.user_id = 0;
        room.is_top_node = is_top_node;
        room.room_node_id = room_node;
        ReadText(e, "Name", &room.name);
        ReadInt(e, "RoomAppID", &room.app_id, 0);
        ReadInt(e, "MaxUserCount", &room.max_user, 0);
        ReadInt(e, "CurUserCount", &room.cur_user, 0);
        ReadInt(e, "RoomID", &room.id, 0);
        rooms.push_back(std::move(room));
    }
    return MakeSessionMsg<RV_INT32, RoomInfoList, RV_INT32>(result, std::move(rooms), is_top_node);
}

// The two texts treat null differently: a null node is passed on as empty text, while a null
// prefer_server leaves its field out.
bool FrontServerProtocol::LoginRoom(TiXmlElement* cmd, RV_UINT32 room, const char* node, int room_app,
                                    const char* prefer_server) {
    if (!SetCommand(cmd, cmdid::FRONT_LOGIN_ROOM, kFrontVersion)) return false;
    AddInt(cmd, "RoomID", room);
    AddText(cmd, "RoomNodeID", OrEmpty(node));
    AddInt(cmd, "RoomAppID", room_app);
    if (prefer_server) AddText(cmd, "PreferServer", prefer_server);
    PrintBuilt(cmd);
    return true;
}

SessionMsgPtr FrontServerProtocol::OnLoginRoom(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    RV_INT32 result = -1;
    RoomInfo room;
    ReadInt(cmd, "Result", &result, -1);
    if (result == 0) {
        // Two ids arrive here: "RoomID" goes to login_id and "RealRoomID" to id. In the room list
        // reply it is "RoomID" that fills id, so the two readers must not be aligned by field
        // name.
        ReadInt(cmd, "RoomID", &room.login_id, 0);
        ReadInt(cmd, "RealRoomID", &room.id, 0);
        ReadInt(cmd, "UserRight", &room.user_right, 0);
        ReadInt(cmd, "RoomVerifyMode", &room.verify_mode, 0);
        ReadInt(cmd, "RoomUserID", &room.user_id, 0);
        ReadText(cmd, "RoomNodeID", &room.room_node_id);
        ReadText(cmd, "RoomSrvNodeID", &room.room_server_node_id);
        ReadText(cmd, "Token", &room.token);
        for (TiXmlElement* e = cmd->FirstChildElement("Server"); e; e = e->NextSiblingElement("Server")) {
            RoomServiceInfo service;
            // A server is kept only if both address and name are non-empty; others are skipped
            // without failing the login. The order of the reply is preserved.
            if (ReadNonEmpty(e, "SrvAddr", &service.server_addr) && ReadNonEmpty(e, "SrvName", &service.server_name)) {
                room.service_list.push_back(std::move(service));
            }
        }
    }
    return MakeSessionMsg<RV_INT32, RoomInfo>(result, std::move(room));
}

// Unlike ExitRoom, this request also carries the token, the field that OnLoginRoom reads into
// RoomInfo::token. A null node or token is passed on as empty text.
bool FrontServerProtocol::FreeRoom(TiXmlElement* cmd, RV_UINT32 room, const char* room_node, const char* token) {
    if (!SetCommand(cmd, cmdid::FRONT_FREE_ROOM, kFrontVersion)) return false;
    AddInt(cmd, "RoomID", room);
    AddText(cmd, "RoomNodeID", OrEmpty(room_node));
    AddText(cmd, "Token", OrEmpty(token));
    PrintBuilt(cmd);
    return true;
}

// InstallCommandReaders sets front readers for login, room list and room login only, so no payload
// is read for an answer to this request, nor to FreeRoom or UserLogout.
bool FrontServerProtocol::ExitRoom(TiXmlElement* cmd, RV_UINT32 room, const char* room_node) {
    if (!SetCommand(cmd, cmdid::FRONT_EXIT_ROOM, kFrontVersion)) return false;
    AddInt(cmd, "RoomID", room);
    AddText(cmd, "RoomNodeID", OrEmpty(room_node));
    PrintBuilt(cmd);
    return true;
}

bool FrontServerProtocol::UserLogout(TiXmlElement* cmd) {
    // Called without kFrontVersion on purpose, as this command goes out without "ver". A null
    // element ends the writer here, before anything is printed.
    if (!SetCommand(cmd, cmdid::FRONT_USER_LOGOUT)) return false;
    PrintBuilt(cmd);
    return true;
}

}  // namespace meetingcore
