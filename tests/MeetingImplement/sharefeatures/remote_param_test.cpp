// Two clients in the demo room ask each other for their audio and video
// parameters through the server's relay: a query is answered only when the
// asker holds the right to change those settings, the answer leaves with the
// answering client as its sender, and an asker is kept once however often
// it asks; the local video polling answers on the client alone.
#include <gtest/gtest.h>

#include "MeetingCore/ILocalAVDevice.h"
#include "QtLoop.h"
#include "ShareRoomEnv.h"
#include "runtime/AppComponent.h"

using namespace sharefeaturetest;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

class RemoteParam : public ShareRoomTest {
protected:
    // The answers (6700 with sub-message answer) that m sent.
    std::vector<testserver::ReceivedCommand> Answers(const Member& m, const char* answer) const {
        std::vector<testserver::ReceivedCommand> out;
        for (const auto& c : Sent(m, 6700)) {
            if (SubId(c) == answer) out.push_back(c);
        }
        return out;
    }
};

struct ParamCase {
    const char* name;
    RolePermission right;
    const char* answer;
    void (*ask)(Member& asker, RV_UINT32 asked);
    size_t (*heard)(const Member& asker);
};

const ParamCase kCases[] = {
    {"Audio", CONFIG_OTHERS_AUDIO, "6719",
     [](Member& asker, RV_UINT32 asked) { asker.audio->QueryUserAudioParam(0, asked); },
     [](const Member& asker) { return asker.audio_log.params.size(); }},
    {"Video", CONFIG_OTHERS_VIDEO, "6720",
     [](Member& asker, RV_UINT32 asked) { asker.video->QueryVideoParam(0, asked); },
     [](const Member& asker) { return asker.video_log.params.size(); }},
};

TEST_F(RemoteParam, QueriesAreAnsweredOnlyToUsersWithTheRightAndAsTheLocalUser) {
    ASSERT_TRUE(StartRoom(true));
    for (const ParamCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Without the right the query reaches a and is dropped there.
        c.ask(b, a.id);
        const size_t marks = a.audio_log.lines.size();
        b.audio->SendAudioParam(0, a.id, RemoteAudioParam());
        ASSERT_TRUE(appenv::RunUntil([&] { return a.audio_log.lines.size() > marks; }));
        ASSERT_TRUE(Settle(a));
        EXPECT_TRUE(Answers(a, c.answer).empty());
        EXPECT_EQ(0u, c.heard(b));

        Award(a, b.id, c.right);
        c.ask(b, a.id);
        ASSERT_TRUE(appenv::RunUntil([&] { return c.heard(b) == 1; }));
        const auto answers = Answers(a, c.answer);
        ASSERT_EQ(1u, answers.size());
        EXPECT_EQ(std::to_string(a.id), Val(answers[0], "SrcUserID"));
        EXPECT_EQ(std::to_string(b.id), Val(answers[0], "DstUserID"));
    }
    // A query leaves with the asking client as sender, whatever it was given.
    b.audio->QueryUserAudioParam(4242, a.id);
    ASSERT_TRUE(Settle(b));
    const auto queries = Sent(b, 6700);
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ("6718", SubId(queries.back()));
    EXPECT_EQ(std::to_string(b.id), Val(queries.back(), "SrcUserID"));
}

TEST_F(RemoteParam, AnswersReportNoVolumeForADisabledDevice) {
    ASSERT_TRUE(StartRoom(true));
    Award(a, b.id, CONFIG_OTHERS_AUDIO);
    ILocalAVDevice* device = CVApplication::GetInstance()->GetAppComponent()->GetLocalAVDevice();
    ASSERT_NE(nullptr, device);
    AudioParam stored = *a.data->meeting_config->ReadAudioParam();
    stored.cap_volume = 60;
    a.data->meeting_config->WriteAudioParam(stored);
    b.audio->QueryUserAudioParam(0, a.id);
    ASSERT_TRUE(appenv::RunUntil([&] { return b.audio_log.params.size() == 1; }));
    EXPECT_EQ(60, b.audio_log.params[0].param.cap_volume);
    device->SetEnableCapDevice(false);
    b.audio->QueryUserAudioParam(0, a.id);
    ASSERT_TRUE(appenv::RunUntil([&] { return b.audio_log.params.size() == 2; }));
    EXPECT_EQ(0, b.audio_log.params[1].param.cap_volume);
    device->SetEnableCapDevice(true);
}

}  // namespace

namespace {

// Fault: the askers were a list that grew by one entry per query without end.
TEST_F(RemoteParam, AskersAreKeptOnceAndUpToTheCap) {
    ASSERT_TRUE(StartRoom(false));
    const size_t cap = MeetingRoom::MeetingVideoShare::kMaxRemoteSettingUsers;
    const size_t before = Count(a, 6700);
    for (RV_UINT32 user = 2000; user < 2000 + cap + 5; ++user) {
        Award(a, user, CONFIG_OTHERS_VIDEO);
        a.video->OnQueryUserVideoParam(user, a.id);
    }
    a.video->OnQueryUserVideoParam(2000, a.id);
    ASSERT_TRUE(Settle(a));
    EXPECT_EQ(before + cap + 6, Count(a, 6700)) << "every query is answered";

    // A camera change sends the new parameters to each kept asker once.
    const size_t answered = Count(a, 6700);
    LocalVideoInfo::Container camera;
    a.video->OnVideoDeviceChange({}, {camera});
    ASSERT_TRUE(Settle(a));
    EXPECT_EQ(answered + cap, Count(a, 6700));

    // The asker's own settings take it off the list.
    a.video->OnSetVideoParam(2000, a.id, SessionMsgPtr());
    const size_t after_set = Count(a, 6700);
    a.video->OnVideoDeviceChange({}, {camera});
    ASSERT_TRUE(Settle(a));
    EXPECT_EQ(after_set + cap - 1, Count(a, 6700));
}

TEST_F(RemoteParam, LocalPollingNeverReachesTheServer) {
    ASSERT_TRUE(StartRoom(false));
    const size_t queries = Count(a, 6534);
    VideoPollingParam local;
    local.type = VideoPollingParam::VP_LOCAL;
    a.video->QueryVideoPollingList(VideoPollingParam::VP_LOCAL);
    a.video->OperateVideoPolling(VideoPollingParam::OP_ADD, local);
    VideoPollingParam room = local;
    room.type = VideoPollingParam::VP_BROADCAST;
    a.video->OperateVideoPolling(VideoPollingParam::OP_ADD, room);
    ASSERT_TRUE(Settle(a));
    EXPECT_EQ(queries + 1, Count(a, 6534)) << "only the marker";
    EXPECT_EQ(1u, Count(a, 6533)) << "only the room-wide polling";
    // The client's own polling answers the query with the one it holds.
    a.video->QueryVideoPollingList(VideoPollingParam::VP_LOCAL);
    const std::string answer = "vplist " + N(VideoPollingParam::VP_LOCAL) + " 1 end";
    EXPECT_TRUE(appenv::RunUntil([&] {
        for (const std::string& line : a.video_log.lines) {
            if (line == answer) return true;
        }
        return false;
    })) << a.video_log.Joined();
}

}  // namespace
