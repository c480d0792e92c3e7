/*
 * Starts, moves and stops the view of a remote screen by passing each request to the VNCViewUtil
 * that Init creates; before Init, StartVncView returns null. StartVncView remembers its user,
 * configuration and sink so that the view can be started again without the caller. When a view
 * event asks for that, the dispatcher brings it to HandleProcess, which calls StartVncView with
 * the remembered values. The render and user numbers of the current view are kept as well, because
 * moving or stopping the view needs them.
 */
#include "devices/AppShareComponent.h"

#include "CommonUtil/MessageDispatcher.h"
#include "IComponentFactory.h"
#include "IConfigCenter.h"
#include "MeetingCore/IMeetingConfig.h"
#include "devices/VNCViewUtil.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

// The handlers go first, so the dispatcher holds no pointer to this object while the view is torn
// down. The dispatcher must therefore outlive the component.
AppShareComponent::~AppShareComponent() {
    if (m_msg_dispatcher) {
        m_msg_dispatcher->RemoveMsgHandler(kViewMessage);
        m_msg_dispatcher->RemoveMsgHandler(kHostMessage);
        m_msg_dispatcher->RemoveMsgHandler(this);
        m_msg_dispatcher = nullptr;
    }
    m_vnc_view.reset();
    if (m_config_center) m_config_center->Release();
    m_config_center = nullptr;
}

IUnknown* AppShareComponent::GetVncHost() {
    CVC_LOG_A("%s()\n", "GetVncHost");
    return nullptr;
}

IUnknown* AppShareComponent::StartVncHost(const VNCHostConfig&, WBASE_NOTIFY*) {
    CVC_LOG_A("%s()\n", "StartVncHost");
    return nullptr;
}

void AppShareComponent::SetVncHost(const VNCHostConfig& config) {
    CVC_LOG_A("AppShareComponent::SetVncHost bShareSound:%d, nQualityBias:%d, bUseMirrorDriver:%d, nShareMode:%d.\n",
              config.bShareSound, config.nQualityBias, config.bUseMirrorDriver, config.nShareMode);
}

void AppShareComponent::StopVncHost() {
    CVC_LOG_A("%s()\n", "StopVncHost");
    if (m_msg_dispatcher) {
        m_msg_dispatcher->RemoveMsgHandler(kHostMessage);
        m_msg_dispatcher->RemoveMsgHandler(this);
    }
}

IUnknown* AppShareComponent::GetVncView() {
    CVC_LOG_A("%s()\n", "GetVncView");
    return m_vnc_view ? m_vnc_view->GetVncView() : nullptr;
}

IUnknown* AppShareComponent::StartVncView(RV_UINT32 user, const VNCViewConfig& config, WBASE_NOTIFY* notify,
                                          IVNCDataSink* pDataSink) {
    if (!m_vnc_view) return nullptr;
    CVC_LOG_A("AppShareComponent::StartVncView: user:%d, pos[%d,%d,%d,%d], zoom:%d.\n", user,
              static_cast<int>(config.rcView.left), static_cast<int>(config.rcView.top),
              static_cast<int>(config.rcView.right), static_cast<int>(config.rcView.bottom), config.nZoomPercent);
    // Stored before the start is attempted, so a restart event can repeat even a start that
    // returned null.
    m_last_vnc_remote_user = user;
    m_last_vnc_view_config = config;
    m_last_vnc_data_sink = pDataSink;
    WBASE_NOTIFY target;
    // A caller's notify target is used as it is, and this handler then sees none of the view's
    // events. Without one, the events are routed here as kViewMessage.
    if (notify) {
        target = *notify;
    } else if (m_msg_dispatcher) {
        // Identifier 0 means not registered yet; a handler that already has an identifier is not
        // registered a second time.
        if (GetHandlerIdentifier() == 0) m_msg_dispatcher->RegistMsgHandler(this);
        m_msg_dispatcher->AddMsgHandler(GetHandlerIdentifier(), this);
        m_msg_dispatcher->AddMsgHandler(kViewMessage, this);
        m_msg_dispatcher->CreateNotify(kViewMessage, GetHandlerIdentifier(), &target);
    }
    // The view does not use the meeting's media session.
    m_current_view_render = m_vnc_view->StartVncView(nullptr, user, config, &target, pDataSink);
    m_current_view_user = user;
    if (!m_vnc_view->IsViewReady()) return nullptr;
    // A render number of 0 counts as a failure only while IsSupportRvp is true; otherwise the view
    // is still returned.
    if (IsSupportRvp() && m_current_view_render == 0) return nullptr;
    return m_vnc_view->GetVncView();
}

void AppShareComponent::SetVncView(const VNCViewConfig& config) {
    CVC_LOG_A("AppShareComponent::SetVncView: pos[%d,%d,%d,%d], zoom:%d.\n", static_cast<int>(config.rcView.left),
              static_cast<int>(config.rcView.top), static_cast<int>(config.rcView.right),
              static_cast<int>(config.rcView.bottom), config.nZoomPercent);
    // Kept even when there is no view, so a restart uses the newest position and zoom, not those
    // of the first start.
    m_last_vnc_view_config = config;
    if (m_vnc_view) m_vnc_view->SetVncView(m_current_view_render, config);
}

void AppShareComponent::StopVncView() {
    CVC_LOG_A("%s()\n", "StopVncView");
    if (m_msg_dispatcher) {
        m_msg_dispatcher->RemoveMsgHandler(kViewMessage);
        m_msg_dispatcher->RemoveMsgHandler(this);
    }
    if (m_vnc_view) m_vnc_view->StopVncView(nullptr, m_current_view_render, m_current_view_user);
    m_current_view_render = 0;
    m_current_view_user = 0;
}

// Only stores the pointers, without taking references, so factory, container and dispatcher must
// stay valid while this object uses them.
HRESULT AppShareComponent::Init(IComponentFactory* factory, ITamblin2*, MeetingDataContainer* container,
                                commonutil::MessageDispatcher* dispatcher) {
    CVC_LOG_A("%s()\n", "Init");
    m_factory = factory;
    m_meeting_data = container;
    m_msg_dispatcher = dispatcher;
    m_vnc_view = std::make_shared<VNCViewUtil>(container);
    return S_OK;
}

// Fetches the configuration centre on first use and keeps its reference until the destructor; a
// failed query is tried again on the next call. True needs both the room's flag and the local
// setting: with is_support_rvp 1 but no configuration centre, flag stays 0 and the result is
// false.
bool AppShareComponent::IsSupportRvp() {
    if (!m_config_center && m_factory) {
        IConfigCenter* center = nullptr;
        if (SUCCEEDED(m_factory->QueryInterface(IID_IConfigCenter, reinterpret_cast<void**>(&center)))) {
            m_config_center = center;
        }
    }
    RV_INT32 flag = 0;
    if (m_config_center) m_config_center->GetBool("rvp.ss.enable", &flag);
    if (!m_meeting_data) return false;
    IMeetingConfig* config = m_meeting_data->GetMeetingConfig();
    const RoomSrvInfo* info = config ? config->ReadRoomSrvInfo() : nullptr;
    return info && info->is_support_rvp != 0 && flag != 0;
}

bool AppShareComponent::HandleProcess(commonutil::Message* msg) {
    if (!msg) return false;
    // Decided before FreeMsg, since the message must not be read afterwards. A remembered user of
    // 0 means there is nothing to restart.
    bool restart = msg->message == kViewMessage && msg->userdata == kRestartEvent && m_last_vnc_remote_user != 0;
    if (m_msg_dispatcher) m_msg_dispatcher->FreeMsg(msg);
    if (restart) {
        // A copy, because StartVncView takes the configuration by reference and assigns it to this
        // same member.
        VNCViewConfig config = m_last_vnc_view_config;
        StartVncView(m_last_vnc_remote_user, config, nullptr, m_last_vnc_data_sink);
    }
    return true;
}

}  // namespace meetingcore
