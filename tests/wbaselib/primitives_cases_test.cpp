// Locks, semaphores, clocks, pools, queues and threads of the base library,
// each case crossing a real thread boundary where the behaviour has one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "wbaselib/WElementAllocator.h"
#include "wbaselib/WLock.h"
#include "wbaselib/WMsgQueue.h"
#include "wbaselib/WSemaphore.h"
#include "wbaselib/WThread.h"
#include "wbaselib/WTime.h"

namespace {

using namespace WBASELIB;
using Clock = std::chrono::steady_clock;

// The result is cut to whole milliseconds. The steady clock is not moved by changes to the system
// time.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Generous bound for "soon": far below any time-out that a case tells apart.
constexpr long long kSoonMs = 4000;

// The owner of a WLock can take it again, so only another thread can tell whether it is held. The
// join makes got readable without a lock, and a successful try is undone at once so that the probe
// leaves the lock as it was.
BOOL TryLockFromOtherThread(WLock& lock) {
    BOOL got = FALSE;
    std::thread([&] {
        got = lock.TryLock();
        if (got) lock.UnLock();
    }).join();
    return got;
}

// A body that waits for ever and records every wait result until a stop.
class RecordingThread : public WThread {
public:
    struct Result {
        RV_UINT32 wait;
        WBASE_MSG msg;
    };

    // The thread must end while the members below still exist. If only the base destructor stopped
    // it, the body could use a destroyed mutex and vector.
    ~RecordingThread() override { StopThread(); }

    RV_UINT32 ThreadProcEx() override {
        ++m_runs;
        for (;;) {
            // Reset on each pass, so a wait that delivers no message records zeros and not the
            // previous message.
            WBASE_MSG m{0, 0, 0};
            RV_UINT32 r = WaitForThreadMsg(0xFFFFFFFF, &m);
            {
                // The mutex covers only the append and is free again before the notify, so a woken
                // reader can take it at once.
                std::lock_guard<std::mutex> g(m_mutex);
                m_results.push_back({r, m});
            }
            m_cv.notify_all();
            // The exit result is recorded before the return, so each stop adds one entry. The 42
            // becomes the thread's exit code.
            if (r == WAIT_THREAD_EXIT) return 42;
        }
    }

    // Waits (at most 10 s) until n results are recorded; returns a copy.
    std::vector<Result> WaitResults(size_t n) {
        std::unique_lock<std::mutex> g(m_mutex);
        // On a time-out the copy holds fewer than n results, so callers check its size. With n = 0
        // the call returns at once with what is there.
        m_cv.wait_for(g, std::chrono::seconds(10), [&] { return m_results.size() >= n; });
        return m_results;
    }

    int Runs() const { return m_runs; }

private:
    // Neither this counter nor the results are cleared by a restart, so both add up over several
    // starts of one object.
    std::atomic<int> m_runs{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Result> m_results;
};

// ---- locks ----

void WLockRelocksOnSameThreadAndNeedsAsManyUnlocks() {
    WLock lock;
    lock.Lock();
    lock.Lock();
    EXPECT_TRUE(lock.TryLock());  // a third hold by the owner
    EXPECT_FALSE(TryLockFromOtherThread(lock));
    // Three holds minus two unlocks leave one, so the other thread is still shut out until the
    // last unlock.
    lock.UnLock();
    lock.UnLock();
    EXPECT_FALSE(TryLockFromOtherThread(lock));
    lock.UnLock();
    EXPECT_TRUE(TryLockFromOtherThread(lock));
}

void WLockTryLockFailsWhileAnotherThreadHoldsIt() {
    WLock lock;
    std::mutex m;
    std::condition_variable cv;
    // held and release are a handshake guarded by m: the holder reports that it owns the lock and
    // then keeps it until told to let go. The checks thus depend on no delays.
    bool held = false;
    bool release = false;
    std::thread holder([&] {
        lock.Lock();
        {
            std::lock_guard<std::mutex> g(m);
            held = true;
        }
        cv.notify_all();
        std::unique_lock<std::mutex> g(m);
        // The wait gives up m but not the WLock, which stays held during the main thread's try.
        cv.wait(g, [&] { return release; });
        lock.UnLock();
    });
    {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [&] { return held; });
    }
    EXPECT_FALSE(lock.TryLock());
    {
        std::lock_guard<std::mutex> g(m);
        release = true;
    }
    cv.notify_all();
    // After the join the holder has surely unlocked, so the next try must succeed.
    holder.join();
    EXPECT_TRUE(lock.TryLock());
    lock.UnLock();
}

void WAutoLockOverNullDoesNothing() {
    { WAutoLock guard(nullptr); }
    WLock lock;
    {
        WAutoLock outer(&lock);
        // inner is destroyed before outer and must leave the lock of outer alone.
        WAutoLock inner(nullptr);
        EXPECT_FALSE(TryLockFromOtherThread(lock));
    }
    EXPECT_TRUE(TryLockFromOtherThread(lock));
}

void WRWLockSharesReadersAndExcludesThemFromAWriter() {
    WRWLock rw;
    rw.RDLock();
    bool readerGotIn = false;
    // The main thread still holds its read lock here. If readers shut each other out, this join
    // would never return.
    std::thread([&] {
        rw.RDLock();
        readerGotIn = true;
        rw.RDUnLock();
    }).join();
    EXPECT_TRUE(readerGotIn);
    rw.RDUnLock();

    rw.WRLock();
    std::atomic<bool> entered{false};
    std::thread reader([&] {
        rw.RDLock();
        entered = true;
        rw.WRUnLock();  // either unlock releases either hold
    });
    // Gives the reader time to reach RDLock. A reader that starts late leaves entered false too,
    // so a slow machine cannot fail the check.
    Sleep(100);
    EXPECT_FALSE(entered.load());
    rw.WRUnLock();
    reader.join();
    EXPECT_TRUE(entered.load());
}

// ---- semaphores ----

void SemaphoreZeroWaitOnlyTries() {
    // The arguments are the starting count and the maximum.
    WSemaphore sem(0, 10);
    Clock::time_point start = Clock::now();
    // A wait returns 258 when no unit came in time and 0 when it took one.
    EXPECT_EQ(258u, sem.WaitSemaphore(0));
    EXPECT_LT(MsSince(start), kSoonMs);
    sem.ReleaseSemaphore(1);
    EXPECT_EQ(0u, sem.WaitSemaphore(0));
    EXPECT_EQ(258u, sem.WaitSemaphore(0));
}

void SemaphoreHandsOutExactlyTheReleasedUnits() {
    // Two units at the start and three released make five successful waits, and the sixth finds
    // nothing.
    WSemaphore sem(2, 10);
    EXPECT_TRUE(sem.ReleaseSemaphore(3));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(0u, sem.WaitSemaphore(0)) << "unit " << i;
    EXPECT_EQ(258u, sem.WaitSemaphore(0));
}

void SemaphoreReleaseOfZeroOrLessPostsNothing() {
    WSemaphore sem(0, 10);
    EXPECT_TRUE(sem.ReleaseSemaphore(0));
    // A negative count reports success like zero does, yet the count must not change.
    EXPECT_TRUE(sem.ReleaseSemaphore(-1));
    EXPECT_EQ(258u, sem.WaitSemaphore(0));
}

void SemaphoreMaximumDoesNotCapTheCount() {
    // The count reaches 3 + 5 = 8 although the maximum is 1, and all eight units can be taken.
    WSemaphore sem(3, 1);
    EXPECT_TRUE(sem.ReleaseSemaphore(5));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(0u, sem.WaitSemaphore(0)) << "unit " << i;
    EXPECT_EQ(258u, sem.WaitSemaphore(0));
}

void SemaphoreTimedWaitTimesOutAfterTheTime() {
    WSemaphore sem(0, 10);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(258u, sem.WaitSemaphore(150));
    // Ten milliseconds of slack for differences between the clocks and for rounding.
    EXPECT_GE(MsSince(start), 140);
}

void SemaphoreTimedWaitTakesAUnitPostedByAnotherThread() {
    WSemaphore sem(0, 10);
    std::thread poster([&] {
        Sleep(50);
        sem.ReleaseSemaphore(1);
    });
    Clock::time_point start = Clock::now();
    EXPECT_EQ(0u, sem.WaitSemaphore(10000));
    // The bound lies below the 10000 ms time-out, so passing it means the post ended the wait.
    EXPECT_LT(MsSince(start), 9000);
    poster.join();
    // One unit was posted and one taken, so nothing may be left.
    EXPECT_EQ(258u, sem.WaitSemaphore(0));
}

void SemaphoreInfiniteWaitTakesAUnitPostedByAnotherThread() {
    WSemaphore sem(0, 10);
    std::thread poster([&] {
        Sleep(50);
        sem.ReleaseSemaphore(1);
    });
    // 0xFFFFFFFF means to wait without a time limit.
    EXPECT_EQ(0u, sem.WaitSemaphore(0xFFFFFFFF));
    poster.join();
}

// ---- clocks ----

void TickDifferencesStayRightAcrossTheWrap() {
    struct {
        RV_UINT32 before, after, elapsed;
    } const rows[] = {
        {0xFFFFFF00u, 0x00000100u, 0x200u}, {0xFFFFFFFFu, 0x00000000u, 1u},      {0xFFFFFFFFu, 0xFFFFFFFFu, 0u},
        {0x7FFFFFFFu, 0x80000000u, 1u},     {0xFFFFF000u, 0x00001388u, 0x2388u},
    };
    for (const auto& r : rows) {
        // Unsigned subtraction works modulo 2^32: 0x00000100 - 0xFFFFFF00 gives 0x200, the ticks
        // that really passed, although the later reading is the smaller number.
        RV_UINT32 elapsed = r.after - r.before;
        EXPECT_EQ(r.elapsed, elapsed) << std::hex << r.before << " -> " << r.after;
    }
    RV_UINT32 t0 = GetTickCount();
    Sleep(20);
    RV_UINT32 t1 = GetTickCount();
    // One millisecond less than the sleep leaves room for rounding.
    EXPECT_GE(t1 - t0, 19u);
    EXPECT_LT(t1 - t0, 60000u);
}

void ClocksReadTheSameMonotonicSource() {
    RV_UINT32 before = GetTickCount();
    RV_UINT32 viaTime = timeGetTime();
    RV_UINT64 us = timeGetTimeUs();
    RV_UINT32 after = GetTickCount();
    // Comparing distances from before, and not the readings themselves, stays right if the counter
    // wraps in between. A reading older than before would become a huge distance and fail.
    EXPECT_LE(viaTime - before, after - before);
    // The microsecond clock has 64 bits. Cutting its millisecond value to 32 bits gives it the
    // same wrap as the tick count.
    EXPECT_LE(static_cast<RV_UINT32>(us / 1000) - before, after - before);
    RV_UINT64 us2 = timeGetTimeUs();
    EXPECT_GE(us2, us);
}

void SleepSuspendsAtLeastTheGivenTime() {
    Clock::time_point start = Clock::now();
    Sleep(30);
    EXPECT_GE(MsSince(start), 30);
}

// ---- element pool ----

void PoolGrowsByWholeBlocks() {
    WElementAllocator<WBASE_MSG> pool(100);
    // Creating the pool allocates nothing. The first Alloc brings in a whole block of 100, and the
    // 101st brings in the next.
    EXPECT_EQ(0, pool.GetTotalCount());
    std::vector<WBASE_MSG*> out;
    out.push_back(pool.Alloc());
    EXPECT_EQ(100, pool.GetTotalCount());
    while (out.size() < 100) out.push_back(pool.Alloc());
    EXPECT_EQ(100, pool.GetTotalCount());
    out.push_back(pool.Alloc());
    EXPECT_EQ(200, pool.GetTotalCount());
    for (WBASE_MSG* p : out) {
        ASSERT_NE(nullptr, p);
        pool.Free(p);
    }
    // After the loop all 200 elements are free, the 101 returned ones and 99 never handed out, so
    // 200 calls use them up without a new block.
    for (int i = 0; i < 200; ++i) out.push_back(pool.Alloc());
    EXPECT_EQ(200, pool.GetTotalCount());  // freed elements are reused first
    // A batch adds a block of the size asked for, not of the pool's own block size: 200 + 50 =
    // 250.
    EXPECT_TRUE(pool.BatchAlloc(50));
    EXPECT_EQ(250, pool.GetTotalCount());
}

void PoolReusesTheFirstFreedElementAfterThoseAlreadyFree() {
    WElementAllocator<WBASE_MSG> pool(4);
    WBASE_MSG* a = pool.Alloc();
    WBASE_MSG* b = pool.Alloc();
    // Two of the block are still free; what is freed now queues behind them.
    pool.Free(a);
    pool.Free(b);
    // c and d are the two elements of the block that were never handed out. Only then do a and b
    // come back, in the order in which they were freed.
    WBASE_MSG* c = pool.Alloc();
    WBASE_MSG* d = pool.Alloc();
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    EXPECT_NE(a, d);
    EXPECT_NE(b, d);
    EXPECT_EQ(a, pool.Alloc());
    EXPECT_EQ(b, pool.Alloc());
    EXPECT_EQ(4, pool.GetTotalCount());
    // Freed in the reverse order this time, to show that the order of freeing decides and not the
    // address.
    pool.Free(d);
    pool.Free(c);
    EXPECT_EQ(d, pool.Alloc());
    EXPECT_EQ(c, pool.Alloc());
    EXPECT_EQ(4, pool.GetTotalCount());
}

void PoolPutsANewBlockAheadOfTheFreeList() {
    WElementAllocator<WBASE_MSG> pool(2);
    WBASE_MSG* first = pool.Alloc();  // last node of block 0
    ASSERT_TRUE(pool.BatchAlloc(2));  // block 1 goes in front of block 0's remaining node
    // x and y use up block 1, and z then gets the node that block 0 had left. If the new block
    // were queued at the back, x would be that node.
    WBASE_MSG* x = pool.Alloc();
    WBASE_MSG* y = pool.Alloc();
    WBASE_MSG* z = pool.Alloc();
    EXPECT_EQ(4, pool.GetTotalCount());
    // Each block hands out its nodes from the last to the first.
    const char* cx = reinterpret_cast<const char*>(x);
    const char* cy = reinterpret_cast<const char*>(y);
    const char* cfirst = reinterpret_cast<const char*>(first);
    const char* cz = reinterpret_cast<const char*>(z);
    // Both differences stay within one block: x - y in block 1 and first - z in block 0. Each is
    // the size of one node, hence positive and equal.
    EXPECT_GT(cx - cy, 0);
    EXPECT_EQ(cx - cy, cfirst - cz);
}

// ---- bounded queue ----

void QueueRefusesAPushWhenFull() {
    WMsgQueue<int> q(3);
    int v[4] = {1, 2, 3, 4};
    for (RV_UINT32 i = 0; i < 3; ++i) {
        RV_UINT32 count = 0;
        EXPECT_TRUE(q.PushMsg(&v[i], &count));
        // On success count receives the number of entries after the push.
        EXPECT_EQ(i + 1, count);
    }
    // 77 is a marker: a refused push must leave the caller's variable alone.
    RV_UINT32 count = 77;
    EXPECT_FALSE(q.PushMsg(&v[3], &count));
    EXPECT_EQ(77u, count);
    EXPECT_EQ(3u, q.GetCount());
    // The queue stores pointers, so a pop returns the very address that was pushed. Its count is
    // what remains afterwards.
    EXPECT_EQ(&v[0], q.PopMsg(0, &count));
    EXPECT_EQ(2u, count);
    EXPECT_TRUE(q.PushMsg(&v[3]));
    EXPECT_EQ(&v[1], q.PopMsg(0));
    EXPECT_EQ(&v[2], q.PopMsg(0));
    EXPECT_EQ(&v[3], q.PopMsg(0));
    EXPECT_EQ(nullptr, q.PopMsg(0));
}

void QueueRingWrapsToSlotZeroAfterTheLastSlot() {
    // A capacity of 10000 uses slots 0 to 10000, one more than it may hold. The tail index names
    // the slot for the next push.
    WMsgQueue<WBASE_MSG> q(10000);
    std::vector<WBASE_MSG> items(10002);
    // Each item carries its own index, so the last loop can check the order.
    for (size_t i = 0; i < items.size(); ++i) items[i].message = static_cast<UINT>(i);
    for (size_t i = 0; i < 10000; ++i) ASSERT_TRUE(q.PushMsg(&items[i]));
    EXPECT_FALSE(q.PushMsg(&items[10000]));
    EXPECT_EQ(10000, q.GetTailIndex());
    EXPECT_EQ(&items[0], q.PopMsg(0));
    EXPECT_TRUE(q.PushMsg(&items[10000]));  // stored in slot 10000
    EXPECT_EQ(0, q.GetTailIndex());
    EXPECT_EQ(&items[1], q.PopMsg(0));
    EXPECT_TRUE(q.PushMsg(&items[10001]));  // stored in slot 0
    EXPECT_EQ(1, q.GetTailIndex());
    // Items 2 to 10001 are left, 10000 in all, and they must come out in order across the wrap.
    for (size_t i = 2; i < items.size(); ++i) {
        WBASE_MSG* p = q.PopMsg(0);
        ASSERT_NE(nullptr, p);
        ASSERT_EQ(i, p->message);
    }
    EXPECT_EQ(nullptr, q.PopMsg(0));
}

void QueueStoppedAcceptsAndYieldsNothingWithoutWaiting() {
    WMsgQueue<int> q(10);
    int v = 5;
    EXPECT_TRUE(q.PushMsg(&v));
    q.SetStop();
    // The element pushed before the stop stays inside: later pushes are refused, and pops return
    // null at once, even with an endless wait.
    EXPECT_FALSE(q.PushMsg(&v));
    Clock::time_point start = Clock::now();
    EXPECT_EQ(nullptr, q.PopMsg(5000));
    EXPECT_EQ(nullptr, q.PopMsg(0xFFFFFFFF));
    EXPECT_LT(MsSince(start), kSoonMs);
}

void QueuePopWaitsForAPushFromAnotherThread() {
    WMsgQueue<int> q(10);
    int v = 9;
    EXPECT_EQ(nullptr, q.PopMsg(0));
    std::thread pusher([&] {
        Sleep(50);
        q.PushMsg(&v);
    });
    EXPECT_EQ(&v, q.PopMsg(10000));
    pusher.join();
    Clock::time_point start = Clock::now();
    EXPECT_EQ(nullptr, q.PopMsg(100));
    // Ten milliseconds of slack below the 100 ms asked for.
    EXPECT_GE(MsSince(start), 90);
}

void QueueElementsComeFromItsAllocatorWhenItHasOne() {
    WMsgQueue<WBASE_MSG> q(10);
    EXPECT_EQ(nullptr, q.Alloc());
    // A block size of 1 makes the check sharp: if the queue had given the element back, the next
    // Alloc would return it and the total would stay at 1.
    WElementAllocator<WBASE_MSG> other(1);
    WBASE_MSG* elsewhere = other.Alloc();
    q.Free(elsewhere);  // no allocator: nothing happens, the element stays out
    EXPECT_NE(elsewhere, other.Alloc());
    EXPECT_EQ(2, other.GetTotalCount());
    WElementAllocator<WBASE_MSG> pool(8);
    q.SetAllocator(&pool);
    WBASE_MSG* m = q.Alloc();
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(8, pool.GetTotalCount());
    q.Free(m);
    // The total counts the elements in all blocks, whether in use or free, so freeing does not
    // lower it.
    EXPECT_EQ(8, pool.GetTotalCount());
}

// ---- threads ----

void ThreadQueueHoldsTenThousandAndReturnsRefusedElementsToThePool() {
    // The thread is never started. Posts are queued all the same, and the test is the only one to
    // take them out.
    WThread t;
    for (UINT i = 0; i < 10000; ++i) ASSERT_TRUE(WThread::PostThreadMessage(&t, i, i, 0)) << i;
    EXPECT_EQ(10000u, t.GetQueuedCount());
    EXPECT_EQ(10000, t.GetPoolTotal());
    EXPECT_FALSE(WThread::PostThreadMessage(&t, 10000, 0, 0));
    // A post takes its element before the queue can refuse it. All 10000 elements are queued, so
    // the refused post brings in one more block of 100.
    EXPECT_EQ(10100, t.GetPoolTotal());
    // Refused posts give their element back: many of them need no new block.
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(WThread::PostThreadMessage(&t, 10000, 0, 0));
    EXPECT_EQ(10100, t.GetPoolTotal());
    EXPECT_EQ(10000u, t.GetQueuedCount());

    WBASE_MSG m{};
    ASSERT_TRUE(t.PeekMessage(&m));
    EXPECT_EQ(0u, m.message);
    EXPECT_TRUE(WThread::PostThreadMessage(&t, 10000, 0, 0));  // slot 10000
    ASSERT_TRUE(t.PeekMessage(&m));
    EXPECT_EQ(1u, m.message);
    EXPECT_TRUE(WThread::PostThreadMessage(&t, 10001, 0, 0));  // slot 0
    EXPECT_FALSE(WThread::PostThreadMessage(&t, 10002, 0, 0));
    // Messages 2 to 10001 fill the queue, and the last two of them lie beyond the wrap.
    for (UINT i = 2; i <= 10001; ++i) {
        ASSERT_EQ(WAIT_THREAD_MSG, t.WaitForThreadMsg(0, &m)) << i;
        ASSERT_EQ(i, m.message);
    }
    EXPECT_EQ(WAIT_THREAD_TIMEOUT, t.WaitForThreadMsg(0, &m));
    EXPECT_EQ(10100, t.GetPoolTotal());
}

void ThreadZeroWaitTimesOutAtOnceOrTakesTheOldest() {
    WThread t;
    // The values of 3 are markers: a wait that times out must not touch the message.
    WBASE_MSG m{3, 3, 3};
    Clock::time_point start = Clock::now();
    EXPECT_EQ(WAIT_THREAD_TIMEOUT, t.WaitForThreadMsg(0, &m));
    EXPECT_LT(MsSince(start), kSoonMs);
    EXPECT_EQ(3u, m.message);
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 11, 12, -13));
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 21, 22, 23));
    EXPECT_EQ(WAIT_THREAD_MSG, t.WaitForThreadMsg(0, &m));
    EXPECT_EQ(11u, m.message);
    EXPECT_EQ(12u, m.wParam);
    EXPECT_EQ(-13, m.lParam);
    // Without a place to store it, the message is still taken from the queue and lost.
    EXPECT_EQ(WAIT_THREAD_MSG, t.WaitForThreadMsg(0, nullptr));
    EXPECT_EQ(0u, t.GetQueuedCount());
}

void ThreadWaitAfterStopReportsExitAndDiscardsTheMessage() {
    WThread t;
    // The base body returns without reading messages, so the posts stay queued for the test to
    // count.
    ASSERT_TRUE(t.StartThread());
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 1, 0, 0));
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 2, 0, 0));
    t.SetStop();
    EXPECT_TRUE(t.IsStopRequested());
    EXPECT_EQ(3u, t.GetQueuedCount());  // 1, 2 and the stop message 199
    WBASE_MSG m{77, 77, 77};
    // After a stop each wait still removes one message but reports the exit and leaves m
    // unchanged. The count thus goes 3, 2, 1, 0 over the three waits.
    EXPECT_EQ(WAIT_THREAD_EXIT, t.WaitForThreadMsg(0, &m));
    EXPECT_EQ(77u, m.message);
    EXPECT_EQ(2u, t.GetQueuedCount());
    EXPECT_EQ(WAIT_THREAD_EXIT, t.WaitForThreadMsg(1000, &m));
    EXPECT_EQ(WAIT_THREAD_EXIT, t.WaitForThreadMsg(0xFFFFFFFF, &m));
    EXPECT_EQ(77u, m.message);
    EXPECT_EQ(0u, t.GetQueuedCount());
    // Nothing queued any more: the stop alone ends the wait.
    EXPECT_EQ(WAIT_THREAD_EXIT, t.WaitForThreadMsg(0xFFFFFFFF, &m));
    t.StopThread();
}

void ThreadWaitWakesOnAPostFromAnotherThread() {
    WThread t;
    std::thread poster([&] {
        Sleep(50);
        WThread::PostThreadMessage(&t, 5, 6, 7);
    });
    WBASE_MSG m{};
    Clock::time_point start = Clock::now();
    // The thread object is not started: the test's own thread waits on its queue while another one
    // posts.
    EXPECT_EQ(WAIT_THREAD_MSG, t.WaitForThreadMsg(10000, &m));
    EXPECT_LT(MsSince(start), 9000);
    poster.join();
    EXPECT_EQ(5u, m.message);
    EXPECT_EQ(6u, m.wParam);
    EXPECT_EQ(7, m.lParam);
}

void ThreadFiniteWaitTimesOutAfterTheTime() {
    WThread t;
    WBASE_MSG m{};
    // The wait is made in slices of 50 ms, so the times lie below, at and just above one slice.
    // 130 ms needs two full slices and a rest of 30.
    for (RV_UINT32 ms : {1u, 49u, 50u, 51u, 130u}) {
        Clock::time_point start = Clock::now();
        EXPECT_EQ(WAIT_THREAD_TIMEOUT, t.WaitForThreadMsg(ms, &m)) << ms;
        // Two milliseconds of slack. For 1 ms the bound is negative, so there only the result
        // counts.
        EXPECT_GE(MsSince(start), static_cast<long long>(ms) - 2) << ms;
    }
}

void ThreadInfiniteWaitReturnsOnlyForAMessageOrAStop() {
    RecordingThread t;
    ASSERT_TRUE(t.StartThread());
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 7, 8, 9));
    std::vector<RecordingThread::Result> r = t.WaitResults(1);
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(WAIT_THREAD_MSG, r[0].wait);
    EXPECT_EQ(7u, r[0].msg.message);
    // Several 50 ms slices pass without a message: the wait must not return.
    Sleep(300);
    // Asking for 0 results takes a snapshot without waiting.
    EXPECT_EQ(1u, t.WaitResults(0).size());
    // StopThread returns after the body has ended, so the exit result and the exit code 42 are
    // both there afterwards.
    t.StopThread();
    r = t.WaitResults(2);
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(WAIT_THREAD_EXIT, r[1].wait);
    RV_UINT32 code = 0;
    EXPECT_TRUE(t.GetExitCode(&code));
    EXPECT_EQ(42u, code);
}

void ThreadExitWaitReturnsSoonAfterAStopFromAnotherThread() {
    WThread t;
    ASSERT_TRUE(t.StartThread());
    std::thread stopper([&] {
        Sleep(50);
        t.SetStop();
    });
    Clock::time_point start = Clock::now();
    // The result 0 means that a stop was requested. The base body ends by itself right after the
    // start, so it is the request and not the end of the body that this call waits for.
    EXPECT_EQ(0u, t.WaitForThreadExit(5000));
    EXPECT_LT(MsSince(start), kSoonMs);
    stopper.join();
    start = Clock::now();
    EXPECT_EQ(0u, t.WaitForThreadExit(5000));  // already requested
    EXPECT_EQ(0u, t.WaitForThreadExit(0xFFFFFFFF));
    EXPECT_LT(MsSince(start), kSoonMs);
    t.StopThread();
}

void ThreadExitWaitReportsTwoWhenTheTimePasses() {
    WThread t;
    ASSERT_TRUE(t.StartThread());
    Clock::time_point start = Clock::now();
    // The result 2 means that no stop was requested within the time, although the base body
    // returns at once.
    EXPECT_EQ(2u, t.WaitForThreadExit(150));
    EXPECT_GE(MsSince(start), 145);
    EXPECT_EQ(2u, t.WaitForThreadExit(0));
    // A time shorter than one 50 ms slice, after the zero wait has covered the case without any
    // waiting.
    EXPECT_EQ(2u, t.WaitForThreadExit(7));
    t.StopThread();
}

void ThreadSetStopBeforeStartPostsNothing() {
    WThread t;
    // Without a running thread the call neither sets the stop flag nor takes an element from the
    // pool, unlike after a start, where it queues a message.
    t.SetStop();
    EXPECT_FALSE(t.IsStopRequested());
    EXPECT_EQ(0u, t.GetQueuedCount());
    EXPECT_EQ(0, t.GetPoolTotal());
    EXPECT_FALSE(t.IsStarted());
    EXPECT_EQ(0u, t.GetThreadID());
    t.StopThread();  // nothing to join
    EXPECT_FALSE(t.IsStarted());
    // The ignored stop leaves no trace, so the exit wait reports a time-out.
    EXPECT_EQ(2u, t.WaitForThreadExit(0));
}

void ThreadSecondStartStartsNothing() {
    RecordingThread t;
    ASSERT_TRUE(t.StartThread());
    RV_UINT id = t.GetThreadID();
    EXPECT_NE(0u, id);
    EXPECT_TRUE(t.IsStarted());
    // Reports success without starting anything. The unchanged id and the single run below prove
    // that there is no second thread.
    EXPECT_TRUE(t.StartThread(TRUE, &t));
    EXPECT_EQ(id, t.GetThreadID());
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 1, 0, 0));
    // Waiting for a result makes sure that the body has begun. Without it Runs could still be 0.
    ASSERT_EQ(1u, t.WaitResults(1).size());
    EXPECT_EQ(1, t.Runs());
    t.StopThread();
    EXPECT_EQ(1, t.Runs());
}

void ThreadPeekTakesWithoutWaiting() {
    WThread t;
    // The values of 9 are markers that a failed peek must leave in place.
    WBASE_MSG m{9, 9, 9};
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(t.PeekMessage(&m, nullptr, 0, 0, 0));
    EXPECT_LT(MsSince(start), kSoonMs);
    EXPECT_EQ(9u, m.message);
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 1, 10, 100));
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 2, 20, 200));
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 3, 30, 300));
    // The filter and removal arguments are ignored: the message is always removed.
    EXPECT_TRUE(t.PeekMessage(&m, nullptr, 2, 2, 0));
    EXPECT_EQ(1u, m.message);
    EXPECT_EQ(10u, m.wParam);
    EXPECT_EQ(100, m.lParam);
    // Drops message 2 without copying it, so the next peek gives message 3.
    EXPECT_TRUE(t.PeekMessage(nullptr));
    EXPECT_TRUE(t.PeekMessage(&m));
    EXPECT_EQ(3u, m.message);
    EXPECT_FALSE(t.PeekMessage(&m));
    EXPECT_EQ(3u, m.message);
}

void ThreadStartsAgainAfterStopThread() {
    RecordingThread t;
    ASSERT_TRUE(t.StartThread());
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 1, 0, 0));
    ASSERT_EQ(1u, t.WaitResults(1).size());
    t.StopThread();
    EXPECT_FALSE(t.IsStarted());
    EXPECT_EQ(0u, t.GetThreadID());
    EXPECT_EQ(0u, t.GetQueuedCount());
    // The message and the exit, both from the first run. They stay recorded, so the second run
    // starts at index 2.
    ASSERT_EQ(2u, t.WaitResults(2).size());

    ASSERT_TRUE(t.StartThread());
    EXPECT_TRUE(t.IsStarted());
    // A new start has to clear the old request, or the first wait of the new run would report an
    // exit.
    EXPECT_FALSE(t.IsStopRequested());
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 2, 0, 0));
    std::vector<RecordingThread::Result> r = t.WaitResults(3);
    ASSERT_EQ(3u, r.size());
    EXPECT_EQ(WAIT_THREAD_MSG, r[2].wait);
    EXPECT_EQ(2u, r[2].msg.message);
    EXPECT_EQ(2, t.Runs());
    t.StopThread();
    // Message and exit from each of the two runs.
    EXPECT_EQ(4u, t.WaitResults(4).size());
}

void ThreadStopThreadDiscardsWhatIsStillQueued() {
    WThread t;  // the base body returns at once and drains nothing
    ASSERT_TRUE(t.StartThread());
    for (UINT i = 0; i < 250; ++i) ASSERT_TRUE(WThread::PostThreadMessage(&t, i, 0, 0));
    t.StopThread();
    EXPECT_EQ(0u, t.GetQueuedCount());
    EXPECT_FALSE(t.PeekMessage(nullptr));
    // 99 is a marker. It is replaced by the 0 that the base body returned, which can still be read
    // after the stop.
    RV_UINT32 code = 99;
    EXPECT_TRUE(t.GetExitCode(&code));
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(t.GetExitCode(nullptr));
}

void ThreadNotifyTargetDeliversAsThreadMessages() {
    WThread t;
    WBASE_NOTIFY notify;
    t.GetThreadMsgNotify(notify, 4100);
    EXPECT_EQ(5u, notify.nNotifyMode);
    EXPECT_EQ(4100u, notify.nMsgID);
    // The target carries the object's address as an integer, and the callback below receives the
    // same value to find its thread.
    EXPECT_EQ(reinterpret_cast<RV_UINT>(&t), notify.dwUserData);
    // Follows the whole path: the filled target turns the two values into wParam and lParam of a
    // message numbered 4100.
    EXPECT_TRUE(WBaseNotify(notify, 31, 32));
    // Calling the callback directly gives the same kind of message. Its fourth argument does not
    // show up in it.
    EXPECT_TRUE(WThread::ThreadMsgCallback(4101, 41, 42, 0, reinterpret_cast<RV_UINT>(&t)));
    WBASE_MSG m{};
    ASSERT_TRUE(t.PeekMessage(&m));
    EXPECT_EQ(4100u, m.message);
    EXPECT_EQ(31u, m.wParam);
    EXPECT_EQ(32, m.lParam);
    ASSERT_TRUE(t.PeekMessage(&m));
    EXPECT_EQ(4101u, m.message);
    EXPECT_EQ(41u, m.wParam);
    EXPECT_EQ(42, m.lParam);
}

void ThreadPostToNoThreadFails() { EXPECT_FALSE(WThread::PostThreadMessage(nullptr, 1, 0, 0)); }

void ThreadSchedulingCallsDoNothing() {
    WThread t;
    EXPECT_EQ(0u, t.Suspend());
    EXPECT_EQ(0u, t.Resume());
    // The calls on a valid object report fixed results: 0 for suspend and resume, failure for the
    // priority.
    EXPECT_FALSE(t.SetPriority(10));
}

// Reports its own destruction through a flag outside the object, since the object cannot be asked
// once it is gone. The flag must outlive it.
class SelfDeletingThread : public WThread {
public:
    explicit SelfDeletingThread(std::atomic<bool>* deleted) : m_deleted(deleted) {}
    ~SelfDeletingThread() override { *m_deleted = true; }
    RV_UINT32 ThreadProcEx() override { return 5; }

private:
    std::atomic<bool>* m_deleted;
};

void ThreadAutoDeleteObjectDeletesItselfWhenTheBodyReturns() {
    std::atomic<bool> deleted{false};
    // Has to come from new, because the object deletes itself. After StartThread it may vanish at
    // any moment, so t is not used again and only the flag is polled, for at most 10 s.
    auto* t = new SelfDeletingThread(&deleted);
    t->SetAutoDelete(TRUE);
    ASSERT_TRUE(t->StartThread());
    Clock::time_point start = Clock::now();
    while (!deleted && MsSince(start) < 10000) Sleep(1);
    EXPECT_TRUE(deleted.load());
}

// One row of the case table: the function to run and the name under which it is reported.
struct PrimitiveCase {
    const char* name;
    void (*run)();
};

// GoogleTest finds this by argument type and prints the name in its messages where it would
// otherwise dump raw bytes.
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

// A case runs only if it is listed here. The names become parts of test names, so they must be
// unique and consist of letters, digits and underscores.
const PrimitiveCase kCases[] = {
    {"WLockRelocksOnSameThreadAndNeedsAsManyUnlocks", WLockRelocksOnSameThreadAndNeedsAsManyUnlocks},
    {"WLockTryLockFailsWhileAnotherThreadHoldsIt", WLockTryLockFailsWhileAnotherThreadHoldsIt},
    {"WAutoLockOverNullDoesNothing", WAutoLockOverNullDoesNothing},
    {"WRWLockSharesReadersAndExcludesThemFromAWriter", WRWLockSharesReadersAndExcludesThemFromAWriter},
    {"SemaphoreZeroWaitOnlyTries", SemaphoreZeroWaitOnlyTries},
    {"SemaphoreHandsOutExactlyTheReleasedUnits", SemaphoreHandsOutExactlyTheReleasedUnits},
    {"SemaphoreReleaseOfZeroOrLessPostsNothing", SemaphoreReleaseOfZeroOrLessPostsNothing},
    {"SemaphoreMaximumDoesNotCapTheCount", SemaphoreMaximumDoesNotCapTheCount},
    {"SemaphoreTimedWaitTimesOutAfterTheTime", SemaphoreTimedWaitTimesOutAfterTheTime},
    {"SemaphoreTimedWaitTakesAUnitPostedByAnotherThread", SemaphoreTimedWaitTakesAUnitPostedByAnotherThread},
    {"SemaphoreInfiniteWaitTakesAUnitPostedByAnotherThread", SemaphoreInfiniteWaitTakesAUnitPostedByAnotherThread},
    {"TickDifferencesStayRightAcrossTheWrap", TickDifferencesStayRightAcrossTheWrap},
    {"ClocksReadTheSameMonotonicSource", ClocksReadTheSameMonotonicSource},
    {"SleepSuspendsAtLeastTheGivenTime", SleepSuspendsAtLeastTheGivenTime},
    {"PoolGrowsByWholeBlocks", PoolGrowsByWholeBlocks},
    {"PoolReusesTheFirstFreedElementAfterThoseAlreadyFree", PoolReusesTheFirstFreedElementAfterThoseAlreadyFree},
    {"PoolPutsANewBlockAheadOfTheFreeList", PoolPutsANewBlockAheadOfTheFreeList},
    {"QueueRefusesAPushWhenFull", QueueRefusesAPushWhenFull},
    {"QueueRingWrapsToSlotZeroAfterTheLastSlot", QueueRingWrapsToSlotZeroAfterTheLastSlot},
    {"QueueStoppedAcceptsAndYieldsNothingWithoutWaiting", QueueStoppedAcceptsAndYieldsNothingWithoutWaiting},
    {"QueuePopWaitsForAPushFromAnotherThread", QueuePopWaitsForAPushFromAnotherThread},
    {"QueueElementsComeFromItsAllocatorWhenItHasOne", QueueElementsComeFromItsAllocatorWhenItHasOne},
    {"ThreadQueueHoldsTenThousandAndReturnsRefusedElementsToThePool",
     ThreadQueueHoldsTenThousandAndReturnsRefusedElementsToThePool},
    {"ThreadZeroWaitTimesOutAtOnceOrTakesTheOldest", ThreadZeroWaitTimesOutAtOnceOrTakesTheOldest},
    {"ThreadWaitAfterStopReportsExitAndDiscardsTheMessage", ThreadWaitAfterStopReportsExitAndDiscardsTheMessage},
    {"ThreadWaitWakesOnAPostFromAnotherThread", ThreadWaitWakesOnAPostFromAnotherThread},
    {"ThreadFiniteWaitTimesOutAfterTheTime", ThreadFiniteWaitTimesOutAfterTheTime},
    {"ThreadInfiniteWaitReturnsOnlyForAMessageOrAStop", ThreadInfiniteWaitReturnsOnlyForAMessageOrAStop},
    {"ThreadExitWaitReturnsSoonAfterAStopFromAnotherThread", ThreadExitWaitReturnsSoonAfterAStopFromAnotherThread},
    {"ThreadExitWaitReportsTwoWhenTheTimePasses", ThreadExitWaitReportsTwoWhenTheTimePasses},
    {"ThreadSetStopBeforeStartPostsNothing", ThreadSetStopBeforeStartPostsNothing},
    {"ThreadSecondStartStartsNothing", ThreadSecondStartStartsNothing},
    {"ThreadPeekTakesWithoutWaiting", ThreadPeekTakesWithoutWaiting},
    {"ThreadStartsAgainAfterStopThread", ThreadStartsAgainAfterStopThread},
    {"ThreadStopThreadDiscardsWhatIsStillQueued", ThreadStopThreadDiscardsWhatIsStillQueued},
    {"ThreadNotifyTargetDeliversAsThreadMessages", ThreadNotifyTargetDeliversAsThreadMessages},
    {"ThreadPostToNoThreadFails", ThreadPostToNoThreadFails},
    {"ThreadSchedulingCallsDoNothing", ThreadSchedulingCallsDoNothing},
    {"ThreadAutoDeleteObjectDeletesItselfWhenTheBodyReturns", ThreadAutoDeleteObjectDeletesItselfWhenTheBodyReturns},
};

class PrimitivesTest : public ::testing::TestWithParam<PrimitiveCase> {};

// The cases return void because an ASSERT_ macro leaves the function it stands in with a plain
// return.
TEST_P(PrimitivesTest, Behaves) { GetParam().run(); }

// The lambda names each test after its case, where the default would be a running number.
INSTANTIATE_TEST_SUITE_P(Cases, PrimitivesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PrimitiveCase>& named) {
                             return std::string(named.param.name);
                         });

// ---- computed intervals ----

struct DeadlineRow {
    // A time of day as seconds and microseconds, the wait to add in milliseconds, and the deadline
    // expected from them.
    long sec, usec;
    RV_UINT32 ms;
    long long wantSec;
    long wantNsec;
};

void PrintTo(const DeadlineRow& r, std::ostream* os) { *os << r.sec << "s " << r.usec << "us + " << r.ms << "ms"; }

class SemaphoreDeadlineTest : public ::testing::TestWithParam<DeadlineRow> {};

// Calls the computation directly with a given time, so no clock or waiting is involved. A
// nanosecond part of 1000000000 or more would make sem_timedwait fail.
TEST_P(SemaphoreDeadlineTest, CarriesNanosecondsIntoSeconds) {
    const DeadlineRow& r = GetParam();
    struct timespec ts {};
    MakeSemaphoreDeadline(r.sec, r.usec, r.ms, &ts);
    EXPECT_EQ(r.wantSec, static_cast<long long>(ts.tv_sec));
    EXPECT_EQ(r.wantNsec, ts.tv_nsec);
}

// First row: 900 ms + 1500 ms = 2400 ms, so two seconds are carried and 400000000 ns remain. 500
// ms + 500 ms must give a full second and 0 ns. In the last row 4294967294 ms is 4294967 s and 294
// ms, and with the 500 ms already there 794 ms.
INSTANTIATE_TEST_SUITE_P(
    Rows, SemaphoreDeadlineTest,
    ::testing::Values(DeadlineRow{1000, 900000, 1500, 1002, 400000000}, DeadlineRow{1000, 0, 1500, 1001, 500000000},
                      DeadlineRow{1000, 999999, 1, 1001, 999000}, DeadlineRow{1000, 0, 999, 1000, 999000000},
                      DeadlineRow{1000, 500000, 500, 1001, 0}, DeadlineRow{1000, 999999, 999, 1001, 998999000},
                      DeadlineRow{1000, 500000, 0xFFFFFFFEu, 1000 + 4294967, 794000000}));

// A sleep time and the seconds and nanoseconds it must be split into.
struct SleepRow {
    RV_UINT32 ms;
    long long wantSec;
    long wantNsec;
};

void PrintTo(const SleepRow& r, std::ostream* os) { *os << r.ms << "ms"; }

class SleepIntervalTest : public ::testing::TestWithParam<SleepRow> {};

// Fault: the microsecond product taken in 32 bits wraps past 4294967 ms and a
// long sleep ends far too early.
TEST_P(SleepIntervalTest, KeepsLongSleepsWhole) {
    const SleepRow& r = GetParam();
    struct timespec ts {};
    MakeSleepInterval(r.ms, &ts);
    EXPECT_EQ(r.wantSec, static_cast<long long>(ts.tv_sec));
    EXPECT_EQ(r.wantNsec, ts.tv_nsec);
}

// The rows 4294967 and 4294968 lie on both sides of the limit: 4294967000 us still fits into 32
// bits, while 4294968000 would wrap to 704 us. The last row is the largest 32-bit value,
// 4294967295 ms, split into 4294967 s and 295 ms.
INSTANTIATE_TEST_SUITE_P(Rows, SleepIntervalTest,
                         ::testing::Values(SleepRow{0, 0, 0}, SleepRow{1, 0, 1000000}, SleepRow{1500, 1, 500000000},
                                           SleepRow{4294967, 4294, 967000000}, SleepRow{4294968, 4294, 968000000},
                                           SleepRow{4300000, 4300, 0}, SleepRow{0xFFFFFFFFu, 4294967, 295000000}));

}  // namespace
