#pragma once
// A meeting's data and components; each lives as long as its meeting.
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

class IAppShareComponent;
class IAVShareComponent;
class IFileShareComponent;
class IUserManager;
class ICallUserManager;
class IMeetingConfig;
class IRolePermissionEngine;

// The share components are null until InitMeetingComponent has run.
class IMeetingDataContainer {
public:
    virtual ~IMeetingDataContainer() = default;
    virtual IAppShareComponent* GetAppShareComponent() = 0;
    virtual IAVShareComponent* GetAVShareComponent() = 0;
    virtual IFileShareComponent* GetFileShareComponent() = 0;
    virtual IUserManager* GetUserManager() = 0;
    virtual ICallUserManager* GetCallUserManager() = 0;
    virtual IMeetingConfig* GetMeetingConfig() = 0;
    virtual IRolePermissionEngine* GetRolePermissionEngine() = 0;
    // Session id of the meeting-server link; 0 when there is none.
    virtual RV_UINT32 GetMainSessionID() = 0;
};

}  // namespace meetingcore
