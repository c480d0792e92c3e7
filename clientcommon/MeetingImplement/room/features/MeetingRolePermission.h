#pragma once
// The room's roles and permissions: checks answered by the meeting's
// role-permission engine, changes sent to the meeting server (they take
// effect when its notices 6632/6635 arrive), and the three notices handled.
// Meeting thread only, like its room.
#include "MeetingCore/IRolePermissionAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {
class RolePermissionEngine;
}

namespace meetingcore {

class MeetingRoom::MeetingRolePermission : public IRolePermissionAction,
                                           public commonutil::ObjContainer<MeetingDataContainer>,
                                           public commonutil::ObjContainer<MeetingRoom> {
public:
    MeetingRolePermission(MeetingDataContainer* data, MeetingRoom* room);
    ~MeetingRolePermission() override;
    MeetingRolePermission(const MeetingRolePermission&) = delete;
    MeetingRolePermission& operator=(const MeetingRolePermission&) = delete;

    void AddNotify(IRolePermissionNotify* it) override;
    void RemoveNotify(IRolePermissionNotify* it) override;
    void RemoveAllNotify() override;
    bool CheckRolePermission(RolePermission permission, const TCHAR* role) override;
    bool CheckRolePermission(MultiRolePermission permissions, BYTE* ret, const TCHAR* role) override;
    void UpdateRolePermission(const RolePermissionData& permission, const TCHAR* role) override;
    void UpdateRolePermission(const RV_STRING& permission, bool enable, const TCHAR* role) override;
    void UpdateRolePermission(const MultiRolePermissionData& permissions, const RVStringVector& roles) override;
    void UpdateRolePermission(const RVStringList& add, const RVStringList& remove,
                              const RVStringVector& roles) override;
    void UpdateRolePermission(const MultiRolePermissionDetail& permissions) override;
    void UpdateUserPermission(const RolePermissionData& permission, RV_UINT32 user) override;
    void UpdateUserPermission(const RV_STRING& permission, bool enable, RV_UINT32 user) override;

    // Entry points of the room's dispatch.
    void OnRolePermissionData(
        SessionData* data);  // 6631: the role table; starts the meeting when the user interface is complete
    void OnUpdateRolePermission(SessionData* data);  // 6632: one role's permission changed
    void OnUpdateUserPermission(SessionData* data);  // 6635: one user's award changed

private:
    // The local user's effective permission for a code changed.
    void UpdateSelfPermission(const RV_STRING& code_text, RolePermission code, PermissionState state);
    // Sends 6532 for roles with the two sets (nothing when both are empty).
    void SendRolePermission(const RVStringVector& roles, const RVStringHashSet& grant, const RVStringHashSet& revoke);
    // The text of a code, empty when the code has none.
    RV_STRING CodeText(RolePermission permission) const;
    RolePermissionEngine* Engine() const;

    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }
    MeetingRoom* Room() const { return commonutil::ObjContainer<MeetingRoom>::GetObj(); }

    commonutil::ExcutorContainer<IRolePermissionNotify, bool> m_notifys;
};

}  // namespace meetingcore
