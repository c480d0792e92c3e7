// Two whole clients of one program join the demo room of the loopback test
// server with the relay running: once their rooms start, each room holds
// the other user with the channels the server holds for it.
#include <gtest/gtest.h>

#include "JoinTestEnv.h"
#include "MeetingCore/IMeetingStateAction.h"
#include "MeetingCore/MeetingActionType.h"
#include "RoomRelay.h"
#include "room/MeetingUserManager.h"

namespace {

using meetingcore::RoomUserInfo;

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

void StartRoom(jointest::Client& client) {
    auto* state = dynamic_cast<meetingcore::IMeetingStateAction*>(
        client.meeting->GetMeetingRoomAction(meetingcore::MAT_MEETING_STATE));
    ASSERT_NE(nullptr, state);
    // The meeting window's part: the room takes the link, then starts.
    ASSERT_TRUE(state->InitMeeting());
    state->StartMeeting();
}

const RoomUserInfo* Holds(jointest::Client& client, RV_UINT32 user) {
    meetingcore::MeetingDataContainer* data = client.Data();
    return data && data->user_manager ? data->user_manager->GetUserObj(user) : nullptr;
}

TEST(TwoClients, EachRoomHoldsTheOtherUserWithTheChannelsItAnnounced) {
    jointest::JoinEnv env;
    ASSERT_TRUE(env.Start());
    auto relay = std::make_unique<testserver::RoomRelay>(env.server.get());
    jointest::Client second;
    ASSERT_TRUE(env.AddClient(&second));
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    ASSERT_EQ(meetingcore::LPE_NONE, second.JoinRoom("bob"));
    ASSERT_TRUE(appenv::RunUntil([&] { return env.main.log.Has("complete:0") && second.log.Has("complete:0"); }))
        << env.main.log.Joined() << " / " << second.log.Joined();
    const RV_UINT32 a = env.main.Config()->ReadRoomInfo()->user_id;
    const RV_UINT32 b = second.Config()->ReadRoomInfo()->user_id;

    // What the meeting window does once it is up.
    StartRoom(env.main);
    StartRoom(second);
    ASSERT_TRUE(env.server->WaitForCommand(6517, 2));
    ASSERT_TRUE(appenv::RunUntil([&] { return Holds(env.main, b) && Holds(second, a); }));
    EXPECT_EQ("bob", Holds(env.main, b)->contact.nickname);
    EXPECT_EQ("alice", Holds(second, a)->contact.nickname);

    // Each side sees the cameras the other announced (by 6602 or 6608).
    ASSERT_TRUE(env.server->WaitForCommand(6508, 2));
    for (auto side : {std::make_pair(&env.main, b), std::make_pair(&second, a)}) {
        RoomUserInfo announced;
        ASSERT_TRUE(relay->UserRecord(testserver::kDemoRoomId, side.second, &announced));
        ASSERT_TRUE(appenv::RunUntil([&] {
            return Holds(*side.first, side.second)->video_channels.size() == announced.video_channels.size();
        })) << "user "
            << side.second;
        for (const auto& channel : announced.video_channels) {
            EXPECT_EQ(1u, Holds(*side.first, side.second)->video_channels.count(channel.first)) << side.second;
        }
    }
    env.Stop();
    relay.reset();
}

}  // namespace
