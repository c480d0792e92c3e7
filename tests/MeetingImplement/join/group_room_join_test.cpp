// The group-room join: a meeting made for a group room of a running main
// meeting joins its room on the meeting server alone, from the room records
// the group meeting holds.
#include <gtest/gtest.h>

#include "JoinTestEnv.h"
#include "room/SwitchMeeting.h"

using jointest::Client;
using jointest::Ids;
using jointest::JoinEnv;
using meetingcore::StartupMeeting;

namespace {

// A second client is created under the running main meeting, and its room and login records are
// written straight into its config, so it starts from an allocated room without a front server.
// MakeGroupRoom prepares that state, Startup begins the login, and the Qt loop runs until the
// event log and the login state show the outcome. The tests compare three views of it: the
// notifications, the state, and the command ids the test server recorded. The main meeting itself
// does not join here, so the meeting-server sessions belong to the group.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

constexpr RV_UINT32 kGroupRoom = 100201;
const char kGroupPassword[] = "5678";

// One row of the table: the inputs, what Startup itself returns, and what is seen once the join
// has settled. The last word of events is also what the test waits for.
struct GroupCase {
    const char* name;
    bool list_server;          // the group room's record lists the meeting server
    const char* password;      // given to Startup
    meetingcore::LPE startup;  // Startup's result
    const char* events;
    int state;
    const char* meeting_ids;  // what the meeting server received from the group room
};

// gtest finds this by argument lookup and prints the row's name in failure messages instead of its
// raw bytes.
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

// A wrong password still gives LPE_NONE, because the refusal arrives later as a reply to 6501 and
// is reported as fail:8457. Without a listed server the failure is known inside Startup, so it is
// the return value, error:1:1 is logged and no id is sent.
const GroupCase kGroups[] = {
    {"Joins", true, kGroupPassword, meetingcore::LPE_NONE, "state:3 state:5 complete:0",
     StartupMeeting::LS_MEETING_STARTED, "6501"},
    {"WrongPassword", true, "0000", meetingcore::LPE_NONE, "state:3 fail:8457", StartupMeeting::LS_MEETING_LOGIN_FAIL,
     "6501"},
    {"NoServer", false, kGroupPassword, meetingcore::LPE_LOGIN_MEETING_FAIL, "error:1:1",
     StartupMeeting::LS_MEETING_LOGIN_FAIL, ""},
};

class GroupRoom : public ::testing::Test {
protected:
    // The group meeting, with the records its feature would have stored.
    void MakeGroupRoom(bool list_server) {
        // Start comes first because it creates the server and the demo room used below.
        ASSERT_TRUE(env.Start());
        env.server->AddRoom(kGroupRoom, kGroupPassword);
        // With a parent meeting AddClient skips SetStartupServerInfo, which a group room's action
        // refuses.
        ASSERT_TRUE(env.AddClient(&group, env.main.meeting));
        ASSERT_NE(nullptr, dynamic_cast<meetingcore::SwitchMeeting*>(group.action));
        std::string token;
        meetingcore::RoomInfo room;
        room.id = kGroupRoom;
        room.login_id = kGroupRoom;
        room.app_id = testserver::kMeetingServerApp;
        // The call returns the user id and fills token, so it has to run before the token is
        // copied into the record.
        room.user_id = env.demo->IssueUser(&token);
        room.token = token;
        if (list_server) room.service_list.push_back({env.server->Link(), "group"});
        group.Config()->WriteRoomInfo(room);
        meetingcore::LoginParam login;
        login.account_name = "alice";
        login.room_info = kGroupRoom;
        group.Config()->WriteLoginParam(login);
    }
    // Session 0 means that no meeting session was opened, which gives the empty string the
    // NoServer row expects.
    std::string GroupIds() const {
        RV_UINT16 session = env.MeetingSession();
        return session ? Ids(env.IdsOn(session)) : std::string();
    }

    JoinEnv env;
    Client group;
};

class GroupRoomJoin : public GroupRoom, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupRoomJoin, RunsTheMeetingHalfOfTheJoin) {
    const GroupCase& c = GetParam();
    MakeGroupRoom(c.list_server);
    EXPECT_EQ(StartupMeeting::LS_ROOM_ALLOCED, group.State());
    EXPECT_TRUE(group.Join()->IsAutoLogin());
    EXPECT_EQ(c.startup, group.action->Startup(c.password));
    // Both the state and the last event must match, so neither is compared half-way. For "state:3
    // fail:8457" the awaited event is "fail:8457"; "error:1:1" has no space, so rfind gives npos,
    // adding 1 wraps to 0 and the whole text is used.
    ASSERT_TRUE(appenv::RunUntil([&] {
        return group.State() == c.state && !group.log.events.empty() &&
               group.log.events.back() == std::string(c.events).substr(std::string(c.events).rfind(' ') + 1);
    })) << group.log.Joined();
    appenv::Drain();
    EXPECT_EQ(c.events, group.log.Joined());
    EXPECT_EQ(c.state, group.State());
    EXPECT_EQ(c.meeting_ids, GroupIds());
    EXPECT_TRUE(env.server->Sessions(testserver::kFrontServerApp).empty()) << "no front server in a group room";

    // Done or Cancel return to the allocated room and send nothing.
    if (c.state == StartupMeeting::LS_MEETING_STARTED) {
        group.action->Done();
    } else {
        group.action->Cancel();
    }
    // Checked before the queue is drained, so the state has to change within the call itself.
    EXPECT_EQ(StartupMeeting::LS_ROOM_ALLOCED, group.State());
    appenv::Drain();
    EXPECT_EQ(c.meeting_ids, GroupIds());
    env.Stop();
}

INSTANTIATE_TEST_SUITE_P(Join, GroupRoomJoin, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<GroupCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(GroupRoom, RefusesTheFrontOperationsAndItsSteps) {
    MakeGroupRoom(true);
    meetingcore::IStartupMeetingAction* action = group.action;
    meetingcore::LoginParam param;
    param.room_info = kGroupRoom;
    EXPECT_EQ(meetingcore::LPE_EXCEPTION, action->ConnectServer(param, true));
    EXPECT_EQ(meetingcore::LPE_EXCEPTION, action->ConnectServer("alice", "pw"));
    EXPECT_EQ(meetingcore::LPE_EXCEPTION, action->QueryRoomList());
    EXPECT_EQ(meetingcore::LPE_EXCEPTION, action->WillStartup(kGroupRoom, "node", 11));
    EXPECT_FALSE(action->SetStartupServerInfo("127.0.0.1", 1089));
    EXPECT_FALSE(action->SetStartupServerInfo(std::string()));
    struct NoStep : meetingcore::IStartupStep {
        meetingcore::StepReturnState Result() override { return meetingcore::SRS_SUCCESS; }
        meetingcore::StepReturnState OnExcute(meetingcore::IStartupStepNotify*) override {
            return meetingcore::SRS_SUCCESS;
        }
        meetingcore::StepReturnState OnCancel() override { return meetingcore::SRS_CANCEL; }
    } step;
    // For a main meeting's join AddStartupStep returns the number of steps, so 0 here means that
    // the step was not taken.
    EXPECT_EQ(0u, action->AddStartupStep(&step));
    EXPECT_EQ(0u, action->RemoveStartupStep(&step));
    EXPECT_EQ(StartupMeeting::LS_ROOM_ALLOCED, group.State());
    appenv::Drain();
    EXPECT_TRUE(env.server->Received().empty());
    env.Stop();
}

TEST_F(GroupRoom, ASecondStartupAfterAFailedLoginCreatesTheSessionAgain) {
    MakeGroupRoom(true);
    ASSERT_EQ(meetingcore::LPE_NONE, group.action->Startup("0000"));
    ASSERT_TRUE(appenv::RunUntil([&] { return group.log.Has("fail:8457"); })) << group.log.Joined();
    EXPECT_EQ(0u, group.Data()->meeting_server->GetSessionID()) << "the refused login closed the link";
    // Cancel brings the failed join back to LS_ROOM_ALLOCED, where the first Startup began.
    group.action->Cancel();
    ASSERT_EQ(meetingcore::LPE_NONE, group.action->Startup(kGroupPassword));
    ASSERT_TRUE(appenv::RunUntil([&] { return group.log.Has("complete:0"); })) << group.log.Joined();
    EXPECT_EQ(StartupMeeting::LS_MEETING_STARTED, group.State());
    ASSERT_EQ(2u, env.server->Sessions(testserver::kMeetingServerApp).size());
    // Session 2 is the retry's own link; its single 6501 shows that nothing from the first attempt
    // was sent again.
    EXPECT_EQ("6501", Ids(env.IdsOn(env.MeetingSession(2))));
    auto room = env.server->Room(kGroupRoom);
    ASSERT_NE(nullptr, room);
    // One user, not two: the refused login left nobody in the room.
    EXPECT_EQ(1u, room->Users().size());
    env.Stop();
}

}  // namespace
