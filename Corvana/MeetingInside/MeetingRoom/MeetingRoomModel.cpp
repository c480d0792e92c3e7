/*
 * Takes part in one meeting room on behalf of the window: it prepares the room, sends the local
 * user's broadcast requests and turns room events into callbacks. PreStart initialises the
 * meeting, begins the audio/video login as a start factor and registers as listener. The login
 * result goes to MeetingInsideDataContainer, which starts the room once its factors have
 * succeeded. OnStartCompleted then adds the user-control action. Release and Logout both
 * unregister before they leave the room.
 */
#include "MeetingInside/MeetingRoom/MeetingRoomModel.h"

#include "Common/AppAVConfigHelper.h"
#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "MeetingCore/IUserManager.h"
#include "MeetingCore/LoginRecords.h"
#include "MeetingCore/MeetingTypes.h"
#include "MeetingInside/MeetingInsideDataContainer.h"
#include "frameworksdk/CVCLogUtil.h"

using VeRazizud::RV_UINT32;

namespace {

// Null when there is no meeting, no action of this type, or an object without the requested
// interface, so the result has to be checked.
template <class Action>
Action* TakeAction(meetingcore::IMeetingApplication* meeting, meetingcore::MeetingActionType type) {
    return meeting ? dynamic_cast<Action*>(meeting->GetMeetingRoomAction(type)) : nullptr;
}

// Callbacks are optional; an unset one is skipped instead of being called.
template <class F, class... Args>
void Call(const F& f, Args... args) {
    if (f) f(args...);
}

}  // namespace

// Only stores the meeting, null included; PreStart is where a null meeting is refused.
bool MeetingRoomModel::InitModel(meetingcore::IMeetingApplication* meeting) {
    SetObj(meeting);
    return true;
}

// Clearing the object at the end makes a second call return at once.
void MeetingRoomModel::Release() {
    if (!GetObj()) return;
    // The room's exit may drop its feature objects: unregister from them first.
    RemoveAllNotifies();
    if (m_meeting_state) m_meeting_state->ExitMeeting();
    SetObj(nullptr);
}

// Fails only without a meeting, without the room-state action or when InitMeeting fails. The
// audio/video component and the three share actions are optional, and later code checks each for
// null.
bool MeetingRoomModel::PreStart() {
    meetingcore::IMeetingApplication* meeting = GetObj();
    if (!meeting) return false;
    m_meeting_state = TakeAction<meetingcore::IMeetingStateAction>(meeting, meetingcore::MAT_MEETING_STATE);
    if (!m_meeting_state || !m_meeting_state->InitMeeting()) return false;
    meetingcore::IMeetingDataContainer* data = meeting->GetMeetingDataContainer();
    m_user_manager = data ? data->GetUserManager() : nullptr;
    m_meeting_av_component = data ? data->GetAVShareComponent() : nullptr;
    // The factor is added only if the login was begun, because only then will a result arrive. A
    // factor without a report would hold back the start.
    if (m_meeting_av_component && m_meeting_av_component->LoginMultiAVMP(nullptr, this)) {
        m_av_component_factor = MeetingInsideDataContainer::GetInstance()->AddStartMeetingFactor();
    }
    m_meeting_video_share = TakeAction<meetingcore::IMeetingVideoShareAction>(meeting, meetingcore::MAT_VIDEO_SHARE);
    m_meeting_audio_share = TakeAction<meetingcore::IMeetingAudioShareAction>(meeting, meetingcore::MAT_AUDIO_SHARE);
    m_meeting_app_share = TakeAction<meetingcore::IMeetingAppShareAction>(meeting, meetingcore::MAT_APP_SHARE);
    m_meeting_state->AddNotify(this);
    if (m_meeting_video_share) m_meeting_video_share->AddNotify(this);
    if (m_meeting_audio_share) m_meeting_audio_share->AddNotify(this);
    if (m_meeting_app_share) m_meeting_app_share->AddNotify(this);
    // Tells RemoveAllNotifies that there are registrations to undo, and lets OnStartCompleted add
    // one more.
    m_listening = true;
    return true;
}

// Reports the completed start to the room first, then carries out the broadcasts asked for by the
// login command, if there is one.
void MeetingRoomModel::StartCompleted() {
    if (m_meeting_state) m_meeting_state->StartMeetingCompleted();
    meetingcore::IMeetingApplication* meeting = GetObj();
    meetingcore::IMeetingDataContainer* data = meeting ? meeting->GetMeetingDataContainer() : nullptr;
    meetingcore::IMeetingConfig* config = data ? data->GetMeetingConfig() : nullptr;
    const meetingcore::LoginCmdRun* cmd = config ? config->ReadLoginCmdRun() : nullptr;
    if (!cmd) return;
    if (cmd->cmd_broadcast_audio) BroadcastAudio(true);
    if (cmd->cmd_broadcast_video) BroadcastVideo(true);
}

// Runs once per PreStart: the flag is cleared first, so Release after Logout does not unregister
// again. The user-control action may still be null, as it is fetched only after a successful
// start.
void MeetingRoomModel::RemoveAllNotifies() {
    if (!m_listening) return;
    m_listening = false;
    if (m_meeting_video_share) m_meeting_video_share->RemoveNotify(this);
    if (m_meeting_audio_share) m_meeting_audio_share->RemoveNotify(this);
    if (m_meeting_app_share) m_meeting_app_share->RemoveNotify(this);
    if (m_user_control) m_user_control->RemoveNotify(this);
    if (m_meeting_state) m_meeting_state->RemoveNotify(this);
}

// Unregisters first, so events caused by the logout no longer reach this model. The meeting stays
// bound until Release.
void MeetingRoomModel::Logout() {
    RemoveAllNotifies();
    if (m_meeting_state) m_meeting_state->LogoutMeeting();
}

void MeetingRoomModel::CloseMeeting() {
    if (m_meeting_state) m_meeting_state->CloseMeeting(0, "Room Closed");
}

// Acts only on a change: switching on needs state NONE, switching off needs any other state. A
// user who is already WAITING and switches on again therefore sends no second request, and
// switching off also withdraws a request that is still waiting.
void MeetingRoomModel::BroadcastAudio(bool on) {
    const meetingcore::RoomUserInfo* local = m_user_manager ? m_user_manager->GetLocalUser() : nullptr;
    if (!local || !m_meeting_audio_share) return;
    const BYTE state = local->audio_channel.state;
    if (state == meetingcore::GloagValue::NONE && on) {
        MeetingInsideDataContainer* inside = MeetingInsideDataContainer::GetInstance();
        const bool permitted = inside->CheckUserPermission(meetingcore::BROADCAST_OWN_AUDIO, local);
        // Read before ModifyUser, so the call below does not depend on the record behind local
        // after it was modified.
        const RV_UINT32 id = local->id;
        if (!permitted) {
            // Without the right the broadcast is a request: the user waits.
            meetingcore::RoomUserInfo waiting = *local;
            waiting.audio_channel.state = meetingcore::GloagValue::WAITING;
            // Stores the waiting state locally before the request goes out; it also makes a
            // repeated switch-on do nothing.
            m_user_manager->ModifyUser(id, waiting);
        }
        m_meeting_audio_share->BroadUserAudio(id, permitted);
    } else if (state != meetingcore::GloagValue::NONE && !on) {
        m_meeting_audio_share->StopBroadUserAudio(local->id);
    }
}

// Works on channel 0 only and, unlike the audio path, does not look at the current state first.
void MeetingRoomModel::BroadcastVideo(bool on) {
    const meetingcore::RoomUserInfo* local = m_user_manager ? m_user_manager->GetLocalUser() : nullptr;
    if (!local || !m_meeting_video_share) return;
    if (on) {
        m_meeting_video_share->BroadUserVideo(local->id, 0, true);
    } else {
        m_meeting_video_share->StopBroadUserVideo(local->id, 0);
    }
}

// Only the first result is passed on, because the container counts each report and a second one
// would upset its totals. Result 0 is success.
void MeetingRoomModel::OnMultiAVMPLigined(int result) {
    CVC_LOG_A("MeetingRoomModel::OnMultiAVMPLigined %d.\n", result);
    if (m_logined) return;
    m_logined = true;
    MeetingInsideDataContainer::GetInstance()->UpdateStartMeetingFactor(m_av_component_factor, result == 0, result);
}

// Losing the audio/video session ends in the same callback as losing the room session.
void MeetingRoomModel::OnMultiAVMPSessionClosed() {
    CVC_LOG_A("MeetingRoomModel::OnMultiAVMPSessionClosed.\n");
    Call(m_on_exception_close);
}

// The callback hears about success and failure alike. The user-control action is fetched once,
// after the first success, and is listened to only while the other registrations stand; a Logout
// in the meantime leaves it unregistered.
void MeetingRoomModel::OnStartCompleted(bool success) {
    Call(m_on_start_completed, success);
    if (!success || m_user_control) return;
    m_user_control = TakeAction<meetingcore::IMeetingUserControlAction>(GetObj(), meetingcore::MAT_USER_CONTROL);
    if (m_user_control && m_listening) m_user_control->AddNotify(this);
}

// Other room changes are ignored here; only a changed invite code is passed on.
void MeetingRoomModel::OnUpdateRoomInfo(RV_UINT32 mask, const meetingcore::RoomInfo&) {
    if (mask & meetingcore::MS_ROOMINVITECODE) Call(m_on_update_roominfo);
}

// Judges by the first window entry alone. It is split only in video mode with at least one data
// block: video mode with an empty block list gives false, and a layout without entries gives no
// callback.
void MeetingRoomModel::OnUpdateRoomLayout(const meetingcore::MeetingLayoutInfo& layout) {
    if (layout.wnd_state.empty()) return;
    const meetingcore::RoomWndState& first = layout.wnd_state.begin()->second;
    const bool split = first.layout_mode == meetingcore::LAYOUT_MODE_VIDEO && !first.split_area.data_block_list.empty();
    Call(m_on_update_layout, split);
}

void MeetingRoomModel::OnMeetingClosed() {
    CVC_LOG_A("MeetingRoomModel::OnMeetingClosed.\n");
    Call(m_on_close_meeting);
}

void MeetingRoomModel::OnSessionClosed() { Call(m_on_exception_close); }

void MeetingRoomModel::OnBroadUserAudio(RV_UINT32 user) {
    CVC_LOG_A("MeetingRoomModel::OnBroadUserAudio %d.\n", static_cast<int>(user));
    Call(m_on_user_audio, user, true);
}

void MeetingRoomModel::OnStopBroadUserAudio(RV_UINT32 user) {
    CVC_LOG_A("MeetingRoomModel::OnStopBroadUserAudio %d.\n", static_cast<int>(user));
    Call(m_on_user_audio, user, false);
}

void MeetingRoomModel::OnBroadUserVideo(RV_UINT32 user, BYTE channel) {
    CVC_LOG_A("MeetingRoomModel::OnBroadUserVideo %d, %d.\n", static_cast<int>(user), channel);
    Call(m_on_user_video, user, channel, true);
}

void MeetingRoomModel::OnStopBroadUserVideo(RV_UINT32 user, BYTE channel) {
    CVC_LOG_A("MeetingRoomModel::OnStopBroadUserVideo %d, %d.\n", static_cast<int>(user), channel);
    Call(m_on_user_video, user, channel, false);
}

void MeetingRoomModel::OnSetVideoParam(RV_UINT32, const meetingcore::RemoteConfigVideoParam& param) {
    AppAVConfigHelper::GetInstance()->SetVideoParam(param);
}

// A repeated start with the same state and audio channel is dropped, so the viewer is not opened
// twice. The comparison leaves out the user id.
void MeetingRoomModel::OnStartVnc(RV_UINT32 user, const meetingcore::RoomUserInfo::AppShare& share) {
    if (share.state == m_appshare_data.state && share.audio_channel == m_appshare_data.audio_channel) return;
    m_appshare_data = share;
    Call(m_on_user_appshare, user, true);
}

void MeetingRoomModel::OnStopVnc(RV_UINT32 user) {
    // Back to the default record, so that the next start with the same values as the last one is
    // not taken for a repeat.
    m_appshare_data = meetingcore::RoomUserInfo::AppShare();
    Call(m_on_user_appshare, user, false);
}

void MeetingRoomModel::OnKicked(RV_UINT32 by) {
    CVC_LOG_A("MeetingRoomModel::OnKicked %d.\n", static_cast<int>(by));
    Call(m_on_user_kicked, by);
}
