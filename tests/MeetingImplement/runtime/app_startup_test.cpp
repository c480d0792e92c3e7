// The whole start-up and shut-down as the program entry runs it, over the
// stand-in core loaded from the executable's directory, the real transport
// and the stand-in pump factory, in a Qt event loop; and the same with a
// failure at each step in turn. Nothing may stay alive afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AppEnv.h"
#include "Common/AppMainThreadPump.h"
#include "CommonUtil/MessageDispatcher.h"
#include "MeetingCore/IWebRequest.h"
#include "QtLoop.h"
#include "RuntimeFakes.h"
#include "assembly/MeetingAssembly.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingApplication.h"
#include "tamblin/ITamblin2.h"

using appenv::AppRun;
using appenv::LiveLibraries;
using appenv::StartupOptions;
using appenv::Step;
using meetingcore::CVApplication;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

// A parent that refuses to take a sub-pump, so binding a pump under it
// fails, but takes other handlers and queues posts until Deliver runs them
// (the pump factory frees a destroyed pump through such a post).
class RefusingPump : public commonutil::MsgPump {
public:
    // Built with the work-thread kind, but it starts no thread here: the test's own call to
    // Deliver does the work.
    RefusingPump() : commonutil::MsgPump(commonutil::PA_WORK_THREAD) {}
    bool AddMsgHandler(RV_UINT32 msg_id, commonutil::IMsgHandler* handler) override {
        // A sub-pump is told from a plain handler by its interface, so only the binding of a pump
        // fails and other registrations reach the base class.
        if (dynamic_cast<commonutil::IMsgPumpBase*>(handler)) return false;
        return commonutil::MsgPump::AddMsgHandler(msg_id, handler);
    }
    // Wraps the message with its ids, because HandleProcess later needs them to find the handler.
    // Returns false if no wrapper can be made. The queue has no lock, so posts must not overlap
    // with each other or with Deliver.
    bool PostToPump(unsigned msg_id, unsigned handler_id, commonutil::Message* param, bool) override {
        commonutil::Message* wrapper = NewWrapper(msg_id, handler_id, param);
        if (!wrapper) return false;
        m_queue.push_back(wrapper);
        return true;
    }
    void Deliver() {
        while (!m_queue.empty()) {
            commonutil::Message* wrapper = m_queue.front();
            // Taken off the queue before it is handled, so a handler may post again: the new entry
            // goes to the end and is handled by this same loop.
            m_queue.erase(m_queue.begin());
            HandleProcess(wrapper);
        }
    }

private:
    std::vector<commonutil::Message*> m_queue;
};

// Written by the callback on another thread while the test polls it, hence the atomics.
struct Answer {
    std::atomic<int> calls{0};
    std::atomic<bool> off_gui{false};
    std::atomic<RV_UINT64> id{0};
    std::atomic<RV_UINT64> result{0};
};

// The user value carries the address of an Answer, which must stay alive until the call has come.
// The first parameter, the message id, is ignored; w brings the request id and l the result code.
BOOL OnAnswer(UINT, WPARAM w, LPARAM l, RV_UINT, RV_UINT user) {
    auto* answer = reinterpret_cast<Answer*>(user);
    answer->off_gui = !appenv::OnGuiThread();
    answer->id = w;
    answer->result = static_cast<RV_UINT64>(l);
    // Comes after the other fields, so a test that sees calls at 1 can read all of them.
    ++answer->calls;
    return TRUE;
}

// To be called after the scope holding the root pump and the AppRun has closed, since what they
// own would still be counted before that.
void ExpectNothingAlive(LiveLibraries& libs) {
    EXPECT_EQ(libs.Busy(), "") << "libraries with live objects (a transport, a pump, a device...)";
    EXPECT_EQ(libs.WebRequests(), 0);
    EXPECT_EQ(libs.MeetingManagers(), 0);
    EXPECT_EQ(libs.CoreObjects(), 0);
    EXPECT_EQ(runtimetest::TheJournal().live, 0) << "a part made through a hook is alive";
}

// The inner braces destroy the run and then the root pump before the final count, so objects freed
// only by those destructors are not reported as alive.
TEST(AppStartup, FullStartupAndShutdownLeaveNothingAlive) {
    LiveLibraries libs;
    {
        AppMainThreadPump root;
        AppRun run(&root);
        // The layers' own parts, test parts where a layer has none yet.
        meetingcore::ResetMeetingParts();
        // The real parts go in first and the fakes fill the hooks left empty. In the opposite
        // order the fakes could already hold hooks meant for real parts.
        meetingcore::InstallMeetingParts();
        runtimetest::InstallFakes();
        ASSERT_EQ(run.Start(), Step::Done);
        meetingcore::AppComponent* components = CVApplication::GetInstance()->GetAppComponent();
        EXPECT_NE(components->GetComponentFactory(), nullptr);
        EXPECT_NE(components->GetNetwork(), nullptr);
        EXPECT_NE(components->GetTamblin(), nullptr);
        EXPECT_NE(components->AppMsgPumpFactory(), nullptr);
        EXPECT_NE(components->AppConfigChannel(), nullptr);
        EXPECT_TRUE(run.set_parent_ok);
        // The start-up has already bound this pump, so a second binding is refused even though the
        // argument is valid.
        EXPECT_FALSE(components->SetParentPump(run.app_pump)) << "works once";
        // Without the devices layer's hooks no device hub is made.
        EXPECT_EQ(run.init_device_ok, meetingcore::MeetingParts().device_hub.Installed());
        EXPECT_TRUE(run.enable_device_ok);
        EXPECT_EQ(components->GetLocalDBInterface(), nullptr);
        EXPECT_EQ(components->GetCheckUpdateAction(), nullptr);
        EXPECT_EQ(components->GetAVEncComponent(), nullptr);
        EXPECT_EQ(components->GetAVMonitor(), nullptr);
        EXPECT_EQ(components->GetEntranceServerAction(), components->GetEntranceServerAction());

        // The web request component, made once, answers on its own thread.
        IUnknown* web = components->GetWebRequest();
        ASSERT_NE(web, nullptr);
        // The pointer is kept after the first creation, so asking again must not raise the count
        // above 1.
        EXPECT_EQ(components->GetWebRequest(), web);
        EXPECT_EQ(libs.WebRequests(), 1);
        Answer answer;
        WBASE_NOTIFY notify;
        notify.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
        notify.nMsgID = 77;
        notify.pCallback = &OnAnswer;
        // The address travels as an integer and OnAnswer casts it back, so answer has to live
        // until the wait below is over.
        notify.dwUserData = reinterpret_cast<RV_UINT>(&answer);
        RV_UINT32 id = static_cast<meetingcore::IWebRequest*>(web)->Request("http://127.0.0.1/", nullptr, &notify);
        EXPECT_NE(id, 0u);
        // Runs the event loop until the callback has come; the checks after it rely on the fields
        // being complete by then.
        ASSERT_TRUE(appenv::RunUntil([&] { return answer.calls == 1; }));
        EXPECT_TRUE(answer.off_gui);
        // The id returned by Request comes back in the callback, which is how a caller can match
        // an answer to its request.
        EXPECT_EQ(answer.id, id);
        EXPECT_EQ(answer.result, static_cast<RV_UINT64>(meetingcore::WEB_REQUEST_NOT_AVAILABLE));

        // The meeting manager, made on request, is shut down with the meeting.
        ASSERT_NE(run.meeting->GetMeetingManager(), nullptr);
        EXPECT_EQ(run.meeting->GetMeetingManager(), run.meeting->GetMeetingManager());
        EXPECT_EQ(libs.MeetingManagers(), 1);
        // The count is cumulative for the library, so the test notes it beforehand and expects
        // exactly one more.
        int orderly = libs.OrderlyManagerShutdowns();

        // Called explicitly instead of being left to the destructor, so the manager's shutdown can
        // be counted while libs and run are still in scope.
        run.Shutdown();
        EXPECT_EQ(libs.OrderlyManagerShutdowns(), orderly + 1) << "stopped and uninitialised before release";
        appenv::Drain();
    }
    ExpectNothingAlive(libs);
}

// Leaves a main meeting and a group meeting open and destroys the application at once, so its
// destructor has to close both while the pumps they use can still be given back.
TEST(AppStartup, DestroyingTheApplicationWithoutUnInitStillFreesEverything) {
    LiveLibraries libs;
    {
        AppMainThreadPump root;
        AppRun run(&root);
        meetingcore::ResetMeetingParts();
        meetingcore::InstallMeetingParts();
        runtimetest::InstallFakes();
        ASSERT_EQ(run.Start(), Step::Done);
        meetingcore::IMeetingApplication* group = nullptr;
        ASSERT_TRUE(CVApplication::GetInstance()->CreateMeeting(nullptr, run.meeting, &group));
        // Fault: meetings left for the destructor gave their pumps back to a pump factory already released.
        run.meeting = nullptr;
        // The destructor frees the meetings, so run.meeting was cleared first: the Shutdown that
        // follows must not use a pointer to a destroyed meeting.
        CVApplication::DestroyInstance();
        run.Shutdown();
        appenv::Drain();
    }
    ExpectNothingAlive(libs);
}

// One row sets up one failure. failing_step is the step Start has to report, and it is Done where
// the failure does not stop the start-up.
struct FailureCase {
    const char* name;
    Step failing_step;
    const char* core_fault;
    bool bad_config;
    bool no_framework;
    bool adopt_root;
    bool refuse_app_parent;
    bool refuse_meeting_parent;
    bool user_manager;
};

// The six flags follow the struct's order. For example, ApplicationDispatcherPumpRefused sets
// adopt_root, refuse_app_parent and user_manager; it ends in Done because a refused binding only
// clears set_parent_ok. In NoUserManager just adopt_root is set, so the user manager hook stays
// empty and InitMeetingComponent fails.
const FailureCase kFailures[] = {
    {"ConfigurationWithoutRoot", Step::PreInit, "", true, false, true, false, false, true},
    {"NoFrameworkCore", Step::PreInit, "", false, true, true, false, false, true},
    {"NetworkLayerRefused", Step::Init, "network", false, false, true, false, false, true},
    {"TransportNotCreated", Step::Init, "tamblin", false, false, true, false, false, true},
    {"TransportDoesNotStart", Step::Init, "tamblin-start", false, false, true, false, false, true},
    {"PumpFactoryNotCreated", Step::Init, "pumpfactory", false, false, true, false, false, true},
    {"NoRootPumpSoNoApplicationPump", Step::AppPump, "", false, false, false, false, false, true},
    {"ApplicationDispatcherPumpRefused", Step::Done, "", false, false, true, true, false, true},
    {"MeetingPumpRefused", Step::CreateMeeting, "", false, false, true, false, true, true},
    {"NoUserManager", Step::InitMeetingComponent, "", false, false, true, false, false, false},
};

class AppStartupFailure : public ::testing::TestWithParam<FailureCase> {};

// Turns the row into start options, checks the step at which the start ends, then shuts down from
// that half-built state. Each row must end with nothing alive, so every step has to undo just what
// was done before it.
TEST_P(AppStartupFailure, StepReportsFailureAndShutdownLeavesNothingAlive) {
    const FailureCase& c = GetParam();
    LiveLibraries libs;
    // Declared outside the inner scope so that it outlives the application, which may still hold
    // or post to it during shut-down.
    RefusingPump refusing;
    {
        AppMainThreadPump root;
        AppRun run(&root);
        meetingcore::ResetMeetingParts();
        runtimetest::FakeSet fakes;
        // With false, InstallFakes skips this hook and the reset above has emptied it, so no user
        // manager can be made.
        fakes.user_manager = c.user_manager;
        runtimetest::InstallFakes(fakes);
        StartupOptions options;
        options.core_fault = c.core_fault;
        if (c.bad_config) options.config_text = "<config><nothing/></config>";
        options.no_framework = c.no_framework;
        options.adopt_root = c.adopt_root;
        if (c.refuse_app_parent) options.set_parent_pump = &refusing;
        if (c.refuse_meeting_parent) options.meeting_parent_pump = &refusing;
        // Compared by name, so a failing row prints readable steps instead of numbers.
        EXPECT_STREQ(appenv::StepName(run.Start(options)), appenv::StepName(c.failing_step));
        if (c.refuse_app_parent) {
            EXPECT_FALSE(run.set_parent_ok);
            refusing.Deliver();  // the factory frees the pump it was given back
            // Fault: a refused binding left the dispatcher posting into the pump given back to the factory.
            commonutil::MessageDispatcher* dispatcher =
                CVApplication::GetInstance()->GetAppComponent()->GetAppMsgDispatcher();
            ASSERT_NE(dispatcher, nullptr);
            // The refused pump is gone and no other was bound, so a post has nowhere to go and
            // must report false.
            EXPECT_FALSE(dispatcher->PostToDispatcher(0, 1005, 0, 0, 0));
        }
        run.Shutdown();
        appenv::Drain();
    }
    ExpectNothingAlive(libs);
}

// Uses the row's name as the test's suffix, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(EachStep, AppStartupFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

// A refused binding must leave the dispatcher free to take another pump. The first attempt goes to
// the refusing parent, the second to the application's own pump, and a posted message then proves
// that the new binding works.
TEST(AppStartup, RefusedDispatcherPumpCanBeBoundAgainAndDeliversOnTheGuiThread) {
    LiveLibraries libs;
    RefusingPump refusing;
    {
        AppMainThreadPump root;
        AppRun run(&root);
        meetingcore::ResetMeetingParts();
        runtimetest::InstallFakes();
        StartupOptions options;
        options.set_parent_pump = &refusing;
        ASSERT_EQ(run.Start(options), Step::Done);
        meetingcore::AppComponent* components = CVApplication::GetInstance()->GetAppComponent();
        // Accepted because the earlier attempt failed; after a successful binding the same call
        // would return false.
        ASSERT_TRUE(components->SetParentPump(run.app_pump));
        struct Handler : commonutil::IMsgHandler {
            bool HandleProcess(commonutil::Message* msg) override {
                on_gui = appenv::OnGuiThread();
                dispatcher->FreeMsg(msg);
                ++calls;
                return true;
            }
            commonutil::MessageDispatcher* dispatcher = nullptr;
            std::atomic<int> calls{0};
            // A plain bool is enough when delivery is on the GUI thread, where the test also reads
            // it. It starts as false, so the check needs a handler that really ran there.
            bool on_gui = false;
        } handler;
        handler.dispatcher = components->GetAppMsgDispatcher();
        ASSERT_TRUE(handler.dispatcher->RegistMsgHandler(&handler));
        ASSERT_TRUE(handler.dispatcher->AddMsgHandler(1005, &handler));
        // Posted from another thread, so arrival on the GUI thread shows that the pump carried the
        // message across and the poster did not call the handler directly.
        std::thread poster([&] { EXPECT_TRUE(handler.dispatcher->PostToDispatcher(0, 1005, 1, 2, 0)); });
        poster.join();
        ASSERT_TRUE(appenv::RunUntil([&] { return handler.calls == 1; }));
        EXPECT_TRUE(handler.on_gui);
        // Unregistered before shut-down, as the handler is a local object the dispatcher would
        // otherwise still point to.
        handler.dispatcher->RemoveMsgHandler(&handler);
        run.Shutdown();
        appenv::Drain();
    }
    ExpectNothingAlive(libs);
}

// Fault: a creation that reported failure but handed back an object left the
// object alive for ever.
struct HandBackCase {
    // The name labels the test, while service is joined to "handback:" to choose which creation
    // fails.
    const char* name;
    const char* service;
    Step failing_step;
    bool ask_web_request;
    bool ask_meeting_manager;
};

// The network layer, transport and pump factory are required, so their rows end in Init. The
// configuration centre is not, and the start reaches Done without it. The last two objects are
// made on request, so their start also reaches Done and a flag makes the test ask for them.
const HandBackCase kHandBacks[] = {
    {"NetworkLayer", "network", Step::Init, false, false},
    {"ConfigurationCentre", "configcenter", Step::Done, false, false},
    {"Transport", "tamblin", Step::Init, false, false},
    {"PumpFactory", "pumpfactory", Step::Init, false, false},
    {"WebRequest", "webrequest", Step::Done, true, false},
    {"MeetingManager", "meetingmanager", Step::Done, false, true},
};

class AppStartupHandBack : public ::testing::TestWithParam<HandBackCase> {};

// The creation returns an error together with a live object. The caller has to treat it as failed
// and still release the object, otherwise the final count finds it.
TEST_P(AppStartupHandBack, AnObjectHandedBackWithAFailureIsReleased) {
    const HandBackCase& c = GetParam();
    LiveLibraries libs;
    {
        AppMainThreadPump root;
        AppRun run(&root);
        meetingcore::ResetMeetingParts();
        runtimetest::InstallFakes();
        StartupOptions options;
        // The network row gives "handback:network", a different fault from the plain "network" of
        // the failure table.
        options.core_fault = std::string("handback:") + c.service;
        EXPECT_STREQ(appenv::StepName(run.Start(options)), appenv::StepName(c.failing_step));
        if (c.ask_web_request) {
            // The caller gets null although the creation did produce an object.
            EXPECT_EQ(CVApplication::GetInstance()->GetAppComponent()->GetWebRequest(), nullptr);
        }
        if (c.ask_meeting_manager) {
            ASSERT_NE(run.meeting, nullptr);
            EXPECT_EQ(run.meeting->GetMeetingManager(), nullptr);
            // Checked before Shutdown, so a release that only happens during shut-down would not
            // pass.
            EXPECT_EQ(libs.MeetingManagers(), 0) << "released at once, not at shut-down";
        }
        run.Shutdown();
        appenv::Drain();
    }
    ExpectNothingAlive(libs);
}

// Each row becomes its own test named after the service, so a leak report shows which creation
// caused it.
INSTANTIATE_TEST_SUITE_P(EachService, AppStartupHandBack, ::testing::ValuesIn(kHandBacks),
                         [](const ::testing::TestParamInfo<HandBackCase>& p) { return std::string(p.param.name); });

}  // namespace
