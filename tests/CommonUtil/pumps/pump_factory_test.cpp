// The pump factory stand-in: pumps of each ability, FIFO delivery on a work
// thread, and destruction that frees a pump only when nothing can reach it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "PumpTestSupport.h"
#include "pumpfactory/PumpFactory.h"

using commonutil::IMsgPump;
using commonutil::Message;
using pumpfactory::PumpFactory;
using pumptest::ManualPump;
using pumptest::RecordingHandler;

namespace {

// The factory counts its references, so the smart pointer gives back its one reference instead of
// deleting. With no other reference held, leaving the scope ends the factory.
struct FactoryRelease {
    void operator()(PumpFactory* f) const { f->Release(); }
};
typedef std::unique_ptr<PumpFactory, FactoryRelease> FactoryPtr;

TEST(PumpFactoryComponent, AnswersItsInterfacesAndCountsReferences) {
    // The live count is static and shared by the whole process, so it is compared with a starting
    // value and not with zero.
    RV_INT32 before = PumpFactory::LiveObjectCount();
    PumpFactory* factory = new PumpFactory();
    EXPECT_EQ(PumpFactory::LiveObjectCount(), before + 1);
    void* object = nullptr;
    EXPECT_EQ(factory->QueryInterface(IID_MsgPumpFactory, &object), S_OK);
    EXPECT_EQ(object, static_cast<threadpump::IMsgPumpFactory*>(factory));
    EXPECT_EQ(factory->QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(factory->QueryInterface(GUID_NULL, &object), E_NOINTERFACE);
    // A refused query clears the out pointer, which still held the result of the query before it.
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // The new factory starts at one reference and the two successful queries raise it to three.
    // The two failed ones add nothing, so the releases return 2, 1 and 0.
    EXPECT_EQ(factory->Release(), 2u);
    EXPECT_EQ(factory->Release(), 1u);
    EXPECT_FALSE(factory->ReservedOperation1());
    EXPECT_FALSE(factory->ReservedOperation2());
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(PumpFactory::LiveObjectCount(), before);
}

TEST(PumpFactoryCreate, EachAbilityComesRegistered) {
    FactoryPtr factory(new PumpFactory());
    ManualPump root;
    // The root is adopted before the loop because a main-thread pump cannot be created without
    // one.
    ASSERT_TRUE(factory->AdoptMsgPump(&root));
    for (commonutil::PumpAbility ability :
         {commonutil::PA_REPEATER, commonutil::PA_MAIN_THREAD, commonutil::PA_WORK_THREAD}) {
        IMsgPump* pump = nullptr;
        ASSERT_TRUE(factory->CreateMsgPump(ability, &pump));
        ASSERT_NE(pump, nullptr);
        EXPECT_EQ(pump->GetAbility(), ability);
        // A pump must also be a message handler, since its parent delivers to it as one. A nonzero
        // identifier shows that the factory has already registered it, which SetParent needs in
        // order to subscribe.
        auto* handler = dynamic_cast<commonutil::IMsgHandler*>(pump);
        ASSERT_NE(handler, nullptr);
        EXPECT_NE(handler->GetHandlerIdentifier(), 0u);
        EXPECT_TRUE(factory->DestroyMsgPump(&pump));
        EXPECT_EQ(pump, nullptr);
    }
    // The main-thread pump has the root as its parent, so its release waits for this delivery
    // while the root is still alive.
    root.Deliver();
}

TEST(PumpFactoryCreate, RefusesUnknownAbilityNullOutAndMainThreadWithoutRoot) {
    FactoryPtr factory(new PumpFactory());
    // A junk value that is never dereferenced. It shows that a failed creation writes null and
    // does not leave the caller's pointer alone.
    IMsgPump* pump = reinterpret_cast<IMsgPump*>(0x1);
    EXPECT_FALSE(factory->CreateMsgPump(commonutil::PA_MAIN_THREAD, &pump));
    EXPECT_EQ(pump, nullptr);
    EXPECT_FALSE(factory->CreateMsgPump(static_cast<commonutil::PumpAbility>(7), &pump));
    EXPECT_FALSE(factory->CreateMsgPump(commonutil::PA_REPEATER, nullptr));
    EXPECT_FALSE(factory->AdoptMsgPump(nullptr));
}

TEST(PumpFactoryCreate, MainThreadPumpDeliversThroughTheAdoptedRoot) {
    FactoryPtr factory(new PumpFactory());
    ManualPump root;
    factory->AdoptMsgPump(&root);
    IMsgPump* app = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_MAIN_THREAD, &app));
    // The factory attaches a main-thread pump to the adopted root by itself; the repeater below
    // has to be given its parent.
    EXPECT_EQ(app->GetParent(), &root);
    IMsgPump* repeater = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_REPEATER, &repeater));
    ASSERT_TRUE(repeater->SetParent(app));

    RecordingHandler h("H", nullptr);
    repeater->RegistMsgHandler(&h);
    repeater->AddMsgHandler(1002, &h);
    Message payload{1002, 1, 2, 3};
    ASSERT_TRUE(repeater->PostToPump(1002, h.GetHandlerIdentifier(), &payload, false));
    // Passing through two pumps still queues one message at the root, because each level wraps the
    // message and forwards it without a queue of its own.
    EXPECT_EQ(root.Queued(), 1u);
    root.Deliver();
    EXPECT_EQ(h.calls, 1);
    EXPECT_EQ(h.last, &payload);
    // The child goes before its parent, so the app pump is still there when the repeater is
    // detached from it.
    factory->DestroyMsgPump(&repeater);
    factory->DestroyMsgPump(&app);
    root.Deliver();
    EXPECT_EQ(factory->PendingFreeCount(), 0u);
}

TEST(PumpFactoryDestroy, RefusesPumpsItDidNotMake) {
    FactoryPtr factory(new PumpFactory());
    ManualPump foreign;
    IMsgPump* pump = &foreign;
    EXPECT_FALSE(factory->DestroyMsgPump(&pump));
    // The refusal leaves the caller's pointer as it was. This pump lives on the stack, so freeing
    // it would corrupt memory.
    EXPECT_EQ(pump, &foreign);
    pump = nullptr;
    EXPECT_FALSE(factory->DestroyMsgPump(&pump));
    EXPECT_FALSE(factory->DestroyMsgPump(nullptr));
}

// ---- the work-thread pump ----

// Records (producer, sequence) and the thread it ran on.
class OrderHandler : public commonutil::IMsgHandler {
public:
    // Runs on the pump's thread while the test thread may be waiting, so the lock covers all the
    // bookkeeping. A producer's expected number starts at 0 through the map's default. After a
    // mismatch the count resumes from the number received: 0, 2, 3 adds one error, at 2, and 3
    // then matches again.
    bool HandleProcess(Message* msg) override {
        std::lock_guard<std::mutex> guard(mutex);
        threads.insert(std::this_thread::get_id());
        int producer = static_cast<int>(msg->w);
        long seq = static_cast<long>(msg->l);
        if (next[producer] != seq) ++out_of_order;
        next[producer] = seq + 1;
        ++count;
        changed.notify_all();
        return true;
    }
    // The predicate is tested before sleeping, so messages counted before the call are not missed.
    // Returns false if fewer than n arrive within 60 seconds.
    bool WaitFor(long n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return count >= n; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, long> next;
    std::set<std::thread::id> threads;
    long count = 0;
    int out_of_order = 0;
};

TEST(WorkThreadPump, DeliversEveryPostOnItsOwnThreadInOrderPerProducer) {
    FactoryPtr factory(new PumpFactory());
    IMsgPump* work = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_WORK_THREAD, &work));
    OrderHandler h;
    work->RegistMsgHandler(&h);
    work->AddMsgHandler(5, &h);

    constexpr int kProducers = 4;
    constexpr long kEach = 20000;
    // Allocated in full before any thread starts, because the pump is handed addresses inside
    // these vectors and growth would move the elements. Each producer writes only its own row, so
    // the rows need no lock.
    std::vector<std::vector<Message>> payloads(kProducers, std::vector<Message>(kEach));
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (long i = 0; i < kEach; ++i) {
                payloads[p][i] = Message{5, static_cast<WPARAM>(p), static_cast<LPARAM>(i), 0};
                // Target 0 addresses every handler subscribed to message 5.
                ASSERT_TRUE(work->PostToPump(5, 0, &payloads[p][i], false));
            }
        });
    }
    for (std::thread& t : producers) t.join();
    // Joining the producers proves only that the posts were accepted. The wait covers the handling
    // of all 4 * 20000 = 80000 messages.
    ASSERT_TRUE(h.WaitFor(kProducers * kEach));
    {
        std::lock_guard<std::mutex> guard(h.mutex);
        EXPECT_EQ(h.out_of_order, 0);
        // This stops the test on an empty set, which the dereference below could not survive.
        ASSERT_EQ(h.threads.size(), 1u);
        EXPECT_NE(*h.threads.begin(), std::this_thread::get_id());
    }
    EXPECT_TRUE(factory->DestroyMsgPump(&work));
}

TEST(WorkThreadPump, RefusesNullPayload) {
    FactoryPtr factory(new PumpFactory());
    IMsgPump* work = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_WORK_THREAD, &work));
    EXPECT_FALSE(work->PostToPump(5, 0, nullptr, false));
    factory->DestroyMsgPump(&work);
}

// Keeps a delivery open for 50 ms with a flag on each side, so a test can destroy the pump in
// between. The flags are atomic because the test thread reads them while the pump's thread writes
// them.
class BlockingHandler : public commonutil::IMsgHandler {
public:
    bool HandleProcess(Message*) override {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
        return true;
    }
    std::atomic<bool> entered{false}, finished{false};
};

TEST(WorkThreadPump, DestroyJoinsTheThreadAfterTheDeliveryUnderWay) {
    FactoryPtr factory(new PumpFactory());
    // Taken after the factory is built, so the factory is part of this number and only the pump
    // has to disappear.
    RV_INT32 before = PumpFactory::LiveObjectCount();
    IMsgPump* work = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_WORK_THREAD, &work));
    BlockingHandler h;
    work->RegistMsgHandler(&h);
    work->AddMsgHandler(5, &h);
    Message payload{5, 0, 0, 0};
    ASSERT_TRUE(work->PostToPump(5, 0, &payload, false));
    // These wait behind the blocked delivery. Whether they are still handled is left open; the
    // destruction must cope with a filled queue.
    for (int i = 0; i < 10; ++i) work->PostToPump(5, 0, &payload, false);
    while (!h.entered) std::this_thread::yield();
    ASSERT_TRUE(factory->DestroyMsgPump(&work));
    // True only if the destruction waited for the running handler. The handler and the payload are
    // locals of this test, so the thread must be gone before they are.
    EXPECT_TRUE(h.finished);
    EXPECT_EQ(PumpFactory::LiveObjectCount(), before);
}

TEST(WorkThreadPump, DestroyedFromItsOwnHandlerIsJoinedByALaterCall) {
    FactoryPtr factory(new PumpFactory());
    RV_INT32 before = PumpFactory::LiveObjectCount();
    IMsgPump* work = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_WORK_THREAD, &work));
    RecordingHandler h("H", nullptr);
    std::atomic<bool> destroyed{false};
    // A separate copy for the pump's thread. DestroyMsgPump nulls the pointer it is given, so the
    // reaction also copies it again into p.
    IMsgPump* self = work;
    h.reaction = [&](Message*) {
        IMsgPump* p = self;
        // A thread cannot join itself. The call succeeds, but the pump is left pending for a call
        // from another thread to finish.
        EXPECT_TRUE(factory->DestroyMsgPump(&p));
        destroyed = true;
    };
    work->RegistMsgHandler(&h);
    work->AddMsgHandler(5, &h);
    Message payload{5, 0, 0, 0};
    ASSERT_TRUE(work->PostToPump(5, 0, &payload, false));
    while (!destroyed) std::this_thread::yield();
    // The flag is set after DestroyMsgPump returned, so the pump is already on the pending list
    // when this thread reads the count.
    EXPECT_EQ(factory->PendingFreeCount(), 1u);
    IMsgPump* other = nullptr;
    // Creating any pump is enough to join the finished thread and free its pump, which brings the
    // pending count from 1 to 0.
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_REPEATER, &other));
    EXPECT_EQ(factory->PendingFreeCount(), 0u);
    factory->DestroyMsgPump(&other);
    EXPECT_EQ(h.calls, 1);
    // The second pump never had a parent, so no delivery is needed before it stops counting.
    EXPECT_EQ(PumpFactory::LiveObjectCount(), before);
}

// ---- destroying pumps that have a parent ----

TEST(PumpFactoryDestroy, RepeaterIsDetachedAtOnceAndFreedAfterQueuedPosts) {
    FactoryPtr factory(new PumpFactory());
    RV_INT32 before = PumpFactory::LiveObjectCount();
    ManualPump root;
    IMsgPump* repeater = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_REPEATER, &repeater));
    ASSERT_TRUE(repeater->SetParent(&root));
    RecordingHandler h("H", nullptr);
    repeater->RegistMsgHandler(&h);
    repeater->AddMsgHandler(5, &h);
    Message payload{5, 0, 0, 0};
    ASSERT_TRUE(repeater->PostToPump(5, 0, &payload, false));
    ASSERT_TRUE(factory->DestroyMsgPump(&repeater));
    // The root still holds a post that leads to the repeater, so the repeater is detached but must
    // stay in memory.
    EXPECT_EQ(factory->PendingFreeCount(), 1u);
    // One delivery takes the old post first, which reaches nobody, and then the fence queued
    // behind it, which frees the repeater.
    root.Deliver();
    EXPECT_EQ(h.calls, 0);
    EXPECT_EQ(factory->PendingFreeCount(), 0u);
    EXPECT_EQ(PumpFactory::LiveObjectCount(), before);

    // The factory's fence subscription at the root goes when it is done.
    Message stray{5, 0, 0, 0};
    root.PostToPump(h.GetHandlerIdentifier(), 0, &stray, false);
    root.Deliver();
}

TEST(PumpFactoryDestroy, RepeaterDestroyedByItsOwnHandlerDuringDelivery) {
    FactoryPtr factory(new PumpFactory());
    ManualPump root;
    IMsgPump* repeater = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_REPEATER, &repeater));
    repeater->SetParent(&root);
    RecordingHandler first("A", nullptr), second("B", nullptr);
    repeater->RegistMsgHandler(&first);
    repeater->RegistMsgHandler(&second);
    repeater->AddMsgHandler(5, &first);
    repeater->AddMsgHandler(5, &second);
    IMsgPump* self = repeater;
    // The first handler destroys the pump while the pump is walking its own subscribers, so
    // freeing it at once would pull the list from under the loop.
    first.reaction = [&](Message*) {
        IMsgPump* p = self;
        EXPECT_TRUE(factory->DestroyMsgPump(&p));
    };
    Message payload{5, 0, 0, 0};
    ASSERT_TRUE(repeater->PostToPump(5, 0, &payload, false));
    ASSERT_TRUE(repeater->PostToPump(5, 0, &payload, false));
    root.Deliver();
    // The walk under way finished on a live pump; the second post was dropped.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    // The fence was posted while the delivery was running, and that same Deliver call must still
    // have reached it.
    EXPECT_EQ(factory->PendingFreeCount(), 0u);
}

// Its subscription at the old parent is still pending when it is freed: the
// old parent's next delivery must not read it (sanitizer builds catch it).
TEST(PumpFactoryDestroy, RepeaterMovedAwayThenDestroyedIsNotTouchedByItsOldParent) {
    FactoryPtr factory(new PumpFactory());
    ManualPump a, b;
    IMsgPump* repeater = nullptr;
    ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_REPEATER, &repeater));
    ASSERT_TRUE(repeater->SetParent(&a));
    ASSERT_TRUE(repeater->SetParent(&b));
    ASSERT_TRUE(factory->DestroyMsgPump(&repeater));
    // The fence goes to the parent at the time of destruction, which is b, so the pump is freed
    // without any delivery at a.
    b.Deliver();
    EXPECT_EQ(factory->PendingFreeCount(), 0u);
    Message payload{1, 0, 0, 0};
    a.PostToPump(1, 0, &payload, false);
    a.Deliver();
}

TEST(PumpFactoryDestroy, RefusingParentLeavesPumpToTheFactorysRelease) {
    RV_INT32 before = PumpFactory::LiveObjectCount();
    // Declared outside the block so that the root outlives the factory and can be delivered to
    // afterwards.
    ManualPump root;
    {
        FactoryPtr factory(new PumpFactory());
        IMsgPump* repeater = nullptr;
        ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_REPEATER, &repeater));
        repeater->SetParent(&root);
        // With posts refused, the fence cannot be queued. The destruction still reports success,
        // and the pump stays pending until the factory itself is released.
        root.refuse = true;
        ASSERT_TRUE(factory->DestroyMsgPump(&repeater));
        EXPECT_EQ(factory->PendingFreeCount(), 1u);
    }
    EXPECT_EQ(PumpFactory::LiveObjectCount(), before);
    root.refuse = false;
    // The root may still carry changes that concern the freed repeater, and a late delivery must
    // not reach into it.
    root.Deliver();
}

TEST(PumpFactoryRelease, FreesEveryPumpStillHeld) {
    RV_INT32 before = PumpFactory::LiveObjectCount();
    ManualPump root;
    {
        FactoryPtr factory(new PumpFactory());
        factory->AdoptMsgPump(&root);
        IMsgPump* pumps[4] = {};
        ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_WORK_THREAD, &pumps[0]));
        ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_MAIN_THREAD, &pumps[1]));
        ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_REPEATER, &pumps[2]));
        ASSERT_TRUE(factory->CreateMsgPump(commonutil::PA_REPEATER, &pumps[3]));
        pumps[2]->SetParent(pumps[1]);
        pumps[3]->SetParent(pumps[1]);
        factory->DestroyMsgPump(&pumps[3]);  // fence still queued at the root when the factory goes
        // The factory and four pumps make 5. The destroyed repeater still counts, because its
        // fence has not been delivered.
        EXPECT_EQ(PumpFactory::LiveObjectCount(), before + 5);
    }
    // Releasing the factory frees the pumps still in use, including the running work thread, as
    // well as the one waiting for its fence.
    EXPECT_EQ(PumpFactory::LiveObjectCount(), before);
    root.Deliver();  // the stale fence finds nobody
}

}  // namespace
