#pragma once
// The application object: a process-wide singleton that holds the
// application configuration store, the application components and the
// meeting applications, which it owns, in creation order.
//
// Everything runs on the GUI thread; no lock. The singleton is made by the
// program entry before any other thread exists.
#include <functional>
#include <list>

#include "CommonUtil/SingleObject.h"
#include "MeetingCore/ICVApplication.h"
#include "runtime/AppComponent.h"
#include "runtime/AppConfig.h"

namespace meetingcore {

class MeetingApplication;

class CVApplication : public ICVApplication, public commonutil::SingleObject<CVApplication> {
public:
    IAppConfig* GetConfig() override;
    IAppComponent* GetComponent() override;
    // False for a null meeting_app or when the meeting cannot be created
    // (nothing is kept then).
    bool CreateMeeting(commonutil::IMsgPump* pump, IMeetingApplication* main_meeting,
                       IMeetingApplication** meeting_app) override;
    // False for id 0, a null meeting_app or no meeting of that room
    // (*meeting_app untouched).
    bool GetMeeting(RV_UINT32 id, IMeetingApplication** meeting_app) override;
    // Destroys a listed meeting; null or unlisted ones are left alone. Group
    // rooms of a main room go first: a main room outlives its group rooms.
    void DestoryMeeting(IMeetingApplication* meeting_app) override;
    virtual ~CVApplication();
    // Destroys the meetings UnInit left (newest first), then AppComponent::Release.
    void OnObjectDestroy() override;

    // Loads the configuration text, sets the debug level and binds the
    // framework; false when the text or the binding fails.
    bool PreInit(const char* config_text, const char* component_path, const char* user_data_path);
    // The application components' Init; false when it fails.
    bool Init();
    // Destroys every meeting application (newest first) and the pointer-release helper.
    void UnInit();

    AppConfig* GetAppConfig() { return &m_app_config; }
    AppComponent* GetAppComponent() { return &m_app_component; }
    // In list order; an empty function does nothing.
    void ForEachMeetingApplication(const std::function<void(MeetingApplication*)>& fn);

protected:
    friend class commonutil::SingleObject<CVApplication>;
    CVApplication();

private:
    // Every listed meeting application, newest first: a main room outlives its group rooms.
    void DestroyAllMeetings();
    // Destroys and deletes one meeting application already taken off the list.
    static void DestroyMeetingApplication(MeetingApplication* meeting);

    AppConfig m_app_config;
    AppComponent m_app_component;
    std::list<MeetingApplication*> m_meeting_apps;
};

}  // namespace meetingcore
