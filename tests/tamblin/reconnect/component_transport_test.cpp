// The same behaviours through the component itself: two Tamblin instances
// created by class id through the stand-in core on 127.0.0.1. A TCP relay
// that cuts the connection mid-stream or refuses the reconnection, the
// lossy UDP relay under a half-reliable KCP session and an unreliable UDP
// session, pending UDP accepts, a foreign datagram, and raw applications.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "ComponentEndpoint.h"
#include "LossyUdpRelay.h"
#include "TcpRelay.h"
#include "TestLog.h"
#include "protocol/SessionProtocol.h"

using namespace comptest;
using sessiontest::Pattern;
using sessiontest::SendAll;
using tamblin_test::LossyUdpRelay;
using tamblin_test::TcpRelay;
using tamblin_test::UdpLinkProfile;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);
reconnecttest::LogToStderr g_log;
constexpr size_t kSize = 800;

// The number sits in the first four bytes and also seeds the pattern behind it, so a receiver can
// rebuild the whole expected message from the number alone. It is copied in host byte order, which
// works because both ends run in this process.
std::vector<BYTE> Numbered(RV_UINT32 n) {
    std::vector<BYTE> m = Pattern(kSize, n);
    memcpy(m.data(), &n, sizeof(n));
    return m;
}

// A message under four bytes gives 0, which is also the number of a real message. Comparing the
// whole message with Numbered of the result tells the two apart, since the sizes differ.
RV_UINT32 NumberOf(const std::vector<BYTE>& m) {
    RV_UINT32 n = 0;
    if (m.size() >= 4) memcpy(&n, m.data(), 4);
    return n;
}

::testing::AssertionResult AllOnceInOrder(const std::vector<std::vector<BYTE>>& got, RV_UINT32 count) {
    // The size check comes first: it catches a lost or doubled message and keeps got[i] in range
    // below. The loop then catches a changed order or content.
    if (got.size() != count) return ::testing::AssertionFailure() << got.size() << " messages, expected " << count;
    for (RV_UINT32 i = 0; i < count; ++i)
        if (got[i] != Numbered(i)) return ::testing::AssertionFailure() << "message " << i << " differs";
    return ::testing::AssertionSuccess();
}

// Holds as soon as at least count messages are there, so it cannot show a surplus. Tests that want
// an exact count pause afterwards and then look at the data again.
bool WaitData(Collector& c, RV_UINT16 id, size_t count, int ms = 30000) {
    return c.WaitFor(
        id, [count](const std::vector<Received>& v) { return CountData(v) >= count; }, ms);
}

std::string Link(const char* kind, RV_UINT16 port) {
    return std::string(kind) + ":127.0.0.1:" + std::to_string(port) + ";";
}

// A pair whose client reaches the server through a relay.
struct RelayedComponents : ComponentPair {
    // Brings up both ends and fills in both ids; false if either side does not report its event
    // within 20 s. For the UDP and KCP types it sends message 0 itself, so the numbering in those
    // tests goes on from 1 and the server's data includes message 0.
    bool Open(const std::string& link, SESSIONTYPE type) {
        clientId = client.CreateSession(link.c_str(), type, kApp, clientEvents.Notify());
        if (!clientId || !clientEvents.WaitForEvent(clientId, SESSION_EVENT_CREATED, 20000)) return false;
        // A UDP session is accepted with its first packet.
        if (type != SESSIONTYPE_RELIABLE) SendAll(client, clientId, Numbered(0));
        // The server gives the session an id of its own, unknown until its accept event, so the
        // wait takes whichever session is accepted.
        serverId = serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED, 20000);
        return serverId != 0;
    }
    RV_UINT16 clientId = 0;
    RV_UINT16 serverId = 0;
};

// Builds the acknowledgement that the relay returns in the server's place. Byte 5 keeps the high
// four bits of the request's flags and sets the low four, so flags of 0x21 come back as 0x2F.
std::vector<uint8_t> RefuseRereq(const std::vector<uint8_t>& req) {
    std::vector<uint8_t> ack(tamblin::kAckSize, 0);
    tamblin::WriteU16(ack.data(), tamblin::kAckSize);
    // The two session ids swap places: the requester's source id moves to bytes 2 and 3, and the
    // id it addressed goes to bytes 6 and 7.
    ack[2] = req[tamblin::kOffRereqSrcSession];
    ack[3] = req[tamblin::kOffRereqSrcSession + 1];
    ack[4] = tamblin::kAckTypeVersion;
    ack[5] = static_cast<uint8_t>((req[tamblin::kOffRereqFlags] & 0xF0) | 0x0F);
    ack[6] = req[2];
    ack[7] = req[3];
    return ack;
}

}  // namespace

TEST(ComponentReconnect, ACutMidStreamReconnectsAndEveryMessageArrivesOnceInOrder) {
    RelayedComponents p;
    ASSERT_NE(p.port, 0);
    TcpRelay relay;
    ASSERT_TRUE(relay.Start(p.port));
    ASSERT_TRUE(p.Open(Link("TCP", relay.Port()), SESSIONTYPE_RELIABLE));
    // 80,077 bytes is less than the 160,000 payload bytes of the first 200 messages, so the cut is
    // due while that batch is under way. The extra 77 keep it off a round multiple of the message
    // size.
    relay.CutAfterClientBytes(100 * kSize + 77);
    RV_UINT32 sent = 0;
    for (; sent < 200; ++sent) ASSERT_TRUE(SendAll(p.client, p.clientId, Numbered(sent)));
    ASSERT_TRUE(p.clientEvents.WaitForEvent(p.clientId, SESSION_EVENT_DISCONNECTED));
    // These go out after the client has reported the break, so the session has to accept and keep
    // messages while it may have no connection. The counter runs on through all three loops,
    // leaving no gap in the numbers.
    for (; sent < 300; ++sent) ASSERT_TRUE(SendAll(p.client, p.clientId, Numbered(sent)));
    ASSERT_TRUE(p.clientEvents.WaitForEvent(p.clientId, SESSION_EVENT_RECONNECTED, 20000));
    ASSERT_TRUE(p.serverEvents.WaitForEvent(p.serverId, SESSION_EVENT_RECONNECTED, 20000));
    for (; sent < 400; ++sent) ASSERT_TRUE(SendAll(p.client, p.clientId, Numbered(sent)));
    ASSERT_TRUE(WaitData(p.serverEvents, p.serverId, sent));
    // The wait above ends at the 400th message. The pause gives a message resent by mistake time
    // to arrive, which would make the count 401.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(AllOnceInOrder(p.serverEvents.Data(p.serverId), sent));
}

TEST(ComponentReconnect, ARefusedReconnectionClosesTheSession) {
    RelayedComponents p;
    TcpRelay relay;
    ASSERT_TRUE(relay.Start(p.port));
    ASSERT_TRUE(p.Open(Link("TCP", relay.Port()), SESSIONTYPE_RELIABLE));
    // Mode and answer are set before the cut; otherwise the client's first attempt could still get
    // through to the server and succeed.
    relay.SetMode(TcpRelay::Mode::Answer);
    relay.SetAnswer(tamblin::kRereqSize, RefuseRereq);
    relay.CutAll();
    ASSERT_TRUE(p.clientEvents.WaitForEvent(p.clientId, SESSION_EVENT_DISCONNECTED));
    EXPECT_TRUE(p.clientEvents.WaitForEvent(p.clientId, SESSION_EVENT_CLOSED, 10000));
}

// The parameter is the share of datagrams lost, applied in both directions.
class ComponentKcpLoss : public ::testing::TestWithParam<double> {};

TEST_P(ComponentKcpLoss, AHalfReliableKcpSessionDeliversEveryMessageOnceInOrder) {
    RelayedComponents p;
    LossyUdpRelay relay;
    ASSERT_TRUE(relay.Start(p.port, 77));
    ASSERT_TRUE(p.Open(Link("KCP", relay.Port()), SESSIONTYPE_HALFRELIABLE));
    UdpLinkProfile lossy;
    lossy.loss = GetParam();
    // Loss starts after the session is open, so the handshake and message 0 cross an undisturbed
    // link. The backward direction loses datagrams too, so what the server returns to the client
    // also has to survive loss.
    relay.SetForward(lossy);
    relay.SetBackward(lossy);
    RV_UINT32 sent = 1;  // message 0 opened the session
    for (; sent < 500; ++sent) {
        ASSERT_TRUE(SendAll(p.client, p.clientId, Numbered(sent)));
        if (sent % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WaitData(p.serverEvents, p.serverId, sent, 60000)) << p.serverEvents.DataCount(p.serverId);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(AllOnceInOrder(p.serverEvents.Data(p.serverId), sent));
}

INSTANTIATE_TEST_SUITE_P(Loss, ComponentKcpLoss, ::testing::Values(0.0, 0.05, 0.20),
                         [](const ::testing::TestParamInfo<double>& i) {
                             // Adding 0.5 rounds before the cast cuts off the fraction: a product
                             // just under 5 would otherwise be named percent4. The names are
                             // percent0, percent5 and percent20.
                             return "percent" + std::to_string(static_cast<int>(i.param * 100 + 0.5));
                         });

TEST(ComponentUdp, AnUnreliableSessionDeliversWhatArrivesAndNothingTwice) {
    RelayedComponents p;
    LossyUdpRelay relay;
    ASSERT_TRUE(relay.Start(p.port, 78));
    ASSERT_TRUE(p.Open(Link("UDP", relay.Port()), SESSIONTYPE_UNRELIABLE));
    relay.SetForward({0.2, 0, 0.2, 0, 10});
    for (RV_UINT32 i = 1; i < 300; ++i) {
        // One plain Send for each message; S_OK says only that it was taken for sending, not that
        // it arrives.
        ASSERT_EQ(p.client.Send(p.clientId, Numbered(i).data(), kSize), S_OK);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::set<RV_UINT32> seen;
    for (const auto& m : p.serverEvents.Data(p.serverId)) {
        // The number read from the message picks what to compare it with, since gaps and a changed
        // order are allowed here.
        EXPECT_EQ(m, Numbered(NumberOf(m)));
        EXPECT_TRUE(seen.insert(NumberOf(m)).second) << "message " << NumberOf(m) << " twice";
    }
    // Message 0 and messages 1 to 299 make 300 possible. Fewer than 300 shows that the relay
    // really interfered, and more than 150 that the session still carried most of them.
    EXPECT_GT(seen.size(), 150u);
    EXPECT_LT(seen.size(), 300u);
}

TEST(ComponentUdp, AnOpenedSessionDropsADatagramFromAForeignPort) {
    RelayedComponents p;
    ASSERT_TRUE(p.Open(Link("UDP", p.port), SESSIONTYPE_UNRELIABLE));
    SESSIONINFO info{};
    ASSERT_EQ(p.client.GetSessionInfo(p.clientId, &info), S_OK);
    tamtest::UdpPeer foreign;
    std::vector<BYTE> packet(tamblin::kDataHeaderSize + 4);
    // Size, session id and packet type are those of the client's own session, so the sender's port
    // is what sets this datagram apart.
    tamblin::WriteU16(packet.data(), static_cast<RV_UINT16>(packet.size()));
    tamblin::WriteU16(packet.data() + 2, p.clientId);
    packet[4] = tamblin::MakeTypeVersion(tamblin::SESSION_PACKET_DATA, 3);
    memcpy(packet.data() + 5, "evil", 4);
    // They go straight to the client's local port, ahead of the real message, so a client that
    // took them would hold more than one message at the end.
    for (int i = 0; i < 3; ++i) foreign.SendTo(packet, info.wLocalPort);
    const std::vector<BYTE> real = Numbered(9);
    ASSERT_EQ(p.server.Send(p.serverId, const_cast<BYTE*>(real.data()), kSize), S_OK);
    ASSERT_TRUE(WaitData(p.clientEvents, p.clientId, 1, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto got = p.clientEvents.Data(p.clientId);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], real);
}

TEST(ComponentUdpAccept, ARepeatedRequestKeepsItsIdAndAHeartbeatMakesTheSession) {
    ComponentPair p;
    ASSERT_NE(p.port, 0);
    tamtest::UdpPeer peer;
    std::vector<BYTE> req(tamblin::kReqFixedSize + 1, 0);
    tamblin::WriteU16(req.data(), static_cast<RV_UINT16>(req.size()));
    req[4] = tamblin::MakeTypeVersion(tamblin::SESSION_PACKET_REQ, 3);
    // The session type goes in the low four bits, with 1 in the high four.
    req[5] = static_cast<BYTE>((1 << 4) | SESSIONTYPE_UNRELIABLE);
    tamblin::WriteU16(req.data() + tamblin::kOffReqAppId, kApp);
    tamblin::WriteU16(req.data() + tamblin::kOffReqSrcSession, 600);
    // Skips datagrams that are not acknowledgements, by size and by the type in the high four bits
    // of byte 4. It gives up after 40 receives and returns 0, which the test treats as no answer.
    auto answerId = [&]() -> RV_UINT16 {
        for (int i = 0; i < 40; ++i) {
            std::vector<BYTE> d = peer.Receive(100);
            if (d.size() == tamblin::kAckSize && (d[4] >> 4) == tamblin::SESSION_PACKET_ACK)
                return tamblin::ReadU16(d.data() + tamblin::kOffAckSrcSession);
        }
        return 0;
    };
    peer.SendTo(req, p.port);
    const RV_UINT16 id = answerId();
    ASSERT_NE(id, 0);
    // The same request from the same port and source session must find the pending accept again
    // instead of taking a second id.
    peer.SendTo(req, p.port);
    EXPECT_EQ(answerId(), id);
    std::vector<BYTE> heartbeat(tamblin::kBareSize, 0);
    tamblin::WriteU16(heartbeat.data(), tamblin::kBareSize);
    // The heartbeat is addressed to the id from the acknowledgement, which ties it to the pending
    // accept.
    tamblin::WriteU16(heartbeat.data() + 2, id);
    heartbeat[4] = tamblin::MakeTypeVersion(tamblin::SESSION_PACKET_HEARTBEAT, 3);
    peer.SendTo(heartbeat, p.port);
    EXPECT_EQ(p.serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED), id);
}

TEST(ComponentRawApplication, ARegisteredFlagClaimsTcpAndUdpTrafficAndTheRestIsDropped) {
    ComponentPair p;
    ASSERT_NE(p.port, 0);
    SESSIONRAWAPP app{};
    memcpy(app.pbFlagData, "RAWX", 4);
    app.dwFlagLen = 4;
    app.bCaseSensitive = TRUE;
    app.bSupportTCP = TRUE;
    app.bSupportUDP = TRUE;
    WBASE_NOTIFY n{};
    n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    // The callback does nothing because the test polls for events itself.
    n.pCallback = [](UINT, WPARAM, LPARAM, RV_UINT, RV_UINT) -> BOOL { return TRUE; };
    const RV_UINT32 id = p.server->RegisterRawApplication(&app, &n);
    // Ids from 65536 up cannot collide with session ids, which are 16 bits wide.
    ASSERT_GE(id, 65536u);
    // Polls for about 3 s and returns null if nothing came. An event it returns must be handed
    // back with FreeRawEvent.
    auto take = [&]() -> WNET_EVENT* {
        for (int i = 0; i < 600; ++i) {
            if (WNET_EVENT* e = p.server->GetRawEvent(id)) return e;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    };

    tamtest::UdpPeer peer;
    peer.SendTo(std::vector<BYTE>{'N', 'O', 'P', 'E', '!', '!'}, p.port);
    peer.SendTo(std::vector<BYTE>{'R', 'A', 'W', 'X', '!', '!'}, p.port);
    WNET_EVENT* e = take();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e->pData), static_cast<size_t>(e->nDataLen)), "RAWX!!");
    p.server->FreeRawEvent(id, e);

    int claimed = socket(AF_INET, SOCK_STREAM, 0);
    int unclaimed = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = tamtest::Loopback();
    to.sin_port = htons(p.port);
    ASSERT_EQ(connect(claimed, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
    ASSERT_EQ(connect(unclaimed, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
    ASSERT_EQ(send(claimed, "RAWX tcp", 8, 0), 8);
    ASSERT_EQ(send(unclaimed, "NOPE tcp", 8, 0), 8);
    e = take();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e->pData), static_cast<size_t>(e->nDataLen)), "RAWX tcp");
    p.server->FreeRawEvent(id, e);
    pollfd pf{unclaimed, POLLIN, 0};
    ASSERT_EQ(poll(&pf, 1, 3000), 1);
    char b[16];
    // 0 is an orderly close and -1 a reset; either shows that the connection is gone.
    EXPECT_LE(recv(unclaimed, b, sizeof(b), 0), 0) << "the unclaimed connection is closed";
    EXPECT_EQ(p.server->GetRawEvent(id), nullptr) << "nothing else was claimed";
    p.server->UnRegisterRawApplication(id);
    close(claimed);
    close(unclaimed);
}
