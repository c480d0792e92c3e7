// The join of a room over the loopback test server, case by case: what the
// observers hear, where the join stops and what the server received.
#include <gtest/gtest.h>

#include "JoinTestEnv.h"
#include "MeetingCore/IUserManager.h"
#include "protocol/codec/RolePermissionCodeTable.h"
#include "room/RolePermissionEngine.h"
#include "tinyxml.h"

using jointest::Ids;
using jointest::JoinEnv;
using meetingcore::IStartupMeetingAction;
using meetingcore::StartupMeeting;
using testserver::JoinOptions;

namespace {

// The initialiser registers the Qt application with googletest during static initialisation,
// before any test runs. Googletest takes ownership of the environment, so nothing here deletes it.
// The variable exists for that side effect.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

// Tells a wait loop that the join has come to rest. rfind(prefix, 0) can match at position 0
// alone, so it is a starts-with test. A log of "state:1 state:2" keeps waiting, while "state:1
// connect:5" ends.
bool Ended(const jointest::EventLog& log) {
    for (const std::string& e : log.events) {
        if (e.rfind("complete:", 0) == 0 || e.rfind("fail:", 0) == 0 || e.rfind("error:", 0) == 0) return true;
        // Code 0 in these two means that the stage succeeded and the join goes on, so it must not
        // stop the wait. Any other code is a refusal.
        if ((e.rfind("will:", 0) == 0 || e.rfind("connect:", 0) == 0) && e != "will:0" && e != "connect:0") {
            return true;
        }
    }
    return false;
}

// One row of the scenario table. The events are compared as one joined string, so a missing, extra
// or reordered notification fails the row.
struct JoinCase {
    const char* name;
    std::function<void(JoinOptions*)> options;
    const char* events;       // every notification, in order
    int state;                // where the join rests
    const char* front_ids;    // what the front server received
    const char* meeting_ids;  // what the meeting server received ("" = no session)
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// JoinCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

// The test calls the options function of each row unconditionally, and an empty std::function
// would throw, so rows without changes need this one.
void NoChange(JoinOptions*) {}

// In the error rows the first number is 0 when the front session broke and 1 for the meeting
// session; the second is 1 when no session could be opened and 2 when an open one was closed.
// Refusal codes pass through unchanged: login_room_result = 3 is heard as will:3. WaitForAdmission
// differs from HappyPath by the extra state:4.
const JoinCase kCases[] = {
    {"HappyPath", NoChange, "state:1 state:2 state:3 state:5 complete:0", StartupMeeting::LS_MEETING_STARTED,
     "30000 30004", "6501"},
    {"AccountRefused", [](JoinOptions* o) { o->user_login_result = 5; }, "state:1 connect:5", StartupMeeting::LS_NONE,
     "30000", ""},
    {"RoomRefused", [](JoinOptions* o) { o->login_room_result = 3; }, "state:1 state:2 will:3",
     StartupMeeting::LS_ROOM_ALLOC_FAIL, "30000 30004", ""},
    // Fault: a 30005 for another room than the one asked for left the join waiting forever, silently.
    {"AnswerForAnotherRoom", [](JoinOptions* o) { o->answered_room = 999; }, "state:1 state:2 will:-1",
     StartupMeeting::LS_ROOM_ALLOC_FAIL, "30000 30004", ""},
    {"EmptyServerList", [](JoinOptions* o) { o->list_meeting_server = false; }, "state:1 state:2 error:1:1",
     StartupMeeting::LS_MEETING_LOGIN_FAIL, "30000 30004", ""},
    {"MeetingLinkUnusable", [](JoinOptions* o) { o->meeting_link = "no-such-link"; }, "state:1 state:2 error:1:1",
     StartupMeeting::LS_MEETING_LOGIN_FAIL, "30000 30004", ""},
    {"MeetingSessionClosed", [](JoinOptions* o) { o->close_meeting_on_login = true; },
     "state:1 state:2 state:3 error:1:2", StartupMeeting::LS_MEETING_LOGIN_FAIL, "30000 30004", "6501"},
    {"WrongRoomPassword", [](JoinOptions*) {}, "state:1 state:2 state:3 fail:8457",
     StartupMeeting::LS_MEETING_LOGIN_FAIL, "30000 30004", "6501"},
    {"WaitForAdmission", [](JoinOptions* o) { o->wait_for_admission = true; },
     "state:1 state:2 state:3 state:4 state:5 complete:0", StartupMeeting::LS_MEETING_STARTED, "30000 30004", "6501"},
    {"FrontClosedWhileVerifyingAccount", [](JoinOptions* o) { o->close_front_on = 30000; }, "state:1 error:0:2",
     StartupMeeting::LS_NONE, "30000", ""},
    // The front server is no longer needed once the meeting login runs.
    {"FrontClosedDuringMeetingLogin", [](JoinOptions* o) { o->close_front_on_login = true; },
     "state:1 state:2 state:3 state:5 complete:0", StartupMeeting::LS_MEETING_STARTED, "30000 30004", "6501"},
};

class JoinScenario : public ::testing::TestWithParam<JoinCase> {};

// Runs one row: the server starts with the row's options, alice joins, and once the log shows an
// ending, the events, the resting state and the commands of both sessions are compared.
TEST_P(JoinScenario, EndsWhereTheServerLeadsIt) {
    const JoinCase& c = GetParam();
    JoinEnv env;
    JoinOptions options;
    // The row edits the defaults before Start, which is where the server receives them.
    c.options(&options);
    ASSERT_TRUE(env.Start(options));
    // The wrong password is a matter of the client, not of the server options, so this row is
    // recognised by its name. Renaming it in the table would make it join with the right password.
    const std::string password = std::string(c.name) == "WrongRoomPassword" ? "4321" : testserver::kDemoRoomPassword;
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice", testserver::kDemoRoomId, password));
    // The call returns before any server answer has been handled. The later stages run inside
    // RunUntil.
    EXPECT_EQ(StartupMeeting::LS_CONNECT_FRONT, env.main.State());
    ASSERT_TRUE(appenv::RunUntil([&] { return Ended(env.main.log); })) << env.main.log.Joined();
    // The wait stops at the first ending event. Going on a little longer lets a surplus
    // notification reach the log, where the exact comparison below catches it.
    appenv::Drain();
    EXPECT_EQ(c.events, env.main.log.Joined());
    EXPECT_EQ(c.state, env.main.State());
    EXPECT_EQ(c.front_ids, Ids(env.IdsOn(env.FrontSession())));
    // Without a meeting session there are no commands to look up, so the empty string stands for
    // it and matches "" in the table.
    EXPECT_EQ(c.meeting_ids, env.MeetingSession() ? Ids(env.IdsOn(env.MeetingSession())) : std::string());
    env.Stop();
}

INSTANTIATE_TEST_SUITE_P(Join, JoinScenario, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<JoinCase>& param_info) {
                             // Googletest accepts only letters, digits and underscores here and
                             // needs unique names, so the row names must keep to that.
                             return std::string(param_info.param.name);
                         });

// Follows one successful join through the places it fills: the meeting configuration, the user
// manager, the role permissions and the server's own room. It then leaves the join screen.
TEST(JoinRoom, HappyPathFillsTheMeetingFromTheCompressedLoginReply) {
    JoinEnv env;
    ASSERT_TRUE(env.Start());
    // The reply travels compressed: it is longer than the framing's 256-byte threshold.
    TiXmlPrinter printer;
    // Builds the same reply for alice and measures its plain text. If the demo room ever shrank to
    // 256 bytes or less, the test would fail here instead of silently losing the compressed path.
    env.demo->BuildLoginReply("alice")->Accept(&printer);
    EXPECT_GT(printer.Size(), 256u);

    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    ASSERT_TRUE(appenv::RunUntil([&] { return env.main.log.Has("complete:0"); })) << env.main.log.Joined();
    meetingcore::MeetingDataContainer* data = env.main.Data();
    meetingcore::MeetingConfig* config = env.main.Config();
    const RV_UINT32 user_id = config->ReadRoomInfo()->user_id;
    // The server hands out the user id, so the test checks a lower bound and then uses the actual
    // value for the later comparisons.
    EXPECT_GE(user_id, 1001u);
    EXPECT_EQ(testserver::kDemoRoomId, config->ReadRoomInfo()->id);
    EXPECT_EQ("2.0", config->ReadLocalDoMainInfo()->front_protocol);
    EXPECT_EQ(env.server->Link(), config->ReadRoomInfo()->service_list.front().server_addr);
    const meetingcore::ServerParam* media = config->ReadServerParam(meetingcore::ST_AVMP);
    ASSERT_NE(nullptr, media);
    ASSERT_FALSE(media->address.empty());
    EXPECT_EQ(env.demo->MediaAddress(), media->address.front().address);
    meetingcore::IUserManager* users = data->GetUserManager();
    ASSERT_NE(nullptr, users);
    EXPECT_EQ(user_id, users->GetLocalUserID());
    // The demo room's role lets its users broadcast their own audio and video.
    ASSERT_NE(nullptr, data->role_permission_engine);
    for (const char* code : {"BroadcastOwnAudio", "BroadcastOwnVideo", "AudioCanBeBroadcasted"}) {
        EXPECT_TRUE(
            data->role_permission_engine->CheckUserPermission(meetingcore::RolePermissionCodeTable::Lookup(code), 0u))
            << code;
    }
    // Looks at the join from the other end: the server must know the user under the same id that
    // the client stored.
    auto room = env.server->Room(testserver::kDemoRoomId);
    ASSERT_NE(nullptr, room);
    ASSERT_NE(nullptr, room->FindUser(user_id));
    EXPECT_EQ("alice", room->FindUser(user_id)->name);

    // The join screen's Done: the front server is left, the meeting link stays.
    env.main.action->Done();
    EXPECT_EQ(StartupMeeting::LS_NONE, env.main.State());
    // The command arrives at the server some time after Done has returned. Reading the list
    // without this wait could miss 30010.
    ASSERT_TRUE(env.server->WaitForCommand(30010));
    EXPECT_EQ("30000 30004 30008 30010", Ids(env.IdsOn(env.FrontSession())));
    EXPECT_NE(0u, data->meeting_server->GetSessionID());
    EXPECT_EQ(0u, data->front_server->GetSessionID());
    env.Stop();
}

// Both joins are started before either is waited for, so their stages overlap in one event loop.
// Mixed-up state would show as equal ids or a wrong name.
TEST(JoinRoom, TwoClientsJoinTheDemoRoomAtOnceWithTheirOwnUserIds) {
    JoinEnv env;
    ASSERT_TRUE(env.Start());
    jointest::Client second;
    ASSERT_TRUE(env.AddClient(&second));
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    ASSERT_EQ(meetingcore::LPE_NONE, second.JoinRoom("bob"));
    ASSERT_TRUE(appenv::RunUntil([&] { return env.main.log.Has("complete:0") && second.log.Has("complete:0"); }))
        << env.main.log.Joined() << " / " << second.log.Joined();
    const RV_UINT32 a = env.main.Config()->ReadRoomInfo()->user_id;
    const RV_UINT32 b = second.Config()->ReadRoomInfo()->user_id;
    EXPECT_NE(a, b);
    auto room = env.server->Room(testserver::kDemoRoomId);
    ASSERT_NE(nullptr, room);
    EXPECT_EQ(2u, room->Users().size());
    ASSERT_NE(nullptr, room->FindUser(b));
    EXPECT_EQ("bob", room->FindUser(b)->name);
    env.Stop();
}

// The refusal is the front server's answer to the room request, so the log goes from state:2
// straight to will: and no meeting login follows.
TEST(JoinRoom, RoomTheServerDoesNotHoldIsRefusedAtTheFront) {
    JoinEnv env;
    ASSERT_TRUE(env.Start());
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice", 424242));
    ASSERT_TRUE(appenv::RunUntil([&] { return Ended(env.main.log); }));
    EXPECT_EQ("state:1 state:2 will:" + std::to_string(testserver::kRoomNotFoundResult), env.main.log.Joined());
    EXPECT_EQ(StartupMeeting::LS_ROOM_ALLOC_FAIL, env.main.State());
    env.Stop();
}

// The front stage succeeds and hands out a link, but connecting to it fails. That is why state:2
// is reached and state:3 is not.
TEST(JoinRoom, MeetingServerThatRefusesTheSessionEndsTheJoin) {
    JoinOptions options;
    // Nothing listens there: the meeting session cannot be created.
    options.meeting_link = "TCP:127.0.0.1:" + std::to_string(tamtest::FreePort()) + ";";
    JoinEnv env;
    ASSERT_TRUE(env.Start(options));
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    ASSERT_TRUE(appenv::RunUntil([&] { return Ended(env.main.log); }));
    EXPECT_EQ("state:1 state:2 error:1:1", env.main.log.Joined());
    EXPECT_EQ(StartupMeeting::LS_MEETING_LOGIN_FAIL, env.main.State());
    EXPECT_EQ(0u, env.main.Data()->meeting_server->GetSessionID());
    env.Stop();
}

// Fault: a meeting session that the link refused at once after the 30005 left the join at state 9, silent.
TEST(JoinRoom, MeetingSessionTheLinkCannotOpenIsReported) {
    JoinEnv env;
    ASSERT_TRUE(env.Start());
    // A link without its work thread opens no session.
    env.main.Data()->meeting_server->Release();
    // The front stage does not use the released link, so the join is accepted here and fails
    // later, when the meeting session is due.
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    ASSERT_TRUE(appenv::RunUntil([&] { return Ended(env.main.log); })) << env.main.log.Joined();
    EXPECT_EQ("state:1 state:2 error:1:1", env.main.log.Joined());
    EXPECT_EQ(StartupMeeting::LS_MEETING_LOGIN_FAIL, env.main.State());
    EXPECT_TRUE(env.server->Sessions(testserver::kMeetingServerApp).empty());
    env.Stop();
}

// First come the calls that are refused while no join runs, then those refused because one does.
TEST(JoinRoom, RefusalsOfTheConnectOperations) {
    JoinEnv env;
    ASSERT_TRUE(env.Start());
    IStartupMeetingAction* action = env.main.action;
    meetingcore::LoginParam none;
    EXPECT_EQ(meetingcore::LPE_ROOM_INFO_EMPTY, action->ConnectServer(none, true));
    EXPECT_EQ(meetingcore::LPE_ACCOUNT_PASSWORD_EMPTY, action->ConnectServer("carol", ""));
    EXPECT_EQ(meetingcore::LPE_ACCOUNT_EMPTY, action->ConnectServer("", "pw"));
    EXPECT_EQ(meetingcore::LPE_USER_NOT_LOGIN, action->QueryRoomList());
    EXPECT_EQ(meetingcore::LPE_USER_NOT_LOGIN, action->Startup(""));
    // The refused calls must leave no trace: the state is unchanged and no front session was
    // opened, so the join below starts from the beginning.
    EXPECT_EQ(StartupMeeting::LS_NONE, env.main.State());
    EXPECT_TRUE(env.server->Sessions(testserver::kFrontServerApp).empty());

    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    // No events are processed between the two calls, so the first join is still in progress and
    // the second must be turned away.
    EXPECT_EQ(meetingcore::LPE_IS_LOGINING, env.main.JoinRoom("alice"));
    EXPECT_FALSE(action->SetStartupServerInfo("127.0.0.1", 1));
    EXPECT_FALSE(action->SetStartupServerInfo(std::string()));
    EXPECT_EQ(0u, action->AddStartupStep(nullptr));
    // The first join still completes, which shows that the refused calls did not disturb it.
    ASSERT_TRUE(appenv::RunUntil([&] { return env.main.log.Has("complete:0"); }));
    EXPECT_EQ(1u, env.server->Sessions(testserver::kFrontServerApp).size()) << "the refused connect sent nothing";
    env.Stop();
}

TEST(JoinRoom, DefaultServerListIsUsedOnPort1089AndAnEmptyListIsRefused) {
    JoinEnv env;
    ASSERT_TRUE(env.Start());
    IStartupMeetingAction* action = env.main.action;
    // An empty address selects the default list, and the port given as 0 ends up as 1089 on each
    // entry.
    ASSERT_TRUE(action->SetStartupServerInfo(std::string(), 0));
    const meetingcore::ServerParam* front = env.main.Config()->ReadServerParam(meetingcore::ST_FRONT);
    ASSERT_NE(nullptr, front);
    const meetingcore::ClientConfig* client =
        meetingcore::CVApplication::GetInstance()->GetConfig()->ReadClientConfig();
    ASSERT_EQ(client->default_server_list.size(), front->address.size());
    for (const auto& address : front->address) EXPECT_EQ(1089u, address.port);
    EXPECT_EQ(client->front_srv_app_id, front->app_id);
    EXPECT_EQ("localhost", front->address.front().address);

    // With no default server at all the connect has no address.
    meetingcore::ClientConfig empty = *client;
    empty.default_server_list.clear();
    meetingcore::CVApplication::GetInstance()->GetConfig()->WriteClientConfig(empty);
    // Choosing the empty list is accepted; the refusal comes from the connect, which leaves the
    // state at LS_NONE.
    ASSERT_TRUE(action->SetStartupServerInfo(std::string()));
    EXPECT_EQ(meetingcore::LPE_SERVER_ADDRESS_EMPTY, env.main.JoinRoom("alice"));
    EXPECT_EQ(StartupMeeting::LS_NONE, env.main.State());
    env.Stop();
}

}  // namespace
