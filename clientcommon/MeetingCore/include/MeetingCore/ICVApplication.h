#pragma once
// The application object, reached as a singleton.
#include "MeetingCore/MeetingTypes.h"

namespace commonutil {
class IMsgPump;
}

namespace meetingcore {

class IAppConfig;
class IAppComponent;
class IMeetingApplication;

class ICVApplication {
public:
    // Never null after construction.
    virtual IAppConfig* GetConfig() = 0;
    virtual IAppComponent* GetComponent() = 0;
    // The meeting's dispatcher runs on a repeater under pump; main_meeting is
    // null for the main meeting. False, creating nothing, for a null
    // meeting_app or a failed creation.
    virtual bool CreateMeeting(commonutil::IMsgPump* pump, IMeetingApplication* main_meeting,
                               IMeetingApplication** meeting_app) = 0;
    // The kept meeting whose room has this id; false for id 0, a null meeting_app or no match.
    virtual bool GetMeeting(RV_UINT32 id, IMeetingApplication** meeting_app) = 0;
    virtual void DestoryMeeting(IMeetingApplication* meeting_app) = 0;

protected:
    ~ICVApplication() = default;
};

}  // namespace meetingcore
