/*
 * Answers permission checks from the role-permission engine, sends permission changes to the
 * meeting server and applies the notices that come back. The update methods for roles sort their
 * input into a grant set and a revoke set and end in SendRolePermission, while user awards are
 * sent by UpdateUserPermission. Sending changes nothing locally. When a notice arrives, the engine
 * is updated before listeners are told, so a listener that asks the engine during its callback
 * gets the new answer. Changes that touch the local user also go through UpdateSelfPermission,
 * which sets the whiteboard rights.
 */
#include "room/features/MeetingRolePermission.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::MeetingRolePermission::MeetingRolePermission(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingRolePermission::~MeetingRolePermission() = default;

void MeetingRoom::MeetingRolePermission::AddNotify(IRolePermissionNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingRolePermission::RemoveNotify(IRolePermissionNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingRolePermission::RemoveAllNotify() { m_notifys.RemoveAll(); }

RolePermissionEngine* MeetingRoom::MeetingRolePermission::Engine() const {
    MeetingDataContainer* data = Data();
    return data ? data->role_permission_engine : nullptr;
}

// A null text becomes an empty string, since building a string from a null pointer is undefined.
// Callers take empty as "this code cannot be sent" and skip it.
RV_STRING MeetingRoom::MeetingRolePermission::CodeText(RolePermission permission) const {
    RolePermissionEngine* engine = Engine();
    const TCHAR* text = engine ? engine->GetRolePermissionString(permission) : nullptr;
    return text ? RV_STRING(text) : RV_STRING();
}

bool MeetingRoom::MeetingRolePermission::CheckRolePermission(RolePermission permission, const TCHAR* role) {
    RolePermissionEngine* engine = Engine();
    return engine && engine->CheckRolePermission(permission, role);
}

// Without an engine the answer is false and ret is left unwritten, so a caller should not read ret
// after a false it cannot explain otherwise.
bool MeetingRoom::MeetingRolePermission::CheckRolePermission(MultiRolePermission permissions, BYTE* ret,
                                                             const TCHAR* role) {
    RolePermissionEngine* engine = Engine();
    return engine && engine->CheckRolePermission(ret, permissions, role);
}

void MeetingRoom::MeetingRolePermission::SendRolePermission(const RVStringVector& roles, const RVStringHashSet& grant,
                                                            const RVStringHashSet& revoke) {
    MeetingDataContainer* data = Data();
    // This is the common gate for role changes: without a role to change, or with both sets empty,
    // no message goes out. Callers can therefore pass on sets from which unusable entries were
    // dropped.
    if (!data || roles.empty() || (grant.empty() && revoke.empty())) return;
    room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetRolePermission, roles, grant, revoke);
}

void MeetingRoom::MeetingRolePermission::UpdateRolePermission(const RolePermissionData& permission, const TCHAR* role) {
    CVC_LOG_A("%s()\n", __func__);
    if (!role || !*role || !Engine()) return;
    const RV_STRING text = CodeText(permission.first);
    if (text.empty()) return;
    // One of the two sets stays empty. A permission with second == true gives grant {text} and
    // revoke {}, and false gives the reverse.
    RVStringHashSet grant, revoke;
    (permission.second ? grant : revoke).insert(text);
    SendRolePermission(RVStringVector{role}, grant, revoke);
}

void MeetingRoom::MeetingRolePermission::UpdateRolePermission(const RV_STRING& permission, bool enable,
                                                              const TCHAR* role) {
    CVC_LOG_A("%s()\n", __func__);
    // The text is sent as given, without looking it up in the engine; only an empty one is
    // refused.
    if (!role || !*role || !Engine() || permission.empty()) return;
    RVStringHashSet grant, revoke;
    (enable ? grant : revoke).insert(permission);
    SendRolePermission(RVStringVector{role}, grant, revoke);
}

void MeetingRoom::MeetingRolePermission::UpdateRolePermission(const MultiRolePermissionData& permissions,
                                                              const RVStringVector& roles) {
    CVC_LOG_A("%s()\n", __func__);
    if (roles.empty() || !Engine()) return;
    RVStringHashSet grant, revoke;
    // The whole list becomes a single message for the given roles. For example, {A, true}, {B,
    // false} and a code without text give grant {A} and revoke {B}, with the third entry skipped.
    for (const RolePermissionData& item : permissions) {
        const RV_STRING text = CodeText(item.first);
        if (!text.empty()) (item.second ? grant : revoke).insert(text);
    }
    SendRolePermission(roles, grant, revoke);
}

void MeetingRoom::MeetingRolePermission::UpdateRolePermission(const RVStringList& add, const RVStringList& remove,
                                                              const RVStringVector& roles) {
    CVC_LOG_A("%s()\n", __func__);
    if (roles.empty() || !Engine()) return;
    RVStringHashSet grant(add.begin(), add.end());
    RVStringHashSet revoke(remove.begin(), remove.end());
    // Empty texts name no permission. Removing them also lets the gate in SendRolePermission work:
    // an add list of just "" and an empty remove list leave two empty sets, and nothing is sent.
    grant.erase(RV_STRING());
    revoke.erase(RV_STRING());
    SendRolePermission(roles, grant, revoke);
}

void MeetingRoom::MeetingRolePermission::UpdateRolePermission(const MultiRolePermissionDetail& permissions) {
    CVC_LOG_A("%s()\n", __func__);
    if (!Engine()) return;
    // Each entry carries its own role set, so the entries cannot share one message as in the list
    // overload above. Three usable entries with roles lead to three sends.
    for (const RolePermissionDetail& detail : permissions) {
        const RV_STRING text = CodeText(detail.permission);
        if (text.empty()) continue;
        RVStringHashSet grant, revoke;
        (detail.enable ? grant : revoke).insert(text);
        SendRolePermission(detail.role_set, grant, revoke);
    }
}

void MeetingRoom::MeetingRolePermission::UpdateUserPermission(const RolePermissionData& permission, RV_UINT32 user) {
    CVC_LOG_A("%s()\n", __func__);
    if (!Engine()) return;
    // A code without text arrives in the other overload as an empty string and is dropped there.
    UpdateUserPermission(CodeText(permission.first), permission.second, user);
}

void MeetingRoom::MeetingRolePermission::UpdateUserPermission(const RV_STRING& permission, bool enable,
                                                              RV_UINT32 user) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (!data || !Engine() || permission.empty()) return;
    // User 0 stands for the local user and is replaced by the real ID before sending. Without a
    // user manager it stays 0.
    if (user == 0 && data->user_manager) user = data->user_manager->GetLocalUserID();
    RVStringHashSet grant, revoke;
    (enable ? grant : revoke).insert(permission);
    room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetUserPermission, user, grant, revoke);
}

void MeetingRoom::MeetingRolePermission::OnRolePermissionData(SessionData* data) {
    if (!data) return;
    TieSessionData<RoleInfoListPtr, RolePermissionInfoMapPtr>(
        data->msg, [this](RoleInfoListPtr& roles, RolePermissionInfoMapPtr& permissions) {
            CVC_LOG_A("MeetingRoom::MeetingRolePermission::OnRolePermissionData: Init Permission Completed;");
            // The engine takes in the table before the room may start, so that permission checks
            // made during StartMeeting can already use it. The start happens here only if the user
            // interface is complete by then.
            if (RolePermissionEngine* engine = Engine()) engine->UpdateInitCompleted(roles, permissions);
            MeetingRoom* room = Room();
            // A table sent again after the start does not start the room twice.
            if (room && room->m_uiCompleted && !room->m_started) room->StartMeeting();
        });
}

void MeetingRoom::MeetingRolePermission::OnUpdateRolePermission(SessionData* data) {
    if (!data) return;
    TieSessionData<RV_STRING, RV_STRING, RV_INT32>(
        data->msg, [this](RV_STRING& role, RV_STRING& code_text, RV_INT32& value) {
            RolePermissionEngine* engine = Engine();
            const bool enable = value != 0;
            // This has to come first: the check of the local user further down asks the engine,
            // and would otherwise get the answer from before the change.
            if (engine) engine->OnUpdateRolePermission(role, code_text, enable);
            const RolePermission code = RolePermissionEngine::GetRolePermission(code_text);
            Broadcast(m_notifys, [&](IRolePermissionNotify* n) {
                n->OnRolePermissionNotify(role, code_text, static_cast<RV_UINT32>(code), enable);
            });
            MeetingDataContainer* container = Data();
            const RoomUserInfo* local =
                container && container->user_manager ? container->user_manager->GetUserObj(0) : nullptr;
            // The role may be the user's own or one that a state lends.
            if (local && RolePermissionEngine::UserHoldsRole(*local, role)) {
                // The notice's value speaks for one role, not for the user, so the engine is asked
                // for the user's resulting right. If the role loses a permission that the engine
                // still grants this user, the self notice says PS_ENABLE. Without an engine it
                // says PS_DISABLE.
                const bool allowed = engine && engine->CheckUserPermission(code, local);
                UpdateSelfPermission(code_text, code, allowed ? PS_ENABLE : PS_DISABLE);
            }
        });
}

void MeetingRoom::MeetingRolePermission::OnUpdateUserPermission(SessionData* data) {
    if (!data) return;
    TieSessionData<RV_UINT32, RV_STRING, PermissionState>(data->msg, [this](RV_UINT32& user, RV_STRING& code_text,
                                                                            PermissionState& state) {
        if (RolePermissionEngine* engine = Engine()) engine->OnUpdateUserPermission(user, code_text, state);
        const RolePermission code = RolePermissionEngine::GetRolePermission(code_text);
        MeetingDataContainer* container = Data();
        const RV_UINT32 local = container && container->user_manager ? container->user_manager->GetLocalUserID() : 0;
        // The test for 0 matters because local is also 0 when there is no user manager; a notice
        // for user 0 would then pass for the local user. Here the self notice goes out before the
        // general one, the reverse of the order in OnUpdateRolePermission.
        if (user != 0 && user == local) UpdateSelfPermission(code_text, code, state);
        Broadcast(m_notifys, [&](IRolePermissionNotify* n) {
            n->OnUserPermissionNotify(user, code_text, static_cast<RV_UINT32>(code), state);
        });
    });
}

void MeetingRoom::MeetingRolePermission::UpdateSelfPermission(const RV_STRING& code_text, RolePermission code,
                                                              PermissionState state) {
    // Only PS_ENABLE gives 2; any other state gives 1.
    const int mode = state == PS_ENABLE ? 2 : 1;
    RV_UINT32 bit = 0;
    if (code == CREATE_WHITEBOARD) bit = 2;
    if (code == MARK_WHITEBOARD) bit = 1;
    if (code == SAVE_WHITEBOARD) bit = 4;
    MeetingRoom* room = Room();
    // Codes other than the three whiteboard ones leave bit at 0 and skip this call, but are still
    // broadcast. For example, SAVE_WHITEBOARD with PS_ENABLE calls SetWhiteBoardRights(4, 2), and
    // MARK_WHITEBOARD with PS_DISABLE calls it with (1, 1).
    if (bit && room) room->SetWhiteBoardRights(bit, mode);
    Broadcast(m_notifys, [&](IRolePermissionNotify* n) {
        n->OnSelfPermissionNotify(code_text, static_cast<RV_UINT32>(code), state);
    });
}

}  // namespace meetingcore
