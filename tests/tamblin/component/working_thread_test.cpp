// Working threads take socket events off the network layer and hand each to
// the callback on their own thread.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "TamblinTestEnv.h"
#include "listen/CWorkingThreadManager.h"
#include "listen/INetworkMsgCallback.h"
#include "wbaselib/WTime.h"

using namespace tamtest;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Framework);

// Records what the working threads deliver so that the test thread can check it. Both sides touch
// the lists, so each access goes through m_lock; the fields are public because tests lock and read
// them directly.
class RecordingCallback : public INetworkMsgCallback {
public:
    explicit RecordingCallback(IWNetwork* net) : m_net(net) {}
    virtual ~RecordingCallback() = default;

    // Copies the bytes, because an event that is not kept may be gone once this returns. Clearing
    // *bpFreeEvent takes over ownership, and the socket is stored with the event since
    // UdpFreeEvent needs both.
    BOOL OnUdpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) override {
        std::lock_guard<std::mutex> lk(m_lock);
        EXPECT_EQ(TRUE, *bpFreeEvent);
        m_udp.emplace_back(pEvent->pData, pEvent->pData + pEvent->nDataLen);
        m_thread = pthread_self();
        if (m_keep) {
            // Kept: given back later, by us.
            *bpFreeEvent = FALSE;
            m_kept.emplace_back(sock, pEvent);
        }
        return TRUE;
    }
    // Stores only the event type and leaves the free flag alone, so TCP events are not kept. The
    // sockets of accepted connections are remembered for CloseAccepted.
    BOOL OnTcpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL*) override {
        std::lock_guard<std::mutex> lk(m_lock);
        m_tcpTypes.push_back(pEvent->nEventType);
        if (pEvent->nEventType == WNET_TCP_ACCEPTED) m_accepted.push_back(sock);
        return TRUE;
    }
    // Accepted sockets report to the working thread until they are closed.
    void CloseAccepted() {
        std::lock_guard<std::mutex> lk(m_lock);
        for (RV_UINT32 sock : m_accepted) m_net->TcpClose(sock);
        // Emptied so that a second call does not close the same sockets again.
        m_accepted.clear();
    }

    size_t UdpCount() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_udp.size();
    }
    size_t TcpCount() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_tcpTypes.size();
    }
    // Looks every 5 ms, so 3000 ms means 600 looks and a last one after the final sleep. Never
    // call it with m_lock held: UdpCount takes that lock, which is not recursive, and the callback
    // needs it to record anything.
    bool WaitUdp(size_t n, int ms) {
        for (int i = 0; i < ms / 5; ++i) {
            if (UdpCount() >= n) return true;
            WBASELIB::Sleep(5);
        }
        return UdpCount() >= n;
    }
    void FreeKept() {
        std::lock_guard<std::mutex> lk(m_lock);
        for (auto& k : m_kept) m_net->UdpFreeEvent(k.first, k.second);
        m_kept.clear();
    }

    IWNetwork* m_net;
    std::mutex m_lock;
    std::vector<std::vector<BYTE>> m_udp;
    std::vector<RV_INT32> m_tcpTypes;
    std::vector<RV_UINT32> m_accepted;
    std::vector<std::pair<RV_UINT32, WNET_EVENT*>> m_kept;
    pthread_t m_thread{};
    // Set this before the first datagram is sent; the callback reads it on the working thread.
    bool m_keep = false;
};

class WorkingThreads : public ::testing::Test {
protected:
    // The order matters: the threads need the network and the callback, and the socket needs the
    // notify that the started threads supply.
    void SetUp() override {
        m_net.Reset(QueryNetwork());
        ASSERT_NE(nullptr, m_net.Get());
        m_callback = std::make_unique<RecordingCallback>(m_net.Get());
        ASSERT_TRUE(m_threads.Start(m_net.Get(), m_callback.get(), &m_pool));
        WBASE_NOTIFY udp;
        m_threads.GetUdpNotify(udp);
        m_port = FreePort();
        m_sock = m_net->UdpOpen(Loopback(), m_port, TRUE, &udp, 0);
        ASSERT_NE(0u, m_sock);
    }
    // Also runs when SetUp stopped early, hence the null checks. Kept events are freed after Stop,
    // when no callback can add another, and before their socket is closed.
    void TearDown() override {
        if (m_callback) m_callback->CloseAccepted();
        m_threads.Stop();
        if (m_callback) m_callback->FreeKept();
        if (m_sock) m_net->UdpClose(m_sock);
    }

    ComRef<IWNetwork> m_net;
    NetMsgAllocator m_pool;
    CWorkingThreadManager m_threads;
    // Destroyed before m_threads, as members go in reverse order, so the threads must already be
    // stopped in TearDown.
    std::unique_ptr<RecordingCallback> m_callback;
    RV_UINT16 m_port = 0;
    RV_UINT32 m_sock = 0;
};

TEST_F(WorkingThreads, UdpDatagramsReachTheCallbackOnTheWorkingThreadInOrder) {
    UdpPeer peer;
    // The first byte numbers the datagram, which lets the check below see a change of order.
    for (BYTE i = 0; i < 20; ++i) peer.SendTo({i, 1, 2, 3}, m_port);
    ASSERT_TRUE(m_callback->WaitUdp(20, 3000));
    // Taken only after WaitUdp, which locks for itself.
    std::lock_guard<std::mutex> lk(m_callback->m_lock);
    for (BYTE i = 0; i < 20; ++i) EXPECT_EQ(i, m_callback->m_udp[i][0]);
    EXPECT_FALSE(pthread_equal(m_callback->m_thread, pthread_self()));
    EXPECT_TRUE(m_callback->m_tcpTypes.empty());
}

// The event is not freed here; TearDown does that through FreeKept once the body has released the
// lock.
TEST_F(WorkingThreads, KeptEventsAreLeftToTheCallback) {
    m_callback->m_keep = true;
    UdpPeer peer;
    peer.SendTo({9, 9, 9, 9, 9}, m_port);
    ASSERT_TRUE(m_callback->WaitUdp(1, 3000));
    std::lock_guard<std::mutex> lk(m_callback->m_lock);
    ASSERT_EQ(1u, m_callback->m_kept.size());
    // Still ours: its data is intact.
    EXPECT_EQ(5, m_callback->m_kept[0].second->nDataLen);
    EXPECT_EQ(9, m_callback->m_kept[0].second->pData[4]);
}

TEST_F(WorkingThreads, PausedThreadHoldsItsNextMessageUntilResumed) {
    UdpPeer peer;
    peer.SendTo({1}, m_port);
    ASSERT_TRUE(m_callback->WaitUdp(1, 3000));
    m_threads.UdpThread().Pause(TRUE);
    // The pause takes hold after the message in hand; this one waits.
    peer.SendTo({2}, m_port);
    WBASELIB::Sleep(200);
    // Either 1 or 2: the second message may slip through before the pause takes hold. This count
    // is therefore the baseline, and the third message must not raise it until the thread is
    // resumed.
    size_t whilePaused = m_callback->UdpCount();
    EXPECT_LE(whilePaused, 2u);
    peer.SendTo({3}, m_port);
    WBASELIB::Sleep(200);
    EXPECT_EQ(whilePaused, m_callback->UdpCount());
    m_threads.UdpThread().Pause(FALSE);
    // All three arrive, so what waited during the pause was held, not dropped.
    EXPECT_TRUE(m_callback->WaitUdp(3, 3000));
}

TEST_F(WorkingThreads, TcpEventsGoToTheTcpThread) {
    WBASE_NOTIFY tcp;
    m_threads.GetTcpNotify(tcp);
    RV_UINT16 port = FreePort();
    RV_UINT32 listen = m_net->TcpListen(Loopback(), port, &tcp);
    ASSERT_NE(0u, listen);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = Loopback();
    ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    ASSERT_EQ(3, write(fd, "abc", 3));
    bool gotData = false;
    // Up to 600 rounds of 5 ms, about 3 s. The lock is taken after the sleep and released at the
    // end of each round, so the callback can record in between. The whole list is searched because
    // other event types, such as the accept, may come first.
    for (int i = 0; i < 600 && !gotData; ++i) {
        WBASELIB::Sleep(5);
        std::lock_guard<std::mutex> lk(m_callback->m_lock);
        for (RV_INT32 t : m_callback->m_tcpTypes) gotData = gotData || t == WNET_TCP_DATA;
    }
    EXPECT_TRUE(gotData);
    close(fd);
    // The fixture knows nothing of this listening socket, so the test closes it; the accepted one
    // is left to TearDown.
    m_net->TcpCloseListen(listen);
}

// One object goes through all the steps: three refused starts and a Stop must leave it able to
// start properly, and a second Stop in a row must do no harm.
TEST(WorkingThreadStart, RefusesMissingArgumentsAndStopIsHarmlessWhenNotRunning) {
    CWorkingThread thread;
    NetMsgAllocator pool;
    ComRef<IWNetwork> net;
    net.Reset(QueryNetwork());
    RecordingCallback callback(net.Get());
    EXPECT_FALSE(thread.Start(nullptr, &callback, &pool));
    EXPECT_FALSE(thread.Start(net.Get(), nullptr, &pool));
    EXPECT_FALSE(thread.Start(net.Get(), &callback, nullptr));
    thread.Stop();
    EXPECT_TRUE(thread.Start(net.Get(), &callback, &pool));
    thread.Stop();
    thread.Stop();
}

}  // namespace
