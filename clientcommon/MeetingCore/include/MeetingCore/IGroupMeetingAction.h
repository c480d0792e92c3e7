#pragma once
// Group (breakout) rooms.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/RoomRecords.h"

namespace meetingcore {

class IGroupMeetingNotify : public INotify {
public:
    virtual void OnCreateGroupRoom(const GroupRoomList& /*rooms*/) {}
    virtual void OnUserGroupState(RV_UINT32 /*user*/, BYTE /*state*/) {}
    // The client is to enter a group room.
    virtual void OnEnterGroupRoom(RV_UINT32 /*user*/, const GroupRoomInfo& /*room*/, BYTE /*right*/) {}
    // The client is to return to the main room.
    virtual void OnEnterMainRoom(RV_UINT32 /*user*/) {}
    virtual void OnCloseGroupRoom(const UintList& /*rooms*/) {}
};

class IGroupMeetingAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IGroupMeetingNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IGroupMeetingNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual void CreateGroupRoom(const GroupRoomList& lsRoom) = 0;
    virtual void EnterGroupRoom(RV_UINT32 room, const GroupRoomUserMap& mapUser) = 0;
    virtual void EnterMainRoom(const UintList& lsUserID) = 0;
    virtual void CloseGroupRoom(const UintList& lsRooomID) = 0;
};

}  // namespace meetingcore
