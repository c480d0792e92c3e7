/*
 * Carries a join from the login view to the meeting's start-up action and hands the action's
 * notifications back to callbacks. InitModel must come first: it fetches the action and registers
 * this object with it, and Release undoes both. Startup begins a join with ConnectServer;
 * OnWillStartup then continues it on a zero result, and OnStartupComplete closes a successful one
 * with Done. Failures on the way go to the callback for their stage, and a callback that was not
 * set is skipped.
 */
#include "MeetingFront/LoginView/StartupMeetingModel.h"

#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "MeetingFront/LoginView/ILoginView.h"
#include "MeetingFront/MeetingFrontDataContainer.h"
#include "frameworksdk/CVCLogUtil.h"

// A virtual call in a destructor resolves to this class, so this Release runs and the action does
// not keep a pointer to a dead listener.
StartupMeetingModel::~StartupMeetingModel() { Release(); }

bool StartupMeetingModel::InitModel(meetingcore::IMeetingApplication* meeting) {
    if (!meeting) return false;
    SetObj(meeting);
    m_startup_action = meeting->GetStartupAction();
    if (!m_startup_action) {
        CVC_LOG_A("StartupMeetingModel::InitModel: the meeting has no join sequence.\n");
        return true;
    }
    m_startup_action->AddStartupMeetingNotify(this);
    m_startup_action->SetStartupServerInfo(std::string());
    return true;
}

void StartupMeetingModel::Release() {
    if (m_startup_action) {
        // Unregister while the pointer is still held. A second Release finds null here and only
        // clears the meeting again.
        m_startup_action->RemoveStartupMeetingNorify(this);
        m_startup_action = nullptr;
    }
    SetObj(nullptr);
}

int StartupMeetingModel::Startup(VeRazizud::RV_UINT32 room, const char* password, const char* nick, bool openCamera) {
    if (room == 0) return SR_INVALID_ROOM;
    if (!m_startup_action) return SR_NO_JOIN_SEQUENCE;
    // A copy, so the room, password and name of one join do not stay in the shared template.
    meetingcore::LoginParam param = MeetingFrontDataContainer::GetInstance()->GetStartupParam();
    param.account_type = meetingcore::LAT_NONE;
    param.room_info = room;
    param.room_password = password ? password : "";
    param.account_name = nick ? nick : "";
    // Kept until OnStartupComplete, which writes it to the meeting's configuration.
    m_autoOpenCamera = openCamera;
    const meetingcore::LPE result = m_startup_action->ConnectServer(param, true);
    if (result == meetingcore::LPE_NONE) return 0;
    CVC_LOG_A("StartupMeetingModel::Startup: refused by the join sequence: %d.\n", static_cast<int>(result));
    // Example: LPE_IS_LOGINING gives SR_BUSY, and every other refusal gives SR_ENGINE; the exact
    // code is only in the log.
    return result == meetingcore::LPE_IS_LOGINING ? SR_BUSY : SR_ENGINE;
}

void StartupMeetingModel::Cancel() {
    if (m_startup_action) m_startup_action->Cancel();
}

bool StartupMeetingModel::SetStartupServerInfo(const std::string& server, VeRazizud::RV_UINT32 port) {
    return m_startup_action && m_startup_action->SetStartupServerInfo(server, port);
}

bool StartupMeetingModel::VerifyRoomPassword(const char* password) {
    // True means that the action accepted the call; the outcome of the join comes later through
    // the notifications.
    return m_startup_action && m_startup_action->Startup(password ? password : "") == meetingcore::LPE_NONE;
}

void StartupMeetingModel::OnConnectServer(VeRazizud::RV_INT32 result) {
    CVC_LOG_A("StartupMeetingModel::OnConnectServer:%d,%x.\n", result, result);
    // Zero is not reported, because a successful connection needs no answer from the view.
    if (result != 0 && m_on_user_fail) m_on_user_fail(result);
}

void StartupMeetingModel::OnWillStartup(VeRazizud::RV_INT32 result, const meetingcore::RoomInfo&) {
    CVC_LOG_A("StartupMeetingModel::OnWillStartup:%d,%x.\n", result, result);
    if (result == 0) {
        // A zero result goes on at once without telling the callback; any other result stops here
        // and goes to the room callback.
        if (m_startup_action) m_startup_action->Startup(std::string());
    } else if (m_on_room_fail) {
        m_on_room_fail(result);
    }
}

void StartupMeetingModel::OnStartupState(meetingcore::StartupState state) {
    CVC_LOG_A("StartupMeetingModel::OnStartupState:%d,%x.\n", state, state);
    if (m_on_startup_state) m_on_startup_state(state);
}

void StartupMeetingModel::OnStartupFail(VeRazizud::RV_INT32 result) {
    CVC_LOG_A("StartupMeetingModel::OnStartupFail:%d,%x.\n", result, result);
    if (result != 0 && m_on_start_fail) m_on_start_fail(result);
}

void StartupMeetingModel::OnStartupComplete(VeRazizud::RV_INT32 failed) {
    CVC_LOG_A("StartupMeetingModel::OnStartupComplete:%d.\n", failed);
    if (m_on_startup_complete) m_on_startup_complete(failed);
    // A nonzero count ends here, so neither the camera choice is written nor Done called.
    if (failed != 0) return;
    meetingcore::IMeetingApplication* meeting = GetObj();
    meetingcore::IMeetingDataContainer* data = meeting ? meeting->GetMeetingDataContainer() : nullptr;
    meetingcore::IMeetingConfig* config = data ? data->GetMeetingConfig() : nullptr;
    if (config) {
        meetingcore::LoginCmdRun run;
        // Hands the camera choice made in Startup to the meeting.
        run.cmd_broadcast_video = m_autoOpenCamera;
        config->WriteLoginCmdRun(run);
    }
    // Checked again because the completion callback has run in between and may have released this
    // model.
    if (m_startup_action) m_startup_action->Done();
}

void StartupMeetingModel::OnServerError(bool startup, meetingcore::SessionError error) {
    CVC_LOG_A("StartupMeetingModel::OnServerError startup:%d, error:%d.\n", startup, error);
    // The flag picks the callback: true goes to the meeting connection's, false to the server
    // connection's.
    if (startup) {
        if (m_on_connect_meeting_fail) m_on_connect_meeting_fail(error);
    } else if (m_on_connect_server_fail) {
        m_on_connect_server_fail(error);
    }
}
