// The application components' own rules over the started application: what
// a failed configuration leaves, the run type, the dispatcher's pump when the
// devices come first, the web request made on first use and tried again, and
// the getters without their parts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "AppEnv.h"
#include "Common/AppMainThreadPump.h"
#include "CommonUtil/MessageDispatcher.h"
#include "QtLoop.h"
#include "RuntimeFakes.h"
#include "runtime/CVApplication.h"

using appenv::AppRun;
using appenv::StartupOptions;
using appenv::Step;
using meetingcore::AppComponent;
using meetingcore::CVApplication;

namespace {

// Registered during static initialisation, so it is in place before the tests run; the test
// framework owns the object.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

AppComponent* Components() { return CVApplication::GetInstance()->GetAppComponent(); }

class AppComponentTest : public ::testing::Test {
protected:
    // The reset has to come first, because InstallFakes leaves filled hooks alone and would keep
    // parts from an earlier test.
    void SetUp() override {
        meetingcore::ResetMeetingParts();
        runtimetest::InstallFakes();
    }
    // The order matters: shut down, let the queued work run, and only then count what is still
    // alive.
    void TearDown() override {
        m_run.Shutdown();
        appenv::Drain();
        EXPECT_EQ(m_libs.Busy(), "");
        EXPECT_EQ(m_libs.CoreObjects(), 0);
        meetingcore::ResetMeetingParts();
    }

    // m_run is declared last and so destroyed first, while the root pump whose address it holds
    // still exists.
    appenv::LiveLibraries m_libs;
    AppMainThreadPump m_root;
    AppRun m_run{&m_root};
};

// The start ends in PreInit, so each getter and action below is called with its part absent and
// has to answer null or false. Release still succeeds, as there is nothing to undo.
TEST_F(AppComponentTest, ConfigurationWithoutRootStopsBeforeTheFramework) {
    StartupOptions options;
    options.config_text = "<config/>";
    ASSERT_EQ(m_run.Start(options), Step::PreInit);
    EXPECT_EQ(Components()->GetComponentFactory(), nullptr);
    EXPECT_EQ(Components()->GetTamblin(), nullptr);
    EXPECT_TRUE(Components()->Release()) << "nothing bound";
    EXPECT_FALSE(Components()->SetParentPump(nullptr)) << "no pump factory";
    EXPECT_FALSE(Components()->UpdateTerminalDevice(meetingcore::TerminalDeviceInfo())) << "no feature channel";
    EXPECT_FALSE(Components()->CheckAVDeviceChange(true, true));
    EXPECT_EQ(Components()->GetEntranceServerAction(), nullptr) << "no application dispatcher";
    EXPECT_EQ(Components()->GetWebRequest(), nullptr) << "no factory";
}

TEST_F(AppComponentTest, DebugLevelThreeRunsAsServer) {
    ASSERT_EQ(m_run.Start(), Step::Done);
    // The client's debug level is always 3 (flags 1 and 2): unencrypted log, run type true.
    EXPECT_TRUE(Components()->GetRunType());
}

// With the devices started first, the dispatcher already has a pump when the start-up tries to
// bind one, so that binding is refused and messages arrive off the GUI thread.
TEST_F(AppComponentTest, DevicesFirstGiveTheDispatcherAWorkThreadPump) {
    StartupOptions options;
    options.device_feature_first = true;
    ASSERT_EQ(m_run.Start(options), Step::Done);
    EXPECT_FALSE(m_run.set_parent_ok) << "the dispatcher has its pump already";
    commonutil::MessageDispatcher* dispatcher = Components()->GetAppMsgDispatcher();
    ASSERT_NE(dispatcher, nullptr);
    struct Handler : commonutil::IMsgHandler {
        bool HandleProcess(commonutil::Message* msg) override {
            gui = appenv::OnGuiThread();
            dispatcher->FreeMsg(msg);
            // Raised last: once the waiting test sees calls at 1, the thread flag has been
            // written.
            ++calls;
            return true;
        }
        commonutil::MessageDispatcher* dispatcher = nullptr;
        // Starts as true, so the later check for false passes only if the handler really ran and
        // stored its own answer.
        std::atomic<bool> gui{true};
        std::atomic<int> calls{0};
    } handler;
    handler.dispatcher = dispatcher;
    ASSERT_TRUE(dispatcher->RegistMsgHandler(&handler));
    ASSERT_TRUE(dispatcher->AddMsgHandler(1005, &handler));
    ASSERT_TRUE(dispatcher->PostToDispatcher(0, 1005, 0, 0, 0));
    ASSERT_TRUE(appenv::RunUntil([&] { return handler.calls == 1; }));
    EXPECT_FALSE(handler.gui) << "delivered on the pump's own thread";
    // The handler lives on this stack frame and must be unregistered before the frame ends.
    dispatcher->RemoveMsgHandler(&handler);
}

// The fault does not stop the start, since the component is made only when asked for. Two null
// answers in a row leave no object behind, and neither is remembered as final.
TEST_F(AppComponentTest, WebRequestIsTriedAgainAfterAFailedCreation) {
    StartupOptions options;
    options.core_fault = "webrequest";
    ASSERT_EQ(m_run.Start(options), Step::Done);
    EXPECT_EQ(Components()->GetWebRequest(), nullptr);
    EXPECT_EQ(Components()->GetWebRequest(), nullptr);
    EXPECT_EQ(m_libs.WebRequests(), 0);
    // Lifts the fault while the application runs, so the next call creates the component. The call
    // after that returns the same pointer, and the count stays at 1.
    unsetenv("CORVANA_APPENV_FAULT");
    IUnknown* web = Components()->GetWebRequest();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(Components()->GetWebRequest(), web);
    EXPECT_EQ(m_libs.WebRequests(), 1);
}

}  // namespace
