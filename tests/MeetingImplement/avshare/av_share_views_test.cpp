// Remote audio channels into playback sources, views and their render
// events, over a session that is made but never logged in.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AVShareTestEnv.h"
#include "runtime/AppComponent.h"

namespace {

using namespace avsharetest;

// SetUp leaves a meeting with a session and one remote user. The audio tests start and stop
// channels with RecvAudio and compare three views of the result: the returned id, the user's
// record and the audio device itself. The view tests create a view with a callback target, post a
// render event to the component and drain the queue. What got through is then found in
// RenderCalls, which the tests share and SetUp empties.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

constexpr RV_UINT32 kRemoteUser = 2002;
constexpr RV_UINT32 kEvent = 4242;  // an event code no render manager sends on its own

struct RenderCall {
    RV_UINT32 render_id;
    RV_UINT32 event;
};
// The callback is a plain function with no pointer to the test, so the calls are kept in a
// function-local static that outlives each test.
std::vector<RenderCall>& RenderCalls() {
    static std::vector<RenderCall> calls;
    return calls;
}
// Receives the render id in w and the event in l, the reverse of the order in which
// PostRenderEvent posts them. Events other than kEvent are skipped, so a render manager's own
// events cannot disturb the counts.
BOOL OnRender(UINT, WPARAM w, LPARAM l, RV_UINT, RV_UINT) {
    if (static_cast<RV_UINT32>(l) == kEvent) RenderCalls().push_back({static_cast<RV_UINT32>(w), kEvent});
    return TRUE;
}
WBASE_NOTIFY RenderTarget() {
    WBASE_NOTIFY n;
    n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    // OnRender ignores its message argument, so no expectation depends on this number.
    n.nMsgID = 77;
    n.pCallback = OnRender;
    return n;
}

class ViewsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A failed assertion in the base SetUp returns from that function alone. Without this
        // check the lines below would go on with a fixture that is not set up.
        if (HasFatalFailure()) return;
        WriteRoom(data, RoomSetup());
        av->LoginMultiAVMP(nullptr, &observer);
        // The login result is left aside: a session has to exist, not to be logged in.
        ASSERT_NE(av->GetMultiAVMP(), nullptr);
        meetingcore::RoomUserInfo remote;
        remote.id = kRemoteUser;
        data->GetUserManager()->AddUser(remote);
        RenderCalls().clear();
    }
    // Looks the record up on each call, so expectations read what the last RecvAudio left there.
    const meetingcore::RoomUserInfo* Remote() { return data->GetUserManager()->GetUser(kRemoteUser); }
    // The audio device takes a (empty) block only for a source it holds.
    bool SourceExists(RV_UINT32 source) {
        IAudioPlaySourceInput* input = nullptr;
        av->GetAudioDevice()->QueryInterface(IID_IAudioPlaySourceInput, reinterpret_cast<void**>(&input));
        if (!input) return false;
        HRESULT hr = input->WritePlaySource(source, nullptr, 0);
        input->Release();
        return hr == S_OK;
    }
    // Posts a render event as the render manager's route would.
    void PostRenderEvent(RV_UINT32 message, RV_UINT32 render_id) {
        // The event goes in w and the render id in l; the component uses the id to find the view.
        // Draining afterwards matters most where a test expects no call, since an event still
        // waiting in the queue would look like a dropped one.
        av->PostMessage(message, kEvent, render_id);
        appenv::Drain();
    }

    // A member and not a local of SetUp, because the component keeps the observer after the login
    // call returns.
    LoginObserver observer;
};

TEST_F(ViewsTest, PlaybackSourceLivesWhileTheChannelIsReceived) {
    // The third argument is the wanted state, 2 to receive and 0 to stop; the last is the channel.
    RV_UINT32 source = av->RecvAudio(kRemoteUser, Remote(), 2, 0);
    ASSERT_NE(source, 0u);
    EXPECT_TRUE(SourceExists(source));
    EXPECT_EQ(Remote()->audio_channel.source_id, source);
    EXPECT_EQ(Remote()->audio_channel.state, 2);
    EXPECT_EQ(Remote()->audio_channel.source.at(0), source);

    EXPECT_EQ(av->RecvAudio(kRemoteUser, Remote(), 2, 0), source) << "a second start reuses the source";

    // Stopping returns the id of the source it has just destroyed, so a nonzero result does not
    // mean the source still exists. A stop that finds nothing returns 0.
    EXPECT_EQ(av->RecvAudio(kRemoteUser, Remote(), 0, 0), source);
    EXPECT_FALSE(SourceExists(source)) << "the playback source is destroyed with the channel";
    EXPECT_EQ(Remote()->audio_channel.source_id, 0u);
    ASSERT_EQ(Remote()->audio_channel.source.count(0), 1u) << "the entry stays";
    EXPECT_EQ(Remote()->audio_channel.source.at(0), 0u);

    EXPECT_EQ(av->RecvAudio(kRemoteUser, Remote(), 0, 0), 0u) << "stopping again finds no source";
}

TEST_F(ViewsTest, OtherChannelsKeepTheirOwnSources) {
    RV_UINT32 first = av->RecvAudio(kRemoteUser, Remote(), 2, 0);
    // Channel 3 gets an entry of its own in the user's source map, so stopping it must leave
    // channel 0 playing.
    RV_UINT32 second = av->RecvAudio(kRemoteUser, Remote(), 2, 3);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(Remote()->audio_channel.source_id, first) << "only channel 0 is the user's main source";
    EXPECT_EQ(av->RecvAudio(kRemoteUser, Remote(), 0, 3), second);
    EXPECT_TRUE(SourceExists(first));
    EXPECT_FALSE(SourceExists(second));
    av->RecvAudio(kRemoteUser, Remote(), 0, 0);
}

TEST_F(ViewsTest, LocalUserAndMissingRecordReceiveNothing) {
    const meetingcore::RoomUserInfo* local = data->GetUserManager()->GetLocalUser();
    ASSERT_NE(local, nullptr);
    // A valid record is not enough: for the local user's id no source is made and no entry is
    // added to the map.
    EXPECT_EQ(av->RecvAudio(local->id, local, 2, 0), 0u);
    EXPECT_TRUE(data->GetUserManager()->GetLocalUser()->audio_channel.source.empty());
    // Without a record there is nowhere to keep a source id, so both start and stop answer 0.
    EXPECT_EQ(av->RecvAudio(kRemoteUser, nullptr, 2, 0), 0u);
    EXPECT_EQ(av->RecvAudio(kRemoteUser, nullptr, 0, 0), 0u);
}

TEST_F(ViewsTest, RemoteRenderEventsReachTheirViewUntilItIsDestroyed) {
    meetingcore::VideoViewInfo info;
    info.user = kRemoteUser;
    info.area = RECT{0, 0, 320, 240};
    WBASE_NOTIFY target = RenderTarget();
    ASSERT_TRUE(av->CreateRemoteVideoView(&info, &target, nullptr, nullptr));
    ASSERT_NE(info.render_id, 0u);
    EXPECT_EQ(info.render, av->GetRemoteVideoRenderManger());
    EXPECT_FALSE(info.local);

    PostRenderEvent(meetingcore::MEETING_MSG_REMOTE_RENDER_NOTIFY, info.render_id);
    ASSERT_EQ(RenderCalls().size(), 1u);
    EXPECT_EQ(RenderCalls()[0].render_id, info.render_id);

    // DestroyVideoView sets the id in info to 0, so it is copied first to address the late event.
    const RV_UINT32 render_id = info.render_id;
    av->DestroyVideoView(&info, true);
    EXPECT_EQ(info.render_id, 0u);
    EXPECT_EQ(info.render, nullptr);
    PostRenderEvent(meetingcore::MEETING_MSG_REMOTE_RENDER_NOTIFY, render_id);
    EXPECT_EQ(RenderCalls().size(), 1u) << "the destroyed render's event is dropped";
}

TEST_F(ViewsTest, LocalRenderEventsReachTheirViewUntilItIsDestroyed) {
    std::vector<int> cameras;
    av->GetLocalVideoDevice(cameras);
    ASSERT_FALSE(cameras.empty());
    meetingcore::VideoViewInfo info;
    // For a local view the channel is the camera's id, which also selects the view table.
    info.channel = static_cast<meetingcore::RV_BYTE>(cameras.front());
    info.area = RECT{0, 0, 320, 240};
    WBASE_NOTIFY target = RenderTarget();
    ASSERT_TRUE(av->CreateLocalVideoView(&info, &target, nullptr, nullptr));
    EXPECT_TRUE(info.local);
    EXPECT_NE(info.device, nullptr);
    // Each camera channel has its own message number, the base plus the channel: camera 3 would
    // use base + 3.
    const RV_UINT32 message = meetingcore::MEETING_MSG_LOCAL_RENDER_NOTIFY + info.channel;

    PostRenderEvent(message, info.render_id);
    ASSERT_EQ(RenderCalls().size(), 1u);
    EXPECT_EQ(RenderCalls()[0].render_id, info.render_id);
    // Another camera channel's table does not know the render.
    PostRenderEvent(message + 1, info.render_id);
    EXPECT_EQ(RenderCalls().size(), 1u);

    const RV_UINT32 render_id = info.render_id;
    av->DestroyVideoView(&info, false);
    PostRenderEvent(message, render_id);
    EXPECT_EQ(RenderCalls().size(), 1u) << "the destroyed render's event is dropped";
}

// Fault: a camera id past the 99 local view tables was used as an index into them.
TEST_F(ViewsTest, CameraIdBeyondTheViewTablesIsRefused) {
    void* library = dlopen((appenv::BinaryDirectory() + "/libVideoDevice.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto* plug =
        reinterpret_cast<int (*)(int, const wchar_t*, const wchar_t*, int)>(dlsym(library, "VideoDeviceStandinPlug"));
    ASSERT_NE(plug, nullptr);
    plug(120, L"camera-120", L"Camera 120", 1);
    meetingcore::CVApplication::GetInstance()->GetAppComponent()->CheckAVDeviceChange(false, true);
    std::vector<int> cameras;
    EXPECT_TRUE(appenv::RunUntil([&] {
        av->GetLocalVideoDevice(cameras);
        return std::find(cameras.begin(), cameras.end(), 120) != cameras.end();
    }));

    meetingcore::VideoViewInfo info;
    // 120 fits in the channel's byte type, so the type does not stop it; CreateLocalVideoView has
    // to refuse it by range.
    info.channel = 120;
    WBASE_NOTIFY target = RenderTarget();
    EXPECT_FALSE(av->CreateLocalVideoView(&info, &target, nullptr, nullptr));
    EXPECT_EQ(info.render_id, 0u);
    // A render event addressed past the tables is dropped as well.
    PostRenderEvent(meetingcore::MEETING_MSG_LOCAL_RENDER_NOTIFY + 120, 1);
    EXPECT_TRUE(RenderCalls().empty());

    plug(120, L"camera-120", nullptr, 0);
    meetingcore::CVApplication::GetInstance()->GetAppComponent()->CheckAVDeviceChange(false, true);
    appenv::Drain();
    dlclose(library);
}

}  // namespace
