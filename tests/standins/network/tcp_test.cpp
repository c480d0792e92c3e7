// TCP through the network layer on 127.0.0.1: connect and accept, ordered
// data both ways, all-or-nothing sends against a slow reader, read pause,
// closing from either side.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "NetTestUtil.h"

using nettest::FreeEvent;
using nettest::Loopback;
using nettest::NotifySink;
using nettest::WaitEvent;

namespace {

// Fixture with one layer that holds both ends: a listener on a free port and, after Connect, a
// client and its accepted socket. Notices for the accepted socket go to the listener's sink, so
// that sink goes with m_server in the calls below.
class TcpTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_listenTarget = m_listenSink.Target();
        m_clientTarget = m_clientSink.Target();
        m_listener = nettest::ListenAnywhere(m_net.get(), &m_listenTarget, m_port);
        ASSERT_NE(0u, m_listener);
    }

    void TearDown() override {
        // The live counts are read after the layer is gone, so an event that was taken and not
        // freed is noticed here.
        m_net.Reset();
        EXPECT_EQ(0, StandinNetworkLiveObjects());
        EXPECT_EQ(0, StandinNetworkLiveSockets());
        EXPECT_EQ(0, StandinNetworkLiveEvents());
    }

    // Connects a client and takes the accepted socket's first event.
    void Connect() {
        // The handle comes back before the connection is made; the outcome arrives as the socket's
        // first event.
        m_client = m_net->TcpConnect(Loopback(), m_port, 0, &m_clientTarget, 0);
        ASSERT_NE(0u, m_client);
        WNET_EVENT* ev = WaitEvent(m_net.get(), m_client, true, m_clientSink);
        ASSERT_NE(nullptr, ev);
        ASSERT_EQ(WNET_TCP_CONNECTED, ev->nEventType);
        m_clientLocalPort = ev->wLocalPort;
        FreeEvent(m_net.get(), ev, true);
        // m_server has a value only after this succeeds, so tests that use it must call Connect
        // first.
        ASSERT_TRUE(WaitAccepted());
    }

    bool WaitAccepted() {
        // Waits in slices of 10 ms, at most 500 of them, for the listener's first notice.
        for (int i = 0; i < 500 && m_listenSink.Count() == 0; ++i) m_listenSink.WaitBeyond(0, 10);
        auto notes = m_listenSink.Notes();
        if (notes.empty()) return false;
        // The notice carries the handle of the accepted socket, not that of the listener.
        m_server = static_cast<RV_UINT32>(notes.back().second);
        WNET_EVENT* ev = WaitEvent(m_net.get(), m_server, true, m_listenSink);
        if (!ev) return false;
        bool ok = ev->nEventType == WNET_TCP_ACCEPTED && ev->sock == m_server;
        FreeEvent(m_net.get(), ev, true);
        return ok;
    }

    // Reads until `want` bytes arrived or an event other than data came.
    std::string Read(RV_UINT32 sock, NotifySink& sink, size_t want, RV_INT32* other = nullptr) {
        std::string got;
        // Whole events are appended, so the result may be longer than asked for, and it is shorter
        // on a timeout or another event. Asking for one byte more than was sent makes the loop go
        // on to the closing event.
        while (got.size() < want) {
            WNET_EVENT* ev = WaitEvent(m_net.get(), sock, true, sink, 10000);
            if (!ev) break;
            if (ev->nEventType != WNET_TCP_DATA) {
                // Written only for an event that is not data, so callers start it at 0 to see
                // whether one came.
                if (other) *other = ev->nEventType;
                FreeEvent(m_net.get(), ev, true);
                break;
            }
            // The bytes are copied out before the event and its buffer are given back.
            got.append(reinterpret_cast<char*>(ev->pData), static_cast<size_t>(ev->nDataLen));
            FreeEvent(m_net.get(), ev, true);
        }
        return got;
    }

    // Multiples of 131 repeat every 256 bytes; the shifted index changes the sequence every 4096,
    // so exchanged blocks are noticed. With seed 7, byte 0 is 7, byte 1 is 138 and byte 4096 is 8,
    // where it would otherwise be 7 again.
    static std::string Pattern(size_t n, int seed) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed + (i >> 12)) & 0xFF);
        return s;
    }

    // Declared before the layer, so they outlive its I/O thread.
    NotifySink m_listenSink, m_clientSink;
    nettest::Network m_net;
    WBASE_NOTIFY m_listenTarget{}, m_clientTarget{};
    RV_UINT16 m_port = 0;
    RV_UINT16 m_clientLocalPort = 0;
    RV_UINT32 m_listener = 0, m_client = 0, m_server = 0;
};

TEST_F(TcpTest, ConnectReportsAddressesAndTheListenerTargetGetsTheNewSocket) {
    m_client = m_net->TcpConnect(Loopback(), m_port, 0, &m_clientTarget, 0);
    ASSERT_NE(0u, m_client);
    WNET_EVENT* ev = WaitEvent(m_net.get(), m_client, true, m_clientSink);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(WNET_TCP_CONNECTED, ev->nEventType);
    EXPECT_EQ(m_client, ev->sock);
    EXPECT_EQ(Loopback(), ev->dwDestIP);
    EXPECT_EQ(m_port, ev->wDestPort);
    EXPECT_EQ(Loopback(), ev->dwLocalIP);
    // Kept past the freeing of the event, to compare with the peer port that the accepted side
    // reports.
    RV_UINT16 clientPort = ev->wLocalPort;
    EXPECT_NE(0, clientPort);
    FreeEvent(m_net.get(), ev, true);

    for (int i = 0; i < 500 && m_listenSink.Count() == 0; ++i) m_listenSink.WaitBeyond(0, 10);
    auto notes = m_listenSink.Notes();
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(static_cast<WPARAM>(WNET_TCP_ACCEPTED), notes[0].first);
    RV_UINT32 accepted = static_cast<RV_UINT32>(notes[0].second);
    EXPECT_NE(m_listener, accepted);
    // Asked for without waiting: the notice has already come, so the event must be there.
    ev = m_net->TcpGetEvent(accepted, 0);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(WNET_TCP_ACCEPTED, ev->nEventType);
    EXPECT_EQ(accepted, ev->sock);
    EXPECT_EQ(Loopback(), ev->dwDestIP);
    // The accepted side sees the same connection mirrored: its peer port is the client's local
    // port, and its own port is the listener's.
    EXPECT_EQ(clientPort, ev->wDestPort);
    EXPECT_EQ(m_port, ev->wLocalPort);
    EXPECT_EQ(0u, ev->dwUserData);
    FreeEvent(m_net.get(), ev, true);
    // Accepting leaves nothing on the listener itself; the event belongs to the new socket alone.
    EXPECT_EQ(nullptr, m_net->TcpGetEvent(m_listener, 0));
}

TEST_F(TcpTest, DataArrivesWholeAndInOrderBothWays) {
    Connect();
    std::string up, down;
    // Nothing is read until all 200 rounds are sent, so data piles up in both directions. Block
    // sizes vary between 1 and 5000 up and 1 and 7000 down: round 1 sends 978 and 332 bytes.
    for (int i = 0; i < 200; ++i) {
        std::string a = Pattern(1 + (i * 977) % 5000, i);
        std::string b = Pattern(1 + (i * 331) % 7000, i + 1000);
        ASSERT_EQ(WNET_OK,
                  m_net->TcpSend(m_client, reinterpret_cast<const BYTE*>(a.data()), static_cast<RV_UINT32>(a.size())));
        ASSERT_EQ(WNET_OK,
                  m_net->TcpSend(m_server, reinterpret_cast<const BYTE*>(b.data()), static_cast<RV_UINT32>(b.size())));
        up += a;
        down += b;
    }
    // The joined streams are compared, as TCP keeps no borders between sends.
    EXPECT_EQ(up, Read(m_server, m_listenSink, up.size()));
    EXPECT_EQ(down, Read(m_client, m_clientSink, down.size()));
}

TEST_F(TcpTest, LargeSendAgainstSlowReaderRefusesThenCompletesWithBytesInOrder) {
    Connect();
    // With the reader paused, the 16 MB below cannot drain. The first send is still expected to be
    // taken whole, and what is left of it makes the layer refuse the next.
    ASSERT_EQ(S_OK, m_net->PauseRead(m_server, TRUE));
    std::string first = Pattern(16 * 1024 * 1024, 7);
    std::string second = Pattern(300 * 1000, 9);
    ASSERT_EQ(WNET_OK, m_net->TcpSend(m_client, reinterpret_cast<const BYTE*>(first.data()),
                                      static_cast<RV_UINT32>(first.size())));
    // Nothing of a refused send is taken.
    EXPECT_EQ(WNET_WOULD_BLOCK, m_net->TcpSend(m_client, reinterpret_cast<const BYTE*>(second.data()),
                                               static_cast<RV_UINT32>(second.size())));

    std::string got;
    // Reading needs its own thread, since the main thread waits for the completion event, which
    // depends on these bytes being taken. The string belongs to this thread until the join.
    std::thread reader([&] {
        m_net->PauseRead(m_server, FALSE);
        got = Read(m_server, m_listenSink, first.size() + second.size());
    });
    WNET_EVENT* ev = WaitEvent(m_net.get(), m_client, true, m_clientSink, 30000);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(WNET_TCP_SEND_COMPLETE, ev->nEventType);
    FreeEvent(m_net.get(), ev, true);
    // After the completion event the whole refused block is offered again from its start.
    EXPECT_EQ(WNET_OK, m_net->TcpSend(m_client, reinterpret_cast<const BYTE*>(second.data()),
                                      static_cast<RV_UINT32>(second.size())));
    reader.join();
    // The sizes are compared first, and the contents with a plain true or false, so a failure does
    // not print 16 MB of text.
    ASSERT_EQ(first.size() + second.size(), got.size());
    EXPECT_TRUE(got == first + second);
}

TEST_F(TcpTest, PausedSocketDeliversNothingUntilResumed) {
    Connect();
    ASSERT_EQ(S_OK, m_net->PauseRead(m_server, TRUE));
    std::string msg = Pattern(1000, 3);
    ASSERT_EQ(WNET_OK, m_net->TcpSend(m_client, reinterpret_cast<const BYTE*>(msg.data()), 1000));
    // Gives the bytes time to cross the loopback, so the empty queue shows the pause at work and
    // not a slow delivery.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(nullptr, m_net->TcpGetEvent(m_server, 0));
    ASSERT_EQ(S_OK, m_net->PauseRead(m_server, FALSE));
    EXPECT_EQ(msg, Read(m_server, m_listenSink, msg.size()));
}

TEST_F(TcpTest, PeerCloseDeliversTheLastBytesThenClosed) {
    Connect();
    std::string msg = Pattern(4000, 5);
    ASSERT_EQ(WNET_OK, m_net->TcpSend(m_client, reinterpret_cast<const BYTE*>(msg.data()), 4000));
    ASSERT_EQ(S_OK, m_net->TcpClose(m_client));
    RV_INT32 other = 0;
    // One byte more than the 4000 sent, so Read takes all the data and then meets the closing
    // event, whose type lands in other.
    EXPECT_EQ(msg, Read(m_server, m_listenSink, msg.size() + 1, &other));
    EXPECT_EQ(WNET_TCP_CLOSED, other);
    // The handle is still known after the peer has closed, so the answer is a failed send and not
    // an invalid argument.
    EXPECT_EQ(WNET_FAILED, m_net->TcpSend(m_server, reinterpret_cast<const BYTE*>(msg.data()), 10));
}

TEST_F(TcpTest, CloseStillSendsBytesAlreadyTaken) {
    Connect();
    ASSERT_EQ(S_OK, m_net->PauseRead(m_server, TRUE));
    std::string msg = Pattern(8 * 1024 * 1024, 11);
    ASSERT_EQ(WNET_OK,
              m_net->TcpSend(m_client, reinterpret_cast<const BYTE*>(msg.data()), static_cast<RV_UINT32>(msg.size())));
    // Closed while the reader is paused, so bytes the layer has accepted may still be waiting to
    // go out. They must arrive in full, ahead of the closing event.
    ASSERT_EQ(S_OK, m_net->TcpClose(m_client));
    ASSERT_EQ(S_OK, m_net->PauseRead(m_server, FALSE));
    RV_INT32 other = 0;
    std::string got = Read(m_server, m_listenSink, msg.size() + 1, &other);
    EXPECT_EQ(msg.size(), got.size());
    EXPECT_TRUE(got == msg);
    EXPECT_EQ(WNET_TCP_CLOSED, other);
}

TEST_F(TcpTest, ConnectToAClosedPortFails) {
    // The port number stays in m_port, but nothing listens there any more.
    ASSERT_EQ(S_OK, m_net->TcpCloseListen(m_listener));
    m_client = m_net->TcpConnect(Loopback(), m_port, 0, &m_clientTarget, 0);
    // The refusal is not visible in the return value: a handle is given, and the failure follows
    // as an event.
    ASSERT_NE(0u, m_client);
    WNET_EVENT* ev = WaitEvent(m_net.get(), m_client, true, m_clientSink);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(WNET_TCP_CONNECT_FAILED, ev->nEventType);
    EXPECT_EQ(m_client, ev->sock);
    FreeEvent(m_net.get(), ev, true);
    EXPECT_EQ(WNET_FAILED, m_net->TcpSend(m_client, reinterpret_cast<const BYTE*>("x"), 1));
}

TEST_F(TcpTest, UserValueIsTheOneSetWhenTheEventIsTaken) {
    Connect();
    // Paused so that the user value can be changed before "abc" is delivered.
    ASSERT_EQ(S_OK, m_net->PauseRead(m_client, TRUE));
    ASSERT_EQ(WNET_OK, m_net->TcpSend(m_server, reinterpret_cast<const BYTE*>("abc"), 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(S_OK, m_net->TcpSetUserData(m_client, 7));
    ASSERT_EQ(S_OK, m_net->PauseRead(m_client, FALSE));
    WNET_EVENT* ev = WaitEvent(m_net.get(), m_client, true, m_clientSink);
    ASSERT_NE(nullptr, ev);
    ASSERT_EQ(WNET_TCP_DATA, ev->nEventType);
    // Changed while an earlier event is still held and before the next byte is sent; the next
    // event must carry the new value.
    ASSERT_EQ(S_OK, m_net->TcpSetUserData(m_client, 0x12345678));
    FreeEvent(m_net.get(), ev, true);
    ASSERT_EQ(WNET_OK, m_net->TcpSend(m_server, reinterpret_cast<const BYTE*>("d"), 1));
    ev = WaitEvent(m_net.get(), m_client, true, m_clientSink);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(0x12345678u, ev->dwUserData);
    FreeEvent(m_net.get(), ev, true);
}

TEST_F(TcpTest, ConnectCarriesTheFirstUserValue) {
    // The value passed here must already be on the connected event, with no call to
    // TcpSetUserData.
    m_client = m_net->TcpConnect(Loopback(), m_port, 0, &m_clientTarget, 99);
    WNET_EVENT* ev = WaitEvent(m_net.get(), m_client, true, m_clientSink);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(99u, ev->dwUserData);
    FreeEvent(m_net.get(), ev, true);
}

TEST_F(TcpTest, EventTakenBeforeCloseCanStillBeReturned) {
    Connect();
    ASSERT_EQ(WNET_OK, m_net->TcpSend(m_client, reinterpret_cast<const BYTE*>("hello"), 5));
    WNET_EVENT* ev = WaitEvent(m_net.get(), m_server, true, m_listenSink);
    ASSERT_NE(nullptr, ev);
    // Closes the socket while the test holds one of its events. The buffer must stay readable and
    // the event must still be accepted back under the closed handle.
    ASSERT_EQ(S_OK, m_net->TcpClose(m_server));
    EXPECT_EQ(std::string("hello"), std::string(reinterpret_cast<char*>(ev->pData), 5));
    EXPECT_EQ(S_OK, m_net->TcpFreeEvent(m_server, ev));
    EXPECT_EQ(nullptr, m_net->TcpGetEvent(m_server, 0));
}

TEST_F(TcpTest, OperationsOnUnknownOrClosedSocketsAreRefused) {
    Connect();
    ASSERT_EQ(S_OK, m_net->TcpClose(m_client));
    const BYTE b = 1;
    EXPECT_EQ(WNET_INVALID_ARG, m_net->TcpSend(m_client, &b, 1));
    // A number this test did not get from the layer; it must be answered just like a closed
    // handle.
    EXPECT_EQ(WNET_INVALID_ARG, m_net->TcpSend(0xFFFFFFF0u, &b, 1));
    // This socket is still open, so the refusal comes from the null data with a non-zero length.
    EXPECT_EQ(WNET_INVALID_ARG, m_net->TcpSend(m_server, nullptr, 1));
    EXPECT_EQ(E_INVALIDARG, m_net->TcpClose(m_client));
    EXPECT_EQ(E_INVALIDARG, m_net->TcpSetUserData(m_client, 1));
    EXPECT_EQ(E_INVALIDARG, m_net->PauseRead(m_client, TRUE));
    EXPECT_EQ(nullptr, m_net->TcpGetEvent(m_client, 0));
    EXPECT_EQ(E_INVALIDARG, m_net->TcpFreeEvent(m_client, nullptr));
    // A UDP operation on a TCP socket names nothing.
    EXPECT_EQ(WNET_INVALID_ARG, m_net->UdpSend(m_server, &b, 1, Loopback(), m_port));
    // Refused as well, so the TCP socket is not closed through the UDP call.
    EXPECT_EQ(E_INVALIDARG, m_net->UdpClose(m_server));
}

TEST_F(TcpTest, BufferOptionsReachTheSocketAndOthersAreKept) {
    Connect();
    // Exact marks options that must read back unchanged. For the two buffer sizes the kernel may
    // pick another figure, so at least half is accepted: 32768 for 65536.
    struct Case {
        RV_UINT32 option;
        RV_UINT32 value;
        bool exact;
    } cases[] = {
        {WNET_SOCKOPT_SNDBUF, 65536, false},
        {WNET_SOCKOPT_RCVBUF, 131072, false},
        {WNET_SOCKOPT_8193, 5, true},
        {WNET_SOCKOPT_8199, 1048576, true},
    };
    for (const Case& c : cases) {
        RV_UINT32 size = 4;
        EXPECT_EQ(S_OK, m_net->TcpSetOption(m_client, c.option, &c.value, &size)) << c.option;
        RV_UINT32 got = 0;
        // The size is passed by pointer to both calls, so it is set again before the value is read
        // back.
        size = 4;
        EXPECT_EQ(S_OK, m_net->TcpGetOption(m_client, c.option, &got, &size)) << c.option;
        EXPECT_EQ(4u, size);
        if (c.exact)
            EXPECT_EQ(c.value, got) << c.option;
        else
            EXPECT_GE(got, c.value / 2) << c.option;  // the kernel may round
    }
    RV_UINT32 v = 1, size = 4;
    // An option number the layer has no name for here is still accepted; a null value for a known
    // one is not.
    EXPECT_EQ(S_OK, m_net->TcpSetOption(m_client, 12345, &v, &size));
    EXPECT_EQ(E_INVALIDARG, m_net->TcpSetOption(m_client, WNET_SOCKOPT_SNDBUF, nullptr, &size));
}

}  // namespace
