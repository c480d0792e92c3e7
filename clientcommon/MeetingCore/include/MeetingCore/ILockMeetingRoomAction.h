#pragma once
// Locking the room and admitting users who knock.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

class ILockMeetingRoomNotify : public INotify {
public:
    // A user asks to enter the locked room.
    virtual void OnUserKnockDoor(RV_UINT32 /*user*/, const RV_STRING& /*display_name*/, const RV_STRING& /*nickname*/,
                                 BOOL /*online*/) {}
};

class ILockMeetingRoomAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(ILockMeetingRoomNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(ILockMeetingRoomNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual void LockRoom() = 0;
    virtual void UnlockRoom() = 0;
    virtual void AllowKnockUser(RV_UINT32 user) = 0;
    virtual void DisallowKnockUser(RV_UINT32 user) = 0;
};

}  // namespace meetingcore
