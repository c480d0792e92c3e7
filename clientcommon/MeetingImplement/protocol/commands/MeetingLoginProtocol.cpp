/*
 * Carries a client through joining and leaving a meeting: login, admission of waiting users,
 * start-up completion, department query and logout. Login combines the installed client
 * configuration, the user's parameters and the room record into one command, and OnLogin spreads
 * the answer over the eight parts of LoginReply. The room, user and permission details are decoded
 * by the codecs, while ReadServer collects the room servers by type. The functions keep no state,
 * so the caller must carry the room data from one step to the next.
 */
#include "protocol/commands/MeetingLoginProtocol.h"

#include <tinyxml.h>

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/codec/RoomCodec.h"
#include "protocol/codec/UserCodec.h"
#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"
#include "protocol/commands/ProtocolEnvironment.h"

namespace meetingcore {

using namespace cmdfield;

namespace {

// One room server of a successful 6601; the entry exists even when the element is missing.
void ReadServer(TiXmlElement* cmd, const char* name, ServerType type, ServerParamMap* servers) {
    // The index operator creates the entry, so finding a type in the map does not prove that the
    // server was announced. Without the element, the type, address and codes keep their initial
    // values.
    ServerParam& server = (*servers)[type];
    TiXmlElement* e = cmd->FirstChildElement(name);
    if (!e) return;
    server.type = type;
    ReadInt(e, "AppID", &server.app_id, 0);
    ReadInt(e, "CheckCode", &server.code, 0);
    std::string address;
    // An empty or missing "Addr" adds nothing, leaving the address list empty even though the
    // other fields are filled.
    if (ReadNonEmpty(e, "Addr", &address)) server.address.push_back(Address(address, 0));
    ReadGuid(e, "Guid", &server.guid);
}

}  // namespace

bool MeetingLoginProtocol::Login(TiXmlElement* cmd, RV_UINT32 session, const LoginParam& param, const RoomInfo& room,
                                 RV_INT32 language) {
    if (!cmd) return false;
    // The configuration is fetched before anything is written, so a failure leaves cmd untouched.
    // The pointer is only read here.
    const ClientConfig* config = ProtocolEnvironment::ReadClientConfig();
    if (!config) {
        CVC_LOG_A("MeetingServerProtocol::Login: no client configuration.\n");
        return false;
    }
    SetCommand(cmd, cmdid::MS_LOGIN, "2.0");
    AddInt(cmd, "ClientType", config->client_type);
    AddText(cmd, "ClientVersion", config->client_version);
    AddInt(cmd, "TerminalType", config->terminal);
    TiXmlElement* capability = AddGroup(cmd, "Capability");
    AddInt(capability, "Mode", config->capability.client_mode);
    AddInt(capability, "DownBitrate", config->capability.download_bitrate);
    AddText(cmd, "DeviceID", config->device_identification);
    AddText(cmd, "UserName", param.account_name);
    // Only LAT_NONE gives 0; any other account type is sent as 1, so the exact kind of account is
    // not visible in this field.
    AddInt(cmd, "UserType", param.account_type != LAT_NONE ? 1 : 0);
    AddText(cmd, "RoomPassword", param.room_password);
    AddText(cmd, "RoomSrvNodeID", room.room_server_node_id);
    // With login_id 0 and id 1200 the command carries 1200; with login_id 88 it carries 88.
    AddInt(cmd, "RoomID", room.login_id != 0 ? room.login_id : room.id);
    AddInt(cmd, "UserID", room.user_id);
    AddText(cmd, "Token", room.token);
    AddInt(cmd, "VerifyMode", room.verify_mode);
    std::string address;
    // The field is left out altogether, not sent empty, when the transport does not know the
    // session or has no address for it.
    if (ProtocolEnvironment::RemoteAddress(session, &address) && !address.empty()) {
        AddText(cmd, "LoginServerAddr", address);
    }
    AddInt(cmd, "LanCode", language);
    return true;
}

SessionMsgPtr MeetingLoginProtocol::OnLogin(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    // The payload is created first and filled through references into its tuple, which avoids
    // copying the large records. The indices follow the type order of LoginReply, so a change to
    // that typedef must be repeated here.
    auto payload = std::make_shared<LoginReply>();
    RV_INT32& result = std::get<0>(payload->data);
    DeptNodeList& depts = std::get<1>(payload->data);
    RoomSrvInfo& servers = std::get<2>(payload->data);
    RoomInfo& room = std::get<3>(payload->data);
    RoomConfig& config = std::get<4>(payload->data);
    RoomDefaultAVConfig& av = std::get<5>(payload->data);
    RoomUserInfo& user = std::get<6>(payload->data);
    UserPermissionList& permissions = std::get<7>(payload->data);

    ReadInt(cmd, "Result", &result, -1);
    // These room values are set before the result is tested, so a refused login carries them too.
    // They also have to precede GetRoomInfo and GetAVSeting, which work on the same record and
    // could otherwise have their values overwritten.
    room.company_id = 0;
    room.is_enable_send_file = 1;
    room.is_enable_chat_check = 0;
    room.is_enable_voice_motivation = 0;
    room.is_reserve_presenter_video = 0;
    // A missing result was read as -1 and also ends here. The payload still goes out, so the
    // consumer learns of the failure, but its server map is empty.
    if (result != 0) return payload;

    // The sections are independent: a missing one leaves its part of the payload as it was and
    // does not turn the login into a failure.
    TiXmlElement* dept = cmd->FirstChildElement("DeptInfo");
    if (dept) GetNote(dept, "Dept", &depts);
    TiXmlElement* room_element = cmd->FirstChildElement("RoomInfo");
    if (room_element) GetRoomInfo(room_element, &room, &config);
    TiXmlElement* av_element = cmd->FirstChildElement("AVSetting");
    // Both the room and the default video record are passed, because this section can fill either;
    // it runs after GetRoomInfo on the same room.
    if (av_element) GetAVSeting(av_element, &room, &av);
    TiXmlElement* user_element = cmd->FirstChildElement("UserInfo");
    if (user_element) GetRoomUserInfo(user_element, &user);
    TiXmlElement* permission_element = cmd->FirstChildElement("UserPermission");
    if (permission_element) GetUserPermission(permission_element, &permissions);
    const char* version = WXmlParser_GetVersion(cmd);
    if (version) servers.protocol_version = version;
    ReadInt(cmd, "SupportRVP", &servers.is_support_rvp, 0);

    // After these calls the map holds an entry for each of the five types, whether or not the
    // reply named that server.
    ReadServer(cmd, "AVServer", ST_AVMP, &servers.servers);
    ReadServer(cmd, "VNCServer", ST_VNC, &servers.servers);
    ReadServer(cmd, "WBDoc", ST_WB, &servers.servers);
    ReadServer(cmd, "WebDoc", ST_WEB, &servers.servers);
    ReadServer(cmd, "FilesServer", ST_FILE, &servers.servers);
    return payload;
}

bool MeetingLoginProtocol::Logout(TiXmlElement* cmd, RV_INT32 user, RV_INT32 room, const RV_STRING& room_server_node) {
    if (!SetCommand(cmd, cmdid::MS_LOGOUT)) return false;
    AddInt(cmd, "UserID", user);
    AddInt(cmd, "RoomID", room);
    AddText(cmd, "RoomSrvNodeID", room_server_node);
    return true;
}

bool MeetingLoginProtocol::InitCompleta(TiXmlElement* cmd) { return SetCommand(cmd, cmdid::MS_INIT_COMPLETA); }

bool MeetingLoginProtocol::AllowKnockUser(TiXmlElement* cmd, RV_UINT32 user, RV_INT32 allow) {
    if (!SetCommand(cmd, cmdid::MS_ALLOW_KNOCK_USER)) return false;
    AddInt(cmd, "UserID", user);
    AddInt(cmd, "Allow", allow);
    return true;
}

SessionMsgPtr MeetingLoginProtocol::OnKnockUser(TiXmlElement* cmd) {
    RV_UINT32 user = 0;
    RV_INT32 online = 0;
    // "Online" is required because its default of 0 could not be told from a real 0. The two names
    // are optional and stay empty when missing.
    if (!ReadInt(cmd, "UserID", &user, 0) || !ReadInt(cmd, "Online", &online, 0)) return SessionMsgPtr();
    std::string display_name;
    std::string nickname;
    ReadText(cmd, "DisplayName", &display_name);
    ReadText(cmd, "NickName", &nickname);
    return MakeSessionMsg<RV_UINT32, RV_STRING, RV_STRING, RV_INT32>(user, std::move(display_name), std::move(nickname),
                                                                     online);
}

bool MeetingLoginProtocol::QueryDeptInfo(TiXmlElement* cmd) { return SetCommand(cmd, cmdid::MS_QUERY_DEPT_INFO); }

// No department is required: an element without "Dept" children gives an empty list, which is
// still delivered so that the end flag reaches the consumer.
SessionMsgPtr MeetingLoginProtocol::OnQueryDeptInfo(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    DeptNodeList depts;
    for (TiXmlElement* e = cmd->FirstChildElement("Dept"); e; e = e->NextSiblingElement("Dept")) {
        DeptNodeInfo node;
        node.node_type = 2;
        node.level = 0;  // not carried by the reply
        ReadText(e, "DeptID", &node.node_id);
        ReadText(e, "DeptName", &node.node_name);
        ReadText(e, "ParentDeptID", &node.parent_id);
        depts.push_back(std::move(node));
    }
    // The mere presence of "DeptEnd" sets the flag; its value is not read.
    const RV_INT32 end = cmd->FirstChildElement("DeptEnd") ? 1 : 0;
    return MakeSessionMsg<DeptNodeList, RV_INT32>(std::move(depts), end);
}

}  // namespace meetingcore
