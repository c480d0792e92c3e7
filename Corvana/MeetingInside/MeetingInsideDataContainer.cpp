/*
 * Keeps the state of the running meeting for the screen and decides when the room is told to
 * start. Init looks up the room's managers and registers for room-state events, whose handlers
 * then update room info, layout, user lists, presenter and sharer. Start factors are added first
 * and reported later; the report that brings the successes up to the number of factors runs
 * StartMeeting, which binds the audio/video and app-share helpers and then starts the room.
 * ExitMeeting releases those helpers and unregisters, while Release drops the managers and resets
 * the room state.
 */
#include "MeetingInside/MeetingInsideDataContainer.h"

#include <algorithm>

#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "MeetingCore/IRolePermissionEngine.h"
#include "MeetingCore/IUserManager.h"
#include "MeetingInside/MeetingAVOperateUtil.h"
#include "MeetingInside/MeetingAppShareOperateUtil.h"
#include "frameworksdk/CVCLogUtil.h"

using meetingcore::RoomUserInfo;
using VeRazizud::RV_UINT32;

// The maps are created here and not replaced later, so the layout lookups dereference them without
// a null check.
MeetingInsideDataContainer::MeetingInsideDataContainer()
    : m_meeting_video_share(std::make_shared<std::map<RV_UINT32, MSBlockData::DataInfo>>()),
      m_meeting_video_polling(std::make_shared<std::map<RV_UINT32, MSBlockData::DataInfo>>()),
      m_meeting_layout(std::make_shared<std::map<RV_UINT32, LayoutInfo>>()) {
    m_all_users.reserve(3000);
}

MeetingInsideDataContainer::~MeetingInsideDataContainer() {
    // Covers destruction without a prior ExitMeeting, which nulls the pointer itself. The room
    // would otherwise keep a listener that no longer exists.
    if (m_meeting_state) m_meeting_state->RemoveNotify(this);
}

// Goes back to an empty V3 layout. The new-room flag is true to match, because OnUpdateRoomLayout
// derives it from the version being V3.
void MeetingInsideDataContainer::ResetWndState() {
    m_meeting_wnd_state.isNewRoomWndState = true;
    m_meeting_wnd_state.activeWhiteBoatd = 0;
    m_meeting_wnd_state.layoutInfo.valid_full_mode = false;
    m_meeting_wnd_state.layoutInfo.version = meetingcore::MeetingLayoutInfo::V3;
    m_meeting_wnd_state.layoutInfo.user = 0;
    m_meeting_wnd_state.layoutInfo.wnd_state.clear();
}

bool MeetingInsideDataContainer::Init(meetingcore::IMeetingApplication* meeting) {
    if (!meeting) return false;
    m_app_config = meeting->GetAppConfig();
    meetingcore::IMeetingDataContainer* data = meeting->GetMeetingDataContainer();
    // A missing data container does not fail Init: the managers stay null, and the queries that
    // need them answer null, 0 or false.
    m_meeting_config = data ? data->GetMeetingConfig() : nullptr;
    auto* state =
        dynamic_cast<meetingcore::IMeetingStateAction*>(meeting->GetMeetingRoomAction(meetingcore::MAT_MEETING_STATE));
    if (!state) return false;
    SetObj(meeting);
    // Cleared before registering, so that a close reported from then on is not overwritten.
    m_is_meeting_close = m_is_meeting_session_closed = false;
    m_meeting_state = state;
    m_meeting_state->AddNotify(this);
    m_user_mgr = data ? data->GetUserManager() : nullptr;
    m_call_user_mgr = data ? data->GetCallUserManager() : nullptr;
    m_role_permission_mgr = data ? data->GetRolePermissionEngine() : nullptr;
    m_local_user_id = m_user_mgr ? m_user_mgr->GetLocalUserID() : 0;
    const meetingcore::RoomInfo* info = m_meeting_config ? m_meeting_config->ReadRoomInfo() : nullptr;
    m_room_info = info ? *info : meetingcore::RoomInfo();
    ResetWndState();
    const meetingcore::RoomConfig* config = m_meeting_config ? m_meeting_config->ReadRoomConfig() : nullptr;
    const meetingcore::RoomConfig room = config ? *config : meetingcore::RoomConfig();
    m_enable_audio = room.enable_audio != 0;
    m_enable_video = room.enable_video != 0;
    m_enable_multi_video = room.enable_multi_video != 0;
    MeetingLayout layout = ML_DATA;
    m_enable_multi_screen = false;
    // A broadcast count of 3 with video enabled gives ML_VIDEO_4 and multiple screens; a count of
    // 2, or disabled video, stays with ML_DATA and one screen.
    if (m_enable_video && room.video_broadcast_count > 2) {
        layout = ML_VIDEO_4;
        m_enable_multi_screen = true;
    }
    // An entry for screen 0 left by an earlier Init is kept, layout included.
    if (!m_meeting_layout->count(0)) {
        LayoutInfo screen;
        screen.enable = true;
        screen.layout = layout;
        (*m_meeting_layout)[0] = screen;
    }
    // The local user is listed without waiting for an enter event. If the room reports the same id
    // later, ADD finds it and skips it while the list is small enough to be searched.
    m_all_users.emplace_back(m_local_user_id, true);
    return true;
}

// Marks the meeting closed and forgets managers and local id. The room-state registration is not
// touched here; ExitMeeting or the destructor removes it.
void MeetingInsideDataContainer::Release() {
    m_is_meeting_close = m_is_meeting_session_closed = true;
    m_local_user_id = 0;
    m_room_info = meetingcore::RoomInfo();
    ResetWndState();
    m_user_mgr = nullptr;
    m_call_user_mgr = nullptr;
    m_role_permission_mgr = nullptr;
}

// Ids run from 1 in the order of adding, so the third factor gets 3, and 0 stays free to mean no
// single factor. Size plus one is unused because factors are only ever cleared together; -1 would
// report an id already taken.
int MeetingInsideDataContainer::AddStartMeetingFactor() {
    const int id = static_cast<int>(m_start_factor.factors.size()) + 1;
    StartMeetingFactor::FactorItem item;
    item.id = id;
    if (!m_start_factor.factors.emplace(id, item).second) return -1;
    return id;
}

// Records one factor's result, then checks the totals; id 0 skips the recording and only checks.
// Reports are counted, not factors, so a factor must report once. With two factors, a first
// success makes 1 of 2 and returns false. A second success makes 2 of 2 and starts the room,
// whereas a failure leaves 1 success with 2 completed and calls the result callback with false.
bool MeetingInsideDataContainer::UpdateStartMeetingFactor(int id, bool success, int result) {
    StartMeetingFactor& f = m_start_factor;
    CVC_LOG_A("MeetingInsideDataContainer::UpdateStartMeetingFactor count:%d, completed:%d, :id %d, %d, res :%d.\n",
              static_cast<int>(f.factors.size()), f.completed_count, id, success, result);
    if (id != 0) {
        auto it = f.factors.find(id);
        if (it == f.factors.end()) return false;
        it->second.success = success;
        it->second.result = result;
        ++f.completed_count;
        if (success) ++f.success_count;
    }
    const int count = static_cast<int>(f.factors.size());
    // Also holds with no factors at all, 0 of 0, so a call with id 0 then starts the meeting at
    // once.
    if (f.success_count == count) {
        // Later checks still answer true but must not start the room a second time.
        if (f.completed) return true;
        StartMeeting();
        f.completed = true;
        return true;
    }
    // Failure is announced only when the last factor has reported, so an early failure does not
    // cut off the others.
    if (f.completed_count == count && f.on_factor_result_callback) f.on_factor_result_callback(false);
    return false;
}

// For an id, gives its stored result, which is -1 until it reports, or 0 if the id is unknown. For
// id 0, gives the number of successes while it differs from the number of factors: 1 of 2 gives 1,
// 2 of 2 gives 0.
int MeetingInsideDataContainer::GetStartMeetingFactor(int id) {
    if (id != 0) {
        auto it = m_start_factor.factors.find(id);
        return it == m_start_factor.factors.end() ? 0 : it->second.result;
    }
    const int count = static_cast<int>(m_start_factor.factors.size());
    return m_start_factor.success_count != count ? m_start_factor.success_count : 0;
}

void MeetingInsideDataContainer::SetFactorResultCallback(std::function<void(bool)> callback) {
    m_start_factor.on_factor_result_callback = std::move(callback);
}

// Factors and both counts are cleared together because UpdateStartMeetingFactor compares them. Ids
// start from 1 again, and the callback from SetFactorResultCallback is kept.
void MeetingInsideDataContainer::InitStartMeetingFactor(
    std::function<void(const StartMeetingFactor::FactorItem&)> on_factor_completed,
    std::function<void(bool)> on_all_update) {
    m_start_factor.completed_count = 0;
    m_start_factor.success_count = 0;
    m_start_factor.on_factor_completed = std::move(on_factor_completed);
    m_start_factor.on_all_update = std::move(on_all_update);
    m_start_factor.factors.clear();
}

// Init must have run: the meeting comes from GetObj, and the app-share helper asks this container
// for the local user id. Both helpers are bound before the room is told to start.
bool MeetingInsideDataContainer::StartMeeting() {
    CVC_LOG_A("MeetingInsideDataContainer::StartMeeting 0.\n");
    if (GetStartMeetingFactor(0) != 0) return false;
    MeetingAVOperateUtil::GetInstance()->Init(GetObj());
    MeetingAppShareOperateUtil::GetInstance()->Init(GetObj());
    CVC_LOG_A("MeetingInsideDataContainer::StartMeeting 1.\n");
    if (m_meeting_state) m_meeting_state->StartMeeting();
    return true;
}

void MeetingInsideDataContainer::ExitMeeting() {
    MeetingAVOperateUtil::GetInstance()->Release();
    MeetingAppShareOperateUtil::GetInstance()->Release();
    if (m_meeting_state) m_meeting_state->RemoveNotify(this);
    // Keeps the destructor from unregistering a second time.
    m_meeting_state = nullptr;
    // A fresh record also drops the callbacks and the completed mark, which would otherwise block
    // the start of the next meeting.
    m_start_factor = StartMeetingFactor();
}

// The member pointer selects the limit, so the three getters share one path. A cached 0 means not
// read yet: a limit of 4 is read once and kept, while a limit of 0 is read again on each call.
RV_UINT32 MeetingInsideDataContainer::CachedRoomLimit(RV_UINT32* cache, RV_UINT32 meetingcore::RoomConfig::*field) {
    if (!m_meeting_config) return 0;
    if (*cache == 0) {
        const meetingcore::RoomConfig* room = m_meeting_config->ReadRoomConfig();
        if (room) *cache = room->*field;
    }
    return *cache;
}

RV_UINT32 MeetingInsideDataContainer::GetMaxBroadcastAudioCount() {
    return CachedRoomLimit(&m_max_broadcast_audio_count, &meetingcore::RoomConfig::audio_broadcast_count);
}

RV_UINT32 MeetingInsideDataContainer::GetMaxRecvVideoCount() {
    return CachedRoomLimit(&m_max_recv_video_count, &meetingcore::RoomConfig::video_recv_count_attender);
}

RV_UINT32 MeetingInsideDataContainer::GetMaxBroadcastVideoCount() {
    return CachedRoomLimit(&m_max_broadcast_video_count, &meetingcore::RoomConfig::video_broadcast_count);
}

// Compares the screen id inside the entry, not the map key. The pointer leads into the stored
// layout, so do not hold it across a layout update or ResetWndState.
const meetingcore::RoomWndState* MeetingInsideDataContainer::GetWndState(BYTE screen) const {
    for (const auto& entry : m_meeting_wnd_state.layoutInfo.wnd_state) {
        if (entry.second.screen_id == screen) return &entry.second;
    }
    return nullptr;
}

const LayoutInfo* MeetingInsideDataContainer::GetMeetingScreenLayoutInfo(RV_UINT32 screen) const {
    auto it = m_meeting_layout->find(screen);
    return it == m_meeting_layout->end() ? nullptr : &it->second;
}

const RoomUserInfo* MeetingInsideDataContainer::GetLocalUser() {
    return m_user_mgr ? m_user_mgr->GetLocalUser() : nullptr;
}

// An id that was still 0 at Init is asked for again here until the user manager knows it.
RV_UINT32 MeetingInsideDataContainer::GetLocalUserID() {
    if (m_local_user_id == 0 && m_user_mgr) m_local_user_id = m_user_mgr->GetLocalUserID();
    return m_local_user_id;
}

// The manager lends an object that has to go back through ReleaseUserObj, so the record is copied
// out first. On false, out is left unchanged.
bool MeetingInsideDataContainer::GetUser(RV_UINT32 id, RoomUserInfo* out) {
    if (!m_user_mgr || !out) return false;
    RoomUserInfo* copy = nullptr;
    if (!m_user_mgr->GetUser(id, &copy) || !copy) return false;
    *out = *copy;
    m_user_mgr->ReleaseUserObj(copy);
    return true;
}

bool MeetingInsideDataContainer::CheckUserPermission(meetingcore::RolePermission permission, const RoomUserInfo* user) {
    return m_role_permission_mgr && m_role_permission_mgr->CheckUserPermission(permission, user);
}

void MeetingInsideDataContainer::OnUpdateRoomInfo(RV_UINT32, const meetingcore::RoomInfo& info) { m_room_info = info; }

void MeetingInsideDataContainer::OnUpdateRoomLayout(const meetingcore::MeetingLayoutInfo& layout) {
    m_meeting_wnd_state.isNewRoomWndState = layout.version == meetingcore::MeetingLayoutInfo::V3;
    m_meeting_wnd_state.layoutInfo = layout;
}

void MeetingInsideDataContainer::OnUserEnter(const meetingcore::RoomUserInfoList& users) {
    for (const RoomUserInfo& user : users) OperateUser(m_all_users, user.id, ADD);
}

void MeetingInsideDataContainer::OnUserLeave(RV_UINT32 user) {
    OperateUser(m_all_users, user, REMOVE);
    OperateUser(m_speaking_users, user, REMOVE);
    OperateUser(m_requesting_users, user, REMOVE);
}

// Swaps rather than shifts, so the former first user takes the local user's old place: with local
// id 3, the list 5, 7, 3 becomes 3, 7, 5. A list without the local user stays as it is.
void MeetingInsideDataContainer::LocalUserFirst(UserIdList& list) {
    if (list.size() <= 1) return;
    auto it = std::find(list.begin(), list.end(), GetLocalUserID());
    if (it != list.end()) std::iter_swap(list.begin(), it);
}

void MeetingInsideDataContainer::OnUpdateUserState(RV_UINT32 flag, const RoomUserInfo& user) {
    using namespace meetingcore;
    if (flag & (MUS_PRESENTER | MUS_AUDIO_SHARE | MUS_VIDEO_SHARE)) {
        if (flag & MUS_PRESENTER) {
            // WAITING changes nothing here. NONE clears the presenter only if this user still
            // holds the role, so a late NONE from the former presenter does not remove the new
            // one.
            if (user.state.presenter == DONE) {
                m_presenter = user.id;
            } else if (user.state.presenter == NONE && m_presenter == user.id) {
                m_presenter = 0;
            }
        }
        // Both lists are recomputed from the whole user record, whichever of the three flags is
        // set; repeated adds and removes have no effect.
        OperateUser(m_speaking_users, user.id, user.audio_channel.state == DONE ? ADD : REMOVE);
        LocalUserFirst(m_speaking_users);
        // The combined state of the video channels: 1 when any asks for broadcast.
        bool video_waiting = false;
        for (const auto& channel : user.video_channels) video_waiting |= channel.second.state == WAITING;
        // One waiting request is enough to be listed, and the user leaves the list only when
        // audio, presenter and video have all stopped waiting.
        const bool requesting = user.audio_channel.state == WAITING || user.state.presenter == WAITING || video_waiting;
        OperateUser(m_requesting_users, user.id, requesting ? ADD : REMOVE);
        LocalUserFirst(m_requesting_users);
        OperateUser(m_all_users, user.id, UPDATE);
    } else if (flag & (MUS_MANAGER_RIGHTS | MUS_AUDIO_INFO | MUS_VIDEO_INFO)) {
        OperateUser(m_all_users, user.id, UPDATE);
    }
    if (flag & MUS_APP_SHARE) m_appshare_user = user.app_share.state != 0 ? user.id : 0;
}

// Searches are limited to lists of at most m_force_refresh_user_count entries, measured before the
// change. Above that, ADD appends without looking for a duplicate and UPDATE does nothing, which
// avoids a scan for each event in a large room.
bool MeetingInsideDataContainer::OperateUser(UserFlagList& list, RV_UINT32 id, OP op) {
    const bool small = list.size() <= m_force_refresh_user_count;
    auto find = [&]() { return std::find_if(list.begin(), list.end(), [id](const auto& e) { return e.first == id; }); };
    switch (op) {
        case ADD:
            if (small && find() != list.end()) return false;
            list.emplace_back(id, true);
            return true;
        case REMOVE: {
            const size_t before = list.size();
            // Erases every entry with the id, including duplicates that an unsearched ADD may have
            // appended.
            list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.first == id; }),
                       list.end());
            return list.size() != before;
        }
        case UPDATE: {
            if (!small) return false;
            auto it = find();
            if (it == list.end()) return false;
            it->second = true;
            return true;
        }
    }
    return false;
}

// Plain id lists are searched at any size and hold an id once. They carry no flag, so UPDATE has
// nothing to change.
bool MeetingInsideDataContainer::OperateUser(UserIdList& list, RV_UINT32 id, OP op) {
    switch (op) {
        case ADD:
            if (std::find(list.begin(), list.end(), id) != list.end()) return false;
            list.push_back(id);
            return true;
        case REMOVE: {
            const size_t before = list.size();
            list.erase(std::remove(list.begin(), list.end(), id), list.end());
            return list.size() != before;
        }
        case UPDATE: return false;
    }
    return false;
}
