// A half-reliable KCP session whose link goes dead: both ends notice the
// missing heartbeat answers, the opening side sends reconnect requests from
// a new socket, the accepting side moves to where the accepted request came
// from, and the engine delivers every message, those sent during the break
// too, once and in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "LossyUdpRelay.h"
#include "TestLog.h"
#include "TransportEndpoint.h"

using namespace sessiontest;
using reconnecttest::TransportEndpoint;
using tamblin_test::LossyUdpRelay;
using tamblin_test::UdpLinkProfile;

namespace {

// Runs one session through three phases of 100 messages each: over a working relay, while the
// relay drops everything, and after the reconnection. The heartbeat timings are shortened through
// environment variables before the endpoints exist. Client and server ids come from different
// places: CreateSession returns the client's, while the server's is learnt from its accept event.
// At the end the 300 messages are compared by position, and the client's local port is compared
// with the one noted before the break.
reconnecttest::LogToStderr g_log;
constexpr RV_UINT16 kApp = 35;

std::vector<BYTE> Numbered(RV_UINT32 n) {
    std::vector<BYTE> m = Pattern(500, n);
    memcpy(m.data(), &n, sizeof(n));
    return m;
}

// Heartbeats every 200 ms, a connection lost after 800 ms without answers.
struct ShortHeartbeats {
    // The last argument replaces a value that is already set. The destructor removes the variables
    // and does not put earlier values back.
    ShortHeartbeats() {
        setenv("TAMBLIN_HEARTBEAT_INTERVAL_MS", "200", 1);
        setenv("TAMBLIN_FAST_HEARTBEAT_INTERVAL_MS", "100", 1);
        setenv("TAMBLIN_HEARTBEAT_ACK_WAIT_MS", "150", 1);
        setenv("TAMBLIN_HEARTBEAT_FAILED_MS", "800", 1);
        setenv("TAMBLIN_CHECK_INTERVAL_MS", "200", 1);
    }
    ~ShortHeartbeats() {
        for (const char* n :
             {"TAMBLIN_HEARTBEAT_INTERVAL_MS", "TAMBLIN_FAST_HEARTBEAT_INTERVAL_MS", "TAMBLIN_HEARTBEAT_ACK_WAIT_MS",
              "TAMBLIN_HEARTBEAT_FAILED_MS", "TAMBLIN_CHECK_INTERVAL_MS"})
            unsetenv(n);
    }
};

// True once at least count data events are recorded for the session. Extra messages also satisfy
// it, so callers compare the exact number afterwards.
bool WaitData(Collector& c, RV_UINT16 id, size_t count, int ms) {
    return c.WaitFor(
        id,
        [count](const std::vector<Received>& v) {
            return static_cast<size_t>(std::count_if(
                       v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; })) >= count;
        },
        ms);
}

}  // namespace

TEST(KcpSessionReconnect, ADeadLinkReconnectsAndEveryMessageArrivesOnceInOrder) {
    // Declared first, so the variables are set before the endpoints are created and, as locals are
    // destroyed in reverse order, removed after the endpoints are gone.
    ShortHeartbeats timings;
    // Held by pointer so that Ends can destroy the endpoints ahead of the collectors, which are
    // declared later and would otherwise be destroyed first.
    auto serverEp = std::make_unique<TransportEndpoint>();
    auto clientEp = std::make_unique<TransportEndpoint>();
    TransportEndpoint& server = *serverEp;
    TransportEndpoint& client = *clientEp;
    Collector serverEvents(&server);
    Collector clientEvents(&client);
    // The endpoints go first: their threads call the collectors back.
    struct Ends {
        // References to the owning pointers, not copies: resetting them destroys the endpoints
        // themselves and leaves null pointers for the later destructors. As ends is declared after
        // the collectors, this also happens when an ASSERT leaves the test early.
        std::unique_ptr<TransportEndpoint>& a;
        std::unique_ptr<TransportEndpoint>& b;
        ~Ends() {
            a.reset();
            b.reset();
        }
    } ends{clientEp, serverEp};
    const RV_UINT16 port = server.ListenUdp();
    server.RegisterApplication(kApp, serverEvents.Notify(), 0);
    LossyUdpRelay relay;
    ASSERT_TRUE(relay.Start(port, 5));
    const std::string link = "KCP:127.0.0.1:" + std::to_string(relay.Port()) + ";";
    const RV_UINT16 c = client.CreateSession(link.c_str(), SESSIONTYPE_HALFRELIABLE, kApp, clientEvents.Notify());
    ASSERT_TRUE(clientEvents.WaitForEvent(c, SESSION_EVENT_CREATED));
    RV_UINT32 sent = 0;
    for (; sent < 100; ++sent) ASSERT_TRUE(SendAll(client, c, Numbered(sent)));
    const RV_UINT16 s = serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED);
    ASSERT_NE(s, 0);
    // Waits for the first hundred before the link is cut, so the later phases start with nothing
    // outstanding from this one.
    ASSERT_TRUE(WaitData(serverEvents, s, 100, 10000));
    SESSIONINFO before{};
    ASSERT_EQ(client.GetSessionInfo(c, &before), S_OK);

    // The link goes dead both ways.
    UdpLinkProfile dead;
    // A loss of 1.0 drops every datagram, while the sockets at both ends stay open, so neither end
    // gets an explicit sign of the break.
    dead.loss = 1.0;
    relay.SetForward(dead);
    relay.SetBackward(dead);
    ASSERT_TRUE(clientEvents.WaitForEvent(c, SESSION_EVENT_DISCONNECTED, 10000));
    // Messages 100 to 199 must be accepted while nothing can get through, so they have to be kept
    // until the link is back.
    for (; sent < 200; ++sent) ASSERT_TRUE(SendAll(client, c, Numbered(sent))) << "sent during the break";

    // Both directions are restored, since a reconnect request needs its answer to come back as
    // well.
    relay.SetForward(UdpLinkProfile{});
    relay.SetBackward(UdpLinkProfile{});
    ASSERT_TRUE(clientEvents.WaitForEvent(c, SESSION_EVENT_RECONNECTED, 15000));
    ASSERT_TRUE(serverEvents.WaitForEvent(s, SESSION_EVENT_RECONNECTED, 15000));
    for (; sent < 300; ++sent) ASSERT_TRUE(SendAll(client, c, Numbered(sent)));
    ASSERT_TRUE(WaitData(serverEvents, s, sent, 20000)) << serverEvents.DataCount(s);
    // Time for late duplicates to arrive, which would push the count past 300.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto got = serverEvents.Data(s);
    ASSERT_EQ(got.size(), sent);
    for (RV_UINT32 i = 0; i < sent; ++i) ASSERT_EQ(got[i], Numbered(i)) << "message " << i;

    SESSIONINFO after{};
    ASSERT_EQ(client.GetSessionInfo(c, &after), S_OK);
    EXPECT_EQ(after.state, SESSION_CREATED);
    // A different local port shows that the session moved to another socket; if the old one had
    // simply resumed, the ports would be equal.
    EXPECT_NE(after.wLocalPort, before.wLocalPort) << "the reconnection came from a new socket";
}
