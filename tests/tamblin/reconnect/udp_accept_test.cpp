// Pending UDP accepts, played by a raw UDP peer against an endpoint's UDP
// listen: a repeated request keeps its id, the first data packet or
// heartbeat makes the session, an accept without traffic expires, only the
// requester completes it; pings are answered and unknown reconnect requests
// refused.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "TestLog.h"
#include "TransportEndpoint.h"
#include "protocol/SessionProtocol.h"

using namespace sessiontest;
using reconnecttest::TransportEndpoint;

namespace {

// Plays the client by hand: the builders below write requests, heartbeats and data packets byte by
// byte, and a raw socket sends them to a real endpoint on the loopback address. The usual course
// is a request, an acknowledgement from which the test reads the assigned id, and then a packet
// addressed to that id. Results are read from three sides: the datagrams that come back, the
// events recorded by the collector, and the session manager's counts of sessions and pending
// accepts. Where nothing should happen, a test waits a fixed time before it checks.
reconnecttest::LogToStderr g_log;
constexpr RV_UINT16 kApp = 33;

// Accepts without traffic expire after this long here (15 s by default).
constexpr const char* kShortExpiryMs = "800";

// One socket for the object's whole life, so its packets share one source address. Two objects
// alive together have different ports, which is how the tests play a second sender.
class RawUdpPeer {
public:
    RawUdpPeer() {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        // The port is left at 0, so the system picks a free one.
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    ~RawUdpPeer() { close(m_fd); }
    void SendTo(RV_UINT16 port, const std::vector<BYTE>& d) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        to.sin_port = htons(port);
        sendto(m_fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    // The next datagram within ms, or empty.
    std::vector<BYTE> Receive(int ms = 2000) {
        // A timeout and a failed poll both end in an empty result.
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, ms) != 1) return {};
        // Larger than the biggest UDP payload, so a datagram is not cut short.
        std::vector<BYTE> b(65536);
        ssize_t n = recv(m_fd, b.data(), b.size(), 0);
        // A failed recv and a datagram without content both give an empty vector, so the caller
        // cannot tell them from a timeout.
        b.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return b;
    }
    // The next datagram of a type, skipping others (heartbeats and the like).
    std::vector<BYTE> ReceiveType(RV_UINT8 type, int ms = 2000) {
        // Reads in slices of up to 50 ms until the deadline, so it can overrun ms by about one
        // slice. Datagrams of another type, or too short to have a type byte at offset 4, are
        // discarded and cannot be read again later.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            std::vector<BYTE> d = Receive(50);
            if (d.size() >= 5 && (d[4] >> 4) == type) return d;
        }
        return {};
    }

private:
    int m_fd = -1;
};

// Builds a session request for kApp. src is the requester's own session id, and the session type
// goes into the low four bits of byte 5.
std::vector<BYTE> Request(RV_UINT16 src, SESSIONTYPE type) {
    std::vector<BYTE> r(tamblin::kReqFixedSize + 1, 0);
    tamblin::WriteU16(r.data(), static_cast<RV_UINT16>(r.size()));
    r[4] = tamblin::MakeTypeVersion(tamblin::SESSION_PACKET_REQ, 3);
    r[5] = static_cast<BYTE>((1 << 4) | type);
    tamblin::WriteU16(r.data() + tamblin::kOffReqAppId, kApp);
    tamblin::WriteU16(r.data() + tamblin::kOffReqSrcSession, src);
    r[tamblin::kOffReqSecurityTypes] = 0;
    return r;
}

// A packet that is nothing but a header, used here for heartbeats; dst is the id that the server
// assigned in its acknowledgement.
std::vector<BYTE> Bare(RV_UINT8 type, RV_UINT16 dst) {
    std::vector<BYTE> b(tamblin::kBareSize, 0);
    tamblin::WriteU16(b.data(), tamblin::kBareSize);
    tamblin::WriteU16(b.data() + 2, dst);
    b[4] = tamblin::MakeTypeVersion(type, 3);
    return b;
}

// The text goes in without its terminating zero: "first" gives five payload bytes after the
// header, which the tests compare as a string of length 5.
std::vector<BYTE> Data(RV_UINT16 dst, const char* text) {
    std::vector<BYTE> b(tamblin::kDataHeaderSize + strlen(text), 0);
    tamblin::WriteU16(b.data(), static_cast<RV_UINT16>(b.size()));
    tamblin::WriteU16(b.data() + 2, dst);
    b[4] = tamblin::MakeTypeVersion(tamblin::SESSION_PACKET_DATA, 3);
    memcpy(b.data() + 5, text, strlen(text));
    return b;
}

// Gives 0 for anything that is not the size of an acknowledgement, including the empty result of a
// timeout. One check for a nonzero id therefore covers both no answer and a refusal; a test that
// expects a refusal has to check the size first.
RV_UINT16 AnswerId(const std::vector<BYTE>& ack) {
    return ack.size() == tamblin::kAckSize ? tamblin::ReadU16(ack.data() + tamblin::kOffAckSrcSession) : 0;
}

struct Server {
    explicit Server(const char* expiryMs = nullptr) {
        // Set or cleared before the endpoint is created. Without an argument the variable is
        // removed, so a value from the surroundings cannot shorten the expiry.
        if (expiryMs) {
            setenv("TAMBLIN_UDP_ACCEPT_EXPIRY_MS", expiryMs, 1);
        } else {
            unsetenv("TAMBLIN_UDP_ACCEPT_EXPIRY_MS");
        }
        endpoint = std::make_unique<TransportEndpoint>();
        // The collector needs the endpoint's address, so it is made second although it is declared
        // first. The declaration order matters for destruction, where the endpoint goes first.
        events = std::make_unique<Collector>(endpoint.get());
        port = endpoint->ListenUdp();
        endpoint->RegisterApplication(kApp, events->Notify(), 0);
    }
    ~Server() {
        // The endpoint is stopped while the collector still exists, and the variable is removed
        // after that.
        endpoint.reset();
        unsetenv("TAMBLIN_UDP_ACCEPT_EXPIRY_MS");
    }
    std::unique_ptr<Collector> events;  // outlives the endpoint, whose threads call it
    std::unique_ptr<TransportEndpoint> endpoint;
    RV_UINT16 port = 0;
};

}  // namespace

TEST(UdpAccept, ARepeatedRequestIsAnsweredWithTheSameIdAndTakesNoSecond) {
    Server s;
    RawUdpPeer peer;
    // The same source id and the same socket are used for both requests, so the second looks like
    // a retransmission of the first.
    peer.SendTo(s.port, Request(501, SESSIONTYPE_UNRELIABLE));
    const RV_UINT16 first = AnswerId(peer.ReceiveType(tamblin::SESSION_PACKET_ACK));
    ASSERT_NE(first, 0);
    peer.SendTo(s.port, Request(501, SESSIONTYPE_UNRELIABLE));
    EXPECT_EQ(AnswerId(peer.ReceiveType(tamblin::SESSION_PACKET_ACK)), first);
    // One pending accept after two requests: the repeat was matched to the first and did not add
    // another.
    EXPECT_EQ(s.endpoint->Sessions().GetPendingUdpAcceptCount(), 1u);
    EXPECT_EQ(s.endpoint->Sessions().GetSessionCount(), 0u) << "no session before the first traffic";
}

// data chooses between a data packet and a bare heartbeat as the first traffic; name becomes the
// test's suffix.
struct FirstPacket {
    const char* name;
    bool data;
};

class UdpAcceptFirstPacket : public ::testing::TestWithParam<FirstPacket> {};

TEST_P(UdpAcceptFirstPacket, TurnsThePendingAcceptIntoASession) {
    Server s;
    RawUdpPeer peer;
    peer.SendTo(s.port, Request(502, SESSIONTYPE_UNRELIABLE));
    const RV_UINT16 id = AnswerId(peer.ReceiveType(tamblin::SESSION_PACKET_ACK));
    ASSERT_NE(id, 0);
    if (GetParam().data) {
        peer.SendTo(s.port, Data(id, "first"));
    } else {
        peer.SendTo(s.port, Bare(tamblin::SESSION_PACKET_HEARTBEAT, id));
    }
    // The session must carry the id already promised in the acknowledgement, because the peer
    // addresses its packets to it.
    ASSERT_EQ(s.events->WaitForAnySession(SESSION_EVENT_ACCEPTED), id);
    EXPECT_EQ(s.endpoint->Sessions().GetPendingUdpAcceptCount(), 0u);
    EXPECT_EQ(s.endpoint->Sessions().GetSessionCount(), 1u);
    if (GetParam().data) {
        // The packet that made the session is its first message.
        ASSERT_TRUE(s.events->WaitFor(id, [](const std::vector<Received>& v) { return v.size() >= 2; }));
        // Two events were awaited, the accept and the message. Exactly one of them may be data, so
        // the packet was neither lost in making the session nor delivered twice.
        const auto got = s.events->Data(id);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(std::string(got[0].begin(), got[0].end()), "first");
    } else {
        // Version 3 heartbeats are answered.
        EXPECT_FALSE(peer.ReceiveType(tamblin::SESSION_PACKET_HEARTBEATACK).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Packets, UdpAcceptFirstPacket,
                         ::testing::Values(FirstPacket{"data", true}, FirstPacket{"heartbeat", false}),
                         [](const ::testing::TestParamInfo<FirstPacket>& i) { return std::string(i.param.name); });

TEST(UdpAccept, AnAcceptWithoutTrafficExpiresAndLaterPacketsMakeNothing) {
    Server s(kShortExpiryMs);
    RawUdpPeer peer;
    peer.SendTo(s.port, Request(503, SESSIONTYPE_UNRELIABLE));
    const RV_UINT16 id = AnswerId(peer.ReceiveType(tamblin::SESSION_PACKET_ACK));
    ASSERT_NE(id, 0);
    EXPECT_EQ(s.endpoint->Sessions().GetPendingUdpAcceptCount(), 1u);
    // Checked once per expiry period: it goes without any traffic.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls the count without sending anything, since a packet from the peer would complete the
    // accept. The 60 s limit is generous next to the 800 ms expiry and matters only when the
    // accept fails to go away.
    while (s.endpoint->Sessions().GetPendingUdpAcceptCount() != 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(s.endpoint->Sessions().GetPendingUdpAcceptCount(), 0u);
    // Uses the expired id: the same heartbeat would have made a session while the accept was
    // pending.
    peer.SendTo(s.port, Bare(tamblin::SESSION_PACKET_HEARTBEAT, id));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(s.endpoint->Sessions().GetSessionCount(), 0u);
}

// Fault: the manager thread ticked every 10 ms with nothing pending.
TEST(UdpAccept, TheManagerSleepsUntilThePendingAcceptIsCheckedThenForEver) {
    Server s(kShortExpiryMs);
    CSessionManager& sessions = s.endpoint->Sessions();
    // Asked before any request is sent, so the manager has nothing to wake up for and the answer
    // must be an endless wait.
    EXPECT_EQ(sessions.NextTickWait(10), WBASELIB::WAIT_INFINITE) << "nothing pending";
    RawUdpPeer peer;
    peer.SendTo(s.port, Request(504, SESSIONTYPE_UNRELIABLE));
    ASSERT_NE(AnswerId(peer.ReceiveType(tamblin::SESSION_PACKET_ACK)), 0);
    // With one accept pending the wait must be at most 800 ms, however long the manager would
    // otherwise sleep.
    EXPECT_LE(sessions.NextTickWait(10), static_cast<RV_UINT32>(std::atoi(kShortExpiryMs)))
        << "a pending accept is checked within its expiry";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sessions.GetPendingUdpAcceptCount() != 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(sessions.GetPendingUdpAcceptCount(), 0u);
    EXPECT_EQ(sessions.NextTickWait(10), WBASELIB::WAIT_INFINITE) << "nothing pending once it expired";
}

TEST(UdpAccept, OnlyTheRequesterCompletesItsAccept) {
    Server s;
    RawUdpPeer peer;
    RawUdpPeer other;
    peer.SendTo(s.port, Request(504, SESSIONTYPE_UNRELIABLE));
    const RV_UINT16 id = AnswerId(peer.ReceiveType(tamblin::SESSION_PACKET_ACK));
    ASSERT_NE(id, 0);
    // The id is right and only the sender differs, so the session count below shows whether the
    // source address is checked.
    other.SendTo(s.port, Data(id, "not yours"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(s.endpoint->Sessions().GetSessionCount(), 0u);
    // The stray packet must not use up the accept either, or the requester's own packet would find
    // nothing to complete.
    EXPECT_EQ(s.endpoint->Sessions().GetPendingUdpAcceptCount(), 1u) << "the accept stays pending";
    peer.SendTo(s.port, Data(id, "mine"));
    ASSERT_EQ(s.events->WaitForAnySession(SESSION_EVENT_ACCEPTED), id);
    ASSERT_TRUE(s.events->WaitFor(id, [](const std::vector<Received>& v) { return v.size() >= 2; }));
    const auto got = s.events->Data(id);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::string(got[0].begin(), got[0].end()), "mine");
}

TEST(UdpAccept, ARequestForAnUnknownApplicationIsRefusedWithIdZero) {
    Server s;
    RawUdpPeer peer;
    std::vector<BYTE> req = Request(505, SESSIONTYPE_UNRELIABLE);
    // Replaces the application id written by Request; the server has registered kApp, which is 33,
    // and not 999.
    tamblin::WriteU16(req.data() + tamblin::kOffReqAppId, 999);
    peer.SendTo(s.port, req);
    const std::vector<BYTE> ack = peer.ReceiveType(tamblin::SESSION_PACKET_ACK);
    // Checked before the id, because AnswerId also returns 0 when no acknowledgement arrived at
    // all.
    ASSERT_EQ(ack.size(), tamblin::kAckSize);
    EXPECT_EQ(ack[tamblin::kOffAckFlags] & 0x0F, 0x0F);
    EXPECT_EQ(AnswerId(ack), 0);
    EXPECT_EQ(s.endpoint->Sessions().GetPendingUdpAcceptCount(), 0u);
}

TEST(UdpRouting, APingIsAnsweredWithItsAddressAndTimeStamp) {
    Server s;
    RawUdpPeer peer;
    std::vector<BYTE> ping(tamblin::kPingSize, 0);
    tamblin::WriteU16(ping.data(), tamblin::kPingSize);
    ping[4] = tamblin::kPingTypeVersion;
    // Four different bytes, so an answer with bytes swapped or shifted would not compare equal.
    tamblin::WriteU32(ping.data() + tamblin::kOffPingDestIp, 0x0A0B0C0D);
    tamblin::WriteU32(ping.data() + tamblin::kOffPingTimeStamp, 123456789);
    peer.SendTo(s.port, ping);
    const std::vector<BYTE> rep = peer.ReceiveType(tamblin::SESSION_PACKET_PINGREP);
    ASSERT_EQ(rep.size(), tamblin::kPingSize);
    EXPECT_EQ(tamblin::ReadU32(rep.data() + tamblin::kOffPingDestIp), 0x0A0B0C0Du);
    EXPECT_EQ(tamblin::ReadU32(rep.data() + tamblin::kOffPingTimeStamp), 123456789u);

    // Another length is not a ping: no answer.
    std::vector<BYTE> odd(14, 0);
    // The size field agrees with the datagram's real length, so the packet is consistent in itself
    // and differs from a ping in length alone.
    tamblin::WriteU16(odd.data(), 14);
    odd[4] = tamblin::kPingTypeVersion;
    peer.SendTo(s.port, odd);
    // Receive rather than ReceiveType, so an answer of whatever type fails the test.
    EXPECT_TRUE(peer.Receive(300).empty());
}

TEST(UdpRouting, AReconnectRequestForAnUnknownSessionIsRefused) {
    Server s;
    RawUdpPeer peer;
    std::vector<BYTE> rereq(tamblin::kRereqSize, 0);
    tamblin::WriteU16(rereq.data(), tamblin::kRereqSize);
    tamblin::WriteU16(rereq.data() + 2, 4242);
    rereq[4] = tamblin::MakeTypeVersion(tamblin::SESSION_PACKET_REREQ, 3);
    tamblin::WriteU16(rereq.data() + tamblin::kOffRereqAppId, kApp);
    tamblin::WriteU16(rereq.data() + tamblin::kOffRereqSrcSession, 77);
    peer.SendTo(s.port, rereq);
    const std::vector<BYTE> ack = peer.ReceiveType(tamblin::SESSION_PACKET_ACK);
    ASSERT_EQ(ack.size(), tamblin::kAckSize);
    // The ids change places in the answer: the request came from session 77 for session 4242, and
    // the refusal goes to 77 and names 4242 as its source.
    EXPECT_EQ(tamblin::ReadU16(ack.data() + tamblin::kOffDstSession), 77);
    EXPECT_EQ(AnswerId(ack), 4242);
    EXPECT_EQ(ack[tamblin::kOffAckFlags] & 0x0F, 0x0F);
}

TEST(UdpRouting, DataForAnUnknownSessionWithoutPendingAcceptIsDropped) {
    Server s;
    RawUdpPeer peer;
    // This server has received no request, so the id belongs neither to a session nor to a pending
    // accept.
    peer.SendTo(s.port, Data(3131, "nobody"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(s.endpoint->Sessions().GetSessionCount(), 0u);
    // Nothing may come back either: unlike a reconnect request, stray data gets no refusal.
    EXPECT_TRUE(peer.Receive(100).empty());
}

// Fault mended: an accepted session took any new source address as its peer's.
TEST(UdpAccept, AnAcceptedSessionIgnoresDatagramsFromAnotherAddress) {
    Server s;
    RawUdpPeer peer;
    RawUdpPeer other;
    peer.SendTo(s.port, Request(506, SESSIONTYPE_UNRELIABLE));
    const RV_UINT16 id = AnswerId(peer.ReceiveType(tamblin::SESSION_PACKET_ACK));
    ASSERT_NE(id, 0);
    peer.SendTo(s.port, Data(id, "first"));
    ASSERT_EQ(s.events->WaitForAnySession(SESSION_EVENT_ACCEPTED), id);
    SESSIONINFO before{};
    ASSERT_EQ(s.endpoint->GetSessionInfo(id, &before), S_OK);

    // Sent ahead of the peer's second message with the correct id, so that if it were accepted it
    // would most likely be recorded before "second".
    other.SendTo(s.port, Data(id, "hijack"));
    peer.SendTo(s.port, Data(id, "second"));
    // Three events are expected: the accept, "first" and "second". An accepted stray would also
    // bring the count to three, so the pause and the exact count below are what rule it out.
    ASSERT_TRUE(s.events->WaitFor(id, [](const std::vector<Received>& v) { return v.size() >= 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto got = s.events->Data(id);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(std::string(got[1].begin(), got[1].end()), "second");
    SESSIONINFO after{};
    ASSERT_EQ(s.endpoint->GetSessionInfo(id, &after), S_OK);
    EXPECT_EQ(after.wRemotePort, before.wRemotePort) << "the peer's address did not move";
    // Answers still go to the real peer.
    const char text[] = "to peer";
    // sizeof includes the terminating zero, so eight bytes are sent for the seven visible
    // characters.
    ASSERT_EQ(s.endpoint->Send(id, reinterpret_cast<const BYTE*>(text), sizeof(text)), S_OK);
    EXPECT_FALSE(peer.ReceiveType(tamblin::SESSION_PACKET_DATA).empty());
    // The other socket is checked as well, since a session that answered both addresses would pass
    // the check on the real peer.
    EXPECT_TRUE(other.ReceiveType(tamblin::SESSION_PACKET_DATA, 200).empty());
}
