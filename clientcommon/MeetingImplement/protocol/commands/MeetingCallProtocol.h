#pragma once
// Meeting server: telephone and H.323 calls (6741-6746, top-level commands).
#include "MeetingCore/CallRecords.h"
#include "protocol/SessionData.h"

class TiXmlElement;

namespace meetingcore {

typedef SessionMsgMultiData<CallType, RV_INT32, CallUserInfoList> CallInvitationReply;  // 6742
typedef SessionMsgMultiData<CallType, RV_INT32, CallUserInfo> HangupReply;              // 6744
// 6745: call type, call state, release cause, callee number.
typedef SessionMsgMultiData<CallType, RV_INT32, RV_INT32, RV_STRING> CallStateNotice;

class MeetingCallProtocol {
public:
    // 6741: false for no callee.
    static bool CallInvitation(TiXmlElement* cmd, CallType type, const CallUserInfoList& callees);
    static SessionMsgPtr OnCallInvitation(TiXmlElement* cmd);
    // 6743: false for no callee.
    static bool Hangup(TiXmlElement* cmd, CallType type, const CallUserInfoList& callees);
    static SessionMsgPtr OnHangup(TiXmlElement* cmd);
    static SessionMsgPtr OnCallInvitationState(TiXmlElement* cmd);
    // 6746
    static bool QueryCallList(TiXmlElement* cmd, RV_INT32 caller_user, RV_INT32 room, CallType type);
};

}  // namespace meetingcore
