#pragma once
// One meeting: the main meeting or a group room. Everything reached through
// it lives until DestoryMeeting; callers keep no pointer past that.
#include "MeetingCore/IAction.h"
#include "MeetingCore/MeetingActionType.h"
#include "wbaselib/unknwn.h"

namespace commonutil {
class MessageDispatcher;
}

namespace meetingcore {

class IAppComponent;
class IAppConfig;
class IMeetingDataContainer;
class IStartupMeetingAction;

class IMeetingApplication {
public:
    virtual IAppComponent* GetAppComponent() = 0;
    virtual IAppConfig* GetAppConfig() = 0;
    // Creates the meeting's share components and local video polling.
    virtual bool InitMeetingComponent() = 0;
    virtual void UnInit() = 0;
    virtual commonutil::MessageDispatcher* GetMessageDispatcher() = 0;
    // The outside meeting manager, created on the first call; null when it cannot be created.
    virtual IUnknown* GetMeetingManager() = 0;
    virtual IMeetingDataContainer* GetMeetingDataContainer() = 0;
    virtual IStartupMeetingAction* GetStartupAction() = 0;
    // The action interface that the type names, as IAction; null for a value
    // outside 0-20 and, for 1-20, before the room has run InitMeeting.
    virtual IAction* GetMeetingRoomAction(MeetingActionType type) = 0;
    // The main meeting of a group room; null for the main meeting.
    virtual IMeetingApplication* GetMainMeetingApplication() = 0;

protected:
    ~IMeetingApplication() = default;
};

}  // namespace meetingcore
