#pragma once
// The permission checks of the meeting.
#include "MeetingCore/RoleRecords.h"
#include "MeetingCore/UserRecords.h"

namespace meetingcore {

class IRolePermissionEngine {
public:
    virtual ~IRolePermissionEngine() = default;
    // The server has sent the roles and permissions.
    virtual bool IsRolePermissionEngineCompleted() = 0;
    virtual const RVStringVector& GetSystemRoleSet() = 0;
    virtual const RVStringVector& GetMeetingRoleSet() = 0;
    // The text code of the permission.
    virtual const TCHAR* GetRolePermissionString(RolePermission permission) = 0;
    virtual bool CheckRolePermission(RolePermission permission, const TCHAR* role) = 0;
    // One result byte per permission in ret.
    virtual bool CheckRolePermission(BYTE* ret, MultiRolePermission permissions, const TCHAR* role) = 0;
    // User 0 is the local user.
    virtual bool CheckUserPermission(RolePermission permission, RV_UINT32 user) = 0;
    virtual bool CheckUserPermission(RolePermission permission, const RoomUserInfo* user) = 0;
    virtual bool CheckUserPermission(BYTE* ret, MultiRolePermission permissions, RV_UINT32 user) = 0;
    virtual bool CheckUserPermission(BYTE* ret, MultiRolePermission permissions, const RoomUserInfo* user) = 0;
};

}  // namespace meetingcore
