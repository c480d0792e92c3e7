#pragma once
// The remote users that asked for this client's audio or video parameters
// and have not set them yet (the audio and the video feature keep one each):
// every asker once, at most kMax of them. Meeting thread only.
#include <set>

#include "MeetingCore/RoleRecords.h"
#include "frameworksdk/CVCLogUtil.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

class RemoteSettingUsers {
public:
    static constexpr size_t kMax = 64;

    // Whether a parameter query of src_user to dst_user is answered: only one
    // addressed to the local user by another user who holds right. query
    // names the entry in the log line of a refusal.
    static bool MayAsk(MeetingDataContainer* data, const char* query, RV_UINT32 src_user, RV_UINT32 dst_user,
                       RolePermission right) {
        const RV_UINT32 local = data && data->user_manager ? data->user_manager->GetLocalUserID() : 0;
        if (local == 0 || dst_user != local || src_user == 0 || src_user == local) {
            CVC_LOG_A("%s from %u to %u: not for this client, dropped.\n", query, src_user, dst_user);
            return false;
        }
        RolePermissionEngine* engine = data->role_permission_engine;
        if (!engine || !engine->CheckUserPermission(right, src_user)) {
            CVC_LOG_A("%s from %u: no right %d to change these settings, dropped.\n", query, src_user,
                      static_cast<int>(right));
            return false;
        }
        return true;
    }

    // A further asker beyond kMax is logged and not kept.
    void Keep(const char* query, RV_UINT32 user) {
        if (m_users.size() >= kMax && !m_users.count(user)) {
            CVC_LOG_A("%s %u not kept: %d askers already.\n", query, user, static_cast<int>(m_users.size()));
            return;
        }
        m_users.insert(user);
    }
    void Remove(RV_UINT32 user) { m_users.erase(user); }
    void Clear() { m_users.clear(); }
    bool Empty() const { return m_users.empty(); }
    const std::set<RV_UINT32>& Users() const { return m_users; }

private:
    std::set<RV_UINT32> m_users;
};

}  // namespace meetingcore
