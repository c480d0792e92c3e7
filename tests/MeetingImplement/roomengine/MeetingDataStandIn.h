#pragma once
// A meeting data container that holds only a user manager: what the engine
// needs of its meeting.
#include "MeetingCore/IMeetingDataContainer.h"
#include "room/MeetingUserManager.h"

namespace roomtest {

class MeetingDataStandIn : public meetingcore::IMeetingDataContainer {
public:
    meetingcore::IAppShareComponent* GetAppShareComponent() override { return nullptr; }
    meetingcore::IAVShareComponent* GetAVShareComponent() override { return nullptr; }
    meetingcore::IFileShareComponent* GetFileShareComponent() override { return nullptr; }
    meetingcore::IUserManager* GetUserManager() override { return &users; }
    meetingcore::ICallUserManager* GetCallUserManager() override { return nullptr; }
    meetingcore::IMeetingConfig* GetMeetingConfig() override { return nullptr; }
    meetingcore::IRolePermissionEngine* GetRolePermissionEngine() override { return nullptr; }
    RV_UINT32 GetMainSessionID() override { return 0; }

    meetingcore::MeetingUserManager users;
};

}  // namespace roomtest
