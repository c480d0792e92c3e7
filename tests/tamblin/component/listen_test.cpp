// Listening sockets, their handles and recovery, and the address link.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "IAddrConfig.h"
#include "TamblinTestEnv.h"
#include "listen/CListenManager.h"
#include "selector/CServerSelector.h"
#include "wbaselib/WNetUtil.h"

using namespace tamtest;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Framework);

constexpr RV_UINT32 kAllTypes = SESSION_ADDR_TCP | SESSION_ADDR_UDP | SESSION_ADDR_HTTP | SESSION_ADDR_KCP;

// Calls GetAddrLink with the given capacity and returns the text up to the terminator. The buffer
// is filled with '#' and is one byte longer than the size passed. On return, size holds the length
// written, which goes to the caller on request.
std::string Link(ITamblin2* t, BOOL tcp, BOOL udp, RV_UINT32 capacity = 4096, RV_UINT32* written = nullptr) {
    std::string buf(capacity + 1, '#');
    RV_UINT32 size = capacity;
    EXPECT_EQ(S_OK, t->GetAddrLink(&buf[0], &size, tcp, udp));
    if (written) *written = size;
    // With capacity 0 the call writes nothing, not even a terminator, so the '#' filling must not
    // be returned as text.
    return capacity == 0 ? std::string() : std::string(buf.c_str());
}

// Sets the framework's configured addresses for one test.
class ConfiguredAddresses {
public:
    explicit ConfiguredAddresses(const char* list) {
        Framework::Factory()->QueryInterface(IID_IAddrConfig, m_config.PutVoid());
        if (m_config.Get()) m_config->SetIPList(list);
    }
    // The framework is shared by the tests of this program, so addresses left behind would appear
    // in the links of later tests.
    ~ConfiguredAddresses() {
        if (m_config.Get()) m_config->ClearIPList();
    }

private:
    ComRef<IAddrConfig> m_config;
};

std::vector<std::string> MachineAddresses() {
    std::vector<std::string> list(32);
    // The count goes in as the room in the list and comes back as the number found, to which the
    // list is then cut.
    RV_UINT32 count = 32;
    if (!WBASELIB::GetPhysicalIPList(list.data(), count, FALSE)) return {};
    list.resize(count);
    return list;
}

class ComponentListens : public ::testing::Test {
protected:
    // The component is created but not started, because one test needs that state; the others call
    // Start themselves.
    void SetUp() override {
        m_tamblin.Reset(CreateTamblin());
        ASSERT_NE(nullptr, m_tamblin.Get());
    }
    ComRef<ITamblin2> m_tamblin;
};

TEST_F(ComponentListens, BeforeStartListensFail) {
    EXPECT_EQ(0u, m_tamblin->AddUdpListen2(Loopback(), FreePort(), TRUE));
    EXPECT_EQ(0u, m_tamblin->AddTcpListen2(Loopback(), FreePort(), TRUE));
    // 2 is the first handle a listen manager gives out, so the refusal comes from the missing
    // start and not from an impossible number.
    EXPECT_EQ(E_POINTER, m_tamblin->RemoveUdpListen(2));
    EXPECT_EQ(E_POINTER, m_tamblin->RemoveTcpListen(2));
    EXPECT_EQ(E_POINTER, m_tamblin->InitPacedCtr(TRUE, 1000));
}

TEST_F(ComponentListens, TcpAndUdpListenOnOnePortAndAcceptConnections) {
    ASSERT_EQ(S_OK, m_tamblin->Start(TRUE));
    const RV_UINT16 port = FreePort();
    RV_UINT32 tcp = m_tamblin->AddTcpListen2(Loopback(), port, TRUE);
    // TCP and UDP have separate port spaces, so both listens can hold the same number. Their
    // handles still differ, as both kinds draw from one counter.
    RV_UINT32 udp = m_tamblin->AddUdpListen2(Loopback(), port, TRUE);
    ASSERT_NE(0u, tcp);
    ASSERT_NE(0u, udp);
    EXPECT_NE(tcp, udp);

    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // Loopback() goes in unchanged because it is already in network byte order, while the port is
    // in host order and needs htons.
    a.sin_addr.s_addr = Loopback();
    ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    // Bytes on a connection that nobody owns close it.
    timeval tv{2, 0};
    // Without the timeout a connection left open would hang the test. After two seconds read
    // returns -1, which differs from the 0 of an orderly close and fails the check.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    ASSERT_EQ(1, write(fd, "x", 1));
    char c = 0;
    EXPECT_EQ(0, read(fd, &c, 1));
    close(fd);

    // The port is taken now for both.
    EXPECT_EQ(0u, m_tamblin->AddTcpListen2(Loopback(), port, TRUE));
    EXPECT_EQ(0u, m_tamblin->AddUdpListen2(Loopback(), port, TRUE));

    EXPECT_EQ(S_OK, m_tamblin->RemoveTcpListen(tcp));
    EXPECT_EQ(S_OK, m_tamblin->RemoveUdpListen(udp));
    // The second removal differs by kind: an unknown UDP handle gives E_INVALIDARG, while the TCP
    // side answers S_OK for a handle that is already gone.
    EXPECT_EQ(E_INVALIDARG, m_tamblin->RemoveUdpListen(udp));
    EXPECT_EQ(S_OK, m_tamblin->RemoveTcpListen(tcp));
    // Freed again.
    EXPECT_NE(0u, m_tamblin->AddTcpListen2(Loopback(), port, TRUE));
    EXPECT_NE(0u, m_tamblin->AddUdpListen2(Loopback(), port, FALSE));
}

TEST_F(ComponentListens, AddrLinkNamesTheListensOnTheirAddress) {
    ASSERT_EQ(S_OK, m_tamblin->Start(TRUE));
    const RV_UINT16 port = FreePort();
    ASSERT_NE(0u, m_tamblin->AddTcpListen2(Loopback(), port, TRUE));
    ASSERT_NE(0u, m_tamblin->AddUdpListen2(Loopback(), port, TRUE));
    const std::string p = std::to_string(port);
    // One UDP listen yields two items, UDP and KCP, on the same address and port. TCP items come
    // first.
    const std::string listens = "TCP:127.0.0.1:" + p + ";UDP:127.0.0.1:" + p + ";KCP:127.0.0.1:" + p + ";";
    std::string link = Link(m_tamblin.Get(), TRUE, TRUE);
    // A position of 0 means that the link begins with these items; what follows them is left open
    // here.
    EXPECT_EQ(0u, link.find(listens)) << link;

    EXPECT_EQ(0u, Link(m_tamblin.Get(), TRUE, FALSE).find("TCP:127.0.0.1:" + p + ";"));
    std::string udpOnly = Link(m_tamblin.Get(), FALSE, TRUE);
    EXPECT_EQ(0u, udpOnly.find("UDP:127.0.0.1:" + p + ";KCP:127.0.0.1:" + p + ";")) << udpOnly;
    EXPECT_EQ(std::string::npos, udpOnly.find("TCP:"));
    EXPECT_EQ("", Link(m_tamblin.Get(), FALSE, FALSE));

    // What a peer reads from it: the three addresses of the listens.
    CServerSelector reader;
    std::vector<ServerAddrInner> parsed;
    // Parsing needs no started selector, so a plain object does as the reader.
    ASSERT_TRUE(reader.ParseServerAddr(link.c_str(), parsed, kAllTypes));
    // The set folds repeated items, so its size counts kinds: TCP, UDP and KCP on the one port
    // make 3.
    std::set<std::pair<RV_UINT16, RV_UINT16>> kinds;
    for (const ServerAddrInner& e : parsed) {
        EXPECT_EQ(Loopback(), e.addr.dwIP);
        EXPECT_EQ(port, e.addr.wPort);
        kinds.insert({e.addr.wAddrType, e.addr.wPort});
    }
    EXPECT_EQ(3u, kinds.size());
}

TEST_F(ComponentListens, AddrLinkOfAnyAddressListenNamesLoopbackAndEveryMachineAddress) {
    ASSERT_EQ(S_OK, m_tamblin->Start(TRUE));
    const RV_UINT16 port = FreePort();
    // Address 0 listens on every local address, which a peer could not connect to, so the link has
    // to name real ones.
    ASSERT_NE(0u, m_tamblin->AddUdpListen2(0, port, TRUE));
    const std::string p = std::to_string(port);
    std::string expected = "UDP:127.0.0.1:" + p + ";KCP:127.0.0.1:" + p + ";";
    // Each machine address adds its UDP and KCP item in the order the system lists them; a machine
    // with one such address gives four items in total.
    for (const std::string& ip : MachineAddresses()) expected += "UDP:" + ip + ":" + p + ";KCP:" + ip + ":" + p + ";";
    // TCP is asked for too but adds nothing, because there is no TCP listen.
    EXPECT_EQ(expected, Link(m_tamblin.Get(), TRUE, TRUE));
}

TEST_F(ComponentListens, AddrLinkAddsConfiguredAddresses) {
    ASSERT_EQ(S_OK, m_tamblin->Start(TRUE));
    const RV_UINT16 port = FreePort();
    ASSERT_NE(0u, m_tamblin->AddTcpListen2(Loopback(), port, TRUE));
    // An address with its own port goes first as written; an outside
    // address gets the port of the specific listen. Text only: nothing is
    // contacted.
    ConfiguredAddresses configured("198.51.100.1:7000;203.0.113.7;notanaddress");
    const std::string p = std::to_string(port);
    // The entry that is no address leaves no trace, and the outside address without a port takes
    // the number of the TCP listen.
    EXPECT_EQ("TCP:198.51.100.1:7000;TCP:127.0.0.1:" + p + ";TCP:203.0.113.7:" + p + ";",
              Link(m_tamblin.Get(), TRUE, FALSE));
}

TEST_F(ComponentListens, AddrLinkStopsAtTheFirstItemThatDoesNotFit) {
    ASSERT_EQ(S_OK, m_tamblin->Start(TRUE));
    const RV_UINT16 port = FreePort();
    ASSERT_NE(0u, m_tamblin->AddTcpListen2(Loopback(), port, TRUE));
    ASSERT_NE(0u, m_tamblin->AddUdpListen2(Loopback(), port, TRUE));
    const std::string first = "TCP:127.0.0.1:" + std::to_string(port) + ";";
    const RV_UINT32 len = static_cast<RV_UINT32>(first.size());
    RV_UINT32 written = 0;
    // For port 40000 the first item has 20 characters and needs 21 bytes with its terminator. A
    // capacity of 22 holds it but not the second item, and the reported length of 20 leaves the
    // terminator out.
    EXPECT_EQ(first, Link(m_tamblin.Get(), TRUE, TRUE, len + 2, &written));
    EXPECT_EQ(len, written);
    // An item needs room for the terminator as well.
    EXPECT_EQ("", Link(m_tamblin.Get(), TRUE, TRUE, len, &written));
    // At a capacity of 20 the terminator no longer fits, so the item is dropped whole rather than
    // cut.
    EXPECT_EQ(0u, written);
    written = 0;
    std::string none;
    RV_UINT32 zero = 0;
    char one = '#';
    EXPECT_EQ(S_OK, m_tamblin->GetAddrLink(&one, &zero, TRUE, TRUE));
    EXPECT_EQ('#', one);
    EXPECT_EQ(0u, zero);
    // The size is 0 here, yet the null buffer is still refused, so the pointers are checked before
    // the capacity.
    EXPECT_EQ(E_POINTER, m_tamblin->GetAddrLink(nullptr, &zero, TRUE, TRUE));
    EXPECT_EQ(E_POINTER, m_tamblin->GetAddrLink(&one, nullptr, TRUE, TRUE));
}

class ListenManager : public ::testing::Test {
protected:
    void SetUp() override {
        m_net.Reset(QueryNetwork());
        ASSERT_NE(nullptr, m_net.Get());
        ASSERT_TRUE(m_listens.Init(m_net.Get(), Framework::Factory()));
    }
    // Releases the listens while the network is still held: m_net is declared first and is thus
    // destroyed after the manager.
    void TearDown() override { m_listens.Release(); }

    ComRef<IWNetwork> m_net;
    CListenManager m_listens;
    WBASE_NOTIFY m_notify;  // nobody is told: the tests only look at the lists
};

TEST_F(ListenManager, HandlesStartAtTwoAndRemovalOfUnknownHandles) {
    EXPECT_FALSE(CListenManager().Init(nullptr, Framework::Factory()));
    EXPECT_EQ(2u, m_listens.AddTcpListen(Loopback(), FreePort(), m_notify, TRUE));
    EXPECT_EQ(3u, m_listens.AddTcpListen(Loopback(), FreePort(), m_notify, TRUE));
    // TCP and UDP listens share one counter, so the UDP listen continues with 4 after the TCP
    // handles 2 and 3.
    EXPECT_EQ(4u, m_listens.AddUdpListen(Loopback(), FreePort(), m_notify, FALSE));
    EXPECT_EQ(S_OK, m_listens.RemoveTcpListen(99));
    EXPECT_EQ(E_INVALIDARG, m_listens.RemoveUdpListen(99));
    // A TCP handle names no UDP listen.
    EXPECT_EQ(E_INVALIDARG, m_listens.RemoveUdpListen(2));
    BOOL server = TRUE;
    EXPECT_NE(0u, m_listens.GetUdpListenSock(4, server));
    EXPECT_EQ(FALSE, server);
    // 7 is neither TRUE nor FALSE, so finding it again proves that a failed lookup leaves the flag
    // alone.
    server = 7;
    EXPECT_EQ(0u, m_listens.GetUdpListenSock(2, server));
    EXPECT_EQ(7, server);
}

TEST_F(ListenManager, FailedServerListenIsRecreatedAndAClientListenWaits) {
    const RV_UINT16 serverPort = FreePort();
    RV_UINT32 server = m_listens.AddUdpListen(Loopback(), serverPort, m_notify, TRUE);
    RV_UINT32 client = m_listens.AddUdpListen(Loopback(), FreePort(), m_notify, FALSE);
    BOOL flag = FALSE;
    RV_UINT32 serverSock = m_listens.GetUdpListenSock(server, flag);
    RV_UINT32 clientSock = m_listens.GetUdpListenSock(client, flag);
    ASSERT_NE(0u, serverSock);
    ASSERT_NE(0u, clientSock);

    // Set to the opposite of the expected answer, so the FALSE below must come from the call,
    // which reports the kind the listen was added with.
    BOOL bServer = TRUE;
    EXPECT_TRUE(m_listens.OnUdpSockClosed(clientSock, bServer));
    EXPECT_EQ(FALSE, bServer);
    bServer = TRUE;
    EXPECT_TRUE(m_listens.OnUdpSockClosed(serverSock, bServer));
    EXPECT_EQ(TRUE, bServer);
    // The first report took the socket out of the live list. A second one finds no listen and
    // returns false, so the same failure cannot be queued twice.
    EXPECT_FALSE(m_listens.OnUdpSockClosed(serverSock, bServer));
    EXPECT_EQ(0u, m_listens.GetUdpListenSock(server, flag));

    // The socket was closed: the port is free until the recovery pass.
    m_listens.CheckAbnormalListenSock();
    // The peer asks for the server's port. Ending up with another one means that the port is in
    // use again.
    UdpPeer probe(serverPort);
    EXPECT_NE(serverPort, probe.Port()) << "the re-created listen holds the port";
    // A re-created listen gets a new handle; the client listen stays parked
    // until it is removed.
    EXPECT_EQ(0u, m_listens.GetUdpListenSock(server, flag));
    // The server listen had handle 2 and the client listen 3, so the re-created one gets 4. A
    // holder of the old handle finds nothing under it.
    EXPECT_NE(0u, m_listens.GetUdpListenSock(4, flag));
    EXPECT_EQ(0u, m_listens.GetUdpListenSock(client, flag));
    EXPECT_EQ(E_INVALIDARG, m_listens.RemoveUdpListen(client));
}

}  // namespace
