/*
 * Answers permission questions from three things held in memory: the role table, the per-user
 * awards and the state fields of a user record. Messages and local edits change the role table in
 * place through FindRole and the awards in their own map, and checks read both afresh, so a change
 * counts from the next check on. Permissions come in as numbers but are stored as texts, so a
 * check first turns the number into its text through the process-wide code table. Init has to run
 * before a check can succeed, because CanCheck refuses without a meeting and a role table.
 */
#include "room/RolePermissionEngine.h"

#include <strings.h>

#include "MeetingCore/IMeetingDataContainer.h"
#include "MeetingCore/IUserManager.h"
#include "protocol/codec/RolePermissionCodeTable.h"
#include "room/MeetingUserManager.h"

namespace meetingcore {

const char* const CHAIRMAN_ROLE = "chairman";
const char* const SUPPER_MANEGE_ROLE = "super";
const char* const MANEGE_ROLE = "admin";
const char* const PRESENTER_ROLE = "presenter";
const char* const OLD_PRESENTER_ROLE = "old_presenter";
const char* const DATA_SHARER = "data_sharer";

namespace {

// Ignoring case serves only to sort roles into the system and meeting sets. FindRole and
// UserHoldsRole compare exactly, so a role coded "Admin" is listed as a system role but is not
// found under "admin".
bool SameNoCase(const RV_STRING& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool IsSystemRole(const RV_STRING& code) {
    return SameNoCase(code, OLD_PRESENTER_ROLE) || SameNoCase(code, PRESENTER_ROLE) || SameNoCase(code, MANEGE_ROLE) ||
           SameNoCase(code, SUPPER_MANEGE_ROLE) || SameNoCase(code, CHAIRMAN_ROLE);
}

}  // namespace

RolePermissionEngine::~RolePermissionEngine() { Release(); }

// Null is refused before anything changes. The new role table is empty but not null, so checks
// pass CanCheck from here on and, until a role list is adopted, can be granted only by an award.
bool RolePermissionEngine::Init(IMeetingDataContainer* meeting_data) {
    if (meeting_data == nullptr) return false;
    RolePermissionCodeTable::InitIfEmpty();
    m_meeting_data = meeting_data;
    m_role_list = std::make_shared<RoleInfoList>();
    m_role_permission_map = std::make_shared<RolePermissionInfoMap>();
    return true;
}

void RolePermissionEngine::Release() { m_user_permission_map.clear(); }

// The new table replaces the old one without merging, so role edits made earlier through this
// engine are lost. A null roles pointer makes CanCheck refuse every later check.
void RolePermissionEngine::UpdateInitCompleted(RoleInfoListPtr roles, RolePermissionInfoMapPtr permissions) {
    m_role_list = std::move(roles);
    m_role_permission_map = std::move(permissions);
    m_init_completed = true;
}

// A role missing from the table is ignored, not created. Revoking a code the role does not hold
// changes nothing.
void RolePermissionEngine::OnUpdateRolePermission(const RV_STRING& role, const RV_STRING& permission, bool enable) {
    RoleInfo* found = FindRole(role);
    if (found == nullptr) return;
    if (enable) {
        found->permissions.insert(permission);
    } else {
        found->permissions.erase(permission);
    }
}

// Merges into the awards already held instead of replacing them. A user's entries are applied in
// order, so the last one for a code decides: enable followed by restore leaves no award. A user
// whose entries are all restores keeps an empty map, which CheckAward treats like no entry.
void RolePermissionEngine::OnUpdateUserPermission(const UserPermissionUpdateMap& awards) {
    for (const auto& user : awards) {
        PermissionAwardRef& held = m_user_permission_map[user.first];
        for (const auto& award : user.second) {
            if (award.second == PS_RESTORE) {
                held.erase(award.first);
            } else if (award.second == PS_ENABLE || award.second == PS_DISABLE) {
                // Any other value from the wire grants nothing, as in the single form.
                held[award.first] = award.second == PS_ENABLE;
            }
        }
    }
}

// Disable and restore differ: a stored false denies the code even when a role grants it, while
// erasing the entry hands the decision back to the roles.
void RolePermissionEngine::OnUpdateUserPermission(RV_UINT32 user, const RV_STRING& permission, PermissionState state) {
    PermissionAwardRef& held = m_user_permission_map[user];
    switch (state) {
        case PS_ENABLE: held[permission] = true; break;
        case PS_DISABLE: held[permission] = false; break;
        case PS_RESTORE: held.erase(permission); break;
        default: break;
    }
}

// False means that Init has not run, the code has no text, or the role (for null, the local
// user's) is not in the table. True does not mean that the set changed: granting a code already
// held also returns true.
bool RolePermissionEngine::UpdateRolePermission(const RolePermissionData& data, const TCHAR* role) {
    if (m_meeting_data == nullptr || !m_role_list) return false;
    const char* text = GetRolePermissionString(data.first);
    if (text == nullptr) return false;
    RoleInfo* found = nullptr;
    if (role != nullptr) {
        found = FindRole(role);
    } else if (IUserManager* users = UserManager()) {
        found = FindRole(users->GetLocalUser()->role);
    }
    if (found == nullptr) return false;
    if (data.second) {
        found->permissions.insert(text);
    } else {
        found->permissions.erase(text);
    }
    return true;
}

// More lenient than the single form: unknown roles and codes without a text are skipped and the
// result is still true. With one known and one unknown role, the known one is edited and true is
// returned.
bool RolePermissionEngine::UpdateRolePermission(const MultiRolePermissionData& data, const RVStringList& roles) {
    if (m_meeting_data == nullptr || !m_role_list || data.empty() || roles.empty()) return false;
    for (const RV_STRING& role : roles) {
        RoleInfo* found = FindRole(role);
        if (found == nullptr) continue;
        for (const RolePermissionData& entry : data) {
            const char* text = GetRolePermissionString(entry.first);
            if (text == nullptr) continue;
            if (entry.second) {
                found->permissions.insert(text);
            } else {
                found->permissions.erase(text);
            }
        }
    }
    return true;
}

// The state tests here have to match those in CheckRoles. If a state lent a role in only one of
// the two, a change of that role would be judged to concern the wrong users.
bool RolePermissionEngine::UserHoldsRole(const RoomUserInfo& user, const RV_STRING& role) {
    if (user.role == role) return true;
    if (user.state.presenter == DONE && IsPresenter(role)) return true;
    if (user.state.data_sharer == DONE && role == DATA_SHARER) return true;
    if (user.state.manager == DONE && role == MANEGE_ROLE) return true;
    return user.state.super_manager != 0 && role == SUPPER_MANEGE_ROLE;
}

RolePermission RolePermissionEngine::GetRolePermission(const RV_STRING& code) {
    return RolePermissionCodeTable::Lookup(code.c_str());
}

bool RolePermissionEngine::IsSupperManager(const RV_STRING& role) { return role == SUPPER_MANEGE_ROLE; }

bool RolePermissionEngine::IsManager(const RV_STRING& role) { return role == MANEGE_ROLE; }

bool RolePermissionEngine::IsPresenter(const RV_STRING& role) {
    return role == OLD_PRESENTER_ROLE || role == PRESENTER_ROLE;
}

bool RolePermissionEngine::IsRolePermissionEngineCompleted() { return m_init_completed; }

// Built from the role table on first use and then served from the member. While no system role is
// found the set stays empty and the next call searches again, so an early call does not fix an
// empty result.
const RVStringVector& RolePermissionEngine::GetSystemRoleSet() {
    if (!m_system_role_set.empty() || !m_role_list) return m_system_role_set;
    for (const RoleInfo& role : *m_role_list) {
        if (IsSystemRole(role.code)) m_system_role_set.push_back(role.code);
    }
    return m_system_role_set;
}

// One walk can fill both sets. If the table holds just "chairman" and "admin", this set stays
// empty and each call walks again; fill_system is true on the first walk only, so the system set
// stays at two entries instead of growing by two per call.
const RVStringVector& RolePermissionEngine::GetMeetingRoleSet() {
    if (!m_meeting_role_set.empty() || !m_role_list) return m_meeting_role_set;
    // A system set built before is kept as it is, not filled a second time.
    const bool fill_system = m_system_role_set.empty();
    for (const RoleInfo& role : *m_role_list) {
        if (IsSystemRole(role.code) || SameNoCase(role.code, DATA_SHARER)) {
            if (fill_system) m_system_role_set.push_back(role.code);
        } else {
            m_meeting_role_set.push_back(role.code);
        }
    }
    return m_meeting_role_set;
}

// An empty text is reported as null, so the UpdateRolePermission forms need a single test to
// reject a code without a usable text.
const TCHAR* RolePermissionEngine::GetRolePermissionString(RolePermission permission) {
    if (m_meeting_data == nullptr || !m_role_list) return nullptr;
    const char* text = RolePermissionCodeTable::GetString(permission);
    return text != nullptr && *text != '\0' ? text : nullptr;
}

bool RolePermissionEngine::CheckRolePermission(RolePermission permission, const TCHAR* role) {
    if (!CanCheck(permission)) return false;
    if (role != nullptr) return RoleHolds(role, permission);
    IUserManager* users = UserManager();
    return users != nullptr && RoleHolds(users->GetLocalUser()->role, permission);
}

// ret needs room for permissions.size() bytes. All refusals come before the loop, so on false
// nothing has been written to it.
bool RolePermissionEngine::CheckRolePermission(BYTE* ret, MultiRolePermission permissions, const TCHAR* role) {
    if (m_meeting_data == nullptr || !m_role_list || permissions.empty() || ret == nullptr) return false;
    RV_STRING code;
    if (role != nullptr) {
        code = role;
    } else if (IUserManager* users = UserManager()) {
        code = users->GetLocalUser()->role;
    }
    if (FindRole(code) == nullptr) return false;
    for (std::size_t i = 0; i < permissions.size(); ++i) ret[i] = RoleHolds(code, permissions[i]) ? 1 : 0;
    return true;
}

// User 0 becomes the real id first, because awards are stored under real ids.
bool RolePermissionEngine::CheckUserPermission(RolePermission permission, RV_UINT32 user) {
    if (!CanCheck(permission) || UserManager() == nullptr) return false;
    if (user == 0) user = UserManager()->GetLocalUserID();
    // The award is asked before the record is looked up, so a user with an award for this code
    // gets an answer even when no record of that id is held.
    const PermissionCheckResult award = CheckAward(user, permission);
    if (award != PCR_NOTFIND) return award == PCR_ENABLE;
    const RoomUserInfo* record = LookUpUser(user);
    return record != nullptr && CheckRoles(permission, *record);
}

bool RolePermissionEngine::CheckUserPermission(RolePermission permission, const RoomUserInfo* user) {
    if (!CanCheck(permission) || UserManager() == nullptr) return false;
    if (user == nullptr) user = UserManager()->GetLocalUser();
    const PermissionCheckResult award = CheckAward(user->id, permission);
    if (award != PCR_NOTFIND) return award == PCR_ENABLE;
    return CheckRoles(permission, *user);
}

bool RolePermissionEngine::CheckUserPermission(BYTE* ret, MultiRolePermission permissions, RV_UINT32 user) {
    if (m_meeting_data == nullptr || UserManager() == nullptr || ret == nullptr) return false;
    if (user == 0) user = UserManager()->GetLocalUserID();
    const RoomUserInfo* record = LookUpUser(user);
    return record != nullptr && CheckUserList(ret, permissions, *record);
}

bool RolePermissionEngine::CheckUserPermission(BYTE* ret, MultiRolePermission permissions, const RoomUserInfo* user) {
    if (m_meeting_data == nullptr || UserManager() == nullptr || ret == nullptr) return false;
    if (user == nullptr) user = UserManager()->GetLocalUser();
    return CheckUserList(ret, permissions, *user);
}

// The return value speaks only of the user's own role, and ret is filled either way: a user with
// an unknown role but an enabling award gets 1 for that code while the function returns false.
bool RolePermissionEngine::CheckUserList(BYTE* ret, const MultiRolePermission& permissions, const RoomUserInfo& user) {
    // Each entry gets the single check's answer, so an award or a lent role
    // decides a list exactly as it decides one code.
    for (std::size_t i = 0; i < permissions.size(); ++i) ret[i] = CheckUserPermission(permissions[i], &user) ? 1 : 0;
    return m_role_list && FindRole(user.role) != nullptr;
}

IUserManager* RolePermissionEngine::UserManager() const {
    return m_meeting_data != nullptr ? m_meeting_data->GetUserManager() : nullptr;
}

const RoomUserInfo* RolePermissionEngine::LookUpUser(RV_UINT32 id) const {
    IUserManager* users = UserManager();
    if (users == nullptr) return nullptr;
    // The concrete manager also finds virtual users.
    if (auto* manager = dynamic_cast<MeetingUserManager*>(users)) return manager->GetUserObj(id);
    return users->GetUser(id);
}

// Gives a pointer into the live table, so edits through it take effect at once, and it must not be
// kept across a table replacement. If a code occurs twice, the first entry wins.
RoleInfo* RolePermissionEngine::FindRole(const RV_STRING& code) const {
    if (!m_role_list) return nullptr;
    for (RoleInfo& role : *m_role_list) {
        if (role.code == code) return &role;
    }
    return nullptr;
}

bool RolePermissionEngine::RoleHolds(const RV_STRING& role, RolePermission permission) const {
    const RoleInfo* found = FindRole(role);
    if (found == nullptr) return false;
    const char* text = RolePermissionCodeTable::GetString(permission);
    return text != nullptr && *text != '\0' && found->permissions.count(text) != 0;
}

// Valid codes run from 0 to Size() - 1: with 10 entries, 9 passes while 10 and -1 are refused. The
// size is read on each call because the table can grow.
bool RolePermissionEngine::CanCheck(RolePermission permission) const {
    return m_meeting_data != nullptr && m_role_list && static_cast<int>(permission) >= 0 &&
           static_cast<std::size_t>(permission) < RolePermissionCodeTable::Size();
}

PermissionCheckResult RolePermissionEngine::CheckAward(RV_UINT32 user, RolePermission permission) const {
    auto held = m_user_permission_map.find(user);
    if (held == m_user_permission_map.end()) return PCR_NOTFIND;
    const char* text = RolePermissionCodeTable::GetString(permission);
    if (text == nullptr) return PCR_NOTFIND;
    auto award = held->second.find(text);
    if (award == held->second.end()) return PCR_NOTFIND;
    return award->second ? PCR_ENABLE : PCR_DISABLE;
}

// A presenter, data-sharer or manager state lends its role only at exactly DONE, while any nonzero
// super_manager value lends that role. Lent roles can only add permissions; lacking a code in one
// of them does not deny it.
bool RolePermissionEngine::CheckRoles(RolePermission permission, const RoomUserInfo& user) const {
    if (RoleHolds(user.role, permission)) return true;
    if (user.state.presenter == DONE &&
        (RoleHolds(PRESENTER_ROLE, permission) || RoleHolds(OLD_PRESENTER_ROLE, permission))) {
        return true;
    }
    if (user.state.data_sharer == DONE && RoleHolds(DATA_SHARER, permission)) return true;
    if (user.state.manager == DONE && RoleHolds(MANEGE_ROLE, permission)) return true;
    if (user.state.super_manager != 0) return RoleHolds(SUPPER_MANEGE_ROLE, permission);
    return false;
}

}  // namespace meetingcore
