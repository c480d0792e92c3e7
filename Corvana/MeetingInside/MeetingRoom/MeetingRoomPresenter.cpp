/*
 * Joins each meeting's model to the one view kept for the whole run. Model callbacks become
 * messages to the view proxy, and the user's actions come back through ViewNotify into the model.
 * InitModel has to run before InitView or DoMeeting, because wiring happens once per model and
 * gives no view without a new one. Exit leaves the room but keeps both objects; the next InitModel
 * replaces the model and the next InitView wires it to the same view.
 */
#include "MeetingInside/MeetingRoom/MeetingRoomPresenter.h"

#include "Common/AppAVConfigHelper.h"
#include "Common/MsgSendUtil.h"
#include "MeetingInside/MeetingInsideDataContainer.h"
#include "MeetingInside/MeetingRoom/MeetingRoomViewProxy.h"

using VeRazizud::RV_UINT32;

namespace {

void Send(unsigned msg, unsigned w, unsigned long long l) {
    MsgSendUtil<MeetingRoomViewProxy>::GetInstance()->sendMsg(msg, w, l);
}

}  // namespace

MeetingRoomPresenter::~MeetingRoomPresenter() {
    // InitView stores a MeetingRoomViewProxy here, so the cast names the real type; deleting null
    // does nothing.
    delete static_cast<MeetingRoomViewProxy*>(m_view);
    m_view = nullptr;
    delete m_model;
    m_model = nullptr;
}

bool MeetingRoomPresenter::InitModel(meetingcore::IMeetingApplication* meeting) {
    if (m_model) {
        // The meeting left before; its model goes before the room prepares anew.
        m_model->Release();
        delete m_model;
    }
    m_model = new MeetingRoomModel();
    // The new model may get the address of the deleted one. A stale pointer would then match it in
    // InitView, and the new meeting would never be wired.
    m_wiredModel = nullptr;
    m_model->InitModel(meeting);
    return true;
}

IMeetingRoomView* MeetingRoomPresenter::InitView(HWND window) {
    if (!m_model || m_wiredModel == m_model) return nullptr;
    auto* proxy = static_cast<MeetingRoomViewProxy*>(m_view);
    const bool first = proxy == nullptr;
    if (first) {
        proxy = new MeetingRoomViewProxy();
        AppAVConfigHelper::GetInstance()->UseSystemDefaultAudioDevice();
        AppAVConfigHelper::GetInstance()->SetVideo(1920, 1080, 30);
        proxy->setBackToJoin([this](const QString& reason) {
            if (m_showJoinWindow) m_showJoinWindow(reason);
        });
        m_view = proxy;
    }
    // Repeated for a reused view too, since Destroy undoes it with unInit.
    MsgSendUtil<MeetingRoomViewProxy>::GetInstance()->init(proxy);
    // Exit cleared this pointer when the last meeting ended; while it is null the view ignores
    // leave, microphone and camera.
    m_view->setViewNotify(&m_viewNotify);
    if (first && !m_view->initUI(window)) return m_view;
    // Fault mended: the reused view kept the last meeting's microphone and
    // camera states, title and page, so the tool bar showed "on" for devices
    // that were off.
    proxy->startNewMeeting();
    m_wiredModel = m_model;
    m_model->PreStart();
    SetModelCallbacks();
    MeetingInsideDataContainer* inside = MeetingInsideDataContainer::GetInstance();
    inside->SetFactorResultCallback([](bool) {});
    // Factor 0 is updated only while it still reads 0, so a value already there is kept.
    if (inside->GetStartMeetingFactor(0) == 0) inside->UpdateStartMeetingFactor(0, true, 1);
    return m_view;
}

void MeetingRoomPresenter::SetModelCallbacks() {
    m_model->SetOnStartCompleted([this](bool) {
        // The proxy's loadFinished answers true at once, so the start goes on in this same call.
        // ViewNotify::OnUIComplete(true) leads to the same StartCompleted.
        if (m_view && m_view->loadFinished(true)) StartCompleted();
    });
    // The 1 marks a room close and the 0 below an exceptional one; the proxy treats both alike.
    m_model->SetOnCloseMeeting([] { Send(MRVM_MEETING_CLOSED, 1, 0); });
    m_model->SetOnExceptionClose([] { Send(MRVM_MEETING_CLOSED, 0, 0); });
    m_model->SetOnUpdateRoomInfo([] { Send(MRVM_UPDATE_ROOMINFO, 0, 0); });
    m_model->SetOnUpdateLayout([](bool split) { Send(MRVM_UPDATE_LAYOUT, split ? 1 : 0, 0); });
    m_model->SetOnUserAudioState([](RV_UINT32 user, bool on) {
        if (user == MeetingInsideDataContainer::GetInstance()->GetLocalUserID()) Send(MRVM_LOCAL_AUDIO, on ? 1 : 0, 0);
    });
    m_model->SetOnUserVideoState([](RV_UINT32 user, BYTE channel, bool on) {
        if (user == MeetingInsideDataContainer::GetInstance()->GetLocalUserID()) {
            // The local user's video sends two messages: this one sets the camera button, the next
            // opens or closes a tile as for other users.
            Send(MRVM_LOCAL_VIDEO, on ? 1 : 0, channel);
        }
        Send(on ? MRVM_OPEN_VIDEO : MRVM_CLOSE_VIDEO, user, channel);
    });
    m_model->SetOnUserAppShare(
        [](RV_UINT32 user, bool on) { Send(on ? MRVM_START_APPSHARE : MRVM_STOP_APPSHARE, user, 0); });
    m_model->SetOnUserKicked([](RV_UINT32 by) { Send(MRVM_KICKED, by, 0); });
}

bool MeetingRoomPresenter::DoMeeting() {
    IMeetingRoomView* view = InitView(nullptr);
    if (!view) return false;
    return view->showUI(true);
}

void MeetingRoomPresenter::StartCompleted() {
    MeetingInsideDataContainer::GetInstance()->StartCompleted();
    if (m_model) m_model->StartCompleted();
}

void MeetingRoomPresenter::Exit(bool closeMeeting) {
    // Detached first, so a later close, kick or button press finds no notify and cannot leave a
    // second time.
    if (m_view) m_view->setViewNotify(nullptr);
    if (m_model) {
        if (closeMeeting) m_model->CloseMeeting();
        m_model->Logout();
    }
    MeetingInsideDataContainer::GetInstance()->ExitMeeting();
}

void MeetingRoomPresenter::Destroy() {
    MsgSendUtil<MeetingRoomViewProxy>::GetInstance()->unInit();
    if (m_view) m_view->setViewNotify(nullptr);
    // The model is released but not deleted. A later InitModel releases it once more before
    // deleting it, so Release has to bear a second call.
    if (m_model) m_model->Release();
}

void MeetingRoomPresenter::ViewNotify::OnUIComplete(bool allCompleted) {
    if (allCompleted) presenter->StartCompleted();
}

void MeetingRoomPresenter::ViewNotify::OnExit(bool closeMeeting) { presenter->Exit(closeMeeting); }

void MeetingRoomPresenter::ViewNotify::OnBroadcastAudio(bool on) {
    if (presenter->m_model) presenter->m_model->BroadcastAudio(on);
}

void MeetingRoomPresenter::ViewNotify::OnBroadcastVideo(bool on) {
    if (presenter->m_model) presenter->m_model->BroadcastVideo(on);
}
