// Sessions over UDP and KCP through the seeded lossy relay: a half-reliable
// KCP session delivers every message once and in order whatever the loss,
// an unreliable UDP session delivers what arrives and nothing twice, KCP
// messages wait in the engine while the user's queue is full, and an opened
// session ignores datagrams from anyone but its server.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "LossyUdpRelay.h"
#include "TestLog.h"
#include "TransportEndpoint.h"
#include "protocol/SessionProtocol.h"

using namespace sessiontest;
using reconnecttest::TransportEndpoint;
using tamblin_test::LossyUdpRelay;
using tamblin_test::UdpLinkProfile;

namespace {

// Opens a client and a server session per test, either straight to the server's port or through a
// relay that forwards to it, then sends numbered payloads and judges what the event collectors
// recorded. A message's number fills its first four bytes and also goes into its pattern, so the
// expected content can be rebuilt from the number alone. Relay profiles are set after Open has
// succeeded, which keeps the configured loss away from the opening. Where a count is awaited, the
// wait accepts more than the expected number, so duplicates are caught by the exact comparison
// that follows, not by the wait.
reconnecttest::LogToStderr g_log;
constexpr RV_UINT16 kApp = 31;
constexpr size_t kMessageSize = 1000;

// The number overwrites the first four bytes of the pattern, so size must be at least 4.
std::vector<BYTE> Numbered(RV_UINT32 n, size_t size = kMessageSize) {
    std::vector<BYTE> m = Pattern(size, n);
    memcpy(m.data(), &n, sizeof(n));
    return m;
}

// A message shorter than four bytes yields 0, the same as message 0; a caller that must tell them
// apart has to compare the content or position too.
RV_UINT32 NumberOf(const std::vector<BYTE>& m) {
    RV_UINT32 n = 0;
    if (m.size() >= sizeof(n)) memcpy(&n, m.data(), sizeof(n));
    return n;
}

struct UdpPair : reconnecttest::UdpPair {
    UdpPair() : reconnecttest::UdpPair(kApp) {}
};
using reconnecttest::Link;

::testing::AssertionResult AllOnceInOrder(const std::vector<std::vector<BYTE>>& got, RV_UINT32 count) {
    // The size is compared first, so the loop below can index got up to count - 1, and a lost or
    // extra message is reported as a wrong count.
    if (got.size() != count) return ::testing::AssertionFailure() << got.size() << " messages, expected " << count;
    for (RV_UINT32 i = 0; i < count; ++i) {
        if (got[i] != Numbered(i)) return ::testing::AssertionFailure() << "message " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

// The name becomes the suffix of the test's name, and the one link profile is applied to both
// directions of the relay.
struct LossCase {
    const char* name;
    UdpLinkProfile link;
};

class KcpOverLossyLink : public ::testing::TestWithParam<LossCase> {};

}  // namespace

TEST_P(KcpOverLossyLink, HalfReliableSessionDeliversEveryMessageOnceInOrder) {
    UdpPair p;
    ASSERT_NE(p.port, 0);
    LossyUdpRelay relay;
    // The relay forwards to the server's port, and the client is given the relay's own port below;
    // linking to p.port would bypass the loss.
    ASSERT_TRUE(relay.Start(p.port, 1234));
    ASSERT_TRUE(p.Open(Link("KCP", relay.Port()), SESSIONTYPE_HALFRELIABLE));
    SESSIONINFO info{};
    ASSERT_EQ(p.client.GetSessionInfo(p.clientId, &info), S_OK);
    EXPECT_EQ(info.bTcp, 0);
    relay.SetForward(GetParam().link);
    relay.SetBackward(GetParam().link);

    constexpr RV_UINT32 kCount = 600;
    for (RV_UINT32 i = 0; i < kCount; ++i) {
        ASSERT_TRUE(SendAll(p.client, p.clientId, Numbered(i))) << "message " << i;
        // Pauses after messages 49, 99 and so on up to 599: twelve pauses of 5 ms, so the 600
        // messages do not go out as one burst.
        if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(p.serverEvents.WaitFor(
        p.serverId,
        [&](const std::vector<Received>& v) {
            return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >=
                   static_cast<long>(kCount);
        },
        60000))
        << p.Delivered() << " of " << kCount;
    // The wait ends as soon as 600 messages are in. A duplicate still on its way would show up in
    // this interval and make the count 601.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(AllOnceInOrder(p.serverEvents.Data(p.serverId), kCount));
    // Shows that the relay really dropped something; without it a relay that ignored its profile
    // would pass. The case with loss 0 is exempt, since there nothing has to be dropped.
    if (GetParam().link.loss > 0) {
        EXPECT_GT(relay.Forward().dropped, 0u);
    }
}

// The generator returns each case's name as the test suffix. GoogleTest requires these names to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Loss, KcpOverLossyLink,
                         ::testing::Values(LossCase{"none", {0, 0, 0, 0, 20}}, LossCase{"five", {0.05, 0, 0, 0, 20}},
                                           LossCase{"twenty", {0.20, 0, 0, 0, 20}},
                                           LossCase{"twentyDuplicatedReordered", {0.20, 0.1, 0.1, 2, 15}}),
                         [](const ::testing::TestParamInfo<LossCase>& i) { return std::string(i.param.name); });

TEST(UdpSession, UnreliableDeliversWhatArrivesAndNothingTwice) {
    UdpPair p;
    LossyUdpRelay relay;
    ASSERT_TRUE(relay.Start(p.port, 99));
    ASSERT_TRUE(p.Open(Link("UDP", relay.Port()), SESSIONTYPE_UNRELIABLE));
    // Loss applies to the direction from client to server, the one the messages below travel.
    relay.SetForward({0.2, 0, 0.2, 0, 10});
    constexpr RV_UINT32 kCount = 400;
    for (RV_UINT32 i = 0; i < kCount; ++i) {
        // S_OK says nothing about arrival here: the checks at the end expect some of these
        // accepted messages to be missing.
        ASSERT_EQ(p.client.Send(p.clientId, Numbered(i).data(), kMessageSize), S_OK);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // A fixed wait, because the number of messages that survive is not known in advance and there
    // is no count to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::set<RV_UINT32> seen;
    for (const auto& m : p.serverEvents.Data(p.serverId)) {
        const RV_UINT32 n = NumberOf(m);
        // Stops at a number outside 0..399, which no sent message carries, before it is used to
        // rebuild the expected content.
        ASSERT_LT(n, kCount);
        EXPECT_EQ(m, Numbered(n)) << "message " << n << " arrived intact";
        // insert reports false for a number already in the set, which is how a second delivery is
        // found. Order is left unchecked.
        EXPECT_TRUE(seen.insert(n).second) << "message " << n << " arrived twice";
    }
    // With 400 sent, between 201 and 399 distinct messages must arrive: fewer would mean far more
    // loss than the configured 0.2, and all 400 would mean that no loss took effect.
    EXPECT_GT(seen.size(), kCount / 2);
    EXPECT_LT(seen.size(), kCount) << "the link lost some and nothing resent them";
}

TEST(UdpSession, UnreliableOverACleanLinkDeliversEverything) {
    UdpPair p;
    ASSERT_TRUE(p.Open(Link("UDP", p.port), SESSIONTYPE_UNRELIABLE));
    // Paced: a burst would overflow the receiving socket's buffer, and
    // nothing resends on an unreliable session.
    for (RV_UINT32 i = 0; i < 200; ++i) {
        // At 200 microseconds a message, the 200 sends are spread over at least 40 ms.
        ASSERT_EQ(p.client.Send(p.clientId, Numbered(i).data(), kMessageSize), S_OK);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(p.serverEvents.WaitFor(p.serverId, [](const std::vector<Received>& v) {
        return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >= 200;
    }));
    EXPECT_TRUE(AllOnceInOrder(p.serverEvents.Data(p.serverId), 200));
    // And back: the accepted end answers over the listen socket.
    for (RV_UINT32 i = 0; i < 50; ++i) ASSERT_EQ(p.server.Send(p.serverId, Numbered(i).data(), kMessageSize), S_OK);
    ASSERT_TRUE(p.clientEvents.WaitFor(p.clientId, [](const std::vector<Received>& v) {
        return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >= 50;
    }));
}

// A full event queue holds KCP messages back in the engine; none is lost.
TEST(KcpSession, MessagesWaitInTheEngineWhileTheQueueIsFull) {
    UdpPair p;
    ASSERT_TRUE(p.Open(Link("KCP", p.port), SESSIONTYPE_HALFRELIABLE));
    // Paused before the first send, so the whole run of messages meets a collector that is not
    // taking events.
    p.serverEvents.SetPaused(true);
    constexpr RV_UINT32 kCount = 1600;
    for (RV_UINT32 i = 0; i < kCount; ++i) {
        const std::vector<BYTE> m = Numbered(i, 200);
        for (;;) {
            const HRESULT hr = p.client.Send(p.clientId, m.data(), static_cast<RV_UINT32>(m.size()));
            if (hr == S_OK) break;
            ASSERT_EQ(hr, E_FAIL) << "only a full send queue refuses";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            break;
        }
    }
    // Keeps the collector paused for another 1.5 s after the last send, giving the traffic time to
    // reach the server's end before anything is taken out.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    p.serverEvents.SetPaused(false);
    ASSERT_TRUE(p.serverEvents.WaitFor(
        p.serverId,
        [&](const std::vector<Received>& v) {
            return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >=
                   static_cast<long>(kCount);
        },
        30000))
        << p.Delivered();
    const auto got = p.serverEvents.Data(p.serverId);
    ASSERT_EQ(got.size(), kCount);
    // Compares the numbers alone: these messages are 200 bytes long, while AllOnceInOrder rebuilds
    // them with the default 1000 and would report a difference at message 0.
    for (RV_UINT32 i = 0; i < kCount; ++i) ASSERT_EQ(NumberOf(got[i]), i);
}

// Fault mended: an opened session took datagrams from any address.
TEST(UdpSession, AnOpenedSessionDropsDatagramsFromAForeignPort) {
    UdpPair p;
    ASSERT_TRUE(p.Open(Link("UDP", p.port), SESSIONTYPE_UNRELIABLE));
    SESSIONINFO info{};
    ASSERT_EQ(p.client.GetSessionInfo(p.clientId, &info), S_OK);
    // The foreign datagrams are aimed at this port. If it were 0 they would reach nobody, and the
    // test would pass without testing anything.
    ASSERT_NE(info.wLocalPort, 0);
    SESSIONINFO peer{};
    ASSERT_EQ(p.server.GetSessionInfo(p.serverId, &peer), S_OK);

    // A well-formed data packet for the client's session, from somewhere else.
    int foreign = socket(AF_INET, SOCK_DGRAM, 0);
    // Written by hand: total size at offset 0, destination session at 2, type and version at 4,
    // then the four payload bytes from offset 5. The session id is the client's real one, so the
    // sender's address is what sets this packet apart.
    std::vector<BYTE> packet(tamblin::kDataHeaderSize + 4);
    tamblin::WriteU16(packet.data(), static_cast<RV_UINT16>(packet.size()));
    tamblin::WriteU16(packet.data() + 2, p.clientId);
    packet[4] = tamblin::MakeTypeVersion(tamblin::SESSION_PACKET_DATA, 3);
    memcpy(packet.data() + 5, "evil", 4);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(info.wLocalPort);
    // Repeated because UDP does not promise that a single datagram arrives.
    for (int i = 0; i < 5; ++i)
        sendto(foreign, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));

    // The server's own message still arrives, and only that one.
    const std::vector<BYTE> real = Numbered(7);
    // Sent after the foreign datagrams, so its arrival marks a point by which an accepted foreign
    // one would normally have been recorded too.
    ASSERT_EQ(p.server.Send(p.serverId, real.data(), static_cast<RV_UINT32>(real.size())), S_OK);
    ASSERT_TRUE(p.clientEvents.WaitFor(p.clientId, [](const std::vector<Received>& v) {
        return std::any_of(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; });
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto got = p.clientEvents.Data(p.clientId);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], real);
    ASSERT_EQ(p.client.GetSessionInfo(p.clientId, &info), S_OK);
    // The link goes straight to the server, so the remote port must still be p.port and not the
    // port of the foreign socket.
    EXPECT_EQ(info.wRemotePort, p.port) << "the session still talks to its server";
    close(foreign);
}
