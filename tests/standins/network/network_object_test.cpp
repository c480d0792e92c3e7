// The network layer as a reference-counted object: interface queries, the
// services without a socket (ping, proxy, pacing, reserved slots), and a
// release that stops its thread and closes everything, busy or not.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "NetTestUtil.h"

using nettest::Loopback;
using nettest::NotifySink;

namespace {

// The counters take no layer as argument, so this holds only when every layer in the process is
// gone, including those of earlier tests.
void ExpectNothingLeft() {
    EXPECT_EQ(0, StandinNetworkLiveObjects());
    EXPECT_EQ(0, StandinNetworkLiveSockets());
    EXPECT_EQ(0, StandinNetworkLiveEvents());
}

TEST(NetworkObject, QueriesAnswerTheSameObjectAndCountReferences) {
    IWNetwork* net = CreateStandinNetwork();
    ASSERT_NE(nullptr, net);
    EXPECT_EQ(1, StandinNetworkLiveObjects());
    void* out = nullptr;
    // Creation gives one reference and each successful query adds one, making three after both
    // queries; the releases below therefore return 2, 1 and 0.
    ASSERT_EQ(S_OK, net->QueryInterface(IID_IWNetwork, &out));
    EXPECT_EQ(static_cast<void*>(net), out);
    ASSERT_EQ(S_OK, net->QueryInterface(IID_IUnknown, &out));
    EXPECT_EQ(static_cast<void*>(net), out);
    const _GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(E_NOINTERFACE, net->QueryInterface(other, &out));
    // out still held the layer from the query before, so null here proves that a failed query
    // clears it.
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_POINTER, net->QueryInterface(IID_IWNetwork, nullptr));
    EXPECT_EQ(2u, net->Release());
    EXPECT_EQ(1u, net->Release());
    EXPECT_EQ(1, StandinNetworkLiveObjects());
    EXPECT_EQ(0u, net->Release());
    ExpectNothingLeft();
}

TEST(NetworkObject, PingEndsAtOnceWithoutAResult) {
    NotifySink sink;  // outlives the layer's I/O thread
    nettest::Network net;
    // This target asks for message 200 in place of the sink's usual 201.
    WBASE_NOTIFY target = sink.Target(200);
    ASSERT_EQ(S_OK, net->StartPing(Loopback(), &target));
    ASSERT_TRUE(sink.WaitBeyond(0, 5000));
    // The note's lParam carries the pinged address, in network byte order as Loopback() gives it.
    EXPECT_EQ(static_cast<LPARAM>(Loopback()), sink.Notes()[0].second);
    RV_UINT32 a = 9, b = 9, rtt = 9;
    EXPECT_TRUE(FAILED(net->GetPingResult(Loopback(), &a, &b, &rtt)));
    EXPECT_EQ(E_POINTER, net->StartPing(Loopback(), nullptr));
}

TEST(NetworkObject, NoProxyPacingAcceptedReservedSlotsNotImplemented) {
    nettest::Network net;
    WNET_PROXY proxy;
    // Filled with a non-zero pattern, so that the "no proxy" type and the empty address below must
    // have been written by the call.
    std::memset(&proxy, 0x5A, sizeof(proxy));
    ASSERT_EQ(S_OK, net->GetProxySettings(&proxy));
    EXPECT_EQ(WNET_PROXY_NONE, proxy.nProxyType);
    EXPECT_EQ('\0', proxy.szProxyIP[0]);
    EXPECT_EQ(E_POINTER, net->GetProxySettings(nullptr));
    EXPECT_EQ(S_OK, net->InitPacedCtr(TRUE, 2000));
    EXPECT_EQ(E_NOTIMPL, net->Reserved3());
    EXPECT_EQ(E_NOTIMPL, net->Reserved4());
    EXPECT_EQ(E_NOTIMPL, net->Reserved19());
    EXPECT_EQ(E_NOTIMPL, net->Reserved33());
}

TEST(NetworkObject, ReleaseWhileBusyStopsTheThreadAndClosesEverything) {
    NotifySink sink;
    // Held as a plain pointer, not in nettest::Network, because the test checks what the last
    // Release returns.
    IWNetwork* net = CreateStandinNetwork();
    ASSERT_NE(nullptr, net);
    WBASE_NOTIFY target = sink.Target();
    RV_UINT16 port = 0;
    RV_UINT32 listener = nettest::ListenAnywhere(net, &target, port);
    ASSERT_NE(0u, listener);
    RV_UINT32 client = net->TcpConnect(Loopback(), port, 0, &target, 0);
    ASSERT_NE(0u, client);
    RV_UINT32 udp = net->UdpOpen(Loopback(), 0, FALSE, &target, 0);
    ASSERT_NE(0u, udp);
    std::vector<BYTE> chunk(64 * 1024, 0x42);
    while (WNET_EVENT* ev = nettest::WaitEvent(net, client, true, sink)) {
        // Read before the event is freed, since ev must not be touched afterwards. Events of other
        // types are freed and passed over until the connection is up.
        bool connected = ev->nEventType == WNET_TCP_CONNECTED;
        net->TcpFreeEvent(client, ev);
        if (connected) break;
    }
    // Fill every buffer, leave events queued, then let go.
    while (net->TcpSend(client, chunk.data(), static_cast<RV_UINT32>(chunk.size())) == WNET_OK) {
    }
    // The port is that of the TCP listener, and UDP has its own port space, so no UDP socket
    // opened here is bound to it. The result does not matter; the call just gives the second
    // socket some work.
    net->UdpSend(udp, chunk.data(), 1000, Loopback(), port);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Events come from the layer's own thread, so the test waits until at least one is
    // outstanding. Releasing earlier could miss the case of events left behind.
    while (StandinNetworkLiveEvents() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(StandinNetworkLiveEvents(), 0);
    // The counters are read straight after this call with no waiting, so Release has to end the
    // thread and free sockets and events before it returns.
    EXPECT_EQ(0u, net->Release());
    ExpectNothingLeft();
}

// Fault: a last release from a notify callback deleted the layer under its own
// I/O thread, which then went on reading the freed object.
TEST(NetworkObject, LastReleaseFromANotifyCallbackFreesTheLayerOnceItsThreadEnds) {
    struct Releaser {
        IWNetwork* net = nullptr;
        std::atomic<int> calls{0};
        static BOOL Callback(UINT, WPARAM, LPARAM, RV_UINT, RV_UINT user) {
            auto* self = reinterpret_cast<Releaser*>(user);
            // fetch_add returns the old count, so only the first call releases; a later one is
            // counted but cannot drop a reference that is no longer held.
            if (self->calls.fetch_add(1) == 0) self->net->Release();
            return TRUE;
        }
    } releaser;  // outlives the layer's I/O thread
    releaser.net = CreateStandinNetwork();
    ASSERT_NE(nullptr, releaser.net);
    WBASE_NOTIFY target;
    target.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    target.nMsgID = 201;
    target.pCallback = &Releaser::Callback;
    // The address comes back as the callback's last argument, which is how the static function
    // finds its object.
    target.dwUserData = reinterpret_cast<RV_UINT>(&releaser);
    RV_UINT16 port = 0;
    RV_UINT32 udp = nettest::UdpAnywhere(releaser.net, &target, port);
    ASSERT_NE(0u, udp);
    // Opened without a target, so the sending socket itself causes no callback and the count below
    // concerns the receiving one.
    RV_UINT32 sender = releaser.net->UdpOpen(Loopback(), 0, FALSE, nullptr, 0);
    ASSERT_NE(0u, sender);
    const BYTE datagram[4] = {1, 2, 3, 4};
    ASSERT_EQ(WNET_OK, releaser.net->UdpSend(sender, datagram, sizeof(datagram), Loopback(), port));
    // From here on the callback owns the last reference.
    for (int i = 0; i < 500 && StandinNetworkLiveObjects() != 0; ++i) {
        // The layer goes away only after the callback has returned and its thread ends, so there
        // is nothing to join and the test polls, for at most 500 x 10 ms = 5 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One datagram gives exactly one call: none would mean no release took place, and more would
    // mean notifications went on after it.
    EXPECT_EQ(1, releaser.calls.load());
    ExpectNothingLeft();
}

}  // namespace
