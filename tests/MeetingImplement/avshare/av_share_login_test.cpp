// The media login's notifications (message 1004): which observer calls each
// sequence of w values gives, and which send sources the session then holds,
// for clients with audio and video, video only and audio only.
#include <gtest/gtest.h>

#include <vector>

#include "AVShareTestEnv.h"

namespace {

using namespace avsharetest;

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

struct LoginCase {
    const char* name;
    bool client_audio;
    bool client_video;
    std::vector<RV_UINT32> w;
    std::vector<std::string> calls;
    bool microphone;  // (1, 0) is a send source afterwards
    bool camera;      // (2, camera id) is one
};

class LoginStateTest : public AppFixture, public ::testing::WithParamInterface<LoginCase> {};

// The session exists but the room names no media server, so the session
// never answers on its own: the test plays the media server's part.
TEST_P(LoginStateTest, NotificationsAndSources) {
    const LoginCase& c = GetParam();
    SetClientAV(c.client_audio, c.client_video);
    WriteRoom(data, RoomSetup());
    LoginObserver observer;
    EXPECT_FALSE(av->LoginMultiAVMP(nullptr, &observer));
    IMultiAVMP* session = av->GetMultiAVMP();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(av->GetLoginState(), AVShareComponent::kLoginPending);
    std::vector<int> cameras;
    av->GetLocalVideoDevice(cameras);

    for (RV_UINT32 w : c.w) av->PostMessage(meetingcore::MEETING_MSG_AVMP_NOTIFY, w, 0);
    EXPECT_TRUE(appenv::RunUntil([&] { return observer.calls.size() >= c.calls.size(); }));
    appenv::Drain();
    EXPECT_EQ(observer.calls, c.calls);

    // RemoveSource answers S_OK only for a source that was there.
    EXPECT_EQ(session->RemoveSource(MEDIA_TYPE_AUDIO, 0) == S_OK, c.microphone) << "microphone";
    if (c.client_video) {
        ASSERT_FALSE(cameras.empty());
    }
    for (int id : cameras) {
        EXPECT_EQ(session->RemoveSource(MEDIA_TYPE_VIDEO, static_cast<BYTE>(id)) == S_OK, c.camera) << "camera " << id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    W, LoginStateTest,
    ::testing::Values(
        LoginCase{"FailedReply", true, true, {0}, {"ligined 4097"}, false, false},
        LoginCase{"FailedReplyThenAnotherIsIgnored", true, true, {0, 0, 1}, {"ligined 4097"}, false, false},
        LoginCase{"FailedReplyThenClosed", true, true, {0, 2}, {"ligined 4097", "closed"}, false, false},
        LoginCase{"LoggedIn", true, true, {1}, {"ligined 0"}, true, true},
        LoginCase{"LoggedInThenClosed", true, true, {1, 1, 2}, {"ligined 0", "closed"}, true, true},
        // Fault: a closed session before any login reply was taken for a successful login.
        LoginCase{"ClosedBeforeAnyReplyIsAFailedLogin", true, true, {2}, {"ligined 4097"}, false, false},
        // Fault: a client whose microphone cannot be added never completed its media start.
        LoginCase{"VideoOnlyClientCompletesWithoutMicrophone", false, true, {1}, {"ligined 0"}, false, true},
        LoginCase{"AudioOnlyClient", true, false, {1}, {"ligined 0"}, true, false}),
    [](const ::testing::TestParamInfo<LoginCase>& p) { return std::string(p.param.name); });

class LoginTest : public AppFixture {};

TEST_F(LoginTest, RoomWithoutAudioAndVideoCreatesNoSession) {
    RoomSetup setup;
    setup.room_audio = false;
    setup.room_video = false;
    WriteRoom(data, setup);
    LoginObserver observer;
    EXPECT_FALSE(av->LoginMultiAVMP(nullptr, &observer));
    EXPECT_EQ(av->GetMultiAVMP(), nullptr);
    av->PostMessage(meetingcore::MEETING_MSG_AVMP_NOTIFY, 1, 0);
    appenv::Drain();
    EXPECT_TRUE(observer.calls.empty());
}

TEST_F(LoginTest, LoggedInFillsTheLocalUsersChannels) {
    WriteRoom(data, RoomSetup());
    LoginObserver observer;
    av->LoginMultiAVMP(nullptr, &observer);
    av->PostMessage(meetingcore::MEETING_MSG_AVMP_NOTIFY, 1, 0);
    ASSERT_TRUE(appenv::RunUntil([&] { return !observer.calls.empty(); }));
    const meetingcore::RoomUserInfo* local = data->GetUserManager()->GetLocalUser();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->audio_channel.is_have_audio, 1);
    ASSERT_EQ(local->video_channels.size(), 1u);
    EXPECT_EQ(local->video_channels.begin()->second.operation, meetingcore::DO_ADD);
}

TEST_F(LoginTest, ExitMeetingDropsTheSessionAndASecondCallFindsNone) {
    WriteRoom(data, RoomSetup());
    LoginObserver observer;
    av->LoginMultiAVMP(nullptr, &observer);
    ASSERT_NE(av->GetMultiAVMP(), nullptr);
    av->ExitMeeting();
    EXPECT_EQ(av->GetMultiAVMP(), nullptr);
    av->ExitMeeting();
    EXPECT_EQ(av->GetMultiAVMP(), nullptr);
    // Logged out: the observer is dropped, nothing reaches it any more.
    av->PostMessage(meetingcore::MEETING_MSG_AVMP_NOTIFY, 1, 0);
    appenv::Drain();
    EXPECT_TRUE(observer.calls.empty());
}

}  // namespace
