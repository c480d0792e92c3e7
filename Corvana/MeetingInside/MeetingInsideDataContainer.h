/*
 * Declares the shared state behind the meeting screen and the record that counts start factors.
 * Room events enter through the overridden notification methods, change the private lists and ids,
 * and are read back through the getters. Several getters return references or pointers into this
 * object, so what they show changes with the next event. Init has to come before StartMeeting, and
 * ExitMeeting is what ends the registration with the room.
 */
#pragma once
// What the meeting screen needs: the room's actions and managers, room and
// window state, the user lists that follow room events, and the start
// factors that must all succeed before the room is told to start.
// GUI thread only (room-state notifications come through the meeting pump).
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "CommonUtil/ObjContainer.h"
#include "CommonUtil/SingleObject.h"
#include "MeetingCore/IMeetingStateAction.h"
#include "MeetingCore/RoleRecords.h"
#include "MeetingInside/MSBlockData.h"

namespace meetingcore {
class IMeetingApplication;
class IMeetingConfig;
class IUserManager;
class ICallUserManager;
class IRolePermissionEngine;
class IAppConfig;
}  // namespace meetingcore

// Tally of the conditions for starting. The start condition is success_count equal to the size of
// factors; completed_count equal to it without enough successes means failure.
struct StartMeetingFactor {
    struct FactorItem {
        bool success = false;
        int id = 0;
        // Stays -1 until the factor reports, which tells a pending factor from one that reported
        // 0.
        int result = -1;
    };
    bool completed = false;  // the room has been told to start
    // Counts successes and failures alike.
    int completed_count = 0;
    int success_count = 0;
    std::function<void(const FactorItem&)> on_factor_completed;
    std::function<void(bool)> on_all_update;
    // Called with false when all factors have reported and at least one failed; a successful start
    // does not call it.
    std::function<void(bool)> on_factor_result_callback;
    // Keyed by the id that AddStartMeetingFactor hands out, starting at 1.
    std::map<int, FactorItem> factors;
};

class MeetingInsideDataContainer : public meetingcore::IMeetingStateNotify,
                                   public commonutil::ObjContainer<meetingcore::IMeetingApplication>,
                                   public commonutil::SingleObject<MeetingInsideDataContainer> {
public:
    enum OP { ADD = 0, UPDATE = 1, REMOVE = 2 };
    // User id with a flag that ADD and UPDATE set to true.
    typedef std::vector<std::pair<VeRazizud::RV_UINT32, bool>> UserFlagList;
    typedef std::vector<VeRazizud::RV_UINT32> UserIdList;

    MeetingInsideDataContainer();
    ~MeetingInsideDataContainer() override;

    // False for a null meeting or one without room-state action.
    bool Init(meetingcore::IMeetingApplication* meeting);
    void Release();

    // Start factors.
    int AddStartMeetingFactor();
    // True once the meeting has been started, by this call or an earlier one; id 0 only checks the
    // totals.
    bool UpdateStartMeetingFactor(int id, bool success, int result);
    int GetStartMeetingFactor(int id);
    void SetFactorResultCallback(std::function<void(bool)> callback);
    void InitStartMeetingFactor(std::function<void(const StartMeetingFactor::FactorItem&)> on_factor_completed,
                                std::function<void(bool)> on_all_update);
    bool StartMeeting();
    bool StartCompleted() { return true; }
    void ExitMeeting();

    // Queries of the meeting screen.
    const meetingcore::RoomInfo& GetRoomInfo() const { return m_room_info; }
    // 0 when nobody is sharing.
    VeRazizud::RV_UINT32 GetAppShareUser() const { return m_appshare_user; }
    VeRazizud::RV_UINT32 GetPresenter() const { return m_presenter; }
    const meetingcore::RoomWndState* GetWndState(BYTE screen) const;
    const meetingcore::RoomUserInfo* GetLocalUser();
    VeRazizud::RV_UINT32 GetLocalUserID();
    // Fills the caller's own copy, which stays valid after the user leaves.
    bool GetUser(VeRazizud::RV_UINT32 id, meetingcore::RoomUserInfo* out);
    bool CheckUserPermission(meetingcore::RolePermission permission, const meetingcore::RoomUserInfo* user);
    const MeetingWndState& GetMeetingWndState() const { return m_meeting_wnd_state; }
    const LayoutInfo* GetMeetingScreenLayoutInfo(VeRazizud::RV_UINT32 screen) const;
    // 0 without meeting configuration; read once from the room configuration.
    VeRazizud::RV_UINT32 GetMaxBroadcastAudioCount();
    VeRazizud::RV_UINT32 GetMaxRecvVideoCount();
    VeRazizud::RV_UINT32 GetMaxBroadcastVideoCount();
    // Id 0 counts as the local user as well, so callers may pass 0 for "myself".
    bool IsLocalUser(VeRazizud::RV_UINT32 id) { return id == 0 || id == GetLocalUserID(); }
    bool IsEnableMultiScreen() const { return m_enable_multi_screen; }
    bool IsMeetingClosed() const { return m_is_meeting_close; }
    bool IsMeetingSessionClosed() const { return m_is_meeting_session_closed; }
    const UserFlagList& GetAllUsers() const { return m_all_users; }
    const UserIdList& GetSpeakingUsers() const { return m_speaking_users; }
    const UserIdList& GetRequestingUsers() const { return m_requesting_users; }

    // IMeetingStateNotify
    void OnUpdateRoomInfo(VeRazizud::RV_UINT32 flag, const meetingcore::RoomInfo& info) override;
    void OnUpdateRoomLayout(const meetingcore::MeetingLayoutInfo& layout) override;
    void OnUserEnter(const meetingcore::RoomUserInfoList& users) override;
    void OnUserLeave(VeRazizud::RV_UINT32 user) override;
    void OnUpdateUserState(VeRazizud::RV_UINT32 flag, const meetingcore::RoomUserInfo& user) override;
    void OnMeetingClosed() override { m_is_meeting_close = true; }
    void OnSessionClosed() override { m_is_meeting_session_closed = true; }

private:
    void ResetWndState();
    // Returns whether the list was changed or, for UPDATE, whether the entry was found and
    // flagged.
    bool OperateUser(UserFlagList& list, VeRazizud::RV_UINT32 id, OP op);
    static bool OperateUser(UserIdList& list, VeRazizud::RV_UINT32 id, OP op);
    void LocalUserFirst(UserIdList& list);
    VeRazizud::RV_UINT32 CachedRoomLimit(VeRazizud::RV_UINT32* cache,
                                         VeRazizud::RV_UINT32 meetingcore::RoomConfig::*field);

    // Set by Init and nulled by ExitMeeting; while it is set, this object is registered as its
    // listener.
    meetingcore::IMeetingStateAction* m_meeting_state = nullptr;
    meetingcore::IMeetingConfig* m_meeting_config = nullptr;
    meetingcore::IUserManager* m_user_mgr = nullptr;
    meetingcore::ICallUserManager* m_call_user_mgr = nullptr;
    meetingcore::IRolePermissionEngine* m_role_permission_mgr = nullptr;
    meetingcore::IAppConfig* m_app_config = nullptr;
    StartMeetingFactor m_start_factor;
    // Both flags are true outside a meeting: Init clears them, and Release or the matching room
    // event sets them.
    bool m_is_meeting_close = true;
    bool m_is_meeting_session_closed = true;
    VeRazizud::RV_UINT32 m_presenter = 0;
    VeRazizud::RV_UINT32 m_appshare_user = 0;
    // For these three limits 0 means not read yet; CachedRoomLimit fills them on first use.
    VeRazizud::RV_UINT32 m_max_broadcast_audio_count = 0;
    VeRazizud::RV_UINT32 m_max_recv_video_count = 0;
    VeRazizud::RV_UINT32 m_max_broadcast_video_count = 0;
    meetingcore::RoomInfo m_room_info;
    MeetingWndState m_meeting_wnd_state;
    // Init replaces this value according to the room's video settings.
    bool m_enable_multi_screen = true;
    bool m_enable_audio = false;
    bool m_enable_video = false;
    bool m_enable_multi_video = false;
    std::shared_ptr<std::map<VeRazizud::RV_UINT32, MSBlockData::DataInfo>> m_meeting_video_share;
    std::shared_ptr<std::map<VeRazizud::RV_UINT32, MSBlockData::DataInfo>> m_meeting_video_polling;
    std::shared_ptr<std::map<VeRazizud::RV_UINT32, LayoutInfo>> m_meeting_layout;
    // 0 means unknown, and GetLocalUserID then asks the user manager again.
    VeRazizud::RV_UINT32 m_local_user_id = 0;
    // Largest size at which m_all_users is still searched on ADD and UPDATE: 1000 entries are
    // searched, 1001 are not.
    VeRazizud::RV_UINT32 m_force_refresh_user_count = 1000;
    // In order of entry, with the local user added by Init.
    UserFlagList m_all_users;
    // Unlike m_all_users, this list and the next one have the local user moved to the front when
    // present.
    UserIdList m_speaking_users;
    UserIdList m_requesting_users;
};
