#pragma once
// Roles and permissions of the room.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/RoleRecords.h"

namespace meetingcore {

class IRolePermissionNotify : public INotify {
public:
    // permission: the RolePermission value of the code.
    virtual void OnRolePermissionNotify(const RV_STRING& /*role_code*/, const RV_STRING& /*permission_code*/,
                                        RV_UINT32 /*permission*/, bool /*enable*/) {}
    virtual void OnSelfPermissionNotify(const RV_STRING& /*permission_code*/, RV_UINT32 /*permission*/,
                                        PermissionState /*state*/) {}
    virtual void OnUserPermissionNotify(RV_UINT32 /*user*/, const RV_STRING& /*permission_code*/,
                                        RV_UINT32 /*permission*/, PermissionState /*state*/) {}
};

class IRolePermissionAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IRolePermissionNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IRolePermissionNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual bool CheckRolePermission(RolePermission permission, const TCHAR* role) = 0;
    // One result byte per permission in ret.
    virtual bool CheckRolePermission(MultiRolePermission permissions, BYTE* ret, const TCHAR* role) = 0;
    // Changes take effect when the server's notices arrive.
    virtual void UpdateRolePermission(const RolePermissionData& permission, const TCHAR* role) = 0;
    virtual void UpdateRolePermission(const RV_STRING& permission, bool enable, const TCHAR* role) = 0;
    virtual void UpdateRolePermission(const MultiRolePermissionData& permissions, const RVStringVector& roles) = 0;
    virtual void UpdateRolePermission(const RVStringList& add, const RVStringList& remove,
                                      const RVStringVector& roles) = 0;
    virtual void UpdateRolePermission(const MultiRolePermissionDetail& permissions) = 0;
    virtual void UpdateUserPermission(const RolePermissionData& permission, RV_UINT32 user) = 0;
    virtual void UpdateUserPermission(const RV_STRING& permission, bool enable, RV_UINT32 user) = 0;
};

}  // namespace meetingcore
