#pragma once
// Decides for one meeting whether a participant may perform an operation.
// The server's roles (6631, changed by 6632) give each role a set of
// permission codes; per-user awards (6601, 6602, 6635) grant or deny one code
// to one user whatever the roles say, until restored. A check asks, in
// order: the award, the user's own role, then the roles that the presenter,
// data-sharer, manager and super-manager states lend.
//
// Threads: the engine's members belong to the meeting thread; it has no lock
// of its own. The code table behind RolePermission numbers is process-wide
// and has its own lock (protocol/codec/RolePermissionCodeTable.h).
#include <map>

#include "MeetingCore/IRolePermissionEngine.h"
#include "protocol/codec/RolePermissionCodec.h"

namespace meetingcore {

class IMeetingDataContainer;
class IUserManager;

// Code text -> granted (true) or denied (false) for one user.
typedef std::map<RV_STRING, bool> PermissionAwardRef;
typedef std::map<RV_UINT32, PermissionAwardRef> UserPermissionAwardSet;
// The awards of a 6601/6602: per user id, (code text, state) in order.
typedef std::map<RV_UINT32, UserPermissionList> UserPermissionUpdateMap;

extern const char* const CHAIRMAN_ROLE;
extern const char* const SUPPER_MANEGE_ROLE;
extern const char* const MANEGE_ROLE;
extern const char* const PRESENTER_ROLE;
extern const char* const OLD_PRESENTER_ROLE;
extern const char* const DATA_SHARER;

class RolePermissionEngine : public IRolePermissionEngine {
public:
    RolePermissionEngine() = default;
    // Drops the awards.
    ~RolePermissionEngine() override;
    RolePermissionEngine(const RolePermissionEngine&) = delete;
    RolePermissionEngine& operator=(const RolePermissionEngine&) = delete;

    // Remembers the meeting (not owned) and starts with an empty role table;
    // the code table is filled only when it is empty, so codes handed out
    // before keep their index. False for null. Awards, role-set caches and the
    // completed flag stay as they are.
    bool Init(IMeetingDataContainer* meeting_data);
    // Drops every award (at logout and destruction).
    void Release();
    // Adopts the role table of a 6631; the engine is complete from then on.
    void UpdateInitCompleted(RoleInfoListPtr roles, RolePermissionInfoMapPtr permissions);
    // Grants (enable) or revokes a code of the role with exactly that code.
    void OnUpdateRolePermission(const RV_STRING& role, const RV_STRING& permission, bool enable);
    // Adds to or changes each listed user's awards; PS_RESTORE drops one, a
    // state other than PS_ENABLE/PS_DISABLE/PS_RESTORE is ignored.
    void OnUpdateUserPermission(const UserPermissionUpdateMap& awards);
    void OnUpdateUserPermission(RV_UINT32 user, const RV_STRING& permission, PermissionState state);
    // Local edits of the role sets; see the definitions for what false means.
    bool UpdateRolePermission(const RolePermissionData& data, const TCHAR* role);
    bool UpdateRolePermission(const MultiRolePermissionData& data, const RVStringList& roles);

    // Whether the user holds the role as own role or through a state that
    // lends it (presenter: "presenter" and "old_presenter", data sharer,
    // manager, super manager). A role change concerns exactly these users.
    static bool UserHoldsRole(const RoomUserInfo& user, const RV_STRING& role);

    // The code of a text; a new text is appended to the code table.
    static RolePermission GetRolePermission(const RV_STRING& code);
    static bool IsSupperManager(const RV_STRING& role);
    static bool IsManager(const RV_STRING& role);
    static bool IsPresenter(const RV_STRING& role);

    bool IsRolePermissionEngineCompleted() override;
    const RVStringVector& GetSystemRoleSet() override;
    const RVStringVector& GetMeetingRoleSet() override;
    const TCHAR* GetRolePermissionString(RolePermission permission) override;
    // A null role is the local user's role.
    bool CheckRolePermission(RolePermission permission, const TCHAR* role) override;
    bool CheckRolePermission(BYTE* ret, MultiRolePermission permissions, const TCHAR* role) override;
    // User 0 / null is the local user.
    bool CheckUserPermission(RolePermission permission, RV_UINT32 user) override;
    bool CheckUserPermission(RolePermission permission, const RoomUserInfo* user) override;
    // Each ret[i] is the single check's answer for permissions[i] (1 or 0);
    // false when the user is unknown or the user's own role is not in the table.
    bool CheckUserPermission(BYTE* ret, MultiRolePermission permissions, RV_UINT32 user) override;
    bool CheckUserPermission(BYTE* ret, MultiRolePermission permissions, const RoomUserInfo* user) override;

private:
    IUserManager* UserManager() const;
    const RoomUserInfo* LookUpUser(RV_UINT32 id) const;
    RoleInfo* FindRole(const RV_STRING& code) const;
    // The role with that exact code holds the code's text.
    bool RoleHolds(const RV_STRING& role, RolePermission permission) const;
    bool CanCheck(RolePermission permission) const;
    // PCR_ENABLE/PCR_DISABLE from the user's award, PCR_NOTFIND without one.
    PermissionCheckResult CheckAward(RV_UINT32 user, RolePermission permission) const;
    bool CheckRoles(RolePermission permission, const RoomUserInfo& user) const;
    bool CheckUserList(BYTE* ret, const MultiRolePermission& permissions, const RoomUserInfo& user);

    IMeetingDataContainer* m_meeting_data = nullptr;
    RVStringVector m_system_role_set;
    RVStringVector m_meeting_role_set;
    bool m_init_completed = false;
    RoleInfoListPtr m_role_list;
    RolePermissionInfoMapPtr m_role_permission_map;
    UserPermissionAwardSet m_user_permission_map;
};

}  // namespace meetingcore
