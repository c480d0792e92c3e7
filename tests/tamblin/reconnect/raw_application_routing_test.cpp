// Raw applications behind an endpoint's listens: traffic that is not
// session traffic and starts with a registered flag goes to its
// application over TCP and UDP; what nobody claims is dropped (a TCP
// connection is closed) while sessions keep working beside it.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cstring>

#include "TestLog.h"
#include "TransportEndpoint.h"

using namespace sessiontest;
using reconnecttest::TransportEndpoint;

namespace {

reconnecttest::LogToStderr g_log;
constexpr RV_UINT16 kApp = 34;

// Atomic because the callback may run on another thread than the test that reads the count.
std::atomic<int> g_told{0};
BOOL Told(UINT, WPARAM, LPARAM, RV_UINT, RV_UINT) {
    ++g_told;
    return TRUE;
}

// Registers a case-sensitive flag for both TCP and UDP and returns the application's id. The flag
// must fit into pbFlagData, as its length is not checked; its terminating zero is not copied.
RV_UINT32 RegisterFlag(TransportEndpoint& ep, const char* flag) {
    SESSIONRAWAPP app{};
    app.dwFlagLen = static_cast<RV_UINT32>(strlen(flag));
    memcpy(app.pbFlagData, flag, app.dwFlagLen);
    app.bCaseSensitive = TRUE;
    app.bSupportTCP = TRUE;
    app.bSupportUDP = TRUE;
    WBASE_NOTIFY n{};
    n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    n.nMsgID = 5;
    n.pCallback = Told;
    return ep.Raw().RegisterRawApplication(&app, &n);
}

sockaddr_in Loopback(RV_UINT16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    a.sin_port = htons(port);
    return a;
}

// Returns a connected socket that the caller must close, or -1 after closing it here.
int Connect(RV_UINT16 port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads and discards data until the peer ends the connection; a reset counts as an end too. The 3
// s limit applies to each wait, so false means the connection stayed open and silent that long.
bool SeesEof(int fd) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 3000) != 1) return false;
        char b[256];
        if (recv(fd, b, sizeof(b), 0) <= 0) return true;
    }
}

// Tries every 5 ms, 600 times for the default 3000. The caller must give the event back with
// FreeRawEvent; null means none came in time.
WNET_EVENT* WaitRawEvent(TransportEndpoint& ep, RV_UINT32 id, int ms = 3000) {
    for (int i = 0; i < ms / 5; ++i) {
        if (WNET_EVENT* e = ep.Raw().GetRawEvent(id)) return e;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
}

// Takes the length from the event, since the data need not end in a zero.
std::string Text(const WNET_EVENT* e) {
    return std::string(reinterpret_cast<const char*>(e->pData), static_cast<size_t>(e->nDataLen));
}

}  // namespace

TEST(RawApplicationRouting, ARegisteredFlagClaimsAConnectionAndUnclaimedOnesAreClosed) {
    TransportEndpoint ep;
    const RV_UINT16 port = ep.Listen();
    ASSERT_NE(port, 0);
    const RV_UINT32 id = RegisterFlag(ep, "RAWX");
    ASSERT_NE(id, 0u);

    int claimed = Connect(port);
    ASSERT_EQ(send(claimed, "RAWX hello", 10, 0), 10);
    WNET_EVENT* e = WaitRawEvent(ep, id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Text(e), "RAWX hello");
    ep.Raw().FreeRawEvent(id, e);

    int unclaimed = Connect(port);
    ASSERT_EQ(send(unclaimed, "NOPE hello", 10, 0), 10);
    EXPECT_TRUE(SeesEof(unclaimed));

    // The claimed connection is still open and keeps delivering.
    ASSERT_EQ(send(claimed, "more", 4, 0), 4);
    // "more" does not start with the flag: the claim was settled by the first bytes and holds for
    // the rest of the connection.
    e = WaitRawEvent(ep, id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Text(e), "more");
    ep.Raw().FreeRawEvent(id, e);
    ep.Raw().UnRegisterRawApplication(id);
    // Unregistering the application also closes the connections it had claimed.
    EXPECT_TRUE(SeesEof(claimed));
    close(claimed);
    close(unclaimed);
}

TEST(RawApplicationRouting, ARegisteredFlagClaimsDatagramsAndUnclaimedOnesAreDropped) {
    TransportEndpoint ep;
    const RV_UINT16 port = ep.ListenUdp();
    ASSERT_NE(port, 0);
    const RV_UINT32 id = RegisterFlag(ep, "RAWX");
    // The counter is shared by the whole process, so it is cleared before the first datagram goes
    // out.
    g_told = 0;
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = Loopback(port);
    // The unclaimed datagram goes first, so if it were claimed by mistake it would probably be the
    // first event read.
    sendto(fd, "NOPE data", 9, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    sendto(fd, "RAWX data", 9, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    WNET_EVENT* e = WaitRawEvent(ep, id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Text(e), "RAWX data");
    ep.Raw().FreeRawEvent(id, e);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ep.Raw().GetRawEvent(id), nullptr) << "the unclaimed datagram went nowhere";
    // One callback for two datagrams: the application was told of its own and not of the other.
    EXPECT_EQ(g_told.load(), 1);
    EXPECT_EQ(StandinNetworkLiveEvents(), 0) << "the dropped datagram went back to the network";
    close(fd);
}

TEST(RawApplicationRouting, SessionsWorkBesideARawApplication) {
    // Held by pointer so the test can end them early: as locals declared before the collectors,
    // they would otherwise be destroyed after them.
    auto server = std::make_unique<TransportEndpoint>();
    auto client = std::make_unique<TransportEndpoint>();
    Collector serverEvents(server.get());
    Collector clientEvents(client.get());
    const RV_UINT16 port = server->Listen();
    server->RegisterApplication(kApp, serverEvents.Notify(), 0);
    RegisterFlag(*server, "RAWX");
    const RV_UINT16 c = client->CreateSession(TcpLink(port).c_str(), SESSIONTYPE_RELIABLE, kApp, clientEvents.Notify());
    ASSERT_TRUE(clientEvents.WaitForEvent(c, SESSION_EVENT_CREATED));
    const RV_UINT16 s = serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED);
    ASSERT_NE(s, 0);
    const std::vector<BYTE> m = Pattern(300, 1);
    ASSERT_TRUE(SendAll(*client, c, m));
    // Two events are expected on the server's session: the accept, then the data.
    ASSERT_TRUE(serverEvents.WaitFor(s, [](const std::vector<Received>& v) { return v.size() >= 2; }));
    EXPECT_EQ(serverEvents.Data(s).at(0), m);
    // The endpoints go first: their threads call the collectors back.
    client.reset();
    server.reset();
}
