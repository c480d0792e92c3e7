// The dispatcher: pooled posts, subscriptions forwarded to its pump, callback
// targets that components call on their own threads, and stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

#include "CommonUtil/MessageDispatcher.h"
#include "PumpTestSupport.h"
#include "pumpfactory/PumpFactory.h"

using commonutil::IMsgPump;
using commonutil::Message;
using commonutil::MessageDispatcher;
using commonutil::MsgPump;
using pumptest::ManualPump;

namespace {

// Keeps what it receives and gives every message back to its dispatcher.
class ReturningHandler : public commonutil::IMsgHandler {
public:
    explicit ReturningHandler(MessageDispatcher* dispatcher) : m_dispatcher(dispatcher) {}

    bool HandleProcess(Message* msg) override {
        // Copied before FreeMsg, because the pooled message may be reused once it has been given
        // back.
        received.push_back(*msg);
        if (gives_back) m_dispatcher->FreeMsg(msg);
        return true;
    }

    std::vector<Message> received;
    bool gives_back = true;  // a broadcast message is given back by one receiver only

private:
    MessageDispatcher* m_dispatcher;
};

// A dispatcher on a repeater under a hand-driven root.
struct Bench {
    // The repeater goes under the root first, so a post runs from dispatcher to repeater to the
    // root's queue and waits there until the test calls Deliver.
    Bench() {
        root.RegistMsgHandler(&repeater);
        EXPECT_TRUE(dispatcher.SetMsgPump(&repeater, &root));
    }
    ManualPump root;
    MsgPump repeater{commonutil::PA_REPEATER};
    // Declared last and so destroyed first, while both pumps it is bound to still exist.
    MessageDispatcher dispatcher;
};

TEST(DispatcherPost, BroadcastReachesEverySubscriberAndTargetOnlyOne) {
    Bench b;
    ReturningHandler first(&b.dispatcher), second(&b.dispatcher);
    // One pooled message serves both receivers of the broadcast, so just the second handler frees
    // it.
    first.gives_back = false;
    ASSERT_TRUE(b.dispatcher.RegistMsgHandler(&first));
    ASSERT_TRUE(b.dispatcher.RegistMsgHandler(&second));
    ASSERT_TRUE(b.dispatcher.AddMsgHandler(1002, &first));
    ASSERT_TRUE(b.dispatcher.AddMsgHandler(1002, &second));

    // Handler id 0 makes this a broadcast, while the next post names the second handler. The first
    // handler therefore ends with one message and the second with two.
    ASSERT_TRUE(b.dispatcher.PostToDispatcher(0, 1002, 1, 2, 3));
    ASSERT_TRUE(b.dispatcher.PostToDispatcher(second.GetHandlerIdentifier(), 1002, 4, 5, 6));
    b.root.Deliver();

    ASSERT_EQ(first.received.size(), 1u);
    ASSERT_EQ(second.received.size(), 2u);
    EXPECT_EQ(first.received[0].w, 1u);
    EXPECT_EQ(second.received[0].w, 1u);
    EXPECT_EQ(second.received[1].message, 1002u);
    EXPECT_EQ(second.received[1].w, 4u);
    EXPECT_EQ(second.received[1].l, 5);
    EXPECT_EQ(second.received[1].userdata, 6u);
    EXPECT_EQ(b.dispatcher.GetOutstandingMsgCount(), 0);
}

TEST(DispatcherPost, CarriesFullWidthWords) {
    Bench b;
    ReturningHandler h(&b.dispatcher);
    b.dispatcher.RegistMsgHandler(&h);
    b.dispatcher.AddMsgHandler(7, &h);
    // Each value breaks if cut to 32 bits: w would become 0x76543210 and reserved would become 1.
    // The negative l also checks that the sign survives.
    const WPARAM w = 0xFEDCBA9876543210ull;
    const LPARAM l = -0x123456789ABCll;
    const RV_UINT reserved = 0x8000000000000001ull;
    ASSERT_TRUE(b.dispatcher.PostToDispatcher(h.GetHandlerIdentifier(), 7, w, l, reserved));
    b.root.Deliver();
    ASSERT_EQ(h.received.size(), 1u);
    EXPECT_EQ(h.received[0].w, w);
    EXPECT_EQ(h.received[0].l, l);
    EXPECT_EQ(h.received[0].userdata, reserved);
}

TEST(DispatcherPost, FailsWithoutPumpAndAfterStop) {
    MessageDispatcher dispatcher;
    ReturningHandler h(&dispatcher);
    // With no pump bound, posting, registering and subscribing are all refused, and freeing null
    // leaves the outstanding count at 0.
    EXPECT_FALSE(dispatcher.PostToDispatcher(0, 5, 0, 0, 0));
    EXPECT_FALSE(dispatcher.RegistMsgHandler(&h));
    EXPECT_FALSE(dispatcher.AddMsgHandler(5, &h));
    dispatcher.FreeMsg(nullptr);
    EXPECT_EQ(dispatcher.GetOutstandingMsgCount(), 0);

    Bench b;
    b.dispatcher.StopDispatch();
    EXPECT_FALSE(b.dispatcher.PostToDispatcher(0, 5, 0, 0, 0));
    // Stopping refuses new posts but does not forget the recorded parent pump.
    EXPECT_EQ(b.dispatcher.GetParentPump(), &b.root);
}

TEST(DispatcherPost, MessageZeroIsRefused) {
    Bench b;
    ReturningHandler h(&b.dispatcher);
    b.dispatcher.RegistMsgHandler(&h);
    // Message id 0 cannot be subscribed to, even by a registered handler.
    EXPECT_FALSE(b.dispatcher.AddMsgHandler(0, &h));
}

TEST(DispatcherPost, RefusedPostGivesMessageBack) {
    MsgPump orphan(commonutil::PA_REPEATER);  // no parent: refuses every post
    MessageDispatcher dispatcher;
    EXPECT_FALSE(dispatcher.SetMsgPump(&orphan, nullptr));
    // Each refused post must put its message back. A leak of one message per post would show as
    // 100000 outstanding and a pool far above 100.
    for (int i = 0; i < 100000; ++i) ASSERT_FALSE(dispatcher.PostToDispatcher(0, 5, 0, 0, 0));
    EXPECT_EQ(dispatcher.GetOutstandingMsgCount(), 0);
    EXPECT_EQ(dispatcher.GetPoolTotal(), 100);
}

TEST(DispatcherBinding, FirstPumpStaysAndLastParentIsRecorded) {
    ManualPump x, y;
    MsgPump p1(commonutil::PA_REPEATER), p2(commonutil::PA_REPEATER);
    x.RegistMsgHandler(&p1);
    x.RegistMsgHandler(&p2);
    MessageDispatcher dispatcher;
    // A null pump is refused outright, and the parent passed with it is not recorded.
    EXPECT_FALSE(dispatcher.SetMsgPump(nullptr, &x));
    EXPECT_EQ(dispatcher.GetParentPump(), nullptr);
    EXPECT_TRUE(dispatcher.SetMsgPump(&p1, &x));
    // The call succeeds but does not swap pumps: p1 stays bound and moves from x to y, while p2
    // ends up with no parent.
    EXPECT_TRUE(dispatcher.SetMsgPump(&p2, &y));
    EXPECT_EQ(dispatcher.GetParentPump(), &y);
    EXPECT_EQ(p1.GetParent(), &y);
    EXPECT_EQ(p2.GetParent(), nullptr);

    ReturningHandler h(&dispatcher);
    dispatcher.RegistMsgHandler(&h);
    dispatcher.AddMsgHandler(5, &h);
    ASSERT_TRUE(dispatcher.PostToDispatcher(0, 5, 0, 0, 0));
    // Nothing arrives through x, since p1 now posts to y; the single message comes out when y
    // delivers.
    x.Deliver();
    EXPECT_TRUE(h.received.empty());
    y.Deliver();
    EXPECT_EQ(h.received.size(), 1u);
}

TEST(DispatcherSubscription, RemovalsAreForwardedToThePump) {
    Bench b;
    ReturningHandler a(&b.dispatcher), c(&b.dispatcher);
    b.dispatcher.RegistMsgHandler(&a);
    b.dispatcher.RegistMsgHandler(&c);
    b.dispatcher.AddMsgHandler(5, &a);
    b.dispatcher.AddMsgHandler(6, &a);
    b.dispatcher.AddMsgHandler(6, &c);
    // Drops the handler's subscriptions to both 5 and 6.
    b.dispatcher.RemoveMsgHandler(&a);
    // The typed argument selects removal by message id, which also ends c's subscription to 6. Of
    // the three posts below, just message 7 still has a receiver.
    b.dispatcher.RemoveMsgHandler(RV_UINT32{6});
    b.dispatcher.AddMsgHandler(7, &c);
    b.dispatcher.PostToDispatcher(0, 5, 0, 0, 0);
    b.dispatcher.PostToDispatcher(0, 6, 0, 0, 0);
    b.dispatcher.PostToDispatcher(0, 7, 0, 0, 0);
    b.root.Deliver();
    EXPECT_TRUE(a.received.empty());
    ASSERT_EQ(c.received.size(), 1u);
    EXPECT_EQ(c.received[0].message, 7u);
    b.dispatcher.RemoveAllMsgHandler();
    // With all subscriptions gone, this post must leave c's count at 1.
    b.dispatcher.PostToDispatcher(0, 7, 0, 0, 0);
    b.root.Deliver();
    EXPECT_EQ(c.received.size(), 1u);
}

// ---- callback targets ----

TEST(DispatcherCallback, TargetPostsComponentWordsToItsHandler) {
    Bench b;
    ReturningHandler h(&b.dispatcher), other(&b.dispatcher);
    b.dispatcher.RegistMsgHandler(&h);
    b.dispatcher.RegistMsgHandler(&other);
    // Subscribes a second handler to the same id, to show that a callback target reaches the
    // handler it was made for and does not broadcast.
    b.dispatcher.AddMsgHandler(10000, &other);
    WBASE_NOTIFY notify;
    ASSERT_TRUE(b.dispatcher.AddMsgHandler(10000, &h, &notify));
    EXPECT_EQ(notify.nNotifyMode, WBASE_NOTIFYMODE_CALLBACK);
    EXPECT_EQ(notify.nMsgID, 10000u);
    ASSERT_NE(notify.pCallback, nullptr);

    // The result 1 means the post was accepted. The wide w, negative l and reserved word must come
    // through unchanged, as the checks on received[0] confirm.
    EXPECT_EQ(notify.pCallback(notify.nMsgID, 0x1122334455667788ull, -9, 0xCAFEull, notify.dwUserData), 1);
    // Takes the same route through the helper, giving the second message with w 2 and l 3.
    EXPECT_EQ(WBaseNotify(notify, 2, 3), 1);
    b.root.Deliver();
    ASSERT_EQ(h.received.size(), 2u);
    EXPECT_TRUE(other.received.empty());
    EXPECT_EQ(h.received[0].message, 10000u);
    EXPECT_EQ(h.received[0].w, 0x1122334455667788ull);
    EXPECT_EQ(h.received[0].l, -9);
    EXPECT_EQ(h.received[0].userdata, 0xCAFEull);
    EXPECT_EQ(h.received[1].w, 2u);
    EXPECT_EQ(b.dispatcher.GetOutstandingMsgCount(), 0);
}

TEST(DispatcherCallback, DropsNullRouteMessageZeroAndUnregisteredHandler) {
    Bench b;
    ReturningHandler unregistered(&b.dispatcher);
    WBASE_NOTIFY notify;
    // Builds a target for a handler that was not registered with the dispatcher; its callback
    // exists but must report 0.
    b.dispatcher.CreateNotify(5, unregistered.GetHandlerIdentifier(), &notify);
    EXPECT_EQ(notify.pCallback(5, 0, 0, 0, notify.dwUserData), 0);
    // A zero route value belongs to no dispatcher, so the static callback has to drop it.
    EXPECT_EQ(MessageDispatcher::OnCallBack(5, 0, 0, 0, 0), 0);

    ReturningHandler h(&b.dispatcher);
    b.dispatcher.RegistMsgHandler(&h);
    b.dispatcher.AddMsgHandler(5, &h, &notify);
    // The route is valid here, so it is message id 0 itself that causes the refusal.
    EXPECT_EQ(notify.pCallback(0, 0, 0, 0, notify.dwUserData), 0);
    b.root.Deliver();
    EXPECT_TRUE(h.received.empty());
}

TEST(DispatcherCallback, EachTargetIsItsOwnRoute) {
    Bench b;
    ReturningHandler h(&b.dispatcher);
    b.dispatcher.RegistMsgHandler(&h);
    WBASE_NOTIFY first, second;
    b.dispatcher.AddMsgHandler(5, &h, &first);
    b.dispatcher.AddMsgHandler(5, &h, &second);
    // The same id and handler were used twice, yet each target carries its own route value in
    // dwUserData.
    EXPECT_NE(first.dwUserData, second.dwUserData);
}

// StopDispatch disarms only this dispatcher's routes: silencing every
// dispatcher in the process would cut every other server link and meeting.
TEST(DispatcherStop, DisarmsOnlyItsOwnRoutes) {
    Bench a, b;
    ReturningHandler ha(&a.dispatcher), hb(&b.dispatcher);
    a.dispatcher.RegistMsgHandler(&ha);
    b.dispatcher.RegistMsgHandler(&hb);
    WBASE_NOTIFY na, nb;
    a.dispatcher.AddMsgHandler(5, &ha, &na);
    b.dispatcher.AddMsgHandler(5, &hb, &nb);

    a.dispatcher.StopDispatch();
    // After a stops, its target returns 0 while b's existing target still returns 1.
    EXPECT_EQ(na.pCallback(5, 1, 1, 0, na.dwUserData), 0);
    EXPECT_EQ(nb.pCallback(5, 2, 2, 0, nb.dwUserData), 1);
    WBASE_NOTIFY later;
    // A target created after the other dispatcher stopped must work too. The handler of b
    // therefore receives w 2 and then w 3.
    b.dispatcher.AddMsgHandler(5, &hb, &later);
    EXPECT_EQ(later.pCallback(5, 3, 3, 0, later.dwUserData), 1);
    a.root.Deliver();
    b.root.Deliver();
    EXPECT_TRUE(ha.received.empty());
    ASSERT_EQ(hb.received.size(), 2u);
    EXPECT_EQ(hb.received[0].w, 2u);
    EXPECT_EQ(hb.received[1].w, 3u);
}

TEST(DispatcherStop, DropsSubscriptionsAndKeepsPumpUnderParent) {
    Bench b;
    ReturningHandler h(&b.dispatcher);
    b.dispatcher.RegistMsgHandler(&h);
    b.dispatcher.AddMsgHandler(5, &h);
    b.dispatcher.StopDispatch();
    // Stopping leaves the repeater attached to its parent, so the repeater can still be posted to
    // directly.
    EXPECT_EQ(b.repeater.GetParent(), &b.root);
    Message payload{5, 0, 0, 0};
    // Bypasses the stopped dispatcher. The pump accepts the post, but h gets nothing because its
    // subscription went with StopDispatch.
    ASSERT_TRUE(b.repeater.PostToPump(5, 0, &payload, false));
    b.root.Deliver();
    EXPECT_TRUE(h.received.empty());
    b.dispatcher.StopDispatch();  // twice is harmless
}

TEST(DispatcherStop, DestroyedDispatcherRoutesAreDisarmed) {
    ManualPump root;
    MsgPump repeater(commonutil::PA_REPEATER);
    root.RegistMsgHandler(&repeater);
    WBASE_NOTIFY notify;
    {
        MessageDispatcher dispatcher;
        dispatcher.SetMsgPump(&repeater, &root);
        ReturningHandler h(&dispatcher);
        dispatcher.RegistMsgHandler(&h);
        dispatcher.AddMsgHandler(5, &h, &notify);
        // The handler is declared after the dispatcher and so is destroyed first; removing it here
        // leaves no subscription to a dead object.
        dispatcher.RemoveMsgHandler(&h);
    }
    // The dispatcher is gone without an explicit StopDispatch, yet its old route value must still
    // be recognised as dead: the callback returns 0 and nothing reaches the root's queue.
    EXPECT_EQ(notify.pCallback(5, 0, 0, 0, notify.dwUserData), 0);
    EXPECT_EQ(root.Queued(), 0u);
}

// ---- across real threads, through the factory's work pump ----

class CountingHandler : public commonutil::IMsgHandler {
public:
    explicit CountingHandler(MessageDispatcher* dispatcher) : m_dispatcher(dispatcher) {}
    bool HandleProcess(Message* msg) override {
        // Freed before counting, so once WaitFor(n) succeeds those n messages are already back in
        // the pool and the outstanding count can be checked.
        m_dispatcher->FreeMsg(msg);
        std::lock_guard<std::mutex> guard(mutex);
        ++count;
        changed.notify_all();
        return true;
    }
    bool WaitFor(long n) {
        std::unique_lock<std::mutex> lock(mutex);
        // The comparison is >= because the count may pass n before the waiter wakes. The time
        // limit turns a lost message into a test failure instead of a hang.
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return count >= n; });
    }
    long Count() {
        std::lock_guard<std::mutex> guard(mutex);
        return count;
    }

    std::mutex mutex;
    std::condition_variable changed;
    long count = 0;

private:
    MessageDispatcher* m_dispatcher;
};

struct FactoryRelease {
    // The factory is reference-counted, so the smart pointer gives up its reference through
    // Release instead of using delete.
    void operator()(pumpfactory::PumpFactory* f) const { f->Release(); }
};

TEST(DispatcherPool, EveryMessageReturnsAndPoolStaysAt100After100000Posts) {
    std::unique_ptr<pumpfactory::PumpFactory, FactoryRelease> factory(new pumpfactory::PumpFactory());
    IMsgPump* work = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_WORK_THREAD, &work));
    {
        MessageDispatcher dispatcher;
        dispatcher.SetMsgPump(work, nullptr);
        CountingHandler h(&dispatcher);
        dispatcher.RegistMsgHandler(&h);
        WBASE_NOTIFY notify;
        dispatcher.AddMsgHandler(5, &h, &notify);
        // Rounds of 50 keep fewer messages out than one block holds: the pool
        // grows only if a message is not given back.
        long sent = 0;
        while (sent < 100000) {
            // Half of each round goes through PostToDispatcher and half through the callback
            // target, so both paths must return their messages. At 50 a round, 100000 posts take
            // 2000 rounds.
            for (int i = 0; i < 25; ++i, ++sent) ASSERT_TRUE(dispatcher.PostToDispatcher(0, 5, sent, 0, 0));
            for (int i = 0; i < 25; ++i, ++sent) ASSERT_EQ(notify.pCallback(5, sent, 0, 0, notify.dwUserData), 1);
            // Waits for the whole round before the next one starts, so no more than 50 messages
            // are out at once.
            ASSERT_TRUE(h.WaitFor(sent));
        }
        EXPECT_EQ(dispatcher.GetOutstandingMsgCount(), 0);
        EXPECT_EQ(dispatcher.GetPoolTotal(), 100);
        // The dispatcher stops posting before the pump it posts to is destroyed.
        dispatcher.StopDispatch();
        ASSERT_TRUE(factory->DestroyMsgPump(&work));
    }
}

// A component thread calling back while the dispatcher stops and goes away:
// once StopDispatch has returned, no callback posts through it.
TEST(DispatcherStop, CallbacksRacingStopAndDestructionNeverPostAfterStop) {
    std::unique_ptr<pumpfactory::PumpFactory, FactoryRelease> factory(new pumpfactory::PumpFactory());
    IMsgPump* work = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_WORK_THREAD, &work));
    auto dispatcher = std::make_unique<MessageDispatcher>();
    dispatcher->SetMsgPump(work, nullptr);
    CountingHandler h(dispatcher.get());
    dispatcher->RegistMsgHandler(&h);
    WBASE_NOTIFY notify;
    dispatcher->AddMsgHandler(5, &h, &notify);

    std::atomic<bool> stopped{false}, done{false};
    std::atomic<long> accepted{0}, accepted_after_stop{0};
    std::vector<std::thread> components;
    for (int t = 0; t < 4; ++t) {
        components.emplace_back([&] {
            while (!done.load()) {
                // Read before the call, so an accepted callback is counted as late just when it
                // began after StopDispatch had returned. One that overlaps the stop may still
                // succeed.
                bool after = stopped.load();
                if (WBaseNotify(notify, 1, 2)) {
                    ++accepted;
                    if (after) ++accepted_after_stop;
                }
            }
        });
    }
    while (accepted.load() < 2000) std::this_thread::yield();
    // The wait for 2000 accepted callbacks makes sure the four threads are really posting when the
    // stop comes.
    dispatcher->StopDispatch();
    stopped = true;
    // Gives the threads time to call the disarmed route while the pump and the dispatcher both
    // still exist.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Handler h gives messages back to the dispatcher, so the pump that delivers to h goes first.
    ASSERT_TRUE(factory->DestroyMsgPump(&work));
    dispatcher.reset();
    // The threads still hold the old notify target, so this pause exercises its route after the
    // dispatcher has been destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    for (std::thread& t : components) t.join();
    EXPECT_EQ(accepted_after_stop.load(), 0);
    // Shows that the race really ran; without accepted callbacks the zero above would prove
    // nothing.
    EXPECT_GT(accepted.load(), 0);
}

}  // namespace
