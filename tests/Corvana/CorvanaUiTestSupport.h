/*
 * Implements the meeting and runtime interfaces with objects that answer at once and write down
 * what they were asked. A test can give a RecordingStartupAction to a TestMeeting and that to a
 * StepRuntime; the code under test then reaches the meeting through CreateMeeting and the join
 * sequence through GetStartupAction. The links between them are plain pointers that nothing here
 * deletes, so the test owns the objects and must keep them alive while they are in use. Answers
 * and failures are public fields, to be set before the call that should see them.
 */
#pragma once
// Test doubles for driving the program's screens without the meeting runtime:
// a meeting whose join sequence is a recording action, and a runtime whose
// steps can be made to fail one at a time.
#include <string>
#include <vector>

#include "Common/AppMainThreadPump.h"
#include "Common/IAppRuntime.h"
#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IStartupMeetingAction.h"

// Records the calls of the join screen; answers ConnectServer with `connect_answer`.
class RecordingStartupAction : public meetingcore::IStartupMeetingAction {
public:
    // One listener is held, and a second registration replaces the first.
    void AddStartupMeetingNotify(meetingcore::IStartupMeetingNotify* n) override { notify = n; }
    void RemoveStartupMeetingNorify(meetingcore::IStartupMeetingNotify* n) override {
        // Clears the listener only if it is the one held, so a late removal by a replaced listener
        // does not disconnect its successor.
        if (notify == n) notify = nullptr;
    }
    VeRazizud::RV_UINT32 AddStartupStep(meetingcore::IStartupStep*) override { return 0; }
    VeRazizud::RV_UINT32 RemoveStartupStep(meetingcore::IStartupStep*) override { return 0; }
    bool SetStartupServerInfo(const std::string& s, const VeRazizud::RV_UINT32 p) override {
        server = s;
        port = p;
        return true;
    }
    // The link goes into a field of its own, so a test can tell which of the two overloads was
    // used.
    bool SetStartupServerInfo(const std::string& link) override {
        server_link = link;
        return true;
    }
    // Refuses and leaves connect_count alone, so a caller that takes this overload does not pass
    // for one that used LoginParam.
    meetingcore::LPE ConnectServer(const std::string&, const std::string&) override {
        return meetingcore::LPE_ACCOUNT_NOT_SUPPORT;
    }
    // Answers without calling the listener; a test plays the later events itself through notify.
    meetingcore::LPE ConnectServer(const meetingcore::LoginParam& p, bool auto_startup) override {
        ++connect_count;
        last_param = p;
        last_auto = auto_startup;
        return connect_answer;
    }
    meetingcore::LPE QueryRoomList() override { return meetingcore::LPE_NONE; }
    meetingcore::LPE WillStartup(const VeRazizud::RV_UINT32, const std::string&, VeRazizud::RV_UINT32) override {
        return meetingcore::LPE_NONE;
    }
    meetingcore::LPE Startup(const std::string&) override {
        ++startup_count;
        return meetingcore::LPE_NONE;
    }
    void Cancel() override { ++cancel_count; }
    void Done() override { ++done_count; }

    meetingcore::IStartupMeetingNotify* notify = nullptr;
    meetingcore::LPE connect_answer = meetingcore::LPE_NONE;
    meetingcore::LoginParam last_param;
    bool last_auto = false;
    // The start values differ from an empty string and from port 0, so a test can tell a field
    // that was never set from one set to nothing.
    std::string server = "unset";
    VeRazizud::RV_UINT32 port = 99;
    std::string server_link = "unset";
    int connect_count = 0, startup_count = 0, cancel_count = 0, done_count = 0;
};

// A meeting with only a join sequence (or none: action null).
class TestMeeting : public meetingcore::IMeetingApplication {
public:
    explicit TestMeeting(meetingcore::IStartupMeetingAction* a) : action(a) {}
    virtual ~TestMeeting() = default;
    meetingcore::IAppComponent* GetAppComponent() override { return nullptr; }
    meetingcore::IAppConfig* GetAppConfig() override { return nullptr; }
    bool InitMeetingComponent() override { return init_component_answer; }
    void UnInit() override {}
    commonutil::MessageDispatcher* GetMessageDispatcher() override { return nullptr; }
    IUnknown* GetMeetingManager() override { return nullptr; }
    meetingcore::IMeetingDataContainer* GetMeetingDataContainer() override { return nullptr; }
    meetingcore::IStartupMeetingAction* GetStartupAction() override { return action; }
    meetingcore::IAction* GetMeetingRoomAction(meetingcore::MeetingActionType) override { return nullptr; }
    meetingcore::IMeetingApplication* GetMainMeetingApplication() override { return nullptr; }

    meetingcore::IStartupMeetingAction* action;
    // Set to false to make InitMeetingComponent report failure.
    bool init_component_answer = true;
};

// The steps of main with one of them failing on request; records the calls.
class StepRuntime : public IAppRuntime {
public:
    // Lists the steps that have a result to fail with; steps returning void, such as InitDevices,
    // have no entry.
    enum Step { NONE, PRE_INIT, INIT, APP_PUMP, CREATE_MEETING };

    explicit StepRuntime(TestMeeting* m) : meeting(m) {}
    void CreateApplication() override {
        calls.push_back("CreateApplication");
        has_app = true;
    }
    bool HasApplication() override { return has_app; }
    bool PreInit(const std::string&, const std::string& component, const std::string& data) override {
        // Recorded before the result is decided, so a step that fails still appears in calls. The
        // other steps keep the same order.
        calls.push_back("PreInit");
        component_path = component;
        data_path = data;
        return fail != PRE_INIT;
    }
    bool Init() override {
        calls.push_back("Init");
        return fail != INIT;
    }
    commonutil::IMsgPump* CreateAppPump(commonutil::IMsgPump* root) override {
        calls.push_back("CreateAppPump");
        // The root pump itself is returned as the application's pump, and null marks the failure.
        return fail == APP_PUMP ? nullptr : root;
    }
    void SetParentPump(commonutil::IMsgPump*) override { calls.push_back("SetParentPump"); }
    void InitDevices() override { calls.push_back("InitDevices"); }
    bool CreateMeeting(commonutil::IMsgPump*, meetingcore::IMeetingApplication** out) override {
        calls.push_back("CreateMeeting");
        // On failure *out is not written, so the caller sees whatever it had stored there.
        if (fail == CREATE_MEETING) return false;
        *out = meeting;
        return true;
    }
    void DestoryMeeting(meetingcore::IMeetingApplication* m) override {
        // The entry says whether a meeting was passed, which lets a test check the teardown after
        // a failed CreateMeeting too.
        calls.push_back(m ? "DestoryMeeting(meeting)" : "DestoryMeeting(null)");
    }
    void UnInit() override { calls.push_back("UnInit"); }
    void DestroyApplication() override {
        calls.push_back("DestroyApplication");
        has_app = false;
    }

    TestMeeting* meeting;
    Step fail = NONE;
    bool has_app = false;
    std::string component_path, data_path;
    std::vector<std::string> calls;
};
