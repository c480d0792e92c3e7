// The stepwise join of an account (connect, room choice, start-up, each
// continued by the caller) and what the join leaves in the client's log:
// never a password, token or check code.
#include <gtest/gtest.h>

#include "JoinTestEnv.h"

using jointest::Ids;
using jointest::JoinEnv;
using meetingcore::StartupMeeting;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

constexpr RV_UINT32 kRoom = 100377;
const char kAccountPassword[] = "Acct-Secret-5521";
const char kRoomPassword[] = "Pw-Room-7781x";

TEST(JoinLog, StepwiseAccountJoinKeepsEverySecretOutOfTheLog) {
    JoinEnv env;
    testserver::JoinOptions options;
    options.media_check_code = 918273645;
    ASSERT_TRUE(env.Start(options));
    env.server->AddRoom(kRoom, kRoomPassword);
    jointest::Client& client = env.main;
    // The caller continues after each stage, as a room list screen would.
    client.log.then = [&](const std::string& e) {
        if (e == "connect:0") {
            EXPECT_EQ(meetingcore::LPE_NONE, client.action->QueryRoomList());
            EXPECT_EQ(meetingcore::LPE_NONE, client.action->WillStartup(kRoom, "", 0));
        } else if (e == "will:0") {
            EXPECT_EQ(StartupMeeting::LS_ROOM_ALLOCED, client.State());
            EXPECT_EQ(meetingcore::LPE_NONE, client.action->Startup(kRoomPassword));
        }
    };
    EXPECT_EQ(meetingcore::LPE_USER_NOT_LOGIN, client.action->Startup(kRoomPassword));
    ASSERT_EQ(meetingcore::LPE_NONE, client.action->ConnectServer("carol", kAccountPassword));
    EXPECT_FALSE(client.Join()->IsAutoLogin());
    ASSERT_TRUE(appenv::RunUntil([&] { return client.log.Has("complete:0"); })) << client.log.Joined();
    // Stepwise: only the admission state would be reported, none of the others.
    EXPECT_EQ("connect:0 rooms:0 will:0 complete:0", client.log.Joined());
    EXPECT_EQ("30000 30002 30004", Ids(env.IdsOn(env.FrontSession())));
    const auto front = env.server->ReceivedOn(env.FrontSession());
    EXPECT_STREQ("carol", front.front().Field("UserName"));
    EXPECT_STREQ(kAccountPassword, front.front().Field("UserPassword"));
    const auto login = env.server->ReceivedOn(env.MeetingSession());
    ASSERT_FALSE(login.empty());
    const std::string token = login.front().Field("Token") ? login.front().Field("Token") : "";
    EXPECT_FALSE(token.empty());
    EXPECT_STREQ(kRoomPassword, login.front().Field("RoomPassword"));
    client.action->Done();
    ASSERT_TRUE(env.server->WaitForCommand(30010));
    env.Stop();

    const std::string log = env.ClientLog();
    ASSERT_NE(std::string::npos, log.find("StartupMeeting::Done")) << "the client log was captured";
    for (const std::string& secret :
         {std::string(kAccountPassword), std::string(kRoomPassword), token, std::string("918273645")}) {
        EXPECT_EQ(std::string::npos, log.find(secret)) << "the client log holds a secret";
        EXPECT_EQ(std::string::npos, env.server_log.find(secret)) << "the server log holds a secret";
    }
}

}  // namespace
