#pragma once
// The meeting runtime steps that the program's start-up and shut-down drive,
// in the order main calls them. The program's adapter (CVAppRuntime) forwards
// them to the application singleton; GUI thread.
#include <string>

namespace commonutil {
class IMsgPump;
}
namespace meetingcore {
class IMeetingApplication;
}

class IAppRuntime {
public:
    virtual ~IAppRuntime() = default;
    // Takes the application singleton.
    virtual void CreateApplication() = 0;
    virtual bool HasApplication() = 0;
    virtual bool PreInit(const std::string& config, const std::string& component_path,
                         const std::string& data_path) = 0;
    virtual bool Init() = 0;
    // Hands the root pump to the pump factory and returns its PA_MAIN_THREAD
    // pump; null when there is none.
    virtual commonutil::IMsgPump* CreateAppPump(commonutil::IMsgPump* root) = 0;
    virtual void SetParentPump(commonutil::IMsgPump* app_pump) = 0;
    // Device features without local database, then the devices.
    virtual void InitDevices() = 0;
    virtual bool CreateMeeting(commonutil::IMsgPump* app_pump, meetingcore::IMeetingApplication** meeting) = 0;
    virtual void DestoryMeeting(meetingcore::IMeetingApplication* meeting) = 0;
    virtual void UnInit() = 0;
    // Releases the components and the framework.
    virtual void DestroyApplication() = 0;
};
