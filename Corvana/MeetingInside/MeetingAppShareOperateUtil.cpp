/*
 * Holds the room's app-share action and uses it to open or close a shared-screen viewer and to
 * switch its sound. Init binds the action; before that, or after Release, opening and closing
 * return false and the sound switch does nothing. A successful open stores the view settings and
 * the user. A close clears only the user, so the next open starts from the settings used last.
 */
#include "MeetingInside/MeetingAppShareOperateUtil.h"

#include <QDebug>

#include "MeetingCore/IMeetingAppShareAction.h"
#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/UserRecords.h"
#include "MeetingInside/MeetingInsideDataContainer.h"

using VeRazizud::RV_UINT32;

bool MeetingAppShareOperateUtil::Init(meetingcore::IMeetingApplication* meeting) {
    if (!meeting) return false;
    m_app_share =
        dynamic_cast<meetingcore::IMeetingAppShareAction*>(meeting->GetMeetingRoomAction(meetingcore::MAT_APP_SHARE));
    m_local_user = MeetingInsideDataContainer::GetInstance()->GetLocalUserID();
    if (!m_app_share) return false;
    m_vncViewConfig = VNCViewConfig();
    m_vncViewConfig.hWndParent = nullptr;
    m_vncViewConfig.rcView = RECT();
    m_vncViewConfig.hWndViewer = nullptr;
    m_vncViewConfig.nZoomPercent = 0;
    m_vncViewConfig.bSendClipboard = 0;
    m_vncViewConfig.bSendPointerEvent = 0;
    m_vncViewConfig.bSendKeyboardEvent = 0;
    m_vncViewConfig.bServerCutText = 0;
    m_vncViewConfig.bEnableMouseAutoScroll = 0;
    SetObj(meeting);
    return true;
}

void MeetingAppShareOperateUtil::Release() {
    m_app_share = nullptr;
    m_local_user = 0;
    SetObj(nullptr);
}

bool MeetingAppShareOperateUtil::OperateAppShare(WId widget, RV_UINT32 user, bool open, IVNCDataSink* sink) {
    qDebug() << "OperateAppShare widget:" << widget << ", user:" << user << ", isOpen" << open;
    if (!m_app_share) return false;
    if (open) {
        // Works on a copy, so a failed open leaves the stored settings and user as they were.
        VNCViewConfig config = m_vncViewConfig;
        config.hWndParent = reinterpret_cast<HWND>(widget);
        if (!m_app_share->OpenVncView(user, 0, config, nullptr, sink)) return false;
        m_vncViewUser = user;
        m_vncViewConfig = config;
        return true;
    }
    // The sound is received through a separate call, so it is switched off here before the view is
    // closed.
    OperateAppShareAudio(user, false);
    m_app_share->CloseVncView(user);
    m_vncViewUser = 0;
    return true;
}

void MeetingAppShareOperateUtil::OperateAppShareAudio(RV_UINT32 user, bool on) {
    if (m_app_share) m_app_share->RecvAppShareAudio(user, meetingcore::APP_SHARE_AUDIO_ID, on);
}
