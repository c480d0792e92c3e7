/*
 * Creates, starts, reconfigures and stops a single VNC view component through the application's
 * component factory. The held pointer and the ready flag carry the state between calls: starting
 * replaces any held component, and stopping blanks the view before letting go of it.
 */
#include "devices/VNCViewUtil.h"

#include "IComponentFactory.h"
#include "MeetingCore/IMeetingConfig.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingDataContainer.h"
#include "util/PointerReleaseUtil.h"

namespace meetingcore {

namespace {

// The application instance and its component must already exist; callers test only the factory.
IComponentFactory* Factory() { return CVApplication::GetInstance()->GetAppComponent()->GetComponentFactory(); }

}  // namespace

VNCViewUtil::~VNCViewUtil() {
    if (m_vnc_view_mp) m_vnc_view_mp->Release();
    m_vnc_view_mp = nullptr;
}

// A component made here is not initialised, so IsViewReady stays false, and the next StartVncView
// replaces it.
IUnknown* VNCViewUtil::GetVncView() {
    IComponentFactory* factory = Factory();
    if (!factory) return nullptr;
    if (!m_vnc_view_mp) {
        HRESULT hr = factory->CreateComponent(CLSID_VncViewMP, IID_IVncViewMP, nullptr,
                                              reinterpret_cast<void**>(&m_vnc_view_mp));
        if (FAILED(hr)) {
            CVC_LOG_A("Create VncViewMP Component Failed.\n");
            m_vnc_view_mp = nullptr;
        }
    }
    return m_vnc_view_mp;
}

RV_UINT32 VNCViewUtil::StartVncView(IMultiAVMP* media, RV_UINT32 user, const VNCViewConfig& config,
                                    WBASE_NOTIFY* notify, IVNCDataSink* sink) {
    // Without this the creation below would overwrite the pointer and lose the old component's
    // reference.
    if (m_vnc_view_mp) StopVncView(media, 0, user);
    m_view_ready = false;
    IComponentFactory* factory = Factory();
    if (!factory) return 0;
    HRESULT hr =
        factory->CreateComponent(CLSID_VncViewMP, IID_IVncViewMP, nullptr, reinterpret_cast<void**>(&m_vnc_view_mp));
    if (FAILED(hr) || !m_vnc_view_mp) {
        CVC_LOG_A("Create VncViewMP Component Failed.\n");
        m_vnc_view_mp = nullptr;
        return 0;
    }
    // After a failed Init the component stays held with the ready flag false, until the next
    // start, a stop or the destructor.
    if (FAILED(m_vnc_view_mp->Init(CVApplication::GetInstance()->GetAppComponent()->GetTamblin(), notify))) {
        CVC_LOG_A("Initialize VncViewMP Failed.\n");
        return 0;
    }
    // Set before the server lookup, so a room without a VNC server still reports ready although no
    // view starts.
    m_view_ready = true;
    IMeetingConfig* config_store = m_meeting_data ? m_meeting_data->GetMeetingConfig() : nullptr;
    const ServerParam* server = config_store ? config_store->ReadServerParam(ST_VNC) : nullptr;
    if (!server || server->address.empty()) return 0;
    if (sink) m_vnc_view_mp->SetDataSink(sink);
    const RoomInfo* room = config_store->ReadRoomInfo();
    RV_UINT32 local = room ? room->user_id : 0;
    // Only the server's first address is used, and the local user id is 0 without room
    // information.
    m_vnc_view_mp->StartView(&server->guid, local, user, server->code, static_cast<RV_UINT16>(server->app_id),
                             server->address.front().address.c_str(), &config);
    return 0;
}

HRESULT VNCViewUtil::SetVncView(RV_UINT32, const VNCViewConfig& config) {
    return m_vnc_view_mp ? m_vnc_view_mp->SetViewConfig(&config) : 0;
}

void VNCViewUtil::StopVncView(IMultiAVMP*, RV_UINT32, RV_UINT32) {
    if (!m_vnc_view_mp) return;
    VNCViewConfig config;
    // Reads the current configuration first so that only the rectangle changes. The sink is
    // detached before Stop, and the release comes last because every step needs the component.
    m_vnc_view_mp->GetViewConfig(&config);
    config.rcView = RECT{};
    m_vnc_view_mp->SetViewConfig(&config);
    m_vnc_view_mp->SetDataSink(nullptr);
    m_vnc_view_mp->Stop();
    PointerReleaseUtil::ReleaseNow(m_vnc_view_mp);
    m_view_ready = false;
}

}  // namespace meetingcore
