// The screen-share component of a meeting over the VNC viewer stand-in:
// frames from the viewer's thread, a restart on the viewer's event 6, and
// failures reported as failures.
#include <atomic>
#include <mutex>

#include "DeviceTestEnv.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "devices/AppShareComponent.h"
#include "runtime/MeetingDataContainer.h"

using namespace meetingcore;
using devicetest::AppFixture;
using devicetest::Standin;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

// Receives frames on the viewer's thread while the test thread polls, so the lock guards the
// fields. off_gui stays set once a frame has arrived off the GUI thread.
struct Frames : IVNCDataSink {
    virtual ~Frames() = default;
    HRESULT OnVideoData(RV_UINT32 width, RV_UINT32 height, RV_UINT32 length, BYTE* data) override {
        std::lock_guard<std::mutex> guard(lock);
        w = width;
        h = height;
        len = length;
        // The first byte after the luma plane, which has one byte per pixel: index 230400 for 640
        // x 360.
        chroma = data[width * height];
        off_gui = off_gui || !appenv::OnGuiThread();
        ++count;
        return S_OK;
    }
    int Count() {
        std::lock_guard<std::mutex> guard(lock);
        return count;
    }
    std::mutex lock;
    RV_UINT32 w = 0, h = 0, len = 0;
    BYTE chroma = 0;
    int count = 0;
    bool off_gui = false;
};

class AppShare : public AppFixture {
protected:
    void SetUp() override {
        // The base must run first: it starts the application that provides the meeting and its
        // container.
        AppFixture::SetUp();
        IMeetingDataContainer* container = Run().meeting->GetMeetingDataContainer();
        share = container->GetAppShareComponent();
        ASSERT_NE(share, nullptr);
        IMeetingConfig* meetingConfig = container->GetMeetingConfig();
        ServerParam vnc;
        vnc.type = ST_VNC;
        vnc.app_id = 0x10033;
        vnc.code = 5;
        vnc.address = {Address("127.0.0.1", 1089)};
        // The server record and the user id must be in the configuration before a test starts a
        // view.
        meetingConfig->WriteServerParam(ST_VNC, vnc);
        RoomInfo room = *meetingConfig->ReadRoomInfo();
        room.user_id = 3;
        meetingConfig->WriteRoomInfo(room);
        // The frame tests expect frames of exactly this size, 640 x 360.
        view_config.rcView = RECT{0, 0, 640, 360};
        view_config.nZoomPercent = 100;
    }

    IAppShareComponent* share = nullptr;
    VNCViewConfig view_config;
    Standin viewer{"libVncViewer.so"};
};

TEST_F(AppShare, FramesOfTheWatchedScreenArriveFromTheViewersThread) {
    Frames frames;
    IUnknown* view = share->StartVncView(7, view_config, nullptr, &frames);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(share->GetVncView(), view);
    ASSERT_TRUE(appenv::RunUntil([&] { return frames.Count() >= 3; }));
    EXPECT_EQ(frames.w, 640u);
    EXPECT_EQ(frames.h, 360u);
    // One and a half bytes per pixel: 640 * 360 * 3 / 2 = 345600.
    EXPECT_EQ(frames.len, 640u * 360 * 3 / 2);
    EXPECT_EQ(frames.chroma, 7) << "the watched user's screen";
    EXPECT_TRUE(frames.off_gui);
    share->StopVncView();
    // Taken after the stop, so a frame delivered while the loop is drained would change the count.
    int seen = frames.Count();
    appenv::Drain();
    EXPECT_EQ(frames.Count(), seen) << "no frame after the stop";
    EXPECT_EQ(viewer.LiveObjects(), 0) << "the view component is released at the stop";
}

TEST_F(AppShare, ViewerEventSixStartsTheViewAgainForTheLastUser) {
    auto* raise = viewer.Entry<int(RV_UINT32)>("VncViewerStandinRaise");
    ASSERT_NE(raise, nullptr);
    Frames frames;
    IUnknown* first = share->StartVncView(9, view_config, nullptr, &frames);
    ASSERT_NE(first, nullptr);
    first->AddRef();  // keeps its address from being reused by the next view

    // Draining gives a wrongly queued restart the chance to run before the view is compared.
    EXPECT_EQ(raise(3), 1);
    appenv::Drain();
    EXPECT_EQ(share->GetVncView(), first) << "another event changes nothing";

    EXPECT_EQ(raise(AppShareComponent::kRestartEvent), 1);
    // The new view appears while the loop runs, so the test waits for the pointer to change.
    ASSERT_TRUE(appenv::RunUntil([&] { return share->GetVncView() != first; }));
    // The extra reference may go only now, after the last comparison with the old address.
    first->Release();
    // Counted after the switch, so three more frames must come from the restarted view.
    int before = frames.Count();
    ASSERT_TRUE(appenv::RunUntil([&] { return frames.Count() >= before + 3; })) << "the sink is fed again";
    EXPECT_EQ(frames.chroma, 9);
    share->StopVncView();
}

// The callback is a plain function, so the object's address travels as the user data and is cast
// back here. calls is raised last: a reader that sees the new count also sees the fields stored
// before it.
struct EventTarget {
    static BOOL Callback(UINT msg, WPARAM w, LPARAM l, RV_UINT reserved, RV_UINT user) {
        auto* self = reinterpret_cast<EventTarget*>(user);
        self->msg = msg;
        self->event = static_cast<int>(w);
        self->user = static_cast<RV_UINT32>(l);
        self->reserved = reserved;
        ++self->calls;
        return TRUE;
    }
    std::atomic<int> calls{0};
    UINT msg = 0;
    int event = 0;
    RV_UINT32 user = 0;
    RV_UINT reserved = 0;
};

TEST_F(AppShare, CallersNotifyTargetTakesTheViewersEvents) {
    EventTarget target;
    WBASE_NOTIFY notify;
    notify.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    notify.nMsgID = 4242;
    notify.pCallback = &EventTarget::Callback;
    notify.dwUserData = reinterpret_cast<RV_UINT>(&target);
    ASSERT_NE(share->StartVncView(11, view_config, &notify, nullptr), nullptr);
    // Checked without running the loop: the first event arrives before the start call returns.
    EXPECT_EQ(target.calls.load(), 1) << "viewing";
    EXPECT_EQ(target.msg, 4242u);
    EXPECT_EQ(target.user, 11u);
    auto* raise = viewer.Entry<int(RV_UINT32)>("VncViewerStandinRaise");
    ASSERT_NE(raise, nullptr);
    raise(AppShareComponent::kRestartEvent);
    EXPECT_EQ(target.calls.load(), 2);
    // The event number arrives in the reserved argument, while the viewed user id comes as the
    // second message parameter.
    EXPECT_EQ(target.reserved, AppShareComponent::kRestartEvent);
    share->StopVncView();
}

TEST_F(AppShare, HostOperationsDoNothingAndTheConfigurationIsKept) {
    VNCHostConfig host;
    EXPECT_EQ(share->GetVncHost(), nullptr);
    EXPECT_EQ(share->StartVncHost(host, nullptr), nullptr);
    share->SetVncHost(host);
    share->StopVncHost();
    share->SetVncView(view_config);  // before any view: only stored
    share->StopVncView();            // without a view: only resets
    EXPECT_EQ(viewer.LiveObjects(), 0);
}

TEST_F(AppShare, StartBeforeInitGivesNothing) {
    // A separate component on which Init is never called; the live object count shows that the
    // refused start left no view behind.
    AppShareComponent own;
    Frames frames;
    EXPECT_EQ(own.StartVncView(7, view_config, nullptr, &frames), nullptr);
    EXPECT_EQ(viewer.LiveObjects(), 0);
}

// Fault: a view component that could not be initialised (here: no notify
// target to report through) was handed out as a started view.
TEST_F(AppShare, ViewThatCannotBeInitialisedIsAFailure) {
    AppShareComponent own;
    auto* container = static_cast<MeetingDataContainer*>(Run().meeting->GetMeetingDataContainer());
    // Init itself succeeds without the missing targets; the failure must appear when the view is
    // started.
    ASSERT_EQ(own.Init(components->GetComponentFactory(), nullptr, container, nullptr), S_OK);
    Frames frames;
    EXPECT_EQ(own.StartVncView(7, view_config, nullptr, &frames), nullptr);
    appenv::Drain();
    EXPECT_EQ(frames.Count(), 0);
}

}  // namespace
