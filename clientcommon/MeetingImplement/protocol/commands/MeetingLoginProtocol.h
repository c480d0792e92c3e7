#pragma once
// Meeting server: login (6501/6601), admission (6617, 6504/6604), logout
// (6505), start-up completion (6517) and the department tree (6528/6628).
// Writers return false when there is nothing to send; readers return an
// empty payload for a null element or a missing required field. Stateless:
// writers run on the caller's thread, readers on the link's work thread.
#include "MeetingCore/ClientRecords.h"
#include "MeetingCore/LoginRecords.h"
#include "protocol/SessionData.h"
#include "protocol/codec/RolePermissionCodec.h"

class TiXmlElement;

namespace meetingcore {

// 6601: result, departments, room servers, room, room configuration, room
// default video, own user, own permission overrides. Delivered for any result.
typedef SessionMsgMultiData<RV_INT32, DeptNodeList, RoomSrvInfo, RoomInfo, RoomConfig, RoomDefaultAVConfig,
                            RoomUserInfo, UserPermissionList>
    LoginReply;
// 6604: user id, display name, nickname, online flag.
typedef SessionMsgMultiData<RV_UINT32, RV_STRING, RV_STRING, RV_INT32> KnockUserNotice;
// 6628: departments (node type 2, level 0), end flag.
typedef SessionMsgMultiData<DeptNodeList, RV_INT32> DeptInfoReply;

class MeetingLoginProtocol {
public:
    // 6501 ("ver" "2.0"). False without the installed client configuration.
    // "RoomID" is room.login_id, or room.id when that is 0. The room password
    // and the token travel as field values (the protocol's plain form).
    static bool Login(TiXmlElement* cmd, RV_UINT32 session, const LoginParam& param, const RoomInfo& room,
                      RV_INT32 language);
    static SessionMsgPtr OnLogin(TiXmlElement* cmd);
    // 6505
    static bool Logout(TiXmlElement* cmd, RV_INT32 user, RV_INT32 room, const RV_STRING& room_server_node);
    // 6517
    static bool InitCompleta(TiXmlElement* cmd);
    // 6504: allow 1 admits, 0 refuses.
    static bool AllowKnockUser(TiXmlElement* cmd, RV_UINT32 user, RV_INT32 allow);
    // 6604: "UserID" and "Online" required.
    static SessionMsgPtr OnKnockUser(TiXmlElement* cmd);
    // 6528
    static bool QueryDeptInfo(TiXmlElement* cmd);
    static SessionMsgPtr OnQueryDeptInfo(TiXmlElement* cmd);
};

}  // namespace meetingcore
