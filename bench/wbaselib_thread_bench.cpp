// Post-to-receive throughput and round-trip latency of WThread's bounded
// queue, measured beside a plain std::mutex + std::condition_variable queue
// in the same run; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "BenchUtil.h"
#include "wbaselib/WThread.h"

namespace {

using namespace WBASELIB;

// Drives two queues through the same two workloads so that their figures can be divided. For
// throughput, the benchmark thread posts a batch, then spins until the consumer's running count
// reaches the running target. For latency, a single message goes to an echo thread and back before
// the next is sent. Full queues are handled alike on both sides, by yielding and trying again, so
// no message is dropped.
constexpr int kBatch = 10000;
constexpr UINT kDataMsg = 500;

// ---- WThread side ----

// Counts every message it receives.
class CountingThread : public WThread {
public:
    // Stops the thread while this object is still whole; by the time the base destructor runs,
    // received is gone. The benchmark has already called StopThread, so a second call has to be
    // harmless.
    ~CountingThread() override { StopThread(); }
    RV_UINT32 ThreadProcEx() override {
        WBASE_MSG m{};
        while (WaitForThreadMsg(0xFFFFFFFF, &m) == WAIT_THREAD_MSG) received.fetch_add(1, std::memory_order_release);
        return 0;
    }
    // Never reset: it counts over all iterations, as target does. The release increments pair with
    // the acquire load in the benchmark's wait.
    std::atomic<long> received{0};
};

// Posts every message straight back to the reply target.
class EchoThread : public WThread {
public:
    // The reply target is not owned and must outlive this thread; BM_WThreadRoundTrip declares
    // reply before echo, so it is destroyed after it.
    explicit EchoThread(WThread* reply) : m_reply(reply) {}
    ~EchoThread() override { StopThread(); }
    RV_UINT32 ThreadProcEx() override {
        WBASE_MSG m{};
        while (WaitForThreadMsg(0xFFFFFFFF, &m) == WAIT_THREAD_MSG) {
            while (!PostThreadMessage(m_reply, m.message, m.wParam, m.lParam)) std::this_thread::yield();
        }
        return 0;
    }

private:
    WThread* m_reply;
};

// Returns only once the post is accepted, so the receiver must be running and draining its queue
// whenever it can fill up.
void PostRetrying(WThread* t, WPARAM w) {
    while (!WThread::PostThreadMessage(t, kDataMsg, w, 0)) std::this_thread::yield();
}

void BM_WThreadThroughput(benchmark::State& state) {
    CountingThread consumer;
    consumer.StartThread();
    long target = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) PostRetrying(&consumer, static_cast<WPARAM>(i));
        // Cumulative target: 10,000 after the first iteration, 20,000 after the second. Waiting
        // for it puts the receiving side inside the timing, not just the posting.
        target += kBatch;
        while (consumer.received.load(std::memory_order_acquire) < target) std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    consumer.StopThread();
}

void BM_WThreadRoundTrip(benchmark::State& state) {
    WThread reply;  // never started: only its queue is used, by this thread
    EchoThread echo(&reply);
    echo.StartThread();
    WBASE_MSG m{};
    for (auto _ : state) {
        PostRetrying(&echo, 1);
        if (reply.WaitForThreadMsg(0xFFFFFFFF, &m) != WAIT_THREAD_MSG) state.SkipWithError("no reply");
    }
    echo.StopThread();
}

// ---- baseline: plain mutex and condition-variable queue, same capacity ----

class MutexQueue {
public:
    bool Push(const WBASE_MSG& m) {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            // Refuses instead of blocking when full, which leaves the retry to the caller as
            // PostThreadMessage does.
            if (m_items.size() >= static_cast<size_t>(WTHREAD_QUEUE_SIZE)) return false;
            m_items.push_back(m);
        }
        // Notifies after the lock is released, so the woken consumer does not at once block on the
        // mutex.
        m_cv.notify_one();
        return true;
    }
    // False once stopped.
    bool Pop(WBASE_MSG* out) {
        std::unique_lock<std::mutex> g(m_mutex);
        // The predicate covers spurious wakeups and items pushed before the wait began.
        m_cv.wait(g, [&] { return m_stop || !m_items.empty(); });
        // Stop wins over queued items, which are then left unread; the benchmarks call Stop only
        // after their messages have been received.
        if (m_stop) return false;
        *out = m_items.front();
        m_items.pop_front();
        return true;
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            // Set under the mutex so that a consumer between testing the predicate and going to
            // sleep cannot miss the stop.
            m_stop = true;
        }
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<WBASE_MSG> m_items;
    bool m_stop = false;
};

void PushRetrying(MutexQueue& q, WPARAM w) {
    while (!q.Push(WBASE_MSG{kDataMsg, w, 0})) std::this_thread::yield();
}

void BM_MutexQueueThroughput(benchmark::State& state) {
    MutexQueue q;
    std::atomic<long> received{0};
    std::thread consumer([&] {
        WBASE_MSG m{};
        while (q.Pop(&m)) received.fetch_add(1, std::memory_order_release);
    });
    long target = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) PushRetrying(q, static_cast<WPARAM>(i));
        target += kBatch;
        while (received.load(std::memory_order_acquire) < target) std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    // Stop must precede join, or the consumer would stay blocked in Pop; without the join,
    // destroying a joinable std::thread ends the program.
    q.Stop();
    consumer.join();
}

void BM_MutexQueueRoundTrip(benchmark::State& state) {
    MutexQueue request;
    MutexQueue reply;
    std::thread echo([&] {
        WBASE_MSG m{};
        while (request.Pop(&m)) {
            while (!reply.Push(m)) std::this_thread::yield();
        }
    });
    WBASE_MSG m{};
    for (auto _ : state) {
        PushRetrying(request, 1);
        if (!reply.Pop(&m)) state.SkipWithError("no reply");
    }
    request.Stop();
    echo.join();
}

// Wall time is used because half the work happens on another thread. It also adds "/real_time" to
// the names PrintRatios looks up.
BENCHMARK(BM_WThreadThroughput)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutexQueueThroughput)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WThreadRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MutexQueueRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The two ratios read in opposite directions: above 1 favours WThread for throughput, below 1
// favours it for latency.
void PrintRatios(const benchutil::RatioReporter& r) {
    r.PrintRatio("throughput (messages/s), WThread / mutex queue", "items_per_second", "BM_WThreadThroughput/real_time",
                 "BM_MutexQueueThroughput/real_time");
    r.PrintRatio("round-trip latency, WThread / mutex queue", benchutil::kRealTime, "BM_WThreadRoundTrip/real_time",
                 "BM_MutexQueueRoundTrip/real_time");
}

}  // namespace

int main(int argc, char** argv) { return benchutil::RunAndPrintRatios(argc, argv, PrintRatios); }
