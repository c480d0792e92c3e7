// Heartbeats, timeouts, loss of the peer and closing, with the protocol's
// long waits shortened through their settings (the defaults stay).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "LocalEndpoint.h"
#include "protocol/SessionProtocol.h"

using namespace sessiontest;

namespace {

constexpr RV_UINT16 kApp = kPairApp;

// Before any session exists: a 1 s timeout floor, a 1.5 s default timeout,
// checks and heartbeats every 200 ms, loss declared after 800 ms unanswered.
const bool g_shortTimings = [] {
    setenv("TAMBLIN_TIMEOUT_FLOOR_MS", "1000", 1);
    setenv("TAMBLIN_DEFAULT_TIMEOUT_MS", "1500", 1);
    setenv("TAMBLIN_CHECK_INTERVAL_MS", "200", 1);
    setenv("TAMBLIN_HEARTBEAT_INTERVAL_MS", "200", 1);
    setenv("TAMBLIN_FAST_HEARTBEAT_INTERVAL_MS", "100", 1);
    setenv("TAMBLIN_HEARTBEAT_ACK_WAIT_MS", "150", 1);
    setenv("TAMBLIN_HEARTBEAT_FAILED_MS", "800", 1);
    setenv("TAMBLIN_FREE_DELAY_MS", "1000", 1);
    return true;
}();

using Pair = EndpointPair<LocalEndpoint>;

// A plain TCP peer on 127.0.0.1 that speaks only what a test makes it say.
class RawPeer {
public:
    ~RawPeer() {
        if (m_conn >= 0) close(m_conn);
        if (m_listen >= 0) close(m_listen);
    }
    RV_UINT16 Listen() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(m_listen, 4) != 0) return 0;
        socklen_t len = sizeof(a);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }
    bool Accept() {
        m_conn = accept(m_listen, nullptr, nullptr);
        return m_conn >= 0;
    }
    bool Connect(RV_UINT16 port) {
        m_conn = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        return connect(m_conn, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    // Reads exactly n bytes; false on end of stream or after ms.
    bool Read(BYTE* p, size_t n, int ms = 5000) {
        size_t got = 0;
        while (got < n) {
            pollfd f{m_conn, POLLIN, 0};
            if (poll(&f, 1, ms) <= 0) return false;
            const ssize_t r = recv(m_conn, p + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }
    bool Write(const std::vector<BYTE>& b) {
        return send(m_conn, b.data(), b.size(), MSG_NOSIGNAL) == (ssize_t)b.size();
    }
    // True once the other side has closed the connection (everything sent before is skipped).
    bool SeesEndOfStream(int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        BYTE buf[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd f{m_conn, POLLIN, 0};
            if (poll(&f, 1, 100) <= 0) continue;
            const ssize_t r = recv(m_conn, buf, sizeof(buf), 0);
            if (r <= 0) return true;
        }
        return false;
    }

private:
    int m_listen = -1;
    int m_conn = -1;
};

std::vector<BYTE> Answer(RV_UINT16 dst, RV_UINT16 src) {
    std::vector<BYTE> b(10, 0);
    tamblin::WriteU16(b.data(), 10);
    tamblin::WriteU16(b.data() + 2, dst);
    b[4] = 0x23;
    b[5] = 0x00;
    tamblin::WriteU16(b.data() + 6, src);
    return b;
}

std::vector<BYTE> Request(RV_UINT16 src, RV_UINT16 app, std::vector<BYTE> offered) {
    std::vector<BYTE> b(10 + offered.size(), 0);
    tamblin::WriteU16(b.data(), static_cast<RV_UINT16>(b.size()));
    b[4] = 0x13;
    b[5] = static_cast<BYTE>(offered.size() << 4);  // reliable
    tamblin::WriteU16(b.data() + 6, app);
    tamblin::WriteU16(b.data() + 8, src);
    std::copy(offered.begin(), offered.end(), b.begin() + 10);
    return b;
}

TEST(SessionLifecycle, HeartbeatsKeepAnIdleSessionOpenPastItsTimeout) {
    // What is under test is the receive timeout, not the loss of a peer: a
    // loaded machine can hold back heartbeats for the file's short 800 ms, so
    // these two endpoints declare a loss only after a minute.
    setenv("TAMBLIN_HEARTBEAT_FAILED_MS", "60000", 1);
    Pair p;
    setenv("TAMBLIN_HEARTBEAT_FAILED_MS", "800", 1);
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    // One message each way: an accepted session must hear data once.
    const auto m = Pattern(10, 1);
    ASSERT_EQ(p.client.Send(c, m.data(), 10), S_OK);
    ASSERT_EQ(p.server.Send(s, m.data(), 10), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));  // well past the 1.5 s timeout
    SESSIONINFO info{};
    ASSERT_EQ(p.client.GetSessionInfo(c, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_CREATED);
    ASSERT_EQ(p.server.GetSessionInfo(s, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_CREATED);
    EXPECT_EQ(p.clientEvents.Count(c, SESSION_EVENT_DISCONNECTED), 0u);
    EXPECT_EQ(p.serverEvents.Count(s, SESSION_EVENT_DISCONNECTED), 0u);
}

TEST(SessionLifecycle, APeerThatStopsAnsweringIsReportedLostAndItsConnectionClosed) {
    Drained<LocalEndpoint> one;
    LocalEndpoint& client = one.endpoint;
    Collector& events = one.events;
    RawPeer peer;
    const RV_UINT16 port = peer.Listen();
    ASSERT_NE(port, 0);
    const RV_UINT16 c = client.CreateSession(TcpLink(port).c_str(), SESSIONTYPE_RELIABLE, kApp, events.Notify());
    ASSERT_NE(c, 0);
    ASSERT_TRUE(peer.Accept());
    BYTE req[13];
    ASSERT_TRUE(peer.Read(req, sizeof(req)));
    EXPECT_EQ(req[4], 0x13);
    ASSERT_TRUE(peer.Write(Answer(c, 77)));
    ASSERT_TRUE(events.WaitForEvent(c, SESSION_EVENT_CREATED));
    // The peer reads heartbeats but never answers them.
    ASSERT_TRUE(events.WaitForEvent(c, SESSION_EVENT_DISCONNECTED, 5000));
    EXPECT_TRUE(peer.SeesEndOfStream(3000));
    // The lost connection is closed and the session goes on reconnecting
    // within its budget; it is not closed yet.
    SESSIONINFO info{};
    ASSERT_EQ(client.GetSessionInfo(c, &info), S_OK);
    EXPECT_EQ(info.state, SESSION_RECONNECTING);
    EXPECT_EQ(events.Count(c, SESSION_EVENT_CLOSED), 0u);
}

TEST(SessionLifecycle, AnAcceptedSessionWithoutDataClosesItselfAndItsConnection) {
    Pair p;
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(p.port));
    ASSERT_TRUE(peer.Write(Request(5, kApp, {0, 1, 2})));
    BYTE ack[10];
    ASSERT_TRUE(peer.Read(ack, sizeof(ack)));
    EXPECT_EQ(ack[5] & 0x0F, 0);
    const RV_UINT16 s = p.serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED);
    ASSERT_NE(s, 0);
    // The peer answers every heartbeat, so only the missing data ends it.
    const RV_UINT16 server = tamblin::ReadU16(ack + 6);
    std::atomic<bool> ended{false};
    std::thread answering([&] {
        BYTE h[5];
        while (peer.Read(h, sizeof(h), 4000)) {
            if ((h[4] >> 4) == tamblin::SESSION_PACKET_HEARTBEAT) {
                std::vector<BYTE> a(5, 0);
                tamblin::WriteU16(a.data(), 5);
                tamblin::WriteU16(a.data() + 2, server);
                a[4] = 0x93;
                peer.Write(a);
            }
        }
        ended = true;
    });
    EXPECT_TRUE(p.serverEvents.WaitForEvent(s, SESSION_EVENT_CLOSED, 6000));
    EXPECT_EQ(p.serverEvents.Count(s, SESSION_EVENT_DISCONNECTED), 0u);
    answering.join();
    EXPECT_TRUE(ended);
}

TEST(SessionLifecycle, ARequestWithoutTheApplicationsSecurityTypeIsRefused) {
    Drained<LocalEndpoint> one;
    LocalEndpoint& server = one.endpoint;
    Collector& events = one.events;
    const RV_UINT16 port = server.Listen();
    server.RegisterApplication(kApp, events.Notify(), 2);
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(peer.Write(Request(5, kApp, {0, 1})));
    BYTE ack[10];
    ASSERT_TRUE(peer.Read(ack, sizeof(ack)));
    EXPECT_EQ(ack[4], 0x23);
    EXPECT_EQ(ack[5] & 0x0F, 0x0F);
    EXPECT_EQ(tamblin::ReadU16(ack + 6), 0);
    EXPECT_TRUE(peer.SeesEndOfStream(3000));
}

TEST(SessionLifecycle, CloseOnOneSideGivesClosedOnTheOther) {
    Pair p;
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    ASSERT_EQ(p.client.CloseSession(c), S_OK);
    EXPECT_TRUE(p.serverEvents.WaitForEvent(s, SESSION_EVENT_CLOSED, 5000));
    EXPECT_EQ(p.clientEvents.Count(c, SESSION_EVENT_CLOSED), 0u);
    EXPECT_EQ(p.client.Send(c, reinterpret_cast<const BYTE*>("x"), 1), E_FAIL);
}

TEST(SessionLifecycle, CloseSessionDiscardsQueuedEvents) {
    Pair p;
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    p.serverEvents.SetPaused(true);
    for (unsigned i = 0; i < 20; ++i) ASSERT_EQ(p.client.Send(c, Pattern(100, i).data(), 100), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(p.server.CloseSession(s), S_OK);
    EXPECT_EQ(p.server.GetEvent(s), nullptr);
    p.serverEvents.SetPaused(false);
    EXPECT_EQ(p.serverEvents.DataCount(s), 0u);
    EXPECT_TRUE(p.clientEvents.WaitForEvent(c, SESSION_EVENT_CLOSED, 5000));
}

}  // namespace
