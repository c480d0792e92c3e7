#pragma once
// Participants: the organisation tree, offline users, kicking and chair rights.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/UserRecords.h"

namespace meetingcore {

class IMeetingUserControlNotify : public INotify {
public:
    // One part of the organisation tree; is_last on the last part.
    virtual void OnDeptInfo(const DeptNodeList& /*dept*/, RV_BOOL /*is_last*/) {}
    // The client was removed by kick_by.
    virtual void OnKicked(RV_UINT32 /*kick_by*/) {}
    virtual void OnRequestChairRight(RV_INT32 /*result*/, BYTE /*state*/) {}
};

class IMeetingUserControlAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingUserControlNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingUserControlNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual void QueryDeptInfo() = 0;
    virtual void QueryOfflineUser() = 0;
    virtual void KickUser(RV_UINT32 dwKickedUserID) = 0;
    // pwd is the chair password the user typed.
    virtual void RequestChairRights(BYTE bChairRights, const RV_STRING& pwd) = 0;
};

}  // namespace meetingcore
