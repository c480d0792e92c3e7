/*
 * Owns the media session of a meeting and forwards calls to it. AVShareUtil creates the session
 * through the application's component factory, initialises it, logs it in and drops it. AVMPCall
 * looks the session up in the holder at each call, so a call made after Release finds none and
 * returns kNoSession. Init has to succeed before Login or the forwarded calls can reach a session.
 */
#include "share/AVShareUtil.h"

#include "IComponentFactory.h"
#include "MeetingCore/IMeetingConfig.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/AppComponent.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

// A virtual call from a destructor does not reach derived classes, so this runs AVShareUtil's own
// Release even when a subclass overrides it.
AVShareUtil::~AVShareUtil() { Release(); }

HRESULT AVShareUtil::Init(IAudioDevice* audio, IVideoRenderManager* render, ITamblin2* transport) {
    if (m_multi_avmp) return S_OK;
    CVApplication* app = CVApplication::GetInstance();
    IComponentFactory* factory = app ? app->GetAppComponent()->GetComponentFactory() : nullptr;
    // 1 is a positive code, so FAILED does not catch it; a caller that must know whether a session
    // exists has to ask for it, as AVMPCall::IsValid does.
    if (!factory) return 1;
    IMultiAVMP* session = nullptr;
    HRESULT hr = factory->CreateComponent(CLSID_MultiAVMP, IID_IMultiAVMP, nullptr, reinterpret_cast<void**>(&session));
    if (FAILED(hr)) {
        CVC_LOG_A("Create videomp component failed.\n");
        // An object that came back along with an error is still released, so its reference is not
        // lost.
        if (session) session->Release();
        return hr;
    }
    if (!session) return E_FAIL;
    // Stored before its Init runs, so the failure path can drop it through Release; the member is
    // then null and a later Init starts afresh.
    m_multi_avmp = session;
    hr = m_multi_avmp->Init(audio, render, transport);
    if (FAILED(hr)) {
        CVC_LOG_A("Initialize videomp failed.\n");
        Release();
    }
    return hr;
}

void AVShareUtil::Release() {
    if (!m_multi_avmp) return;
    IMultiAVMP* session = m_multi_avmp;
    // The member is cleared before the reference is given up, so code that runs during the
    // session's release already finds no session here.
    m_multi_avmp = nullptr;
    session->Release();
}

// Collects the login data from the meeting's config: the server's guid, code and first address,
// and the room's user id. True means the session accepted the request, not that the login has
// finished.
bool AVShareUtil::Login(MeetingDataContainer* data, WBASE_NOTIFY* notify) {
    if (!m_multi_avmp || !data) return false;
    IMeetingConfig* config = data->GetMeetingConfig();
    if (!config) return false;
    const ServerParam* server = config->ReadServerParam(ST_AVMP);
    if (!server || server->address.empty()) return false;
    const RoomInfo* room = config->ReadRoomInfo();
    // Without room information the login goes out with user id 0.
    RV_UINT32 user = room ? room->user_id : 0;
    // The app id is narrowed to 16 bits, so 65537 would arrive as 1. Further addresses in the list
    // are not tried.
    HRESULT hr = m_multi_avmp->Login(&server->guid, user, server->code, static_cast<RV_UINT16>(server->app_id),
                                     server->address.front().address.c_str(), notify, 0);
    return SUCCEEDED(hr);
}

void AVShareUtil::Logout() {
    if (m_multi_avmp) m_multi_avmp->Logout();
}

namespace {

// Covers an empty holder and a holder without a session in one test, so the calls below need a
// single null check.
IMultiAVMP* SessionOf(const AVShareUtilPtr& util) { return util ? util->GetMultiAVMP() : nullptr; }

}  // namespace

bool AVMPCall::IsValid(AVShareUtilPtr util) { return SessionOf(util) != nullptr; }

HRESULT AVMPCall::AddSource(AVShareUtilPtr util, BYTE type, BYTE id, IUnknown* source) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->AddSource(type, id, source) : kNoSession;
}

HRESULT AVMPCall::AddSource2(AVShareUtilPtr util, BYTE type, BYTE id, IUnknown* source, CHANNELTYPE channel) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->AddSource2(type, id, source, channel) : kNoSession;
}

HRESULT AVMPCall::RemoveSource(AVShareUtilPtr util, BYTE type, BYTE id) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->RemoveSource(type, id) : kNoSession;
}

HRESULT AVMPCall::RemoveAllSource(AVShareUtilPtr util) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->RemoveAllSource() : kNoSession;
}

HRESULT AVMPCall::EnableWinSizeAdaptive(AVShareUtilPtr util, BYTE type, BYTE id, int enable) {
    IMultiAVMP* s = SessionOf(util);
    if (!s) return kNoSession;
    // The send side is switched after the first operation has answered non-zero. These calls
    // report success as non-zero, the reverse of an HRESULT of 0, and the 1 returned for success
    // is the same number as kNoSession.
    if (!s->EnableWinSizeAdaptive(type, id, enable)) return 0;
    return s->EnableWinSizeAdaptiveSend(type, id, enable) ? 1 : 0;
}

HRESULT AVMPCall::SetVideoSourceMaxParam(AVShareUtilPtr util, BYTE id, const VideoMaxParam* param) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->SetVideoSourceMaxParam(id, param) : kNoSession;
}

HRESULT AVMPCall::EnableSend(AVShareUtilPtr util, BYTE type, BYTE id, int enable) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->EnableSend(type, id, enable) : kNoSession;
}

HRESULT AVMPCall::StartRecvMedia(AVShareUtilPtr util, RV_UINT32 user, BYTE type, BYTE id, RV_UINT32 render) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->StartRecvMedia(user, type, id, render) : kNoSession;
}

HRESULT AVMPCall::StartRecvMedia2(AVShareUtilPtr util, RV_UINT32 user, BYTE type, BYTE id, RV_UINT32 render,
                                  CHANNELTYPE channel) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->StartRecvMedia2(user, type, id, render, channel) : kNoSession;
}

HRESULT AVMPCall::StopRecvMedia(AVShareUtilPtr util, RV_UINT32 user, BYTE type, BYTE id) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->StopRecvMedia(user, type, id) : kNoSession;
}

HRESULT AVMPCall::PauseRecvMedia(AVShareUtilPtr util, RV_UINT32 user, BYTE type, BYTE id, int pause) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->PauseRecvMedia(user, type, id, pause) : kNoSession;
}

HRESULT AVMPCall::SetDataSink(AVShareUtilPtr util, RV_UINT32 user, unsigned long user_data, BYTE type, BYTE id,
                              IMediaDataSink* sink) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->SetDataSink(user, user_data, type, id, sink) : kNoSession;
}

HRESULT AVMPCall::GetQosState(AVShareUtilPtr util, MULTIAV_QOSSTATE* state) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->GetQosState(state) : kNoSession;
}

HRESULT AVMPCall::EnableReuseUdpPort(AVShareUtilPtr util, int enable) {
    IMultiAVMP* s = SessionOf(util);
    return s ? s->EnableReuseUdpPort(enable) : kNoSession;
}

}  // namespace meetingcore
