// The component's lifecycle, the media-session login and its notifications,
// and the message routing. Audio operations: AVShareAudio.cpp; video:
// AVShareVideo.cpp; media-file share: AVShareMediaShare.cpp; recording:
// AVShareRecord.cpp.
#include "share/AVShareComponent.h"

#include <chrono>
#include <thread>

#include "CommonUtil/MessageDispatcher.h"
#include "MeetingCore/IAVMonitorData.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IUserManager.h"
#include "devices/AppAVDevice.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/AppComponent.h"
#include "runtime/AppConfig.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

// The vector starts with 99 empty slots, indexes 0 to 98. A slot stays null until LocalRenderTable
// makes a table for that channel, so code reading a slot has to expect null.
AVShareComponent::AVShareComponent() : m_local_render_notify_util(kLocalRenderChannels) {}

AVShareComponent::~AVShareComponent() { Release(); }

const ClientConfig* AVShareComponent::GetClientConfig() {
    return CVApplication::GetInstance()->GetAppConfig()->ReadClientConfig();
}

ILocalAVDevice* AVShareComponent::LocalAV() { return m_local_av; }

// Null until Init has stored the meeting data, which is why callers such as LoginMultiAVMP test
// the result of these accessors.
IUserManager* AVShareComponent::Users() { return m_meeting_data ? m_meeting_data->GetUserManager() : nullptr; }

IMeetingConfig* AVShareComponent::Config() { return m_meeting_data ? m_meeting_data->GetMeetingConfig() : nullptr; }

// Members are stored only after every check has passed, so a failed Init leaves m_dispatcher and
// m_meeting_data as they were and m_registered false. On a first Init this means PostMessage
// returns 0 and Release skips the unsubscribing.
HRESULT AVShareComponent::Init(commonutil::MessageDispatcher* dispatcher, MeetingDataContainer* data) {
    CVC_LOG_A("%s()\n", "Init");
    if (!dispatcher || !data) return E_FAIL;
    if (!dispatcher->RegistMsgHandler(this)) return E_FAIL;
    AppComponent* components = CVApplication::GetInstance()->GetAppComponent();
    AppAVDevice* hub = components->GetAppAVDevice();
    if (!hub || !hub->GetAppAudio()->GetAudioDevice()->container.device) {
        // Nothing of this component stays behind on the dispatcher.
        dispatcher->RemoveMsgHandler(this);
        return E_FAIL;
    }
    m_factory = components->GetComponentFactory();
    m_local_av = components->GetLocalAVDevice();
    m_meeting_data = data;
    m_dispatcher = dispatcher;
    if (IAVMonitorData* monitor = components->GetAVMonitor()) monitor->AddAudioRestartCaptureNotify(this);
    dispatcher->AddMsgHandler(MEETING_MSG_DEVICE_CHANGE_NOTIFY, this);
    dispatcher->AddMsgHandler(MEETING_MSG_RESTART_AUDIO_CAPTURE_NOTIFY, this);
    if (m_local_av) {
        m_local_av->AddAudioDeviceChangeNotify(this);
        m_local_av->AddVideoDeviceChangeNotify(this);
    }
    // Set once all subscriptions are made. Release undoes them only when it is set, and clears it
    // so that a second call does not repeat the removal.
    m_registered = true;
    hub->GetAppAudio()->CopyAudioInfo(&m_local_audio_device, nullptr);
    hub->GetAppVideo()->CopyVideoInfo(&m_local_video_device);
    return S_OK;
}

// The destructor calls this too, possibly after an explicit call. Each owned pointer is therefore
// tested, released and set to null, and a second pass finds nothing left to release.
void AVShareComponent::Release() {
    // The recording's sinks leave the audio device before it goes.
    m_recorder.StopRecord();
    m_recorder.SetParam(nullptr, nullptr, nullptr);
    if (m_registered) {
        AppComponent* components = CVApplication::GetInstance()->GetAppComponent();
        if (ILocalAVDevice* local = components->GetLocalAVDevice()) {
            local->RemoveAudioDeviceChangeNotify(this);
            local->RemoveVideoDeviceChangeNotify(this);
        }
        if (IAVMonitorData* monitor = components->GetAVMonitor()) monitor->RemoveAudioRestartCaptureNotify(this);
        if (m_dispatcher) m_dispatcher->RemoveMsgHandler(this);
        m_registered = false;
    }
    // The render tables go only after the component has left the dispatcher.
    for (auto& table : m_local_render_notify_util) table.reset();
    m_remote_render_notify_util.reset();
    m_local_audio_device.ReleaseAudioComponent();
    m_local_video_device.ReleaseVideoComponent();
    if (m_avutil) {
        // The session goes before the render manager and the audio device it was given.
        m_avutil->Release();
        m_avutil.reset();
    }
    if (m_remote_video_render_manager) {
        m_remote_video_render_manager->Release();
        m_remote_video_render_manager = nullptr;
    }
    if (m_media_share) {
        m_media_share->Release();
        m_media_share = nullptr;
    }
}

IMultiAVMP* AVShareComponent::GetMultiAVMP() { return m_avutil ? m_avutil->GetMultiAVMP() : nullptr; }

// Returns 1 when the message was queued, not when it was handled; HandleProcess deals with it
// later. A refused post gives 0, the same as having no dispatcher. The user data is always 0 here.
long AVShareComponent::PostMessage(RV_UINT32 message, RV_UINT32 w, unsigned long l) {
    if (!m_dispatcher) return 0;
    return m_dispatcher->PostToDispatcher(GetHandlerIdentifier(), message, w, static_cast<LPARAM>(l), 0) ? 1 : 0;
}

// True means only that the login request was started. The outcome comes later as message 1004,
// which OnAVMPNotify turns into a call on pNotify.
bool AVShareComponent::LoginMultiAVMP(IUnknown* /*media_processor*/, IAVShareComponentNotify* pNotify) {
    CVC_LOG_A("%s()\n", "LoginMultiAVMP");
    IMeetingConfig* config = Config();
    const RoomConfig* room = config ? config->ReadRoomConfig() : nullptr;
    if (!room || (!room->enable_audio && !room->enable_video)) {
        CVC_LOG_A("AVShareComponent::LoginMultiAVMP !roomCfg->enable_audio && !roomCfg->enable_video .\n");
        return false;
    }
    // A session that is still valid is reused, so logging in again after a logout need not build a
    // new one.
    if (!AVMPCall::IsValid(m_avutil) && FAILED(CreateMultiAVMPComponent())) return false;
    m_multi_avmp_notify = pNotify;
    // Must be set before Login: OnAVMPNotify treats a notification as the login reply only while
    // the state is pending. It also clears the result of an earlier attempt, for example
    // kLoginFailed.
    m_multi_avmp_login_state = kLoginPending;
    // m_dispatcher needs no test here, because a non-null configuration implies that Init
    // succeeded. The call is given m_avmp_notify, which is then handed to the session as its
    // target, so it has to come before Login.
    if (!m_dispatcher->AddMsgHandler(MEETING_MSG_AVMP_NOTIFY, this, &m_avmp_notify)) return false;
    // CreateMultiAVMPComponent returns 0 without making a session when the client configuration
    // has both audio and video off. That passes the FAILED test above and is caught here.
    if (!m_avutil) return false;
    return m_avutil->Login(m_meeting_data, &m_avmp_notify);
}

RV_INT32 AVShareComponent::CreateMultiAVMPComponent() {
    CVC_LOG_A("%s()\n", "CreateMultiAVMPComponent");
    const ClientConfig* client = GetClientConfig();
    if (!client || (!client->default_room_config.enable_audio && !client->default_room_config.enable_video)) return 0;
    // The render manager is kept from an earlier attempt and made only once, since the session is
    // given this pointer.
    if (!m_remote_video_render_manager) {
        HRESULT hr = CreateRemoteRenderComponent();
        if (FAILED(hr)) {
            CVC_LOG_A("Initializing multiavmp CreateRemoteRenderComponent Fail.\n");
            return hr;
        }
    }
    if (!m_avutil) m_avutil = std::make_shared<AVShareUtil>();
    AppComponent* components = CVApplication::GetInstance()->GetAppComponent();
    return m_avutil->Init(m_local_audio_device.container.device, m_remote_video_render_manager,
                          components->GetTamblin());
}

void AVShareComponent::LogoutMultiAVMP() {
    CVC_LOG_A("%s()\n", "LogoutMultiAVMP");
    // Cleared before the logout, so a notification handled afterwards finds no observer to call.
    // The session object itself stays until ExitMeeting or Release.
    m_multi_avmp_notify = nullptr;
    if (m_avutil) m_avutil->Logout();
}

void AVShareComponent::ExitMeeting() {
    LogoutMultiAVMP();
    // Blocks the calling thread, normally the dispatcher's, so no other message is handled during
    // these two seconds.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (m_media_share) {
        m_media_share->Release();
        m_media_share = nullptr;
    }
    if (m_avutil) {
        m_avutil->Release();
        m_avutil.reset();
    }
}

// PrepareMedia calls this after each successful login; the flag keeps the first choice of default
// camera from being replaced.
void AVShareComponent::StartMeeting() {
    if (m_is_init_default_video) return;
    m_is_init_default_video = true;
    CVC_LOG_A("%s()\n", "InitDefaultVideoDevice");
    m_default_video_id = static_cast<RV_UINT32>(meetingcore::GetDefaultVideoID(m_local_video_device));
}

bool AVShareComponent::HandleProcess(commonutil::Message* msg) {
    if (!msg) return true;
    const RV_UINT32 message = msg->message;
    const WPARAM w = msg->w;
    const LPARAM l = msg->l;
    const RV_UINT userdata = msg->userdata;
    // The fields are copied out first because msg must not be touched once it has been freed.
    if (m_dispatcher) m_dispatcher->FreeMsg(msg);
    switch (message) {
        case MEETING_MSG_AVMP_NOTIFY:
            CVC_LOG_A("AVShareComponent::HandleProcess:MEETING_MSG_AVMP_NOTIFY %d.\n", static_cast<int>(w));
            OnAVMPNotify(w);
            break;
        case MEETING_MSG_DEVICE_CHANGE_NOTIFY:
            CVC_LOG_A("AVShareComponent::HandleProcess:MEETING_MSG_DEVICE_CHANGE_NOTIFY %d.\n", static_cast<int>(w));
            // For device changes w picks the kind, 1 for audio and 2 for video, while l and
            // userdata carry the heap objects posted by PostDeviceChange, which the called handler
            // now owns.
            if (w == 1) OnAudioDeviceChangeMessage(l, userdata);
            if (w == 2) OnVideoDeviceChangeMessage(l, userdata);
            break;
        case MEETING_MSG_RESTART_AUDIO_CAPTURE_NOTIFY: OnRestartAudioCaptureMessage(); break;
        // Local render messages are 999900 plus the channel, so camera 2 arrives as 999902. Such a
        // range cannot be listed as cases and is sorted out in OnRenderMessage.
        default: OnRenderMessage(message, w, l); break;
    }
    return true;
}

// The same w means different things by state. While pending, w 1 gives kLoggedIn (0), and w 0 or 2
// gives kLoginFailed (0x1001, or 4097). In any other state only w 2 matters, reported as a closed
// session.
void AVShareComponent::OnAVMPNotify(WPARAM w) {
    if (m_multi_avmp_login_state == kLoginPending) {
        // Only a real login reply counts as success: a closed session before
        // any reply (w 2) is a failed login.
        const bool logged_in = w != 0 && w != 2;
        m_multi_avmp_login_state = logged_in ? kLoggedIn : kLoginFailed;
        // Media is set up before the observer hears of the login, so its callback runs with the
        // default camera chosen and the send sources already attempted.
        if (logged_in) PrepareMedia();
        if (m_multi_avmp_notify) m_multi_avmp_notify->OnMultiAVMPLigined(static_cast<int>(m_multi_avmp_login_state));
        return;
    }
    if (w == 2 && m_multi_avmp_notify) m_multi_avmp_notify->OnMultiAVMPSessionClosed();
}

void AVShareComponent::PrepareMedia() {
    StartMeeting();
    const ClientConfig* client = GetClientConfig();
    if (client && client->default_room_config.enable_audio) {
        AppAVDevice* hub = CVApplication::GetInstance()->GetAppComponent()->GetAppAVDevice();
        // Takes a fresh copy, since the application's audio device may have changed between Init
        // and the login reply.
        if (hub) hub->GetAppAudio()->CopyAudioInfo(&m_local_audio_device, nullptr);
    } else {
        CVC_LOG_A("Creating CreateAudioComponent Not Enable.\n");
    }
    InitAudioDevAndUserInfo();
    CreateVideoComponent();
    // A client without a microphone (audio off, no device) still has its
    // media started: the failure is only logged.
    if (!SetAudioSource(&m_local_audio_device, true)) CVC_LOG_A("Creating CreateAudioComponent SetAudioSource Fail.\n");
}

void AVShareComponent::OnRecordReceiveMedia(RV_UINT32 /*user*/, BYTE /*type*/, BYTE /*id*/, bool /*receive*/) {}

}  // namespace meetingcore
