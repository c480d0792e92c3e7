#pragma once
// The application's components: the framework binding (factory and network
// layer), the session transport, the outside pump factory, the application
// dispatcher with its pump, the feature channel, the device hub, the audio
// test and, on first use, the web request and the entrance-server action.
//
// Lives on the GUI thread inside CVApplication; no lock. The outside
// interfaces are held with one reference each; the objects are owned. The
// device hub, the audio test and the entrance server come from the creator
// hooks (runtime/MeetingPartFactories.h); without a hook none is made.
#include "MeetingCore/IAppComponent.h"

struct IComponentFactory;
struct IWNetwork;
struct ITamblin2;

namespace commonutil {
class IMsgPump;
class MessageDispatcher;
}  // namespace commonutil

namespace threadpump {
struct IMsgPumpFactory;
}

namespace meetingcore {

class AppAVDevice;
class AppConfig;
class AudioTestImpl;
class ConfigChannel;
class EntranceServer;
struct IWebRequest;

class AppComponent : public IAppComponent {
public:
    // config: the application's store (not owned; outlives this object).
    explicit AppComponent(AppConfig* config);
    // Release.
    virtual ~AppComponent();
    AppComponent(const AppComponent&) = delete;
    AppComponent& operator=(const AppComponent&) = delete;

    // Binds the framework from the component path (log into log_path) and
    // opens the client log. False when the framework cannot be bound.
    bool PreInit(const char* component_path, const char* log_path);
    // Network layer, transport (started), pump factory; false at the first
    // that fails, leaving what was made to Release.
    bool Init();
    // Puts the application dispatcher on a new pump from the factory: a
    // repeater under parent, a work-thread pump without one. Works once;
    // false without a pump factory, when a pump is held, or when the pump
    // cannot be made or bound (the pump then goes back; the dispatcher stays,
    // stopped).
    bool SetParentPump(commonutil::IMsgPump* parent);
    // Releases everything in reverse order and unbinds the framework. True;
    // a second call does nothing.
    bool Release();

    RV_BOOL InitDeviceFeature(ILocalDBInterface* intf) override;
    // The document's feature lists always, the database's as asked; false
    // without a feature channel or with neither flag.
    RV_BOOL ReloadFeature(ILocalDBInterface* intf, bool local, bool net) override;
    RV_BOOL EnableDevice(const TerminalDeviceInfo& device) override;
    IComponentFactory* GetComponentFactory() override { return m_factory; }
    IWNetwork* GetNetwork() override { return m_network; }
    ITamblin2* GetTamblin() override { return m_tamblin; }
    IUnknown* GetMsgPumpFactory() override;
    IUnknown* GetDatabaseManager() override { return m_database_manager; }
    IUnknown* GetWebRequest() override;
    ILocalDBInterface* GetLocalDBInterface() override { return nullptr; }
    ILocalAVDevice* GetLocalAVDevice() override;
    IAudioTest* GetAudioTestInterface() override;
    // Null before the application dispatcher exists or without the hook.
    IEntranceServerAction* GetEntranceServerAction() override;
    ICheckUpdateAction* GetCheckUpdateAction() override { return nullptr; }
    IAVEnvComponent* GetAVEncComponent() override { return nullptr; }
    IAVMonitorData* GetAVMonitor() override { return nullptr; }

    // Names from the local devices into the description, then to the feature
    // channel and the application store; false without a feature channel.
    RV_BOOL UpdateTerminalDevice(TerminalDeviceInfo info);
    // True (and the stored description refreshed) when the device hub says
    // the chosen kinds of device changed.
    RV_BOOL CheckAVDeviceChange(bool audio, bool video);

    threadpump::IMsgPumpFactory* AppMsgPumpFactory() { return m_msg_pump_factory; }
    ConfigChannel* AppConfigChannel() { return m_config_channel; }
    commonutil::MessageDispatcher* GetAppMsgDispatcher() { return m_app_msg_pispatcher; }
    AppAVDevice* GetAppAVDevice() { return m_app_av; }
    bool GetRunType() const { return m_run_type; }

private:
    // The dispatcher, made on a work-thread pump when missing; false when none exists.
    bool EnsureDispatcher();

    AppConfig* m_config;
    bool m_run_type = false;
    IComponentFactory* m_factory = nullptr;
    IWNetwork* m_network = nullptr;
    ITamblin2* m_tamblin = nullptr;
    threadpump::IMsgPumpFactory* m_msg_pump_factory = nullptr;
    IUnknown* m_database_manager = nullptr;
    IWebRequest* m_web_request = nullptr;
    commonutil::MessageDispatcher* m_app_msg_pispatcher = nullptr;
    commonutil::IMsgPump* m_app_msg_work_pump = nullptr;
    AppAVDevice* m_app_av = nullptr;
    AudioTestImpl* m_audio_test = nullptr;
    ConfigChannel* m_config_channel = nullptr;
    EntranceServer* m_entrance = nullptr;
};

}  // namespace meetingcore
