// The session event ring and the one notice per turn from empty to non-empty.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "event/SessionEventQueue.h"

namespace {

using tamblin::EventPush;
using tamblin::PushSessionEvent;
using tamblin::SessionEventQueue;

// Drives the session event ring both directly through PushMsg and PopMsg and through
// PushSessionEvent, which queues an event pointer and reports whether a notice went out. Target
// builds the notice target; Told records what it receives in the atomics below, while Refuses
// makes the notice fail. The atomics are shared by the whole process, so a test that counts
// notices resets g_told first. The ring hands back the same pointers it was given, so the events
// must outlive their stay in it.
std::atomic<int> g_told{0};
std::atomic<int> g_lastEvent{0};
std::atomic<int> g_lastSession{0};
// The event type arrives in w and the session id in l. The tests read the counters right after a
// push, so the callback has to run before PushSessionEvent returns.
BOOL Told(UINT msg, WPARAM w, LPARAM l, RV_UINT, RV_UINT user) {
    EXPECT_EQ(msg, 10000u);
    EXPECT_EQ(user, 99u);
    g_lastEvent = static_cast<int>(w);
    g_lastSession = static_cast<int>(l);
    ++g_told;
    return TRUE;
}
BOOL Refuses(UINT, WPARAM, LPARAM, RV_UINT, RV_UINT) { return FALSE; }

// The message id 10000 and user value 99 are the ones Told checks, so both places must change
// together.
WBASE_NOTIFY Target(WBASE_NOTIFY_CALLBACK cb) {
    WBASE_NOTIFY n;
    n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    n.nMsgID = 10000;
    n.pCallback = cb;
    n.dwUserData = 99;
    return n;
}

SESSION_EVENT2 Event(RV_INT32 type, RV_UINT16 session) {
    SESSION_EVENT2 e{};
    e.nEventType = type;
    e.nSessionID = session;
    return e;
}

TEST(SessionEventQueueTest, OneNoticePerTurnFromEmptyToNonEmpty) {
    g_told = 0;
    SessionEventQueue q(tamblin::kSessionEventQueueSize);
    std::vector<SESSION_EVENT2> events(5, Event(SESSION_EVENT_DATA, 42));
    const WBASE_NOTIFY n = Target(&Told);
    EXPECT_EQ(PushSessionEvent(q, &events[0], FALSE, n), EventPush::kTold);
    EXPECT_EQ(g_lastEvent.load(), SESSION_EVENT_DATA);
    EXPECT_EQ(g_lastSession.load(), 42);
    EXPECT_EQ(PushSessionEvent(q, &events[1], FALSE, n), EventPush::kQueued);
    EXPECT_EQ(PushSessionEvent(q, &events[2], FALSE, n), EventPush::kQueued);
    EXPECT_EQ(g_told.load(), 1);
    // Draining to empty arms the next notice; without it events[3] would come back as kQueued.
    while (q.PopMsg()) {
    }
    EXPECT_EQ(PushSessionEvent(q, &events[3], FALSE, n), EventPush::kTold);
    EXPECT_EQ(g_told.load(), 2);
    // events[3] is still in the ring here, so with FALSE this push would only be queued; TRUE asks
    // for a notice regardless of the count.
    EXPECT_EQ(PushSessionEvent(q, &events[4], TRUE, n), EventPush::kTold)
        << "told after every event outside server mode";
    EXPECT_EQ(g_told.load(), 3);
}

TEST(SessionEventQueueTest, ThousandSlotsThenRefusedAndTheRingWraps) {
    SessionEventQueue q(tamblin::kSessionEventQueueSize);
    std::vector<SESSION_EVENT2> events(1001, Event(SESSION_EVENT_DATA, 1));
    const WBASE_NOTIFY none;
    for (int i = 0; i < 1000; ++i) ASSERT_NE(PushSessionEvent(q, &events[i], FALSE, none), EventPush::kRefused);
    EXPECT_EQ(PushSessionEvent(q, &events[1000], FALSE, none), EventPush::kRefused);
    EXPECT_EQ(q.GetCount(), 1000u);
    for (int round = 0; round < 3; ++round) {
        // Each round takes 700 and puts the same 700 back, so order must survive the wrap: round 1
        // expects events 700 to 999 and then 0 to 399.
        for (int i = 0; i < 700; ++i) ASSERT_EQ(q.PopMsg(), &events[(round * 700 + i) % 1000]);
        for (int i = 0; i < 700; ++i) ASSERT_TRUE(q.PushMsg(&events[(round * 700 + i) % 1000]));
    }
    // The index runs modulo 1001, one more than the 1000 events that fit. There were 3100
    // successful pushes, and 3100 - 3 * 1001 = 97; the refused push must not have moved the tail.
    EXPECT_EQ(q.GetTailIndex(), (1000 + 3 * 700) % 1001);
    RV_UINT32 left = 0;
    EXPECT_NE(q.PopMsg(&left), nullptr);
    EXPECT_EQ(left, 999u);
}

TEST(SessionEventQueueTest, StoppedQueueTakesAndYieldsNothing) {
    SessionEventQueue q(10);
    SESSION_EVENT2 e = Event(SESSION_EVENT_CLOSED, 3);
    ASSERT_TRUE(q.PushMsg(&e));
    q.SetStop(TRUE);
    EXPECT_EQ(q.PopMsg(), nullptr);
    EXPECT_FALSE(q.PushMsg(&e));
    // Stopping keeps what was queued. The first pop returns the event from before the stop, and
    // the null after it shows that the push made while stopped left nothing behind.
    q.SetStop(FALSE);
    EXPECT_EQ(q.PopMsg(), &e);
    EXPECT_EQ(q.PopMsg(), nullptr);
}

TEST(SessionEventQueueTest, FailedNoticeLeavesTheEventQueued) {
    SessionEventQueue q(10);
    SESSION_EVENT2 e = Event(SESSION_EVENT_CREATED, 8);
    // kTellFailed is not kRefused: the event is already in the ring, so the caller must not push
    // it again.
    EXPECT_EQ(PushSessionEvent(q, &e, FALSE, Target(&Refuses)), EventPush::kTellFailed);
    EXPECT_EQ(q.GetCount(), 1u);
}

TEST(SessionEventQueueTest, ProducersAndAConsumerLoseNothing) {
    g_told = 0;
    SessionEventQueue q(tamblin::kSessionEventQueueSize);
    constexpr int kPerProducer = 20000;
    std::vector<SESSION_EVENT2> events(2 * kPerProducer, Event(SESSION_EVENT_DATA, 5));
    std::atomic<int> refused{0};
    std::atomic<bool> done{false};
    const WBASE_NOTIFY n = Target(&Told);
    std::vector<std::thread> producers;
    for (int p = 0; p < 2; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                // A full ring refuses the push without taking the event, so the same pointer is
                // retried until the consumer has made room.
                while (PushSessionEvent(q, &events[p * kPerProducer + i], FALSE, n) == EventPush::kRefused) {
                    ++refused;
                    std::this_thread::yield();
                }
            }
        });
    }
    int taken = 0;
    std::thread consumer([&] {
        // done is read before the count. Once it is true both producers have been joined, so a
        // count of zero is final and no late event can be missed.
        while (!done || q.GetCount() > 0) {
            if (q.PopMsg()) {
                ++taken;
            } else {
                std::this_thread::yield();
            }
        }
    });
    for (std::thread& t : producers) t.join();
    done = true;
    consumer.join();
    EXPECT_EQ(taken, 2 * kPerProducer);
    // How often the ring runs empty depends on scheduling, so only the first notice is certain.
    EXPECT_GE(g_told.load(), 1);
}

}  // namespace
