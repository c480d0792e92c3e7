// A reliable TCP session whose connection breaks: the relay between the two
// endpoints cuts it mid-stream, then lets the reconnection through, refuses
// it, or lets it run out of budget.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "../sessions/LocalEndpoint.h"
#include "TcpRelay.h"
#include "TestLog.h"
#include "protocol/SessionProtocol.h"

using namespace sessiontest;
using tamblin_test::TcpRelay;

namespace {

reconnecttest::LogToStderr g_log;
constexpr RV_UINT16 kApp = 20;
constexpr size_t kMessageSize = 1200;

std::vector<BYTE> Numbered(RV_UINT32 n) {
    std::vector<BYTE> m = Pattern(kMessageSize, n);
    memcpy(m.data(), &n, sizeof(n));
    return m;
}

// Every message exactly once and in order: the numbers run 0..count-1.
::testing::AssertionResult AllOnceInOrder(const std::vector<std::vector<BYTE>>& got, RV_UINT32 count) {
    if (got.size() != count) return ::testing::AssertionFailure() << got.size() << " messages, expected " << count;
    for (RV_UINT32 i = 0; i < count; ++i) {
        if (got[i] != Numbered(i)) return ::testing::AssertionFailure() << "message " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

std::vector<RV_INT32> StateEvents(const std::vector<Received>& events) {
    std::vector<RV_INT32> out;
    for (auto& e : events)
        if (e.type != SESSION_EVENT_DATA && e.type != SESSION_EVENT_WRITABLE) out.push_back(e.type);
    return out;
}

// The peer's refusal of a reconnect request, built from the request itself.
std::vector<uint8_t> RefuseRereq(const std::vector<uint8_t>& req) {
    std::vector<uint8_t> ack(tamblin::kAckSize, 0);
    tamblin::WriteU16(ack.data() + tamblin::kOffSize, tamblin::kAckSize);
    ack[tamblin::kOffDstSession] = req[tamblin::kOffRereqSrcSession];
    ack[tamblin::kOffDstSession + 1] = req[tamblin::kOffRereqSrcSession + 1];
    ack[tamblin::kOffTypeVersion] = tamblin::kAckTypeVersion;
    ack[tamblin::kOffAckFlags] = static_cast<uint8_t>((req[tamblin::kOffRereqFlags] & 0xF0) | 0x0F);
    ack[tamblin::kOffAckSrcSession] = req[tamblin::kOffDstSession];
    ack[tamblin::kOffAckSrcSession + 1] = req[tamblin::kOffDstSession + 1];
    return ack;
}

struct RelayedPair {
    RelayedPair() : serverEvents(&server), clientEvents(&client) {
        port = server.Listen();
        server.RegisterApplication(kApp, serverEvents.Notify(), 0);
        relay.Start(port);
    }
    bool Open() {
        clientId = client.CreateSession(TcpLink(relay.Port()).c_str(), SESSIONTYPE_RELIABLE, kApp,
                                        clientEvents.Notify());
        if (!clientId || !clientEvents.WaitForEvent(clientId, SESSION_EVENT_CREATED)) return false;
        serverId = serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED);
        return serverId != 0;
    }
    // The collectors outlive the endpoints, whose threads call them back.
    Collector serverEvents;
    Collector clientEvents;
    LocalEndpoint server;
    LocalEndpoint client;
    TcpRelay relay;
    RV_UINT16 port = 0;
    RV_UINT16 clientId = 0;
    RV_UINT16 serverId = 0;
};

}  // namespace

TEST(SessionReconnect, CutMidStreamReconnectsAndDeliversEveryMessageOnceInOrder) {
    RelayedPair p;
    ASSERT_NE(p.port, 0);
    ASSERT_TRUE(p.Open());

    // Cut inside a packet, while the stream runs both ways.
    p.relay.CutAfterClientBytes(150 * kMessageSize + 333);
    RV_UINT32 sentUp = 0, sentDown = 0;
    for (; sentUp < 300; ++sentUp) ASSERT_TRUE(SendAll(p.client, p.clientId, Numbered(sentUp)));
    for (; sentDown < 100; ++sentDown) ASSERT_TRUE(SendAll(p.server, p.serverId, Numbered(sentDown)));
    ASSERT_TRUE(p.clientEvents.WaitForEvent(p.clientId, SESSION_EVENT_DISCONNECTED));
    ASSERT_TRUE(p.serverEvents.WaitForEvent(p.serverId, SESSION_EVENT_DISCONNECTED));

    // Sent during the break: kept and delivered after it.
    for (; sentUp < 400; ++sentUp) ASSERT_TRUE(SendAll(p.client, p.clientId, Numbered(sentUp)));
    for (; sentDown < 150; ++sentDown) ASSERT_TRUE(SendAll(p.server, p.serverId, Numbered(sentDown)));

    ASSERT_TRUE(p.clientEvents.WaitForEvent(p.clientId, SESSION_EVENT_RECONNECTED, 20000));
    ASSERT_TRUE(p.serverEvents.WaitForEvent(p.serverId, SESSION_EVENT_RECONNECTED, 20000));
    for (; sentUp < 500; ++sentUp) ASSERT_TRUE(SendAll(p.client, p.clientId, Numbered(sentUp)));
    for (; sentDown < 200; ++sentDown) ASSERT_TRUE(SendAll(p.server, p.serverId, Numbered(sentDown)));

    EXPECT_TRUE(p.serverEvents.WaitFor(p.serverId, [&](const std::vector<Received>& v) {
        return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >=
               static_cast<long>(sentUp);
    }, 20000));
    EXPECT_TRUE(p.clientEvents.WaitFor(p.clientId, [&](const std::vector<Received>& v) {
        return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >=
               static_cast<long>(sentDown);
    }, 20000));
    // Late duplicates would arrive after the count is reached.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(AllOnceInOrder(p.serverEvents.Data(p.serverId), sentUp));
    EXPECT_TRUE(AllOnceInOrder(p.clientEvents.Data(p.clientId), sentDown));

    const std::vector<RV_INT32> clientStates = {SESSION_EVENT_CREATED, SESSION_EVENT_DISCONNECTED,
                                                SESSION_EVENT_RECONNECTED};
    const std::vector<RV_INT32> serverStates = {SESSION_EVENT_ACCEPTED, SESSION_EVENT_DISCONNECTED,
                                                SESSION_EVENT_RECONNECTED};
    EXPECT_EQ(StateEvents(p.clientEvents.Events(p.clientId)), clientStates);
    EXPECT_EQ(StateEvents(p.serverEvents.Events(p.serverId)), serverStates);
    SESSIONINFO info{};
    ASSERT_EQ(p.client.GetSessionInfo(p.clientId, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_CREATED);
    EXPECT_EQ(p.relay.AcceptedCount(), 2u) << "one connection, one reconnection";
}

TEST(SessionReconnect, ARefusedReconnectionClosesTheSession) {
    RelayedPair p;
    ASSERT_TRUE(p.Open());
    ASSERT_TRUE(SendAll(p.client, p.clientId, Numbered(0)));
    ASSERT_TRUE(p.serverEvents.WaitFor(p.serverId, [](const std::vector<Received>& v) { return v.size() >= 2; }));

    p.relay.SetMode(TcpRelay::Mode::Answer);
    p.relay.SetAnswer(tamblin::kRereqSize, RefuseRereq);
    p.relay.CutAll();
    ASSERT_TRUE(p.clientEvents.WaitForEvent(p.clientId, SESSION_EVENT_DISCONNECTED));
    // A refusal ends the reconnection at once, well inside the budget.
    ASSERT_TRUE(p.clientEvents.WaitForEvent(p.clientId, SESSION_EVENT_CLOSED, 10000));
    const std::vector<RV_INT32> states = {SESSION_EVENT_CREATED, SESSION_EVENT_DISCONNECTED, SESSION_EVENT_CLOSED};
    EXPECT_EQ(StateEvents(p.clientEvents.Events(p.clientId)), states);
    EXPECT_EQ(p.client.Send(p.clientId, Numbered(1).data(), kMessageSize), E_FAIL);
}

TEST(SessionReconnect, AReconnectionThatFindsNoPeerWithinItsBudgetClosesTheSession) {
    // A lower timeout floor lets the session take a 1 s timeout, which gives
    // a reliable session the shortest budget there is: 10 s.
    setenv("TAMBLIN_TIMEOUT_FLOOR_MS", "1000", 1);
    RelayedPair p;
    unsetenv("TAMBLIN_TIMEOUT_FLOOR_MS");
    ASSERT_TRUE(p.Open());
    p.relay.SetMode(TcpRelay::Mode::Close);
    const RV_UINT32 timeout = 1000;
    ASSERT_EQ(p.client.SetSessionParam(p.clientId, 4112, reinterpret_cast<const char*>(&timeout), 4), S_OK);
    const auto cut = std::chrono::steady_clock::now();
    p.relay.CutAll();
    ASSERT_TRUE(p.clientEvents.WaitForEvent(p.clientId, SESSION_EVENT_DISCONNECTED));
    ASSERT_TRUE(p.clientEvents.WaitForEvent(p.clientId, SESSION_EVENT_CLOSED, 30000));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cut);
    EXPECT_GE(took.count(), 9000) << "the reconnection kept trying for its budget";
    EXPECT_GE(p.relay.AcceptedCount(), 3u) << "the first connection and at least two attempts";
    const std::vector<RV_INT32> states = {SESSION_EVENT_CREATED, SESSION_EVENT_DISCONNECTED, SESSION_EVENT_CLOSED};
    EXPECT_EQ(StateEvents(p.clientEvents.Events(p.clientId)), states);
}
