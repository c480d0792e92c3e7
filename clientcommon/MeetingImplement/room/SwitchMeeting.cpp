/*
 * Enters the base's login sequence past its first half: the constructor puts the object straight
 * into LS_ROOM_ALLOCED, and Startup hands the password on to StartupMeeting. The front-server
 * overrides fail at once and leave m_login_state alone. Cancel and Done both go back to the state
 * the constructor set.
 */
#include "room/SwitchMeeting.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

SwitchMeeting::SwitchMeeting(MeetingDataContainer* meeting_data, commonutil::MessageDispatcher* dispatcher)
    : StartupMeeting(meeting_data, dispatcher) {
    m_auto_login = TRUE;
    UpdateLoginState(LS_ROOM_ALLOCED);
}

bool SwitchMeeting::SetStartupServerInfo(const RV_STRING&, const RV_UINT32) { return false; }

bool SwitchMeeting::SetStartupServerInfo(const RV_STRING&) { return false; }

LPE SwitchMeeting::ConnectServer(const RV_STRING&, const RV_STRING&) { return LPE_EXCEPTION; }

LPE SwitchMeeting::ConnectServer(const LoginParam&, bool) { return LPE_EXCEPTION; }

LPE SwitchMeeting::QueryRoomList() { return LPE_EXCEPTION; }

LPE SwitchMeeting::WillStartup(const RV_UINT32, const RV_STRINGA&, RV_UINT32) { return LPE_EXCEPTION; }

LPE SwitchMeeting::Startup(const RV_STRING& room_psd) {
    CVC_LOG_A("SwitchMeeting::Startup state:%d.\n", m_login_state);
    return StartupMeeting::Startup(room_psd);
}

void SwitchMeeting::Cancel() {
    // Logged before the reset, so the trace shows the state being left.
    CVC_LOG_A("SwitchMeeting::Cancel state:%d.\n", m_login_state);
    UpdateLoginState(LS_ROOM_ALLOCED);
}

void SwitchMeeting::Done() {
    CVC_LOG_A("SwitchMeeting::Done state:%d.\n", m_login_state);
    UpdateLoginState(LS_ROOM_ALLOCED);
}

}  // namespace meetingcore
