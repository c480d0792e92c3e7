#pragma once
// Calling telephone and H.323 terminals into the meeting.
#include "MeetingCore/CallRecords.h"
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"

namespace meetingcore {

class ITerminalInviteNotify : public INotify {
public:
    virtual void OnCallInvitation(CallType /*type*/, RV_INT32 /*result*/, const CallUserInfoList& /*list*/) {}
    virtual void OnCallState(CallType /*type*/, RV_UINT32 /*call_id*/, RV_INT32 /*state*/,
                             const RV_STRING& /*callee_number*/) {}
    virtual void OnHangup(CallType /*type*/, RV_INT32 /*result*/, const CallUserInfo& /*user*/) {}
    virtual void OnQueryCallList(CallType /*type*/, RV_INT32 /*result*/, const CallUserInfoList& /*list*/) {}
};

class ITerminalInviteAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(ITerminalInviteNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(ITerminalInviteNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual void CallInvitation(CallType type, const CallUserInfoList& call_list) = 0;
    virtual void Hangup(CallType type, const CallUserInfoList& call_list) = 0;
    virtual void QueryCallList(RV_INT32 user, RV_INT32 room, CallType type) = 0;
};

}  // namespace meetingcore
