/*
 * Turns telephone and H.323 call requests into XML command elements and incoming call messages
 * into typed payloads. Requests write the call type first and then the callees or query ids;
 * readers check the fields they cannot do without, fill in defaults for the others, and pack the
 * result. Nothing is kept between calls, so matching a reply to its request rests on the callee
 * numbers it carries.
 */
#include "protocol/commands/MeetingCallProtocol.h"

#include <tinyxml.h>

#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"

namespace meetingcore {

using namespace cmdfield;

// The checks come before SetCommand, so a refused call leaves the element untouched.
bool MeetingCallProtocol::CallInvitation(TiXmlElement* cmd, CallType type, const CallUserInfoList& callees) {
    if (!cmd || callees.empty()) return false;
    SetCommand(cmd, cmdid::MS_CALL_INVITATION);
    AddInt(cmd, "CallType", type);
    for (const CallUserInfo& callee : callees) {
        TiXmlElement* info = AddGroup(cmd, "ReqCallInfo");
        // A virtual user goes out with id 0 whatever user_id holds: a virtual callee with user_id
        // 57 sends 0, an ordinary one sends 57. The phone number and nickname still identify it.
        AddInt(info, "CalleeUserID", callee.is_virtual_user ? 0u : callee.user_id);
        AddText(info, "CalleeNum", callee.phone_number);
        AddText(info, "CalleeNickName", callee.nickname);
    }
    return true;
}

SessionMsgPtr MeetingCallProtocol::OnCallInvitation(TiXmlElement* cmd) {
    if (!cmd) return SessionMsgPtr();
    CallType type = CALL_TYPE_PHONE;
    RV_INT32 result = -1;
    CallUserInfoList callees;
    ReadInt(cmd, "CallType", &type, CALL_TYPE_PHONE);
    ReadInt(cmd, "OprResult", &result, -1);
    // The default of -1 makes a message without "OprResult" count as failed. Such a payload is
    // still delivered, with the call type, the result and no callees.
    if (result >= 0) {
        for (TiXmlElement* e = cmd->FirstChildElement("ReqCallInfo"); e; e = e->NextSiblingElement("ReqCallInfo")) {
            CallUserInfo callee;
            // The returned id lands in virtual_user_id, not user_id. An entry lacking the id or a
            // non-empty number is dropped and the rest are kept.
            if (!ReadInt(e, "CalleeUserID", &callee.virtual_user_id, 0) ||
                !ReadNonEmpty(e, "CalleeNum", &callee.phone_number)) {
                continue;
            }
            callees.push_back(std::move(callee));
        }
    }
    return MakeSessionMsg<CallType, RV_INT32, CallUserInfoList>(type, result, std::move(callees));
}

bool MeetingCallProtocol::Hangup(TiXmlElement* cmd, CallType type, const CallUserInfoList& callees) {
    if (!cmd || callees.empty()) return false;
    SetCommand(cmd, cmdid::MS_HANGUP);
    AddInt(cmd, "CallType", type);
    // Unlike the invitation, which opens one group per callee, the numbers here share one
    // "ReqCallList" group.
    TiXmlElement* list = AddGroup(cmd, "ReqCallList");
    for (const CallUserInfo& callee : callees) AddText(list, "CalleeNum", callee.phone_number);
    return true;
}

SessionMsgPtr MeetingCallProtocol::OnHangup(TiXmlElement* cmd) {
    CallUserInfo callee;
    if (!ReadNonEmpty(cmd, "CalleeNum", &callee.phone_number)) return SessionMsgPtr();
    CallType type = CALL_TYPE_PHONE;
    // A missing "OprResult" reads as 0 here, whereas the invitation reply uses -1.
    RV_INT32 result = 0;
    ReadInt(cmd, "CallType", &type, CALL_TYPE_PHONE);
    ReadInt(cmd, "OprResult", &result, 0);
    return MakeSessionMsg<CallType, RV_INT32, CallUserInfo>(type, result, std::move(callee));
}

SessionMsgPtr MeetingCallProtocol::OnCallInvitationState(TiXmlElement* cmd) {
    RV_UINT32 state = 0;
    std::string number;
    if (!ReadInt(cmd, "CallState", &state, 0) || !ReadNonEmpty(cmd, "CalleeNum", &number)) return SessionMsgPtr();
    CallType type = CALL_TYPE_PHONE;
    RV_INT32 cause = -1;
    ReadInt(cmd, "CallType", &type, CALL_TYPE_PHONE);
    ReadInt(cmd, "ReleaseCause", &cause, -1);
    // The state is read as unsigned but cast, because CallStateNotice holds it as RV_INT32 and the
    // payload's type list has to match.
    return MakeSessionMsg<CallType, RV_INT32, RV_INT32, RV_STRING>(type, static_cast<RV_INT32>(state), cause,
                                                                   std::move(number));
}

bool MeetingCallProtocol::QueryCallList(TiXmlElement* cmd, RV_INT32 caller_user, RV_INT32 room, CallType type) {
    if (!SetCommand(cmd, cmdid::MS_QUERY_CALL_LIST)) return false;
    AddInt(cmd, "CallType", type);
    AddInt(cmd, "CallerUserID", caller_user);
    AddInt(cmd, "RoomID", room);
    return true;
}

}  // namespace meetingcore
