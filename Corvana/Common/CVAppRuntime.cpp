/*
 * Forwards the start-up and shut-down steps to the application singleton. CreateApplication
 * fetches the pointer that the later steps test, so a step called without it does nothing or
 * reports failure.
 */
#include "Common/CVAppRuntime.h"

#include "CommonUtil/IPumpFactory.h"
#include "MeetingCore/ClientRecords.h"
#include "runtime/AppComponent.h"
#include "runtime/CVApplication.h"

void CVAppRuntime::CreateApplication() { m_app = meetingcore::CVApplication::GetInstance(); }

bool CVAppRuntime::PreInit(const std::string& config, const std::string& component_path, const std::string& data_path) {
    return m_app && m_app->PreInit(config.c_str(), component_path.c_str(), data_path.c_str());
}

bool CVAppRuntime::Init() { return m_app && m_app->Init(); }

commonutil::IMsgPump* CVAppRuntime::CreateAppPump(commonutil::IMsgPump* root) {
    threadpump::IMsgPumpFactory* factory = m_app ? m_app->GetAppComponent()->AppMsgPumpFactory() : nullptr;
    if (!factory) return nullptr;
    // The root pump is handed over before a pump is requested, so the factory already has it when
    // asked for the main-thread one.
    factory->AdoptMsgPump(root);
    commonutil::IMsgPump* pump = nullptr;
    if (!factory->CreateMsgPump(commonutil::PA_MAIN_THREAD, &pump)) return nullptr;
    return pump;
}

void CVAppRuntime::SetParentPump(commonutil::IMsgPump* app_pump) {
    if (m_app) m_app->GetAppComponent()->SetParentPump(app_pump);
}

void CVAppRuntime::InitDevices() {
    if (!m_app) return;
    meetingcore::AppComponent* component = m_app->GetAppComponent();
    // Features are initialised before the devices are enabled, the latter with a default-built
    // device record.
    component->InitDeviceFeature(nullptr);
    component->EnableDevice(meetingcore::TerminalDeviceInfo());
}

bool CVAppRuntime::CreateMeeting(commonutil::IMsgPump* app_pump, meetingcore::IMeetingApplication** meeting) {
    return m_app && m_app->CreateMeeting(app_pump, nullptr, meeting);
}

void CVAppRuntime::DestoryMeeting(meetingcore::IMeetingApplication* meeting) {
    if (m_app) m_app->DestoryMeeting(meeting);
}

void CVAppRuntime::UnInit() {
    if (m_app) m_app->UnInit();
}

void CVAppRuntime::DestroyApplication() {
    // The pointer is cleared along with the instance, so HasApplication turns false and later
    // calls do nothing instead of using a destroyed object.
    meetingcore::CVApplication::DestroyInstance();
    m_app = nullptr;
}
