// Replies that reach a join after it has ended: the front server answers the
// room asked for only after a 30005 for another room ended the join, or
// repeats an earlier reply. An ended join stays where it ended until it is
// cancelled; no late reply opens the meeting link or sends anything.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "JoinTestEnv.h"
#include "tinyxml.h"

using jointest::Ids;
using jointest::JoinEnv;
using meetingcore::StartupMeeting;
using testserver::JoinOptions;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

std::unique_ptr<TiXmlElement> FrontReply(RV_UINT32 id) {
    auto cmd = std::make_unique<TiXmlElement>("cmd");
    cmd->SetAttribute("id", static_cast<int>(id));
    cmd->SetAttribute("ver", "2.0");
    return cmd;
}

void Field(TiXmlElement* parent, const char* name, const std::string& value) {
    TiXmlElement field(name);
    field.SetAttribute("val", value.c_str());
    parent->InsertEndChild(field);
}

// The front server's grant of the demo room, naming this server's meeting link.
std::unique_ptr<TiXmlElement> RoomGranted(const std::string& meeting_link) {
    auto reply = FrontReply(30005);
    Field(reply.get(), "Result", "0");
    Field(reply.get(), "RoomID", std::to_string(testserver::kDemoRoomId));
    Field(reply.get(), "RealRoomID", std::to_string(testserver::kDemoRoomId));
    Field(reply.get(), "UserRight", "0");
    Field(reply.get(), "RoomVerifyMode", "0");
    Field(reply.get(), "RoomUserID", "4711");
    Field(reply.get(), "RoomNodeID", "late-node");
    Field(reply.get(), "RoomSrvNodeID", "late-server-node");
    Field(reply.get(), "Token", "late-token");
    TiXmlElement server("Server");
    Field(&server, "SrvAddr", meeting_link);
    Field(&server, "SrvName", "late-meeting");
    reply->InsertEndChild(server);
    return reply;
}

std::unique_ptr<TiXmlElement> AccountVerified() {
    auto reply = FrontReply(30001);
    Field(reply.get(), "Result", "0");
    Field(reply.get(), "LocalNodeID", "late-node");
    Field(reply.get(), "LocalUserID", "0");
    return reply;
}

// Reported in every state, so its notification shows that everything sent
// before it was handled.
std::unique_ptr<TiXmlElement> RoomList() {
    auto reply = FrontReply(30003);
    Field(reply.get(), "Result", "0");
    Field(reply.get(), "RoomNodeID", "late-node");
    Field(reply.get(), "IsTopNode", "1");
    return reply;
}

struct LateCase {
    const char* name;
    bool grant;    // the asked room's 30005 arrives
    bool account;  // a second 30001 arrives
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

const LateCase kLateCases[] = {
    {"GrantOfTheAskedRoom", true, false},
    {"SecondAccountReply", false, true},
    {"Both", true, true},
};

class LateReplies : public ::testing::TestWithParam<LateCase> {};

// Fault: a join ended by a 30005 for another room was carried on by a later
// reply (the asked room's 30005 opened the meeting link, a second 30001 asked
// for the room again).
TEST_P(LateReplies, AfterAnAnswerForAnotherRoomChangeNothing) {
    const LateCase& c = GetParam();
    JoinOptions options;
    options.answered_room = 999;
    JoinEnv env;
    ASSERT_TRUE(env.Start(options));
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("alice"));
    ASSERT_TRUE(appenv::RunUntil([&] { return env.main.log.Has("will:-1"); })) << env.main.log.Joined();
    ASSERT_EQ(StartupMeeting::LS_ROOM_ALLOC_FAIL, env.main.State());
    const RV_UINT16 front = env.FrontSession();
    ASSERT_NE(0, front);

    if (c.grant) {
        ASSERT_TRUE(env.server->Send(front, *RoomGranted(env.server->Link())));
    }
    if (c.account) {
        ASSERT_TRUE(env.server->Send(front, *AccountVerified()));
    }
    ASSERT_TRUE(env.server->Send(front, *RoomList()));
    ASSERT_TRUE(appenv::RunUntil([&] { return env.main.log.Has("rooms:0"); })) << env.main.log.Joined();

    EXPECT_EQ("state:1 state:2 will:-1 rooms:0", env.main.log.Joined());
    EXPECT_EQ(StartupMeeting::LS_ROOM_ALLOC_FAIL, env.main.State());
    EXPECT_EQ(0u, env.main.Data()->meeting_server->GetSessionID()) << "no meeting link was opened";
    EXPECT_EQ(0u, env.main.Config()->ReadRoomInfo()->id) << "the late grant was not stored";

    // The leaving commands come after anything the late replies made the
    // client send, on the same session.
    env.main.action->Cancel();
    ASSERT_TRUE(env.server->WaitForCommand(30010));
    EXPECT_EQ("30000 30004 30006 30008 30010", Ids(env.IdsOn(front)));
    EXPECT_TRUE(env.server->Sessions(testserver::kMeetingServerApp).empty());
    EXPECT_EQ(StartupMeeting::LS_NONE, env.main.State());
    env.Stop();
}

INSTANTIATE_TEST_SUITE_P(Join, LateReplies, ::testing::ValuesIn(kLateCases),
                         [](const ::testing::TestParamInfo<LateCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
