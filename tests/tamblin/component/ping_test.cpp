// Server selection by session ping on 127.0.0.1: the listening side answers,
// the round trip is measured and cached, and only the pinged address and
// port may answer for a server.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "TamblinTestEnv.h"
#include "config/CGlobalConfig.h"
#include "protocol/SessionProtocol.h"
#include "wbaselib/WTime.h"

using namespace tamtest;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Framework);

constexpr RV_UINT32 kUdp = SESSION_ADDR_UDP;

std::string UdpLink(RV_UINT16 port) { return "UDP:127.0.0.1:" + std::to_string(port) + ";"; }

// The size is tested first, so an empty result from a timed-out Receive is never indexed. The type
// sits in the upper bits of its byte, and the shift drops the version below it.
bool IsPing(const std::vector<BYTE>& d) {
    return d.size() == tamblin::kPingSize &&
           (d[tamblin::kOffTypeVersion] >> tamblin::kTypeShift) == tamblin::SESSION_PACKET_PING;
}

// The reply a server gives to a ping: same address and time stamp, type 8.
std::vector<BYTE> ReplyTo(const std::vector<BYTE>& ping) {
    std::vector<BYTE> rep(ping);
    // Replacing this one byte sets type and version together. The rest stays as received, because
    // the selector computes the round trip from its own returned time stamp.
    rep[tamblin::kOffTypeVersion] = tamblin::kPingRepTypeVersion;
    return rep;
}

class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, m_config.Init(Framework::Factory(), TRUE));
        // A port of 0 would mean that the selector has no socket to ping from, and the tests below
        // would wait in vain.
        ASSERT_NE(0, Selector().GetPingPort());
    }
    void TearDown() override { m_config.Release(); }

    CServerSelector& Selector() { return m_config.m_ServerSelector; }
    RV_UINT32 Cached(RV_UINT16 port) {
        return Selector().GetCachedPingValue(SESSIONSRVADDRITEM{Loopback(), port, SESSION_ADDR_UDP});
    }
    // A sort blocks until its ping is answered, so it runs on its own thread while the test plays
    // the server. A deferred launch would send no ping before get(). The link is captured by value
    // because callers pass a temporary.
    std::future<std::vector<ServerAddrItem>> SortLater(const std::string& link) {
        return std::async(std::launch::async, [this, link] {
            std::vector<ServerAddrItem> out;
            Selector().ParseAndSortServer(link.c_str(), out, kUdp, TRUE);
            return out;
        });
    }

    CGlobalConfig m_config;
};

TEST_F(Selection, ListeningComponentAnswersThePingAndTheRoundTripIsMeasured) {
    ComRef<ITamblin2> server(CreateTamblin());
    ASSERT_EQ(S_OK, server->Start(TRUE));
    const RV_UINT16 port = FreePort();
    ASSERT_NE(0u, server->AddUdpListen2(Loopback(), port, TRUE));

    const RV_UINT32 start = WBASELIB::GetTickCount();
    std::vector<ServerAddrItem> out;
    ASSERT_TRUE(Selector().ParseAndSortServer(UdpLink(port).c_str(), out, kUdp, TRUE));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(port, out[0].addr.wPort);
    // Measured, not the 2 s that an unanswered ping counts as.
    EXPECT_LT(Cached(port), kPingTimeoutValue);
    // An unanswered ping would hold the sort for about 2000 ms, so staying below 1900 shows that
    // the reply ended the wait.
    EXPECT_LT(WBASELIB::GetTickCount() - start, 1900u);
}

TEST_F(Selection, ForgedReplyFromAnotherPortIsIgnored) {
    UdpPeer server;
    UdpPeer forger;
    auto sort = SortLater(UdpLink(server.Port()));

    RV_UINT16 selectorPort = 0;
    // Receive also gives the sender's port, which is where a reply has to go.
    std::vector<BYTE> ping = server.Receive(1000, &selectorPort);
    ASSERT_TRUE(IsPing(ping));
    EXPECT_EQ(Selector().GetPingPort(), selectorPort);
    // Someone else answers at once in the server's name...
    forger.SendTo(ReplyTo(ping), selectorPort);
    EXPECT_EQ(std::future_status::timeout, sort.wait_for(std::chrono::milliseconds(300)));
    // The forged reply must not end the wait and must not leave a value in the cache either.
    EXPECT_EQ(kPingNoResult, Cached(server.Port()));
    // ...and only the server's own, later reply counts.
    server.SendTo(ReplyTo(ping), selectorPort);
    // 300 ms have passed already and at most 1500 follow, 1800 in all. That is below the 2000 ms
    // timeout, so a ready sort was ended by the reply.
    ASSERT_EQ(std::future_status::ready, sort.wait_for(std::chrono::milliseconds(1500)));
    EXPECT_EQ(1u, sort.get().size());
    // The true reply left at least 300 ms after the ping. The limit of 250 allows for coarse clock
    // ticks, yet a value taken from the immediate forged reply would fall below it.
    EXPECT_GE(Cached(server.Port()), 250u);
    EXPECT_LT(Cached(server.Port()), kPingTimeoutValue);
}

TEST_F(Selection, ReplyWithAStrangeTimeStampNeverReadsAsNoResult) {
    UdpPeer server;
    auto sort = SortLater(UdpLink(server.Port()));
    RV_UINT16 selectorPort = 0;
    std::vector<BYTE> ping = server.Receive(1000, &selectorPort);
    ASSERT_TRUE(IsPing(ping));
    std::vector<BYTE> rep = ReplyTo(ping);
    // A time stamp from the future would give a huge round trip.
    tamblin::WriteU32(&rep[tamblin::kOffPingTimeStamp], WBASELIB::GetTickCount() + 100000);
    server.SendTo(rep, selectorPort);
    ASSERT_EQ(std::future_status::ready, sort.wait_for(std::chrono::milliseconds(1500)));
    // Now minus a stamp 100000 ms ahead wraps in 32 bits to about 4294867296. The cache must hold
    // the timeout value instead, so it cannot be confused with the marker for no result.
    EXPECT_EQ(kPingTimeoutValue, Cached(server.Port()));
}

TEST_F(Selection, UnansweredServerCountsAsTwoSecondsAndIsStillListed) {
    UdpPeer silent;
    const RV_UINT32 start = WBASELIB::GetTickCount();
    std::vector<ServerAddrItem> out;
    ASSERT_TRUE(Selector().ParseAndSortServer(UdpLink(silent.Port()).c_str(), out, kUdp, TRUE));
    // The limit is 10 ms short of two seconds to allow for the tick clock's steps.
    EXPECT_GE(WBASELIB::GetTickCount() - start, 1990u);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(kPingTimeoutValue, Cached(silent.Port()));
}

TEST_F(Selection, MeasuredServerIsNotPingedAgainUntilItsResultIsAnHourOld) {
    UdpPeer server;
    auto sort = SortLater(UdpLink(server.Port()));
    RV_UINT16 selectorPort = 0;
    std::vector<BYTE> ping = server.Receive(1000, &selectorPort);
    ASSERT_TRUE(IsPing(ping));
    server.SendTo(ReplyTo(ping), selectorPort);
    ASSERT_EQ(1u, sort.get().size());
    // Drains pings that are still queued until 100 ms pass in silence; a leftover would be taken
    // for a new ping further down.
    while (!server.Receive(100).empty()) {
    }

    // Sorted from the cache, silently; another port of the same address too.
    std::vector<ServerAddrItem> out;
    ASSERT_TRUE(Selector().ParseAndSortServer(UdpLink(server.Port()).c_str(), out, kUdp, TRUE));
    EXPECT_EQ(1u, out.size());
    EXPECT_TRUE(server.Receive(200).empty());

    // 3600000 ms is one hour. The cached result is made older instead of waiting, and the ping
    // that arrives next proves that it has expired.
    Selector().AgePingCacheForTest(3600000);
    auto again = SortLater(UdpLink(server.Port()));
    ping = server.Receive(1000, &selectorPort);
    ASSERT_TRUE(IsPing(ping));
    server.SendTo(ReplyTo(ping), selectorPort);
    EXPECT_EQ(1u, again.get().size());
}

TEST_F(Selection, UnreachableServerSortsAfterReachableOnes) {
    UdpPeer server;
    // Both items share address and port and differ in type alone, so the order depends on the type
    // and on the reachable mark.
    const std::string link = UdpLink(server.Port()) + "TCP:127.0.0.1:" + std::to_string(server.Port()) + ";";
    auto sort = std::async(std::launch::async, [&] {
        std::vector<ServerAddrItem> out;
        Selector().ParseAndSortServer(link.c_str(), out, kUdp | SESSION_ADDR_TCP, TRUE);
        return out;
    });
    RV_UINT16 selectorPort = 0;
    std::vector<BYTE> ping = server.Receive(1000, &selectorPort);
    ASSERT_TRUE(IsPing(ping));
    server.SendTo(ReplyTo(ping), selectorPort);
    std::vector<ServerAddrItem> out = sort.get();
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(SESSION_ADDR_UDP, out[0].addr.wAddrType);

    // Copied because the next sort overwrites out.
    ServerAddrItem udp = out[0];
    Selector().UpdateAbleConnected(udp, FALSE);
    // No peer replies this time: the round trip is cached, so the sort returns at once. The size
    // is still 2, so the old contents of out were replaced rather than added to.
    Selector().ParseAndSortServer(link.c_str(), out, kUdp | SESSION_ADDR_TCP, TRUE);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(SESSION_ADDR_TCP, out[0].addr.wAddrType);
    EXPECT_EQ(SESSION_ADDR_UDP, out[1].addr.wAddrType);
}

TEST_F(Selection, ComponentParseAndSortHandsOutAnArray) {
    ComRef<ITamblin2> tamblin(CreateTamblin());
    ASSERT_EQ(S_OK, tamblin->Start(TRUE));
    const RV_UINT16 port = FreePort();
    ASSERT_NE(0u, tamblin->AddUdpListen2(Loopback(), port, TRUE));
    SESSIONSRVADDRITEM* items = nullptr;
    EXPECT_EQ(0u, tamblin->ParseAndSortAddrLink(nullptr, kUdp, 0, nullptr, &items));
    EXPECT_EQ(0u, tamblin->ParseAndSortAddrLink(UdpLink(port).c_str(), kUdp, 0, nullptr, nullptr));
    EXPECT_EQ(0u, tamblin->ParseAndSortAddrLink("FTP:127.0.0.1:21", kUdp, 0, nullptr, &items));
    // Each refused call returned 0 and left the output untouched, so a caller can rely on the
    // count.
    EXPECT_EQ(nullptr, items);
    ASSERT_EQ(1u, tamblin->ParseAndSortAddrLink(UdpLink(port).c_str(), kUdp, 0, nullptr, &items));
    ASSERT_NE(nullptr, items);
    EXPECT_EQ(Loopback(), items[0].dwIP);
    EXPECT_EQ(port, items[0].wPort);
    EXPECT_EQ(SESSION_ADDR_UDP, items[0].wAddrType);
    // The component allocated the array, so it has to go back through the component and not
    // through delete or free.
    EXPECT_EQ(S_OK, tamblin->FreeSrvAddrItem(items));
    EXPECT_EQ(S_OK, tamblin->SetPreferAddr(Loopback()));
}

TEST_F(Selection, ReleaseLetsAWaitingSortGo) {
    UdpPeer silent;
    auto sort = SortLater(UdpLink(silent.Port()));
    // Waiting for the ping first makes sure that the sort is really under way when Release comes.
    ASSERT_TRUE(IsPing(silent.Receive(1000)));
    m_config.Release();
    // One second is well under the two-second ping timeout, so a sort that is ready by then was
    // let go by Release.
    EXPECT_EQ(std::future_status::ready, sort.wait_for(std::chrono::milliseconds(1000)));
    // Started again so that TearDown finds the state that SetUp left.
    ASSERT_EQ(S_OK, m_config.Init(Framework::Factory(), TRUE));
}

}  // namespace
