// Raw applications: registration, pattern matching, and claimed UDP and TCP
// traffic over real sockets of the stand-in network layer on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "StandinNetwork.h"
#include "raw/CRawAppManager.h"
#include "wbaselib/WTime.h"

namespace {

// The flag is stored by length, without its terminating zero. Nothing checks that it fits
// pbFlagData, so callers must keep it short.
SESSIONRAWAPP App(const char* flag, BOOL caseSensitive, BOOL tcp, BOOL udp) {
    SESSIONRAWAPP a{};
    a.dwFlagLen = static_cast<RV_UINT32>(strlen(flag));
    memcpy(a.pbFlagData, flag, a.dwFlagLen);
    a.bCaseSensitive = caseSensitive;
    a.bSupportTCP = tcp;
    a.bSupportUDP = udp;
    return a;
}

// Counts the user's notifications.
std::atomic<int> g_told{0};
// The counter is atomic because the manager may call this from a thread other than the test's.
BOOL CountTold(UINT, WPARAM, LPARAM, RV_UINT, RV_UINT) {
    ++g_told;
    return TRUE;
}
WBASE_NOTIFY Counting() {
    WBASE_NOTIFY n{};
    n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    n.nMsgID = 77;
    n.pCallback = CountTold;
    return n;
}

// Polls every 5 ms, 600 times by default, and once more after the last sleep. It returns at the
// first true, so a condition that takes an event from a queue cannot take a second one.
template <class F>
bool WaitFor(F f, int ms = 3000) {
    for (int i = 0; i < ms / 5; ++i) {
        if (f()) return true;
        usleep(5000);
    }
    return f();
}

// Plays the component's working thread: takes every event of the sockets
// whose target it is and offers each to the manager, as the component does
// with traffic no session takes.
class Pump {
public:
    // The thread starts in the body, not in the initialiser list, so the lock, queue and stop flag
    // exist before Run touches them.
    Pump(IWNetwork* net, CRawAppManager* mgr) : m_net(net), m_mgr(mgr) {
        m_thread = std::thread([this] { Run(); });
    }
    // The flag is set under the lock; otherwise Run could test it, miss the notification and sleep
    // on, and the join would hang. Jobs still queued at that point are dropped.
    ~Pump() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    // The message id tells Told which transport is meant, and the user data carries this object's
    // address. The pump must therefore outlive whatever can still notify through this target.
    WBASE_NOTIFY Target(bool tcp) {
        WBASE_NOTIFY n{};
        n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
        n.nMsgID = tcp ? 1 : 2;
        n.pCallback = &Pump::Told;
        n.dwUserData = reinterpret_cast<RV_UINT>(this);
        return n;
    }
    std::atomic<int> offered{0};
    std::atomic<int> claimed{0};
    std::atomic<int> refused{0};

private:
    // Queues only the transport and the socket number; fetching the events is left to the pump's
    // own thread, so the notifying thread is not held up by the manager.
    static BOOL Told(UINT msg, WPARAM, LPARAM l, RV_UINT, RV_UINT self) {
        auto* p = reinterpret_cast<Pump*>(self);
        {
            std::lock_guard<std::mutex> g(p->m_lock);
            p->m_todo.push_back({msg == 1, static_cast<RV_UINT32>(l)});
        }
        p->m_cv.notify_all();
        return TRUE;
    }
    void Run() {
        std::unique_lock<std::mutex> g(m_lock);
        for (;;) {
            m_cv.wait(g, [this] { return m_stop || !m_todo.empty(); });
            if (m_stop) return;
            auto job = m_todo.front();
            m_todo.pop_front();
            // The lock is dropped during network and manager calls: one that led back to Told on
            // this thread would otherwise deadlock on it.
            g.unlock();
            // One notification empties the socket, so a later one for the same socket may find
            // nothing and simply ends here.
            for (;;) {
                WNET_EVENT* e = job.first ? m_net->TcpGetEvent(job.second, 0) : m_net->UdpGetEvent(job.second, 0);
                if (!e) break;
                // Whether an event was taken and whether it must be freed here are separate
                // answers. One the manager keeps is returned later through FreeRawEvent, and
                // freeing it here as well would return it twice.
                BOOL free = TRUE;
                // An event counts as offered before the manager is asked, and as claimed or
                // refused once the answer is in.
                ++offered;
                const BOOL taken = job.first ? m_mgr->OnTcpNetworkMsg(job.second, e, &free)
                                             : m_mgr->OnUdpNetworkMsg(job.second, e, &free);
                (taken ? claimed : refused)++;
                // As the component does: unclaimed stream data closes its connection.
                if (job.first && !taken && e->nEventType == WNET_TCP_DATA) m_net->TcpClose(job.second);
                // The event may be gone after this, which is why its type is read above.
                if (free) {
                    if (job.first) {
                        m_net->TcpFreeEvent(job.second, e);
                    } else {
                        m_net->UdpFreeEvent(job.second, e);
                    }
                }
            }
            // The wait at the top of the loop requires the lock to be held.
            g.lock();
        }
    }
    IWNetwork* m_net;
    CRawAppManager* m_mgr;
    std::mutex m_lock;
    std::condition_variable m_cv;
    // The first member is true for TCP, the second is the socket number.
    std::deque<std::pair<bool, RV_UINT32>> m_todo;
    bool m_stop = false;
    std::thread m_thread;
};

class RawAppManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter is global and would otherwise carry over from the previous test.
        g_told = 0;
        net = CreateStandinNetwork();
        ASSERT_NE(net, nullptr);
        ASSERT_TRUE(mgr.Init(net, &pool));
    }
    // The manager goes first, while the network it was given still exists. The sockets follow, and
    // the pump keeps running so that events still under way can be returned before the count is
    // checked.
    void TearDown() override {
        mgr.Release();
        for (RV_UINT32 s : udpSocks) net->UdpClose(s);
        for (RV_UINT32 s : listens) net->TcpCloseListen(s);
        EXPECT_TRUE(WaitFor([] { return StandinNetworkLiveEvents() == 0; })) << "every event given back";
        // The network layer may tell the pump until it is released.
        net->Release();
        pump.reset();
    }
    // Has to come before OpenUdp or OpenTcpListen, since both ask the pump for its target.
    void StartPump() { pump = std::make_unique<Pump>(net, &mgr); }

    // A UDP socket of the network layer on 127.0.0.1; its port.
    RV_UINT16 OpenUdp() {
        WBASE_NOTIFY t = pump->Target(false);
        // The process id spreads the starting port so that test processes running side by side
        // seldom collide: pid 4321 starts at 31000 + 321 = 31321 and moves on by 7. The bound
        // keeps the 16-bit port from wrapping round to small numbers.
        for (RV_UINT16 port = 31000 + (getpid() % 2000); port < 65000; port += 7) {
            RV_UINT32 s = net->UdpOpen(htonl(INADDR_LOOPBACK), port, TRUE, &t, 0);
            if (s) {
                udpSocks.push_back(s);
                return port;
            }
        }
        return 0;
    }
    RV_UINT16 OpenTcpListen() {
        WBASE_NOTIFY t = pump->Target(true);
        for (RV_UINT16 port = 33000 + (getpid() % 2000); port < 65000; port += 7) {
            RV_UINT32 s = net->TcpListen(htonl(INADDR_LOOPBACK), port, &t);
            if (s) {
                listens.push_back(s);
                return port;
            }
        }
        // Zero means that no port could be opened, which no real listen returns.
        return 0;
    }

    IWNetwork* net = nullptr;
    // The manager is given this pool's address, so the pool is declared first and destroyed last.
    NetMsgAllocator pool{100};
    CRawAppManager mgr;
    std::unique_ptr<Pump> pump;
    std::vector<RV_UINT32> udpSocks;
    std::vector<RV_UINT32> listens;
};

int PlainUdp() { return socket(AF_INET, SOCK_DGRAM, 0); }

// Each call is one datagram, sent without a terminating zero. The port is taken in host order, as
// OpenUdp returns it.
void SendUdp(int fd, RV_UINT16 port, const std::string& s) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    sendto(fd, s.data(), s.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
}

// On failure the descriptor is closed here and -1 returned; otherwise the caller closes it.
int PlainConnect(RV_UINT16 port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Throws away whatever arrives until the connection ends. A reset counts as closed just like an
// orderly end, while three seconds of silence give false.
bool SeesEof(int fd) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 3000) != 1) return false;
        char b[256];
        ssize_t n = recv(fd, b, sizeof(b), 0);
        if (n <= 0) return true;
    }
}

// A null event or one without data gives an empty string, so the comparison fails instead of
// crashing.
std::string Text(const WNET_EVENT* e) {
    return e && e->pData ? std::string(reinterpret_cast<const char*>(e->pData), static_cast<size_t>(e->nDataLen))
                         : std::string();
}

}  // namespace

TEST_F(RawAppManagerTest, RegistrationHandsOutIdsFrom65536AndRefusesBadArguments) {
    WBASE_NOTIFY n = Counting();
    SESSIONRAWAPP longFlag = App("x", TRUE, FALSE, TRUE);
    // One byte more than the longest flag that may be registered; the contents do not matter, only
    // the length.
    longFlag.dwFlagLen = 33;
    EXPECT_EQ(mgr.RegisterRawApplication(&longFlag, &n), 0u);
    EXPECT_EQ(mgr.RegisterRawApplication(nullptr, &n), 0u);
    SESSIONRAWAPP a = App("RAW1", TRUE, TRUE, TRUE);
    EXPECT_EQ(mgr.RegisterRawApplication(&a, nullptr), 0u);
    // The three refusals above used up no id. 65536 is also the first number that does not fit in
    // 16 bits, so it cannot equal a 16-bit session id.
    EXPECT_EQ(mgr.RegisterRawApplication(&a, &n), 65536u);
    EXPECT_EQ(mgr.RegisterRawApplication(&a, &n), 65537u);
    // An application that supports both transports is counted once under each.
    EXPECT_EQ(mgr.GetTcpRawAppCount(), 2);
    EXPECT_EQ(mgr.GetUdpRawAppCount(), 2);
    EXPECT_EQ(mgr.UnRegisterRawApplication(65536u), S_OK);
    EXPECT_EQ(mgr.UnRegisterRawApplication(65536u), S_OK) << "unknown ids are fine";
    EXPECT_EQ(mgr.UnRegisterRawApplication(65537u), S_OK);
    EXPECT_EQ(mgr.GetTcpRawAppCount(), 0);
    EXPECT_EQ(mgr.GetUdpRawAppCount(), 0);
}

struct MatchCase {
    const char* flag;
    BOOL caseSensitive;
    const char* data;
    bool claimed;
};

class RawAppMatchTest : public RawAppManagerTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(RawAppMatchTest, DatagramIsClaimedOnlyWhenItStartsWithTheFlagAndIsLonger) {
    StartPump();
    WBASE_NOTIFY n = Counting();
    SESSIONRAWAPP a = App(GetParam().flag, GetParam().caseSensitive, FALSE, TRUE);
    const RV_UINT32 id = mgr.RegisterRawApplication(&a, &n);
    ASSERT_NE(id, 0u);
    const RV_UINT16 port = OpenUdp();
    ASSERT_NE(port, 0);
    int fd = PlainUdp();
    SendUdp(fd, port, GetParam().data);
    ASSERT_TRUE(WaitFor([&] { return pump->offered.load() == 1; }));
    WNET_EVENT* e = mgr.GetRawEvent(id);
    if (GetParam().claimed) {
        ASSERT_NE(e, nullptr);
        // The application gets the datagram whole, with the flag still in front.
        EXPECT_EQ(Text(e), GetParam().data);
        EXPECT_EQ(g_told.load(), 1);
        mgr.FreeRawEvent(id, e);
    } else {
        EXPECT_EQ(e, nullptr);
        EXPECT_EQ(pump->refused.load(), 1);
        EXPECT_EQ(g_told.load(), 0);
    }
    close(fd);
}

// "RAW1" alone is refused because four bytes are not longer than the four-byte flag, while "RAW1x"
// passes. Ignoring case lets "abc " match "ABC ", but "abd" still differs in its third letter.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RawAppMatchTest,
    ::testing::Values(MatchCase{"RAW1", TRUE, "RAW1x", true}, MatchCase{"RAW1", TRUE, "RAW1", false},
                      MatchCase{"RAW1", TRUE, "RAW2x", false}, MatchCase{"ABC ", FALSE, "abc payload", true},
                      MatchCase{"ABC ", TRUE, "abc payload", false}, MatchCase{"ABC ", FALSE, "abd payload", false}));

TEST_F(RawAppManagerTest, TheApplicationWithTheSmallerIdWinsWhenBothMatch) {
    StartPump();
    WBASE_NOTIFY n = Counting();
    SESSIONRAWAPP first = App("RA", TRUE, FALSE, TRUE);
    SESSIONRAWAPP second = App("RAW", TRUE, FALSE, TRUE);
    const RV_UINT32 a = mgr.RegisterRawApplication(&first, &n);
    const RV_UINT32 b = mgr.RegisterRawApplication(&second, &n);
    const RV_UINT16 port = OpenUdp();
    int fd = PlainUdp();
    // This starts with both flags. The longer one is the closer match, yet the order of
    // registration decides.
    SendUdp(fd, port, "RAW!");
    ASSERT_TRUE(WaitFor([&] { return pump->claimed.load() == 1; }));
    EXPECT_EQ(mgr.GetRawEvent(b), nullptr);
    WNET_EVENT* e = mgr.GetRawEvent(a);
    ASSERT_NE(e, nullptr);
    mgr.FreeRawEvent(a, e);
    close(fd);
}

TEST_F(RawAppManagerTest, DatagramsBeyondFiveThousandQueuedAreDroppedAndReturned) {
    StartPump();
    WBASE_NOTIFY n = Counting();
    SESSIONRAWAPP a = App("FULL", TRUE, FALSE, TRUE);
    const RV_UINT32 id = mgr.RegisterRawApplication(&a, &n);
    const RV_UINT16 port = OpenUdp();
    int fd = PlainUdp();
    int sent = 0;
    while (sent < 5010) {
        // Small batches, each awaited, keep the socket's receive buffer from overflowing, which
        // would lose datagrams before the manager ever saw them.
        for (int i = 0; i < 50 && sent < 5010; ++i, ++sent) SendUdp(fd, port, "FULL " + std::to_string(sent));
        ASSERT_TRUE(WaitFor([&] { return pump->offered.load() == sent; })) << pump->offered.load() << " of " << sent;
    }
    EXPECT_EQ(pump->claimed.load(), 5010) << "dropped datagrams still count as taken";
    EXPECT_EQ(g_told.load(), 5000);
    EXPECT_EQ(StandinNetworkLiveEvents(), 5000) << "the ten beyond the limit went back to the network";
    for (int i = 0; i < 5000; ++i) {
        WNET_EVENT* e = mgr.GetRawEvent(id);
        ASSERT_NE(e, nullptr);
        // The first one sent is still at the head, so a full queue turns away the newest and keeps
        // the oldest.
        if (i == 0) {
            EXPECT_EQ(Text(e), "FULL 0");
        }
        mgr.FreeRawEvent(id, e);
    }
    EXPECT_EQ(mgr.GetRawEvent(id), nullptr);
    close(fd);
}

TEST_F(RawAppManagerTest, AClaimedConnectionMovesToTheApplicationsThreadAndClosesWithIt) {
    StartPump();
    WBASE_NOTIFY n = Counting();
    SESSIONRAWAPP a = App("HTTP", FALSE, TRUE, FALSE);
    const RV_UINT32 id = mgr.RegisterRawApplication(&a, &n);
    const RV_UINT16 port = OpenTcpListen();
    ASSERT_NE(port, 0);
    int fd = PlainConnect(port);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, "http/1.0 first", 14, 0), 14);
    WNET_EVENT* first = nullptr;
    // The condition stores what it fetched, so the event that ends the wait is the one examined
    // below.
    ASSERT_TRUE(WaitFor([&] { return (first = mgr.GetRawEvent(id)) != nullptr; }));
    EXPECT_EQ(first->nEventType, WNET_TCP_DATA);
    EXPECT_EQ(Text(first), "http/1.0 first");
    // A baseline rather than a fixed number, since the pump counts every event of the connection
    // and not just its data.
    const int offeredBefore = pump->offered.load();
    mgr.FreeRawEvent(id, first);

    // Later bytes come through the application's own thread, not the component's.
    ASSERT_EQ(send(fd, "more", 4, 0), 4);
    WNET_EVENT* later = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (later = mgr.GetRawEvent(id)) != nullptr; }));
    EXPECT_EQ(Text(later), "more");
    // Events delivered through the application's own thread carry its id as user data.
    EXPECT_EQ(later->dwUserData, id);
    mgr.FreeRawEvent(id, later);
    EXPECT_EQ(pump->offered.load(), offeredBefore);

    // Unregistering detaches and closes the connection it claimed.
    EXPECT_EQ(mgr.UnRegisterRawApplication(id), S_OK);
    EXPECT_TRUE(SeesEof(fd));
    close(fd);
}

TEST_F(RawAppManagerTest, UnclaimedConnectionIsRefusedAndClosed) {
    StartPump();
    WBASE_NOTIFY n = Counting();
    SESSIONRAWAPP a = App("HTTP", FALSE, TRUE, FALSE);
    mgr.RegisterRawApplication(&a, &n);
    const RV_UINT16 port = OpenTcpListen();
    int fd = PlainConnect(port);
    ASSERT_EQ(send(fd, "SSH-2.0", 7, 0), 7);
    // The close comes from the pump, which shuts a connection whose data nobody claimed.
    EXPECT_TRUE(SeesEof(fd));
    EXPECT_GE(pump->refused.load(), 1);
    EXPECT_EQ(g_told.load(), 0);
    close(fd);
}

TEST_F(RawAppManagerTest, NothingIsOfferedOnceEveryApplicationIsGone) {
    WBASE_NOTIFY n = Counting();
    SESSIONRAWAPP a = App("RAW1", TRUE, TRUE, TRUE);
    const RV_UINT32 id = mgr.RegisterRawApplication(&a, &n);
    mgr.UnRegisterRawApplication(id);
    WNET_EVENT e{};
    BYTE data[] = "RAW1 data";
    e.nEventType = WNET_UDP_DATA;
    e.pData = data;
    e.nDataLen = 9;
    // Starts as FALSE so that the TRUE expected below can only have been written by the manager.
    BOOL free = FALSE;
    EXPECT_FALSE(mgr.OnUdpNetworkMsg(1, &e, &free));
    EXPECT_TRUE(free);
    e.nEventType = WNET_TCP_DATA;
    EXPECT_FALSE(mgr.OnTcpNetworkMsg(1, &e, &free));
}
