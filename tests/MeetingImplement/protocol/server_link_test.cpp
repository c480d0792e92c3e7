// The server link over loopback: a client link on one transport instance and
// the test server on another, both made through the stand-in core. Commands
// cross framed and compressed, reach the handler on the meeting thread as
// SessionData, and every event and SessionData is freed exactly once.
#include <gtest/gtest.h>

#include "CXmlMsgIOPack.h"
#include "LinkTestSupport.h"
#include "protocol/MeetingServerEventProcess.h"
#include "protocol/ServerMsgProcessor.h"
#include "protocol/SessionReaderTable.h"

using namespace meetingcore;
using linktest::Counted;
using linktest::Delivery;
using linktest::DeliveryLog;
using linktest::LinkEnv;
using linktest::MeetingThreadProbe;
using testserver::kMeetingServerApp;
using testserver::MakeCommand;

namespace {

::testing::Environment* const g_framework = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

// The id that SetUp connects to the counting reader, so its payloads show up in Counted::Live().
constexpr RV_UINT32 kCommand = 6601;

// A command whose compact text is exactly `size` bytes.
std::unique_ptr<TiXmlElement> CommandOfSize(RV_UINT32 id, size_t size, const std::string& value = "v") {
    // Measures the text with an empty Pad and then fills Pad with the missing bytes, one byte of
    // text for each p. With id 6501 and the value v the bare text has 52 bytes, so a size of 60
    // adds 8 and a size of 256 adds 204. A text that is already long enough is left as it is.
    auto cmd = MakeCommand(id, {{"Value", value}, {"Pad", ""}});
    std::string text;
    CXmlMsgIOPack::PrintCompact(*cmd, &text);
    if (text.size() < size) {
        cmd->FirstChildElement("Pad")->SetAttribute("val", std::string(size - text.size(), 'p'));
    }
    return cmd;
}

// Joins a client link and the test server through LinkEnv. SetUp leaves the link initialised but
// without a session, so a test that needs one calls Open or Create itself.
class ServerLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.Ready());
        ASSERT_TRUE(MeetingServerReaders().SetReader(kCommand, &linktest::ReadCounted));
        link = std::make_unique<ServerMsgProcessor>(new MeetingServerEventProcess());
        ASSERT_TRUE(link->Init(env.client.get(), env.Factory(), &env.meeting));
    }
    void TearDown() override {
        // Closing and deleting the link is given to the meeting thread, where handlers run,
        // because doing it from the test thread could pull the link away under a running handler.
        MeetingThreadProbe probe(&env.meeting);
        probe.Run([this] {
            // A test may already have destroyed the link itself, as
            // DataStillQueuedWhenTheLinkGoesIsDeleted does.
            if (link) link->Closed();
            link.reset();
        });
        EXPECT_EQ(0, Counted::Live());
        // Closing and draining may still hand events over; each comes back.
        EXPECT_EQ(0u, env.client->BadFrees());
    }

    // Opens the link's session and waits until both sides have it.
    RV_UINT16 Open(DeliveryLog& log) {
        // Uses EXPECT because gtest's fatal asserts need a function returning void. The result is
        // the server's number for the session, used for sending to the client, and callers check
        // it for 0 before going on.
        RV_UINT32 id = link->Create(env.server.Link().c_str(), SESSIONTYPE_RELIABLE, kMeetingServerApp, log.Handler());
        EXPECT_NE(0u, id);
        EXPECT_TRUE(log.WaitForType(SESSION_EVENT_CREATED));
        return env.server.WaitForSession(kMeetingServerApp);
    }

    void SendToClient(RV_UINT16 session, const std::string& value, size_t size = 0) {
        // A size of 0 sends the command at its natural length; any other size pads it through
        // CommandOfSize.
        auto cmd = size ? CommandOfSize(kCommand, size, value) : MakeCommand(kCommand, {{"Value", value}});
        ASSERT_TRUE(env.server.Send(session, *cmd));
    }

    LinkEnv env;
    std::unique_ptr<ServerMsgProcessor> link;
};

TEST_F(ServerLink, CompressedCommandReachesTheHandlerOnTheMeetingThread) {
    MeetingThreadProbe probe(&env.meeting);
    // Taken before any traffic, so the thread of each delivery can be compared with it.
    const std::thread::id meeting_thread = probe.Thread();
    DeliveryLog log;
    RV_UINT16 server_session = Open(log);
    ASSERT_NE(0, server_session);
    // 300 bytes is above the 256-byte threshold, so this command crosses compressed.
    SendToClient(server_session, "hello", 300);
    // Waits for two deliveries: the session's creation, which carries neither command nor payload,
    // and then the data.
    ASSERT_TRUE(log.WaitFor([](const std::vector<Delivery>& v) { return v.size() >= 2; }));
    std::vector<Delivery> all = log.All();
    EXPECT_EQ(SESSION_EVENT_CREATED, all[0].type);
    EXPECT_EQ(0u, all[0].command);
    EXPECT_FALSE(all[0].has_payload);
    const Delivery& data = all[1];
    EXPECT_EQ(SESSION_EVENT_DATA, data.type);
    EXPECT_EQ(link->GetSessionID(), data.session);
    EXPECT_EQ(kCommand, data.command);
    EXPECT_TRUE(data.has_payload);
    EXPECT_EQ("hello", data.value);
    for (const Delivery& d : all) EXPECT_EQ(meeting_thread, d.thread);
    // The link gives an event back right after posting it.
    EXPECT_TRUE(linktest::Eventually([&] { return env.client->Outstanding() == 0; }));
    EXPECT_EQ(env.client->Handed(), env.client->Freed());
    EXPECT_EQ(0u, link->PendingCount());
}

TEST_F(ServerLink, ServerSeesTheFramesTheFramingPromises) {
    DeliveryLog log;
    ASSERT_NE(0, Open(log));
    struct Case {
        size_t size;
        RV_UINT8 type;
    };
    // 256 and 257 lie on either side of the compression threshold. The short text at the end shows
    // that a plain frame still comes out right after compressed ones.
    const Case cases[] = {{256, XML_PACK_PLAIN}, {257, XML_PACK_ZLIB}, {300, XML_PACK_ZLIB}, {60, XML_PACK_PLAIN}};
    for (const Case& c : cases) {
        std::unique_ptr<TiXmlElement> cmd = CommandOfSize(6501, c.size);
        ASSERT_TRUE(link->SendData(cmd.get())) << c.size;
    }
    ASSERT_TRUE(env.server.WaitForCommand(6501, 4));
    std::vector<testserver::ReceivedCommand> got = env.server.Received();
    ASSERT_EQ(4u, got.size());
    // Results are matched to cases by position, so this relies on the server recording commands in
    // the order they were sent.
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(cases[i].size, got[i].text.size()) << i;
        EXPECT_EQ(cases[i].type, got[i].PackType()) << i;
        if (cases[i].type == XML_PACK_PLAIN) {
            EXPECT_EQ(cases[i].size + 1, got[i].frame.size()) << i;
        } else {
            // The exact compressed size is up to zlib, so the frame only has to be smaller than
            // the text.
            EXPECT_LT(got[i].frame.size(), cases[i].size) << i;
        }
        EXPECT_EQ(0u, got[i].text.find("<cmd id=\"6501\"><Value val=\"v\" /><Pad val=\"")) << i;
    }
}

TEST_F(ServerLink, SendSessionDataRunsTheWriterOnlyWithASession) {
    int calls = 0;
    // Counts its calls and fills the command before it returns false for a null node, so the test
    // can tell a writer that was not run from one whose finished command was held back.
    auto writer = [&](TiXmlElement* cmd, int room, const char* node) {
        ++calls;
        cmd->SetAttribute("id", 30004);
        auto* f = new TiXmlElement("RoomID");
        f->SetAttribute("val", room);
        cmd->LinkEndChild(f);
        return node != nullptr;
    };
    // Without a session the writer must not run at all, hence the count of 0.
    EXPECT_FALSE(link->SendSessionData(writer, 5, "n"));
    EXPECT_EQ(0, calls);
    DeliveryLog log;
    ASSERT_NE(0, Open(log));
    // Here the writer runs but returns false, so the command it has filled in must not be sent.
    EXPECT_FALSE(link->SendSessionData(writer, 5, nullptr));
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(link->SendSessionData(writer, 5, "n"));
    EXPECT_EQ(2, calls);
    ASSERT_TRUE(env.server.WaitForCommand(30004));
    EXPECT_STREQ("5", env.server.Received().back().Field("RoomID"));
    link->Closed();
    EXPECT_FALSE(link->SendSessionData(writer, 5, "n"));
    EXPECT_EQ(2, calls);
    // Of the four attempts one was sent: the call before the session, the one with the null node
    // and the one after Closed left nothing at the server.
    EXPECT_EQ(1u, env.server.Received().size());
}

TEST_F(ServerLink, EventsAlreadyPostedWhenClosedReachNoHandler) {
    DeliveryLog log;
    RV_UINT16 server_session = Open(log);
    ASSERT_NE(0, server_session);
    MeetingThreadProbe probe(&env.meeting);
    // Blocks the meeting thread so that the five posts pile up and Closed is certain to come
    // before any of them runs.
    probe.Hold();
    for (int i = 0; i < 5; ++i) SendToClient(server_session, "late" + std::to_string(i));
    ASSERT_TRUE(linktest::Eventually([&] { return link->PendingCount() == 5; }));
    link->Closed();
    probe.Release();
    // The posts still run after the release and are counted down, but they free their data instead
    // of passing it to the handler.
    ASSERT_TRUE(linktest::Eventually([&] { return link->PendingCount() == 0; }));
    for (const Delivery& d : log.All()) EXPECT_NE(SESSION_EVENT_DATA, d.type);
    EXPECT_EQ(0, Counted::Live());
}

// Fault: SessionData still queued for the meeting thread when its link was destroyed were never deleted.
TEST_F(ServerLink, DataStillQueuedWhenTheLinkGoesIsDeleted) {
    DeliveryLog log;
    RV_UINT16 server_session = Open(log);
    ASSERT_NE(0, server_session);
    MeetingThreadProbe probe(&env.meeting);
    probe.Hold();
    for (int i = 0; i < 3; ++i) SendToClient(server_session, "queued");
    ASSERT_TRUE(linktest::Eventually([&] { return link->PendingCount() == 3; }));
    // Each queued SessionData keeps its payload alive, so three waiting posts mean three live
    // objects.
    EXPECT_EQ(3, Counted::Live());
    // Starts at a value that the count cannot have, so the test fails if the callback does not
    // run.
    int live_after_release = -1;
    probe.Release([&] {
        link->Closed();
        link.reset();
        // Read directly after reset, so the queued data must be gone by the time the link's
        // destructor returns and not when the posts run later.
        live_after_release = Counted::Live();
    });
    EXPECT_EQ(0, live_after_release);
    MeetingThreadProbe after(&env.meeting);
    after.Thread();  // the meeting thread has run past the orphaned posts
    for (const Delivery& d : log.All()) EXPECT_NE(SESSION_EVENT_DATA, d.type);
}

// Fault: a SessionData whose post to the meeting dispatcher failed was leaked.
TEST_F(ServerLink, DataWhosePostFailsIsDeleted) {
    DeliveryLog log;
    RV_UINT16 server_session = Open(log);
    ASSERT_NE(0, server_session);
    // The reader's call count runs on across tests, so the three calls expected here are measured
    // from this starting value.
    const int reads = linktest::ReaderCalls().load();
    // Stopped after Open has seen the creation event, so the posts that fail are those of the
    // three commands below.
    env.meeting.StopDispatch();
    for (int i = 0; i < 3; ++i) SendToClient(server_session, "lost");
    // Three more reader calls prove that the commands were received and turned into payloads, so
    // what is lost is lost at the post and not before it.
    ASSERT_TRUE(linktest::Eventually([&] { return linktest::ReaderCalls().load() == reads + 3; }));
    ASSERT_TRUE(linktest::Eventually([&] { return env.client->Outstanding() == 0 && Counted::Live() == 0; }));
    EXPECT_EQ(0u, link->PendingCount());
    for (const Delivery& d : log.All()) EXPECT_NE(SESSION_EVENT_DATA, d.type);
}

// Fault: the link called its handler in place; a handler that re-created its link replaced itself while running.
TEST_F(ServerLink, HandlerMayRecreateItsOwnLink) {
    DeliveryLog second;
    // Written by the handler on the meeting thread and read by the test thread, hence atomic.
    std::atomic<RV_UINT32> new_session{0};
    DeliveryLog first;
    auto handler = [&](int type, SessionData* data) {
        first.Record(type, data);
        if (type == SESSION_EVENT_DATA) {
            std::string big(4096, 'x');  // captured state the old handler must still own while it runs
            // Create gives the link a new handler while the old one is still running, so the old
            // one has to stay alive until it returns.
            new_session =
                link->Create(env.server.Link().c_str(), SESSIONTYPE_RELIABLE, kMeetingServerApp, second.Handler());
            EXPECT_EQ(4096u, big.size());
        }
    };
    ASSERT_NE(0u, link->Create(env.server.Link().c_str(), SESSIONTYPE_RELIABLE, kMeetingServerApp, handler));
    ASSERT_TRUE(first.WaitForType(SESSION_EVENT_CREATED));
    RV_UINT16 server_session = env.server.WaitForSession(kMeetingServerApp);
    ASSERT_NE(0, server_session);
    SendToClient(server_session, "again");
    // This event is delivered on the meeting thread after the first handler has returned, so
    // new_session has been stored by the time it is compared.
    ASSERT_TRUE(second.WaitForType(SESSION_EVENT_CREATED));
    EXPECT_EQ(new_session.load(), link->GetSessionID());
    EXPECT_EQ(new_session.load(), second.All().front().session);
    EXPECT_TRUE(first.WaitForType(SESSION_EVENT_DATA));
}

TEST_F(ServerLink, RefusedAndMalformedCommandsAreDroppedAndTheirEventsFreed) {
    DeliveryLog log;
    RV_UINT16 server_session = Open(log);
    ASSERT_NE(0, server_session);
    // Sent raw because Pack would not build such frames: a type byte without text, an unknown
    // type, a zlib header followed by rubbish, and a well-formed element whose root is not cmd.
    const std::vector<std::vector<RV_UINT8>> broken = {
        {XML_PACK_PLAIN},
        {7, '<', 'c', 'm', 'd', '/', '>'},
        {XML_PACK_ZLIB, 0x78, 0x9C, 0x01, 0x02},
        {XML_PACK_PLAIN, '<', 'm', 's', 'g', ' ', 'i', 'd', '=', '"', '1', '"', '/', '>'},
    };
    for (const auto& bytes : broken) ASSERT_TRUE(env.server.SendRaw(server_session, bytes));
    // This frame is sound, but 6618 is an id that the meeting process refuses.
    auto refused = MakeCommand(6618, {{"Value", "x"}});
    ASSERT_TRUE(env.server.Send(server_session, *refused));
    auto unread = MakeCommand(kCommand);  // the reader yields nothing without "Value"
    ASSERT_TRUE(env.server.Send(server_session, *unread));
    // A valid command sent last on the same session works as a marker: once it arrives, everything
    // sent before it has been dealt with.
    SendToClient(server_session, "last");
    // Calling back() needs at least one delivery, and Open has already waited for the creation
    // event.
    ASSERT_TRUE(log.WaitFor([](const std::vector<Delivery>& v) { return v.back().type == SESSION_EVENT_DATA; }));
    std::vector<Delivery> all = log.All();
    // The creation event and the marker; none of the six commands before it reached the handler.
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ("last", all[1].value);
    ASSERT_TRUE(linktest::Eventually([&] { return env.client->Outstanding() == 0; }));
    EXPECT_EQ(env.client->Handed(), env.client->Freed());
}

TEST_F(ServerLink, ServerCloseArrivesAsAnEventWithoutData) {
    DeliveryLog log;
    RV_UINT16 server_session = Open(log);
    ASSERT_NE(0, server_session);
    env.server.Close(server_session);
    ASSERT_TRUE(log.WaitForType(SESSION_EVENT_CLOSED));
    // Covers the creation as well as the close: neither carries a command id or a payload.
    for (const Delivery& d : log.All()) {
        EXPECT_EQ(0u, d.command);
        EXPECT_FALSE(d.has_payload);
    }
}

TEST(ServerLinkInit, RefusesMissingPartsAndStaysInert) {
    ServerMsgProcessor link(new MeetingServerEventProcess());
    commonutil::MessageDispatcher dispatcher;
    // The dispatcher is valid, so the refusal is due to the missing transport and factory.
    EXPECT_FALSE(link.Init(nullptr, nullptr, &dispatcher));
    // A return of 0 means that no session was made. After a failed Init, Create gives that answer
    // instead of trying to connect.
    EXPECT_EQ(0u, link.Create("TCP:127.0.0.1:1;", SESSIONTYPE_RELIABLE, 11, nullptr));
    EXPECT_EQ(0u, link.GetSessionID());
    // The writer would agree to send, so the false result comes from the missing session.
    EXPECT_FALSE(link.SendSessionData([](TiXmlElement*) { return true; }));
}

}  // namespace
