// UDP through the network layer on 127.0.0.1: datagrams both ways with their
// source addresses, binding to any port, refused sends, and the receive side
// holding back when its consumer does not keep up.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "NetTestUtil.h"

using nettest::FreeEvent;
using nettest::Loopback;
using nettest::NotifySink;
using nettest::WaitEvent;

namespace {

// Fixture with two UDP sockets on loopback, each with its own sink, so that waiting for one is not
// ended by a notice for the other.
class UdpTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_targetA = m_sinkA.Target(202);
        m_targetB = m_sinkB.Target(202);
        m_a = nettest::UdpAnywhere(m_net.get(), &m_targetA, m_portA);
        m_b = nettest::UdpAnywhere(m_net.get(), &m_targetB, m_portB);
        ASSERT_NE(0u, m_a);
        ASSERT_NE(0u, m_b);
    }

    void TearDown() override {
        // As the counters should reach zero only without the layer, it goes first.
        m_net.Reset();
        EXPECT_EQ(0, StandinNetworkLiveObjects());
        EXPECT_EQ(0, StandinNetworkLiveSockets());
        EXPECT_EQ(0, StandinNetworkLiveEvents());
    }

    RV_INT32 Send(RV_UINT32 from, const std::string& d, RV_UINT16 port) {
        return m_net->UdpSend(from, reinterpret_cast<const BYTE*>(d.data()), static_cast<RV_UINT32>(d.size()),
                              Loopback(), port);
    }

    // The seed shifts the whole pattern, so neighbouring datagrams differ. With seed 1 the first
    // three bytes are 13, 20 and 27.
    static std::string Datagram(size_t n, int seed) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed * 13) & 0xFF);
        return s;
    }

    // Declared before the layer, so they outlive its I/O thread.
    NotifySink m_sinkA, m_sinkB, sink;
    nettest::Network m_net;
    WBASE_NOTIFY m_targetA{}, m_targetB{};
    RV_UINT16 m_portA = 0, m_portB = 0;
    RV_UINT32 m_a = 0, m_b = 0;
};

TEST_F(UdpTest, DatagramsGoBothWaysWithTheirSourceAddresses) {
    for (int i = 0; i < 50; ++i) {
        // Sizes grow from 1 byte in round 0 and 1014 in round 1 to 49638 in round 49, which takes
        // in datagrams far larger than an Ethernet frame.
        std::string d = Datagram(1 + (i * 1013) % 60000, i);
        ASSERT_EQ(WNET_OK, Send(m_a, d, m_portB));
        WNET_EVENT* ev = WaitEvent(m_net.get(), m_b, false, m_sinkB);
        ASSERT_NE(nullptr, ev);
        EXPECT_EQ(WNET_UDP_DATA, ev->nEventType);
        EXPECT_EQ(m_b, ev->sock);
        EXPECT_EQ(Loopback(), ev->dwDestIP);
        EXPECT_EQ(m_portA, ev->wDestPort);
        EXPECT_EQ(Loopback(), ev->dwLocalIP);
        EXPECT_EQ(m_portB, ev->wLocalPort);
        // Each datagram must come as one event of exactly its own size, unlike TCP data, which may
        // be cut anywhere.
        ASSERT_EQ(d.size(), static_cast<size_t>(ev->nDataLen));
        EXPECT_TRUE(std::string(reinterpret_cast<char*>(ev->pData), d.size()) == d);

        // Answer to the source the event names.
        std::string r = Datagram(d.size() / 2 + 1, i + 500);
        // The address is read from the event, so the reply is sent before the event is freed. Its
        // length also differs from the request: 1014 bytes are answered with 508.
        ASSERT_EQ(WNET_OK, m_net->UdpSend(m_b, reinterpret_cast<const BYTE*>(r.data()),
                                          static_cast<RV_UINT32>(r.size()), ev->dwDestIP, ev->wDestPort));
        FreeEvent(m_net.get(), ev, false);
        ev = WaitEvent(m_net.get(), m_a, false, m_sinkA);
        ASSERT_NE(nullptr, ev);
        EXPECT_EQ(m_portB, ev->wDestPort);
        EXPECT_TRUE(std::string(reinterpret_cast<char*>(ev->pData), static_cast<size_t>(ev->nDataLen)) == r);
        FreeEvent(m_net.get(), ev, false);
    }
}

TEST_F(UdpTest, PortZeroBindsSomeFreePortThatPeersCanAnswer) {
    WBASE_NOTIFY target = sink.Target(202);
    // Address 0 and port 0 leave both choices to the system.
    RV_UINT32 any = m_net->UdpOpen(0, 0, FALSE, &target, 0);
    ASSERT_NE(0u, any);
    ASSERT_EQ(WNET_OK, Send(any, "ping", m_portB));
    WNET_EVENT* ev = WaitEvent(m_net.get(), m_b, false, m_sinkB);
    ASSERT_NE(nullptr, ev);
    // The socket's own port is learnt from the receiver, which sees it as the source of "ping".
    RV_UINT16 chosen = ev->wDestPort;
    EXPECT_NE(0, chosen);
    FreeEvent(m_net.get(), ev, false);

    ASSERT_EQ(WNET_OK, Send(m_b, "pong", chosen));
    ev = WaitEvent(m_net.get(), any, false, sink);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(std::string("pong"), std::string(reinterpret_cast<char*>(ev->pData), 4));
    EXPECT_EQ(chosen, ev->wLocalPort);
    // Bound to any address, the event still names the address it came to.
    EXPECT_EQ(Loopback(), ev->dwLocalIP);
    FreeEvent(m_net.get(), ev, false);
    EXPECT_EQ(S_OK, m_net->UdpClose(any));
}

TEST_F(UdpTest, EventsCarryTheValueGivenAtOpen) {
    WBASE_NOTIFY target = sink.Target(202);
    RV_UINT32 s = m_net->UdpOpen(Loopback(), 0, TRUE, &target, 0x10001);
    ASSERT_NE(0u, s);
    // The port was left to the system, so this first datagram tells m_b where to send the answer.
    ASSERT_EQ(WNET_OK, Send(s, "x", m_portB));
    WNET_EVENT* ev = WaitEvent(m_net.get(), m_b, false, m_sinkB);
    ASSERT_NE(nullptr, ev);
    // Sends straight from the event's buffer, so the event is freed only afterwards.
    ASSERT_EQ(WNET_OK, m_net->UdpSend(m_b, ev->pData, 1, ev->dwDestIP, ev->wDestPort));
    FreeEvent(m_net.get(), ev, false);
    ev = WaitEvent(m_net.get(), s, false, sink);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(0x10001u, ev->dwUserData);
    FreeEvent(m_net.get(), ev, false);
}

TEST_F(UdpTest, RefusedSendsTakeNothing) {
    // An IPv4 UDP datagram holds at most 65507 bytes of data, so 70000 can never go out as one.
    std::string big(70000, 'z');
    EXPECT_EQ(WNET_INVALID_ARG, Send(m_a, big, m_portB));
    EXPECT_EQ(WNET_INVALID_ARG, m_net->UdpSend(m_a, nullptr, 5, Loopback(), m_portB));
    EXPECT_EQ(WNET_INVALID_ARG, Send(0xFFFFFFF1u, "x", m_portB));
    // From here on the same calls are made on a closed handle, which must be refused like an
    // unknown one.
    ASSERT_EQ(S_OK, m_net->UdpClose(m_a));
    EXPECT_EQ(WNET_INVALID_ARG, Send(m_a, "x", m_portB));
    EXPECT_EQ(E_INVALIDARG, m_net->UdpClose(m_a));
    EXPECT_EQ(nullptr, m_net->UdpGetEvent(m_a, 0));
    // Nothing of the refused sends arrived.
    ASSERT_EQ(WNET_OK, Send(m_b, "self", m_portB));
    // The refused sends were aimed at this same socket, so one that had slipped through would be
    // ahead of "self" and show a length other than 4.
    WNET_EVENT* ev = WaitEvent(m_net.get(), m_b, false, m_sinkB);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(4, ev->nDataLen);
    FreeEvent(m_net.get(), ev, false);
}

TEST_F(UdpTest, FloodWithoutAReaderStaysBoundedAndReadingResumesAfterDraining) {
    // The loopback kernel never refuses a datagram, so every send is taken
    // or, were it full, refused as a whole; nothing else.
    std::string d = Datagram(1200, 1);
    // 20000 x 1200 bytes is 24 MB, far beyond the layer's queue limit, and nobody reads meanwhile.
    for (int i = 0; i < 20000; ++i) {
        RV_INT32 r = Send(m_a, d, m_portB);
        ASSERT_TRUE(r == WNET_OK || r == WNET_WOULD_BLOCK) << r;
    }
    // Lets the receiving side settle before counting. The bound below works out as 4194304 / 1200
    // = 3495 plus 100, so at most 3595 live events.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // At most the layer's queue limit plus one read batch waits in memory.
    EXPECT_LE(StandinNetworkLiveEvents(), 4 * 1024 * 1024 / 1200 + 100);

    // UDP may drop datagrams when buffers are full, so the exact number is unknown; the test asks
    // only that some arrived, each whole.
    size_t drained = 0;
    while (WNET_EVENT* ev = m_net->UdpGetEvent(m_b, 0)) {
        EXPECT_EQ(1200, ev->nDataLen);
        FreeEvent(m_net.get(), ev, false);
        ++drained;
    }
    EXPECT_GT(drained, 0u);
    ASSERT_EQ(WNET_OK, Send(m_a, "marker", m_portB));
    bool found = false;
    // Draining lets the layer read again, so more of the flood may come in ahead of the marker.
    // Those datagrams are freed and skipped; the marker is known by its 6 bytes against their
    // 1200.
    while (!found) {
        WNET_EVENT* ev = WaitEvent(m_net.get(), m_b, false, m_sinkB);
        ASSERT_NE(nullptr, ev);
        found = ev->nDataLen == 6;
        FreeEvent(m_net.get(), ev, false);
    }
}

TEST_F(UdpTest, BufferOptionsApplyToUdpSockets) {
    RV_UINT32 value = 262144, size = 4;
    EXPECT_EQ(S_OK, m_net->UdpSetOption(m_a, WNET_SOCKOPT_RCVBUF, &value, &size));
    RV_UINT32 got = 0;
    EXPECT_EQ(S_OK, m_net->UdpGetOption(m_a, WNET_SOCKOPT_RCVBUF, &got, &size));
    // The kernel may cap the receive buffer below the requested size, so any positive value will
    // do.
    EXPECT_GT(got, 0u);
    value = 65536;
    EXPECT_EQ(S_OK, m_net->UdpSetOption(m_a, WNET_SOCKOPT_SNDBUF, &value, &size));
    EXPECT_EQ(S_OK, m_net->UdpGetOption(m_a, WNET_SOCKOPT_SNDBUF, &got, &size));
    // Half of the 65536 asked for, the same allowance the TCP test makes.
    EXPECT_GE(got, 32768u);
    // The handle is valid but names a UDP socket, so the TCP call must refuse it.
    EXPECT_EQ(E_INVALIDARG, m_net->TcpSetOption(m_a, WNET_SOCKOPT_SNDBUF, &value, &size));
}

}  // namespace
