// The loopback test server driven by real client links: scripts, handlers
// by command id, rooms of several clients, masked logging, refusal of
// malformed frames, and the program's clean stop on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LinkTestSupport.h"
#include "protocol/MeetingServerEventProcess.h"
#include "protocol/ServerMsgProcessor.h"
#include "protocol/SessionReaderTable.h"

using namespace meetingcore;
using linktest::Delivery;
using linktest::DeliveryLog;
using linktest::LinkEnv;
using testserver::FieldIs;
using testserver::FieldPresent;
using testserver::kMeetingServerApp;
using testserver::MakeCommand;
using testserver::ReceivedCommand;
using testserver::ServerScript;
using testserver::TestServer;

namespace {

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

// SetUp registers a reader for this id, so the Value text of a reply reaches the client's delivery
// log, where HasValue looks for it.
constexpr RV_UINT32 kReply = 6601;

// Only data events count, so a created or closed event can never pass for a reply.
bool HasValue(const std::vector<Delivery>& v, const std::string& value) {
    for (const Delivery& d : v)
        if (d.type == SESSION_EVENT_DATA && d.value == value) return true;
    return false;
}

class TestServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.Ready());
        ASSERT_TRUE(MeetingServerReaders().SetReader(kReply, &linktest::ReadCounted));
    }
    // The links are closed and destroyed inside the probe's Run, while env, whose client and
    // meeting they were initialised with, is still whole.
    void TearDown() override {
        linktest::MeetingThreadProbe probe(&env.meeting);
        probe.Run([this] {
            for (auto& link : links) link->Closed();
            links.clear();
        });
    }

    // A new client link with its session open.
    ServerMsgProcessor* Connect(DeliveryLog& log) {
        // The vector owns the link through a unique_ptr, so a pointer returned earlier stays valid
        // when a later Connect makes the vector grow. It ends with TearDown. The checks here are
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        links.push_back(std::make_unique<ServerMsgProcessor>(new MeetingServerEventProcess()));
        ServerMsgProcessor* link = links.back().get();
        EXPECT_TRUE(link->Init(env.client.get(), env.Factory(), &env.meeting));
        EXPECT_NE(0u, link->Create(env.server.Link().c_str(), SESSIONTYPE_RELIABLE, kMeetingServerApp, log.Handler()));
        EXPECT_TRUE(log.WaitForType(SESSION_EVENT_CREATED));
        return link;
    }

    static bool Send(ServerMsgProcessor* link, RV_UINT32 id,
                     const std::vector<std::pair<std::string, std::string>>& f) {
        auto cmd = MakeCommand(id, f);
        return link->SendData(cmd.get());
    }

    // Declared before links, so it is destroyed after them.
    LinkEnv env;
    std::vector<std::unique_ptr<ServerMsgProcessor>> links;
};

// The script runs its steps in order: a matching 6501, a pause, the answer, the close. The test
// waits only for the close, because the answer was sent before it and must already be in the log.
TEST_F(TestServerFixture, ScriptExpectsAnswersAndClosesWithSecretsMaskedInItsLog) {
    ServerScript script;
    script.Expect(6501, {FieldIs("UserName", "alice"), FieldPresent("UserPassword")})
        .Wait(20)
        .Answer(*MakeCommand(kReply, {{"Value", "welcome"}}))
        .Close();
    env.server.SetScript(kMeetingServerApp, script);
    DeliveryLog log;
    ServerMsgProcessor* link = Connect(log);
    ASSERT_TRUE(Send(link, 6501, {{"UserName", "alice"}, {"UserPassword", "s3cret-pw"}, {"Token", "tok-42"}}));
    ASSERT_TRUE(log.WaitForType(SESSION_EVENT_CLOSED));
    EXPECT_TRUE(HasValue(log.All(), "welcome"));
    EXPECT_TRUE(env.server.ScriptFailures().empty());
    RV_UINT16 session = env.server.Sessions(kMeetingServerApp).front();
    EXPECT_TRUE(env.server.ScriptDone(session));
    ASSERT_EQ(1u, env.server.Received().size());
    EXPECT_STREQ("s3cret-pw", env.server.Received()[0].Field("UserPassword"));  // the record keeps it
    // Without this positive check the masking test would also pass on an empty log.
    bool logged = false;
    for (const std::string& line : env.ServerLog()) {
        EXPECT_EQ(std::string::npos, line.find("s3cret-pw")) << line;
        EXPECT_EQ(std::string::npos, line.find("tok-42")) << line;
        logged = logged || line.find("received 6501") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

// A command that does not match is recorded as a failure and leaves the script at the same step.
// 6502 fails on its id, 6501 from bob fails on the field, and 6501 from alice still gets the "ok".
TEST_F(TestServerFixture, ScriptRecordsWhatItDidNotExpect) {
    ServerScript script;
    script.Expect(6501, {FieldIs("UserName", "alice")}).Answer(*MakeCommand(kReply, {{"Value", "ok"}}));
    env.server.SetScript(kMeetingServerApp, script);
    DeliveryLog log;
    ServerMsgProcessor* link = Connect(log);
    ASSERT_TRUE(Send(link, 6502, {}));
    ASSERT_TRUE(Send(link, 6501, {{"UserName", "bob"}}));
    ASSERT_TRUE(Send(link, 6501, {{"UserName", "alice"}}));
    // The matching command was sent last, so once its answer is here both failures have been
    // recorded.
    ASSERT_TRUE(log.WaitFor([](const std::vector<Delivery>& v) { return HasValue(v, "ok"); }));
    std::vector<std::string> failures = env.server.ScriptFailures();
    ASSERT_EQ(2u, failures.size());
    EXPECT_NE(std::string::npos, failures[0].find("expected command 6501, got 6502"));
    EXPECT_NE(std::string::npos, failures[1].find("field UserName"));
}

// The handler answers on the session the command came from. A command without a handler is still
// recorded, and the one after it is served as usual.
TEST_F(TestServerFixture, HandlerByIdAnswersOnTheSession) {
    env.server.On(kMeetingServerApp, 6503, [](TestServer& server, const ReceivedCommand& cmd) {
        // Field gives null for a missing field, and a std::string must not be built from null,
        // hence the fallback to an empty text.
        auto reply =
            MakeCommand(kReply, {{"Value", std::string("echo-") + (cmd.Field("Text") ? cmd.Field("Text") : "")}});
        server.Send(cmd.session, *reply);
    });
    DeliveryLog log;
    ServerMsgProcessor* link = Connect(log);
    ASSERT_TRUE(Send(link, 6503, {{"Text", "one"}}));
    ASSERT_TRUE(Send(link, 6504, {}));  // no handler: logged, recorded
    ASSERT_TRUE(Send(link, 6503, {{"Text", "two"}}));
    ASSERT_TRUE(log.WaitFor([](const std::vector<Delivery>& v) { return HasValue(v, "echo-two"); }));
    EXPECT_TRUE(HasValue(log.All(), "echo-one"));
    EXPECT_TRUE(env.server.WaitForCommand(6504));
    bool unhandled = false;
    for (const std::string& line : env.ServerLog())
        unhandled = unhandled || line.find("no handler for command 6504") != std::string::npos;
    EXPECT_TRUE(unhandled);
}

TEST_F(TestServerFixture, RoomHoldsSeveralClientsUntilTheirSessionsGo) {
    env.server.AddRoom(100, "pw");
    env.server.On(kMeetingServerApp, 6501, [](TestServer& server, const ReceivedCommand& cmd) {
        testserver::RoomUser user;
        // Adding the session number gives each client its own user id.
        user.user_id = 1000 + cmd.session;
        user.session = cmd.session;
        user.name = cmd.Field("UserName") ? cmd.Field("UserName") : "";
        server.JoinRoom(100, user);
    });
    DeliveryLog a_log, b_log;
    ServerMsgProcessor* a = Connect(a_log);
    ServerMsgProcessor* b = Connect(b_log);
    ASSERT_TRUE(Send(a, 6501, {{"UserName", "a"}}));
    ASSERT_TRUE(Send(b, 6501, {{"UserName", "b"}}));
    // Send returns before the server has handled the command, so the test polls until both joins
    // are done.
    ASSERT_TRUE(linktest::Eventually([&] {
        auto room = env.server.Room(100);
        return room && room->Users().size() == 2;
    }));
    auto hello = MakeCommand(kReply, {{"Value", "hi all"}});
    // The result is the number of members the command went to, here both.
    EXPECT_EQ(2, env.server.SendToRoom(100, *hello));
    EXPECT_TRUE(a_log.WaitFor([](const std::vector<Delivery>& v) { return HasValue(v, "hi all"); }));
    EXPECT_TRUE(b_log.WaitFor([](const std::vector<Delivery>& v) { return HasValue(v, "hi all"); }));
    // Client a connected first, so its session is the first in the list.
    const RV_UINT16 a_session = env.server.Sessions(kMeetingServerApp)[0];
    EXPECT_EQ(100u, env.server.RoomOfSession(a_session));
    // No leave command is sent: the server drops the user because the session ended. TearDown
    // calls Closed on this link again, so Closed has to bear a second call.
    a->Closed();
    ASSERT_TRUE(linktest::Eventually([&] { return env.server.Room(100)->Users().size() == 1; }));
    EXPECT_EQ("b", env.server.Room(100)->Users().front().name);
    // Zero stands for a session that is in no room.
    EXPECT_EQ(0u, env.server.RoomOfSession(a_session));
}

// The frames go out through the client directly, past the link's own encoding. Each must raise the
// refusal count and write one log line, and none may reach the command record.
TEST_F(TestServerFixture, MalformedFramesAreRefusedWithALogLine) {
    DeliveryLog log;
    ServerMsgProcessor* link = Connect(log);
    const RV_UINT16 session = static_cast<RV_UINT16>(link->GetSessionID());
    const std::vector<std::vector<BYTE>> frames = {
        {0},
        {9, '<', 'c', 'm', 'd', '/', '>'},
        {1, 0x78, 0x9C, 0xFF},
        {0, '<', 'x', '/', '>'},
    };
    // The loop copies each frame because the list is const and the copy's data() gives a writable
    // pointer.
    for (auto frame : frames)
        ASSERT_EQ(S_OK, env.client->Send(session, frame.data(), static_cast<RV_UINT32>(frame.size())));
    // A good command sent last shows that the session survived the bad frames. It also marks the
    // point where all of them have been handled, so the counts below are final.
    ASSERT_TRUE(Send(link, 6505, {}));
    ASSERT_TRUE(env.server.WaitForCommand(6505));
    EXPECT_EQ(frames.size(), env.server.RefusedFrames());
    EXPECT_EQ(1u, env.server.Received().size());
    size_t lines = 0;
    // Each comparison adds 1 or 0, so this counts the matching lines.
    for (const std::string& line : env.ServerLog()) lines += line.find("refused malformed frame") != std::string::npos;
    EXPECT_EQ(frames.size(), lines);
}

// Runs the real program as a child, with its standard output on a pipe, and waits for its first
// line before sending the signal, so that SIGTERM arrives after startup.
TEST(TestServerProgram, StopsCleanlyOnSigterm) {
    const RV_UINT16 port = tamtest::FreePort();
    ASSERT_NE(0, port);
    const std::string program = tamtest::BinaryDirectory() + "/corvana-test-server";
    int out[2];
    ASSERT_EQ(0, pipe(out));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(program.c_str(), program.c_str(), "--port", std::to_string(port).c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves at once, without running the test program's
        // exit handlers in the child, and 127 fails the status check below.
        _exit(127);
    }
    // The parent must drop its copy of the write end, or read would never report end of file when
    // the child dies early, and the loop would hang.
    close(out[1]);
    std::string printed;
    char buf[256];
    // One read may bring only part of the line, so the pieces are joined until a newline shows up.
    // End of file or an error ends the loop, and the check after it then fails with what was
    // printed.
    while (printed.find('\n') == std::string::npos) {
        ssize_t n = read(out[0], buf, sizeof(buf));
        if (n <= 0) break;
        printed.append(buf, static_cast<size_t>(n));
    }
    EXPECT_NE(std::string::npos, printed.find("listening on 127.0.0.1:" + std::to_string(port))) << printed;
    ASSERT_EQ(0, kill(pid, SIGTERM));
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    // The read end stays open until the child has gone, so anything it prints while stopping still
    // has a reader and raises no SIGPIPE.
    close(out[0]);
    // A child killed by the default action of SIGTERM would not count as exited, so this shows
    // that the program handled the signal and ended by itself.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}

// Covers zero, a number above 65535, a text that is no number and an empty argument. Each must end
// the program with status 2, which differs from the 127 of a failed execl.
TEST(TestServerProgram, RefusesABadPort) {
    const std::string program = tamtest::BinaryDirectory() + "/corvana-test-server";
    for (const char* bad : {"0", "70000", "x", ""}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int devnull = open("/dev/null", O_WRONLY);
            // Keeps the program's error text out of the test output.
            dup2(devnull, STDERR_FILENO);
            execl(program.c_str(), program.c_str(), "--port", bad, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFEXITED(status)) << bad;
        EXPECT_EQ(2, WEXITSTATUS(status)) << bad;
    }
}

}  // namespace
