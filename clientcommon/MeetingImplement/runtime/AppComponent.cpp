/*
 * Brings up the client's base services and takes them down again. PreInit loads the framework and
 * logging, then Init creates the network, Tamblin and pump factory objects from it. SetParentPump
 * or, failing that, EnsureDispatcher supplies the dispatcher that the device hub, audio test and
 * entrance server run on. Those parts come from the MeetingParts() hooks and are created when
 * first needed. Release undoes everything in dependency order, using m_factory as the sign that
 * there is something to undo.
 */
#include "runtime/AppComponent.h"

#include <cerrno>
#include <string>

#include "CommonUtil/IPumpFactory.h"
#include "CommonUtil/MessageDispatcher.h"
#include "IComponentFactory.h"
#include "IWNetwork.h"
#include "MeetingCore/IWebRequest.h"
#include "frameworksdk/CVCLogUtil.h"
#include "frameworksdk/FrameworkBootstrap.h"
#include "runtime/AppConfig.h"
#include "runtime/ConfigChannel.h"
#include "runtime/MeetingPartFactories.h"
#include "tamblin/ITamblin2.h"
#include "util/MeetingImplementUtil.h"
#include "wbaselib/ComRef.h"
#include "wbaselib/WCharset.h"

namespace meetingcore {

namespace {

// Counts the terminator, so 255 characters are left for the path itself.
constexpr RV_INT32 kMaxWidePath = 256;

// Wide text of at most 255 characters and a terminator; false when it does not fit.
bool ToWidePath(const char* path, std::wstring* out) {
    // The string gets its full length first because the converter writes into its buffer. The
    // later assignment from c_str() cuts it at the terminator, so "abc" ends with length 3 and not
    // 256.
    out->assign(kMaxWidePath, L'\0');
    // A missing path is not an error: it gives an empty wide string and true.
    if (!path || !*path) {
        out->clear();
        return true;
    }
    if (WBASELIB::ConvertUtf8ToUnicode(path, &(*out)[0], kMaxWidePath) <= 0) return false;
    *out = out->c_str();
    return true;
}

// Gives up one reference and clears the pointer, so a second call on the same member does nothing.
template <class I>
void ReleaseHeld(I** held) {
    if (*held) (*held)->Release();
    *held = nullptr;
}

}  // namespace

AppComponent::AppComponent(AppConfig* config) : m_config(config) {}

// Release returns at once when m_factory is null, so destroying a component already released by
// hand is harmless.
AppComponent::~AppComponent() { Release(); }

bool AppComponent::PreInit(const char* component_path, const char* log_path) {
    std::wstring wide_component;
    std::wstring wide_log;
    if (!ToWidePath(component_path, &wide_component) || !ToWidePath(log_path, &wide_log)) {
        CVC_LOG_A("AppComponent::PreInit a path does not fit %d characters.\n", kMaxWidePath - 1);
        return false;
    }
    // Both values follow from the debug flag. Flag 0 gives mode 1 with run_server FALSE; flag 1
    // gives 1|4 = 5, flag 2 gives 1|2 = 3 and flag 3 gives 7, each with run_server TRUE.
    RV_INT32 mode = 1;
    bool encript_log = true;
    if (MeetingImplementUtil::debug_flag_ & 1) {
        mode |= 4;
        encript_log = false;
    }
    if (MeetingImplementUtil::debug_flag_ & 2) {
        mode |= 2;
        encript_log = false;
    }
    BOOL run_server = encript_log ? FALSE : TRUE;
    HRESULT hr = FWInitFrameWorkFromPath(run_server, wide_component.c_str(), wide_log.c_str(), &m_factory);
    if (FAILED(hr)) {
        // Cleared so that Init refuses to run and Release finds nothing to undo.
        m_factory = nullptr;
        return false;
    }
    // Kept because Init starts Tamblin with the same choice.
    m_run_type = run_server != FALSE;
    commonutil::CVCLogUtil::Init(m_factory, "Corvana", mode);
    CVC_LOG_A("FWInitFrameWorkFromPath %s, %s.\n", component_path ? component_path : "", log_path ? log_path : "");
    return true;
}

// Requires a successful PreInit. A failure part way leaves the objects already obtained in their
// members, where Release later frees them.
bool AppComponent::Init() {
    if (!m_factory) return false;
    // Each object is taken through a holder: a call that reports failure but
    // hands back an object anyway has it released when the step returns.
    WBASELIB::ComRef<IWNetwork> network;
    HRESULT hr = m_factory->QueryInterface(IID_IWNetwork, network.PutVoid());
    if (FAILED(hr) || !network) {
        CVC_LOG_A("QueryInterface IID_IWNetwork failed,hr = %08x.\n", static_cast<unsigned>(hr));
        return false;
    }
    // Detach moves the reference into the member, so the holder no longer releases it on return.
    m_network = network.Detach();
    WBASELIB::ComRef<ITamblin2> tamblin;
    hr = m_factory->CreateComponent(CLSID_Tamblin2, IID_ITamblin2, nullptr, tamblin.PutVoid());
    if (FAILED(hr) || !tamblin) {
        CVC_LOG_A("CreateComponent CLSID_Tamblin2 failed,hr = %08x,ret=%d.\n", static_cast<unsigned>(hr), errno);
        return false;
    }
    // Stored before Start, so a failed start still leaves the object where Release can reach it.
    m_tamblin = tamblin.Detach();
    hr = m_tamblin->Start(m_run_type ? TRUE : FALSE);
    if (FAILED(hr)) {
        CVC_LOG_A("AppComponent::Init Tamblin Start failed,hr = %08x.\n", static_cast<unsigned>(hr));
        return false;
    }
    WBASELIB::ComRef<threadpump::IMsgPumpFactory> pump_factory;
    hr = m_factory->CreateComponent(CLSID_PumpFactory, IID_MsgPumpFactory, nullptr, pump_factory.PutVoid());
    if (FAILED(hr) || !pump_factory) {
        CVC_LOG_A("CreateComponent CLSID_MsgPumpFactory failed,hr = %08x.\n", static_cast<unsigned>(hr));
        return false;
    }
    m_msg_pump_factory = pump_factory.Detach();
    return true;
}

// Works once, after Init: it refuses without a pump factory or when a pump is already in place.
bool AppComponent::SetParentPump(commonutil::IMsgPump* parent) {
    if (!m_msg_pump_factory || m_app_msg_work_pump) return false;
    commonutil::IMsgPump* pump = nullptr;
    // With a parent the pump repeats into the host's own loop; without one it gets a working
    // thread of its own.
    commonutil::PumpAbility ability = parent ? commonutil::PA_REPEATER : commonutil::PA_WORK_THREAD;
    if (!m_msg_pump_factory->CreateMsgPump(ability, &pump) || !pump) return false;
    if (!m_app_msg_pispatcher) m_app_msg_pispatcher = new commonutil::MessageDispatcher();
    // A work-thread pump has no parent: its SetParent(null) refuses by
    // design, and the dispatcher keeps the pump all the same.
    if (!m_app_msg_pispatcher->SetMsgPump(pump, parent) && parent) {
        // The dispatcher holds the pump already: it must let go before the
        // factory frees it.
        m_app_msg_pispatcher->StopDispatch();
        m_msg_pump_factory->DestroyMsgPump(&pump);
        return false;
    }
    // Recorded only after the dispatcher has accepted the pump; from then on further calls are
    // refused.
    m_app_msg_work_pump = pump;
    return true;
}

// Falls back to a work-thread pump when none was chosen. A host that wants its own pump must
// therefore call SetParentPump before any device call, because afterwards it is refused.
bool AppComponent::EnsureDispatcher() {
    if (!m_app_msg_pispatcher) SetParentPump(nullptr);
    return m_app_msg_pispatcher != nullptr;
}

RV_BOOL AppComponent::InitDeviceFeature(ILocalDBInterface* intf) {
    CVC_LOG_A("%s()\n", "InitDeviceFeature");
    if (!EnsureDispatcher()) return FALSE;
    if (!m_config_channel) {
        m_config_channel = new ConfigChannel();
        m_config_channel->Init(m_factory);
    }
    // Runs on every call, even when the device hub exists already, so calling again refreshes both
    // local and net features.
    ReloadFeature(intf, true, true);
    if (m_app_av) return TRUE;
    const MeetingPartFactories::DeviceHubHook& hook = MeetingParts().device_hub;
    m_app_av = hook.Create();
    if (!m_app_av) {
        CVC_LOG_A("AppComponent::InitDeviceFeature no device hub is available.\n");
        return FALSE;
    }
    // The comparison binds before the conditional: TRUE needs a pre_init hook that returns 0, and
    // a missing hook gives FALSE.
    return hook.pre_init && hook.pre_init(m_app_av) == 0 ? TRUE : FALSE;
}

// Gives FALSE until InitDeviceFeature has created the config channel.
RV_BOOL AppComponent::ReloadFeature(ILocalDBInterface* intf, bool local, bool net) {
    if (!m_config_channel) return FALSE;
    return m_config_channel->ReloadFeature(m_config, intf, local, net) ? TRUE : FALSE;
}

RV_BOOL AppComponent::EnableDevice(const TerminalDeviceInfo& device) {
    CVC_LOG_A("%s()\n", "EnableDevice");
    if (!EnsureDispatcher()) return FALSE;
    const MeetingPartFactories& parts = MeetingParts();
    // The audio test is created and initialised once, whereas the hub's init hook below runs on
    // each call.
    if (!m_audio_test) {
        m_audio_test = parts.audio_test.Create();
        if (m_audio_test && parts.audio_test.init) parts.audio_test.init(m_audio_test, m_app_msg_pispatcher);
    }
    if (m_app_av && parts.device_hub.init) parts.device_hub.init(m_app_av, m_app_msg_pispatcher);
    UpdateTerminalDevice(device);
    return TRUE;
}

// Taken by value because the hook may change it; the changed copy then goes to both the config
// channel and the stored configuration, which keeps the two alike.
RV_BOOL AppComponent::UpdateTerminalDevice(TerminalDeviceInfo info) {
    if (!m_config_channel) return FALSE;
    const MeetingPartFactories& parts = MeetingParts();
    if (parts.terminal_device_info) parts.terminal_device_info(this, &info);
    m_config_channel->SetPropertyValue(info);
    if (m_config) m_config->WriteTerminalDeviceInfo(info);
    return TRUE;
}

RV_BOOL AppComponent::CheckAVDeviceChange(bool audio, bool video) {
    const MeetingPartFactories::DeviceHubHook& hook = MeetingParts().device_hub;
    // No hub, no hook and no change all end in FALSE, and nothing is written.
    if (!m_app_av || !hook.check_change || !hook.check_change(m_app_av, audio, video)) return FALSE;
    // Starts from the stored record, or a default one if none can be read; UpdateTerminalDevice
    // then lets the hook adjust it before saving.
    TerminalDeviceInfo info;
    if (m_config && m_config->ReadTerminalDeviceInfo()) info = *m_config->ReadTerminalDeviceInfo();
    UpdateTerminalDevice(info);
    return TRUE;
}

// Hands out the held pointer without adding a reference, so it is valid only until Release.
IUnknown* AppComponent::GetMsgPumpFactory() { return m_msg_pump_factory; }

IUnknown* AppComponent::GetWebRequest() {
    // Returns the existing object, or null when there is no factory to create one.
    if (m_web_request || !m_factory) return m_web_request;
    WBASELIB::ComRef<IWebRequest> request;
    HRESULT hr = m_factory->CreateComponent(CLSID_IWebRequest, IID_IWebRequest, nullptr, request.PutVoid());
    // The object counts only if its Init returns 0. Otherwise the holder releases it and the
    // member stays null, so the next call tries again.
    if (FAILED(hr) || !request || request->Init(0) != 0) {
        CVC_LOG_A("AppComponent::GetWebRequest no web request component,hr = %08x.\n", static_cast<unsigned>(hr));
        return nullptr;
    }
    m_web_request = request.Detach();
    return m_web_request;
}

ILocalAVDevice* AppComponent::GetLocalAVDevice() { return MeetingParts().device_hub.ViewOf(m_app_av); }

IAudioTest* AppComponent::GetAudioTestInterface() { return MeetingParts().audio_test.ViewOf(m_audio_test); }

IEntranceServerAction* AppComponent::GetEntranceServerAction() {
    const auto& hook = MeetingParts().entrance_server;
    // Created on first request, but only once a dispatcher exists; this call does not make one
    // itself.
    if (!m_entrance && m_app_msg_pispatcher) m_entrance = hook.Create(m_app_msg_pispatcher);
    return hook.ViewOf(m_entrance);
}

bool AppComponent::Release() {
    CVC_LOG_A("%s()\n", "Release");
    // m_factory is cleared further down, which makes a repeated call return here.
    if (!m_factory) return true;
    const MeetingPartFactories& parts = MeetingParts();
    // The parts that were given the dispatcher go first, while it still exists.
    parts.entrance_server.Destroy(&m_entrance);
    parts.audio_test.Destroy(&m_audio_test);
    delete m_config_channel;
    m_config_channel = nullptr;
    if (m_app_av && parts.device_hub.release) parts.device_hub.release(m_app_av);
    parts.device_hub.Destroy(&m_app_av);
    if (m_app_msg_pispatcher) {
        // Dispatch stops before the dispatcher is deleted, and both happen before the pump is
        // destroyed, so the dispatcher never holds a freed pump.
        m_app_msg_pispatcher->StopDispatch();
        delete m_app_msg_pispatcher;
        m_app_msg_pispatcher = nullptr;
    }
    // Only the factory that created the pump can destroy it, so this has to precede the release of
    // m_msg_pump_factory.
    if (m_app_msg_work_pump && m_msg_pump_factory) m_msg_pump_factory->DestroyMsgPump(&m_app_msg_work_pump);
    m_app_msg_work_pump = nullptr;
    ReleaseHeld(&m_web_request);
    ReleaseHeld(&m_database_manager);
    ReleaseHeld(&m_msg_pump_factory);
    // Tamblin is stopped while its reference is still held.
    if (m_tamblin) m_tamblin->Stop();
    ReleaseHeld(&m_tamblin);
    ReleaseHeld(&m_network);
    ReleaseHeld(&m_factory);
    CVC_LOG_A("AppComponent Will Release Log And Release Framework.\n");
    // Logging closes after the last log line, and the framework that PreInit loaded goes last of
    // all.
    commonutil::CVCLogUtil::Release(false);
    FWReleaseFrameWork();
    return true;
}

}  // namespace meetingcore
