// A reliable TCP session whose connection breaks: the relay between the two
// endpoints cuts it mid-stream, then lets the reconnection through, refuses
// it, or lets it run out of budget.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "RelayedPair.h"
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

struct RelayedPair : reconnecttest::RelayedPair {
    RelayedPair() : reconnecttest::RelayedPair(kApp) {}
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

    EXPECT_TRUE(p.serverEvents.WaitFor(
        p.serverId,
        [&](const std::vector<Received>& v) {
            return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >=
                   static_cast<long>(sentUp);
        },
        20000));
    EXPECT_TRUE(p.clientEvents.WaitFor(
        p.clientId,
        [&](const std::vector<Received>& v) {
            return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >=
                   static_cast<long>(sentDown);
        },
        20000));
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

// The peer's resend after a reconnection opens with an acknowledgement of
// what it has received; the data written behind it arrives in the same read.
// The accepted session must take the new connection on that read and deliver
// the data, not drop the read as one from a foreign socket.
// Plays a reconnecting client over a raw socket: the reconnect request, then
// the resend (an acknowledgement and message 1). firstWrite > 0 sends that
// many bytes of the resend alone before the rest, so the server's first read
// on the new connection is that short.
void ReconnectByHandAndResend(size_t firstWrite) {
    RelayedPair p;
    ASSERT_TRUE(p.Open());
    ASSERT_TRUE(SendAll(p.client, p.clientId, Numbered(0)));
    ASSERT_TRUE(SendAll(p.server, p.serverId, Numbered(0)));
    ASSERT_TRUE(p.serverEvents.WaitFor(p.serverId, [](const std::vector<Received>& v) {
        return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >= 1;
    }));
    ASSERT_TRUE(p.clientEvents.WaitFor(p.clientId, [](const std::vector<Received>& v) {
        return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >= 1;
    }));

    // The client's reconnect request is kept by the relay, and the test plays
    // the reconnecting client with it, straight to the server.
    std::mutex lock;
    std::condition_variable captured;
    std::vector<uint8_t> rereq;
    p.relay.SetMode(TcpRelay::Mode::Answer);
    p.relay.SetAnswer(tamblin::kRereqSize, [&](const std::vector<uint8_t>& req) {
        std::lock_guard<std::mutex> g(lock);
        if (rereq.empty()) rereq.assign(req.begin(), req.begin() + tamblin::kRereqSize);
        captured.notify_all();
        return std::vector<uint8_t>();
    });
    p.relay.CutAll();
    ASSERT_TRUE(p.serverEvents.WaitForEvent(p.serverId, SESSION_EVENT_DISCONNECTED));
    {
        std::unique_lock<std::mutex> g(lock);
        ASSERT_TRUE(captured.wait_for(g, std::chrono::seconds(20), [&] { return !rereq.empty(); }));
    }
    ASSERT_EQ(rereq[tamblin::kOffTypeVersion] >> 4, tamblin::SESSION_PACKET_REREQ);
    ASSERT_EQ(rereq[tamblin::kOffRereqFlags] >> 4, 0) << "the data below is written without security";

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(p.port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    ASSERT_EQ(send(fd, rereq.data(), rereq.size(), 0), static_cast<ssize_t>(rereq.size()));
    uint8_t ack[tamblin::kAckSize] = {};
    size_t got = 0;
    while (got < sizeof(ack)) {
        const ssize_t n = recv(fd, ack + got, sizeof(ack) - got, 0);
        ASSERT_GT(n, 0) << "the server answers the reconnect request";
        got += static_cast<size_t>(n);
    }
    ASSERT_EQ(ack[tamblin::kOffAckFlags] & 0x0F, tamblin::kAckAccepted);

    // One write: the acknowledgement of the server's message 0, then message 1.
    const uint8_t version = rereq[tamblin::kOffTypeVersion] & 0x0F;
    const std::vector<BYTE> message = Numbered(1);
    std::vector<uint8_t> wire(tamblin::kDataAckSize + tamblin::kDataReliableHeaderSize + message.size(), 0);
    uint8_t* dataAck = wire.data();
    tamblin::WriteU16(dataAck + tamblin::kOffSize, tamblin::kDataAckSize);
    dataAck[tamblin::kOffDstSession] = rereq[tamblin::kOffDstSession];
    dataAck[tamblin::kOffDstSession + 1] = rereq[tamblin::kOffDstSession + 1];
    dataAck[tamblin::kOffTypeVersion] = static_cast<uint8_t>(tamblin::SESSION_PACKET_DATAACK << 4 | version);
    dataAck[tamblin::kOffDataAckFlags] = tamblin::kDataAckCumulative;
    tamblin::WriteU16(dataAck + tamblin::kOffDataAckSeqnum, 0);
    uint8_t* data = dataAck + tamblin::kDataAckSize;
    tamblin::WriteU16(data + tamblin::kOffSize,
                      static_cast<RV_UINT16>(tamblin::kDataReliableHeaderSize + message.size()));
    data[tamblin::kOffDstSession] = rereq[tamblin::kOffDstSession];
    data[tamblin::kOffDstSession + 1] = rereq[tamblin::kOffDstSession + 1];
    data[tamblin::kOffTypeVersion] = static_cast<uint8_t>(tamblin::SESSION_PACKET_DATA << 4 | version);
    tamblin::WriteU16(data + tamblin::kOffDataSeqnum, 1);
    memcpy(data + tamblin::kDataReliableHeaderSize, message.data(), message.size());
    if (firstWrite > 0 && firstWrite < wire.size()) {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        ASSERT_EQ(send(fd, wire.data(), firstWrite, 0), static_cast<ssize_t>(firstWrite));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(send(fd, wire.data() + firstWrite, wire.size() - firstWrite, 0),
                  static_cast<ssize_t>(wire.size() - firstWrite));
    } else {
        ASSERT_EQ(send(fd, wire.data(), wire.size(), 0), static_cast<ssize_t>(wire.size()));
    }

    EXPECT_TRUE(p.serverEvents.WaitForEvent(p.serverId, SESSION_EVENT_RECONNECTED, 10000));
    EXPECT_TRUE(p.serverEvents.WaitFor(
        p.serverId,
        [](const std::vector<Received>& v) {
            return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >=
                   2;
        },
        10000));
    EXPECT_TRUE(AllOnceInOrder(p.serverEvents.Data(p.serverId), 2));
    close(fd);
}

TEST(SessionReconnect, AReconnectionWhoseFirstReadStartsWithADataAcknowledgementDeliversTheDataBehindIt) {
    ReconnectByHandAndResend(0);
}

// Fault: a first read shorter than a packet header on the accepted
// connection was dropped, breaking the stream behind it.
TEST(SessionReconnect, AReconnectionWhoseFirstReadIsShorterThanAHeaderDeliversTheDataBehindIt) {
    ReconnectByHandAndResend(3);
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
