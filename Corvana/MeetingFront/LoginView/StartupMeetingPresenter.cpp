/*
 * Joins the login view to the start-up model and leads from a completed join into the meeting room
 * and back. View requests arrive through LoginViewNotify and go to the model; the model's
 * callbacks return to the view as LVM_ messages through the MsgSendUtil channel. InitView sets up
 * that channel before the window, and Destroy shuts it before the base class tears down. A join
 * without failed steps ends in EnterMeetingRoom, which leaves ReturnFromMeeting behind as the way
 * to show the join window again.
 */
#include "MeetingFront/LoginView/StartupMeetingPresenter.h"

#include <QDebug>

#include "Common/MsgSendUtil.h"
#include "MeetingFront/LoginView/LoginViewProxy.h"
#include "MeetingFront/MeetingFrontDataContainer.h"
#include "MeetingInside/MeetingInsideDataContainer.h"
#include "MeetingInside/MeetingRoom/MeetingRoomPresenter.h"
#include "frameworksdk/CVCLogUtil.h"

namespace {

// The signed code is widened to 64 bits and keeps its bit pattern: -1 travels as
// 0xFFFFFFFFFFFFFFFF, and a cast back to a signed type gives -1 again.
void Send(unsigned msg, unsigned w, long long l) {
    MsgSendUtil<LoginViewProxy>::GetInstance()->sendMsg(msg, w, static_cast<unsigned long long>(l));
}

}  // namespace

StartupMeetingPresenter::~StartupMeetingPresenter() {
    // InitView creates only LoginViewProxy objects, so the cast lets delete work on the real type.
    // Both pointers are cleared so that the base destructor, which runs next, finds no stale ones.
    delete static_cast<LoginViewProxy*>(m_view);
    m_view = nullptr;
    delete m_model;
    m_model = nullptr;
}

bool StartupMeetingPresenter::InitModel(meetingcore::IMeetingApplication* meeting) {
    // The model is created once and kept; a later call binds it to the given meeting and replaces
    // its callbacks.
    if (!m_model) m_model = new StartupMeetingModel();
    if (!m_model->InitModel(meeting)) return false;
    StartupMeetingModel* model = m_model;
    // Shared ending of the failed stages: the view is told the kind and the code, then the join is
    // cancelled. It captures the bare model pointer, which stays valid because the model itself
    // holds these callbacks.
    auto fail = [model](StartupMeetingResult kind, long long code) {
        Send(LVM_STARTUP_FAIL, kind, code);
        model->Cancel();
    };
    m_model->SetOnConnectServerFail([fail](meetingcore::SessionError e) { fail(STARTUP_CONNECT_SERVER_FAIL, e); });
    m_model->SetOnVerifyUserFail([fail](int r) { fail(STARTUP_VERIFY_USER_FAIL, r); });
    m_model->SetOnVerifyRoomFail([fail](int r) { fail(STARTUP_VERIFY_ROOM_FAIL, r); });
    m_model->SetOnConnectMeetingFail([fail](meetingcore::SessionError e) { fail(STARTUP_CONNECT_MEETING_FAIL, e); });
    m_model->SetOnStartupState([](meetingcore::StartupState s) { Send(LVM_STARTUP_STATE, s, 0); });
    m_model->SetOnStartupFail([fail](int r) { fail(STARTUP_LOGIN_ROOM_FAIL, r); });
    m_model->SetOnStartupComplete([this, model](int n) {
        qDebug() << "Startup Completed :" << n;
        Send(LVM_STARTUP_COMPLETED, static_cast<unsigned>(n), 0);
        // The number counts failed steps. With 0 the room is entered from inside this callback,
        // before the model goes on to write the camera choice and call Done; with 2, say, the join
        // is cancelled.
        if (n == 0) {
            EnterMeetingRoom();
        } else {
            model->Cancel();
        }
    });
    return true;
}

ILoginView* StartupMeetingPresenter::InitView(HWND window) {
    // A view that exists is returned as it is, and the window argument is then ignored.
    if (!m_view) {
        auto* proxy = new LoginViewProxy();
        m_view = proxy;
        // Without the channel no engine event would ever reach the window.
        if (!MsgSendUtil<LoginViewProxy>::GetInstance()->init(proxy)) return nullptr;
        if (!proxy->initUI(window)) return nullptr;
        proxy->setViewNotify(&m_viewNotify);
        // Until this is set, the notify methods find a null presenter and do nothing or refuse.
        m_viewNotify.presenter = this;
    }
    return m_view;
}

bool StartupMeetingPresenter::DoShow() {
    // Creates the view on first use, with no parent window given.
    ILoginView* view = InitView(nullptr);
    if (!view) return false;
    view->showUI();
    return true;
}

void StartupMeetingPresenter::Destroy() {
    // The channel goes first, so that no message is sent through it to a view being destroyed.
    MsgSendUtil<LoginViewProxy>::GetInstance()->unInit();
    BasePresenter::Destroy();
}

void StartupMeetingPresenter::EnterMeetingRoom() {
    MeetingFrontDataContainer* front = MeetingFrontDataContainer::GetInstance();
    if (front->CheckStatus(MeetingFrontDataContainer::IS_NEVER_ENTER_ROOM)) {
        front->SetStatus(MeetingFrontDataContainer::IS_NEVER_ENTER_ROOM, false);
    }
    meetingcore::IMeetingApplication* meeting = m_model ? m_model->GetObj() : nullptr;
    // The room presenter is started only once the inside container has accepted the meeting.
    if (!MeetingInsideDataContainer::GetInstance()->Init(meeting)) {
        CVC_LOG_A("StartupMeetingPresenter::EnterMeetingRoom: the inside data container did not start.\n");
        return;
    }
    MeetingRoomPresenter* room = MeetingRoomPresenter::GetInstance();
    // Set before the meeting opens, so the way back exists as soon as the meeting can end. The
    // reason is turned into UTF-8, the form ReturnFromMeeting takes.
    room->SetShowJoinWindow([this](const QString& reason) { ReturnFromMeeting(reason.toUtf8().toStdString()); });
    if (!room->InitModel(meeting)) return;
    if (!room->DoMeeting()) CVC_LOG_A("StartupMeetingPresenter::EnterMeetingRoom: the meeting window did not open.\n");
}

void StartupMeetingPresenter::ReturnFromMeeting(const std::string& reason) {
    if (!DoShow()) return;
    // After the window is up, so the box lies over it.
    if (!reason.empty()) m_view->showNotice(reason);
}

void StartupMeetingPresenter::LoginViewNotify::OnClose() {
    if (presenter) presenter->Destroy();
}

// Refuses account logins; this presenter serves only joins by room number.
bool StartupMeetingPresenter::LoginViewNotify::OnLogin(const char*, const char*) { return false; }

bool StartupMeetingPresenter::LoginViewNotify::OnStartup(VeRazizud::RV_UINT32 room, const char* password,
                                                         const char* nick, bool openCamera) {
    StartupMeetingModel* model = presenter ? presenter->m_model : nullptr;
    // A missing model counts as a missing join sequence. Example: room 0 makes the model return
    // SR_INVALID_ROOM, the view gets LVM_STARTUP_FAIL with STARTUP_REFUSED and that code, and the
    // result is false.
    const int refusal = model ? model->Startup(room, password, nick, openCamera) : SR_NO_JOIN_SEQUENCE;
    // True says only that the join is under way; its end is reported by message.
    if (refusal == 0) return true;
    // Refused before anything was sent: the view shows why and ends its busy state.
    Send(LVM_STARTUP_FAIL, STARTUP_REFUSED, refusal);
    return false;
}

void StartupMeetingPresenter::LoginViewNotify::OnCancelStartup() {
    if (presenter && presenter->m_model) presenter->m_model->Cancel();
}

bool StartupMeetingPresenter::LoginViewNotify::OnSetStartupServerInfo(const std::string& server,
                                                                      VeRazizud::RV_UINT32 port) {
    return presenter && presenter->m_model && presenter->m_model->SetStartupServerInfo(server, port);
}
