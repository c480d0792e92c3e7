#pragma once
// The caption that scrolls over the meeting.
#include "MeetingCore/CollaborationRecords.h"
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"

namespace meetingcore {

class IMeetingRoonCharNotify : public INotify {
public:
    virtual void OnSetMeetingChar(const RoomChar& /*roomchar*/) {}
    virtual void OnCloseMeetingChar() {}
};

class IMeetingRoomCharAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingRoonCharNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingRoonCharNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual void SetMeetingChar(const RoomChar& roomchar) = 0;
    virtual void CloseMeetingChar() = 0;
};

}  // namespace meetingcore
