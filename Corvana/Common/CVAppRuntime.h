/*
 * Declares the adapter whose whole state is one application pointer, valid from CreateApplication
 * to DestroyApplication.
 */
#pragma once
// The program's runtime: forwards main's steps to the application singleton
// and its components. GUI thread.
#include "Common/IAppRuntime.h"

namespace meetingcore {
class CVApplication;
}

class CVAppRuntime : public IAppRuntime {
public:
    void CreateApplication() override;
    // Tells shut-down whether there is an application on which to destroy the meeting and call
    // UnInit.
    bool HasApplication() override { return m_app != nullptr; }
    bool PreInit(const std::string& config, const std::string& component_path, const std::string& data_path) override;
    bool Init() override;
    commonutil::IMsgPump* CreateAppPump(commonutil::IMsgPump* root) override;
    void SetParentPump(commonutil::IMsgPump* app_pump) override;
    void InitDevices() override;
    bool CreateMeeting(commonutil::IMsgPump* app_pump, meetingcore::IMeetingApplication** meeting) override;
    void DestoryMeeting(meetingcore::IMeetingApplication* meeting) override;
    void UnInit() override;
    void DestroyApplication() override;

private:
    // Borrowed from the singleton and not deleted through this pointer; null before
    // CreateApplication and after DestroyApplication.
    meetingcore::CVApplication* m_app = nullptr;
};
