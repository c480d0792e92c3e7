// How the network layer tells a socket's notify target: once per turn of the
// queue from empty to non-empty, at once for a target set while events wait,
// through a System V message queue as well, and never for a reused handle.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/msg.h>

#include <set>
#include <string>
#include <thread>

#include "NetTestUtil.h"

using nettest::FreeEvent;
using nettest::Loopback;
using nettest::NotifySink;
using nettest::WaitEvent;

namespace {

// Fixture with one network layer and a sending socket. The sender is opened with a null notify
// target, so the counts in the sinks come from the receiving sockets that the tests open
// themselves.
class NotifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_sender = m_net->UdpOpen(Loopback(), 0, FALSE, nullptr, 0);
        ASSERT_NE(0u, m_sender);
    }

    // The layer is reset before the counters are read, because its own sockets would still be
    // counted while it lives. A socket or event left behind by a test then shows up as a non-zero
    // count.
    void TearDown() override {
        m_net.Reset();
        EXPECT_EQ(0, StandinNetworkLiveObjects());
        EXPECT_EQ(0, StandinNetworkLiveSockets());
        EXPECT_EQ(0, StandinNetworkLiveEvents());
    }

    void SendTo(RV_UINT16 port, const char* text) {
        ASSERT_EQ(WNET_OK, m_net->UdpSend(m_sender, reinterpret_cast<const BYTE*>(text),
                                          static_cast<RV_UINT32>(strlen(text)), Loopback(), port));
    }

    // Takes n events (waiting for each) and checks that the queue is then empty.
    void Drain(RV_UINT32 sock, NotifySink& events, int n) {
        // The helper returns void because the fatal ASSERT macros need that. The index goes into
        // the failure text, so a missing event can be told from the ones before it.
        for (int i = 0; i < n; ++i) {
            // False goes with UDP sockets here and in FreeEvent; the TCP tests pass true to both.
            WNET_EVENT* ev = WaitEvent(m_net.get(), sock, false, events);
            ASSERT_NE(nullptr, ev) << i;
            FreeEvent(m_net.get(), ev, false);
        }
        EXPECT_EQ(nullptr, m_net->UdpGetEvent(sock, 0));
    }

    // Declared before the layer, so they outlive its I/O thread.
    NotifySink sink, first, second;
    nettest::Network m_net;
    RV_UINT32 m_sender = 0;
};

TEST_F(NotifyTest, OneNoticePerTurnFromEmptyToNonEmpty) {
    WBASE_NOTIFY target = sink.Target(202);
    RV_UINT16 port = 0;
    RV_UINT32 s = nettest::UdpAnywhere(m_net.get(), &target, port);
    ASSERT_NE(0u, s);

    SendTo(port, "first");
    ASSERT_TRUE(sink.WaitBeyond(0, 5000));
    // These ten arrive while "first" is still untaken, so the queue stays non-empty and no further
    // notice is due.
    for (int i = 0; i < 10; ++i) SendTo(port, "more");
    // A notice that should not come cannot be waited for, so the test allows time for a wrong one
    // to arrive before it counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1u, sink.Count());
    auto notes = sink.Notes();
    EXPECT_EQ(static_cast<WPARAM>(WNET_UDP_DATA), notes[0].first);
    EXPECT_EQ(static_cast<LPARAM>(s), notes[0].second);

    // Eleven events are one "first" plus ten "more". The emptiness check inside Drain matters too:
    // the next datagram causes a new notice only if the queue has really run empty.
    Drain(s, sink, 11);
    EXPECT_EQ(1u, sink.Count());
    SendTo(port, "again");
    // Waits for the count to pass 1, the notice already received, so the old notice cannot satisfy
    // it.
    ASSERT_TRUE(sink.WaitBeyond(1, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(2u, sink.Count());
    Drain(s, sink, 1);
}

TEST_F(NotifyTest, TargetSetWhileEventsWaitIsToldAtOnce) {
    RV_UINT16 port = 0;
    RV_UINT32 s = nettest::UdpAnywhere(m_net.get(), nullptr, port);
    ASSERT_NE(0u, s);
    SendTo(port, "early");
    // The datagram must be queued before the target is set. Otherwise the notice could come from
    // an ordinary arrival and would not show that setting a target reports waiting events.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    WBASE_NOTIFY target = sink.Target(202);
    ASSERT_EQ(S_OK, m_net->UdpSetNotify(s, &target));
    ASSERT_TRUE(sink.WaitBeyond(0, 5000));
    EXPECT_EQ(static_cast<LPARAM>(s), sink.Notes()[0].second);
    Drain(s, sink, 1);
}

TEST_F(NotifyTest, NewTargetIsToldOfEventsTheOldOneLeftWaiting) {
    // Two sinks with different message numbers, so each notice can be credited to the target that
    // got it.
    WBASE_NOTIFY t1 = first.Target(202), t2 = second.Target(201);
    RV_UINT16 port = 0;
    RV_UINT32 s = nettest::UdpAnywhere(m_net.get(), &t1, port);
    ASSERT_NE(0u, s);
    SendTo(port, "x");
    ASSERT_TRUE(first.WaitBeyond(0, 5000));
    ASSERT_EQ(S_OK, m_net->UdpSetNotify(s, &t2));
    ASSERT_TRUE(second.WaitBeyond(0, 5000));
    // The old target keeps its single notice: the switch tells the new one and does not repeat
    // anything to the old one.
    EXPECT_EQ(1u, first.Count());
    Drain(s, second, 1);
}

TEST_F(NotifyTest, MessageQueueTargetGetsTypeAndSocket) {
    // IPC_PRIVATE makes a fresh queue on each call, so parallel runs do not read each other's
    // messages.
    int queue = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
    if (queue < 0) GTEST_SKIP() << "no System V message queues here";
    WBASE_NOTIFY target;
    target.nNotifyMode = WBASE_NOTIFYMODE_MSGQUEUE;
    // This number becomes the System V message type, which is what msgrcv selects by below.
    target.nMsgID = 202;
    target.nMsgQueueID = queue;
    RV_UINT16 port = 0;
    RV_UINT32 s = nettest::UdpAnywhere(m_net.get(), &target, port);
    ASSERT_NE(0u, s);
    SendTo(port, "queued");

    // System V messages begin with a long type, followed by the payload. The size given to msgrcv
    // leaves the type out, so it is 16 bytes for the two words.
    struct {
        long mtype;
        RV_UINT64 words[2];
    } m;
    ssize_t got = -1;
    // Polls without blocking for up to 500 x 10 ms, about 5 seconds, so a missing message fails
    // the test and does not hang it.
    for (int i = 0; i < 500 && got < 0; ++i) {
        got = msgrcv(queue, &m, sizeof(m.words), 202, IPC_NOWAIT);
        if (got < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A System V queue outlives the process unless it is removed, so this comes before the
    // assertions on the message, which may leave the test early.
    msgctl(queue, IPC_RMID, nullptr);
    ASSERT_EQ(static_cast<ssize_t>(sizeof(m.words)), got);
    EXPECT_EQ(202, m.mtype);
    EXPECT_EQ(static_cast<RV_UINT64>(WNET_UDP_DATA), m.words[0]);
    EXPECT_EQ(static_cast<RV_UINT64>(s), m.words[1]);
    WNET_EVENT* ev = m_net->UdpGetEvent(s, 0);
    ASSERT_NE(nullptr, ev);
    FreeEvent(m_net.get(), ev, false);
}

TEST_F(NotifyTest, HandlesAreNeverReusedAcrossTenThousandOpenCloseCycles) {
    std::set<RV_UINT32> seen;
    // The fixture's sender is open throughout, so its handle must not be given out either.
    seen.insert(m_sender);
    for (int i = 0; i < 10000; ++i) {
        // Every tenth cycle opens a TCP listener and the others a UDP socket, giving 1000 and
        // 9000. Both kinds go into the same set, so a handle may not pass from one kind to the
        // other.
        RV_UINT32 s =
            (i % 10 == 0) ? m_net->TcpListen(Loopback(), 0, nullptr) : m_net->UdpOpen(Loopback(), 0, FALSE, nullptr, 0);
        ASSERT_NE(0u, s) << i;
        EXPECT_TRUE(seen.insert(s).second) << "handle " << s << " came back at cycle " << i;
        if (i % 10 == 0)
            ASSERT_EQ(S_OK, m_net->TcpCloseListen(s));
        else
            ASSERT_EQ(S_OK, m_net->UdpClose(s));
    }
    // Just the fixture's sender is left; each socket of the loop was closed in its own cycle.
    EXPECT_EQ(1, StandinNetworkLiveSockets());
}

TEST_F(NotifyTest, NoticeForASocketClosedMeanwhileFindsNothing) {
    WBASE_NOTIFY target = sink.Target(202);
    RV_UINT16 port = 0;
    RV_UINT32 s = nettest::UdpAnywhere(m_net.get(), &target, port);
    ASSERT_NE(0u, s);
    SendTo(port, "late");
    ASSERT_TRUE(sink.WaitBeyond(0, 5000));
    // Closes the socket with its event still untaken, as can happen when a notice is on its way to
    // another thread.
    ASSERT_EQ(S_OK, m_net->UdpClose(s));
    RV_UINT32 told = static_cast<RV_UINT32>(sink.Notes()[0].second);
    EXPECT_EQ(s, told);
    EXPECT_EQ(nullptr, m_net->UdpGetEvent(told, 0));
    // A socket opened afterwards has a handle of its own.
    RV_UINT32 next = m_net->UdpOpen(Loopback(), port, FALSE, nullptr, 0);
    // The new socket takes the port just given up, so the handle is what separates it from the
    // closed one. A late notice therefore cannot lead to the new socket's events.
    ASSERT_NE(0u, next);
    EXPECT_NE(s, next);
}

}  // namespace
