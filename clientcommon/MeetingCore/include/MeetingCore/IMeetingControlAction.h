#pragma once
// Control of the whole meeting.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

class IMeetingControlNotify : public INotify {
public:
    virtual void OnMeetingSilent() {}
};

class IMeetingControlAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingControlNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingControlNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    // Mutes the whole meeting.
    virtual void MeetingSilent() = 0;
};

}  // namespace meetingcore
