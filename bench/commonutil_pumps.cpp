// Post-to-handler throughput and latency of the pump chain, each against its
// natural baseline measured in the same run; the ratios are printed at the end.
//  - dispatcher -> repeater -> work-thread pump vs a mutex + condition-variable queue
//  - AppMainThreadPump vs QCoreApplication::postEvent to a bare receiver
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "BenchUtil.h"
#include "Common/AppMainThreadPump.h"
#include "CommonUtil/MessageDispatcher.h"
#include "pumpfactory/PumpFactory.h"
#include "wbaselib/ComRef.h"

namespace {

// Times how long messages take to get from a poster to a handler on another thread, or on the
// poster's own Qt event loop. Throughput and Latency are templates over a "road", a type with
// Post(long) and a public counter, so PumpChain and PlainQueue run under identical loops. The
// poster posts, the handler raises the Counter, and the poster blocks until the running total is
// reached. The Qt cases spell their loops out, because there the posting thread must also run the
// event loop and so cannot block on the counter.
constexpr long kBatch = 10000;

// Counts deliveries; the poster waits for a count.
class Counter {
public:
    void Add() {
        // Count and target share one lock, so either this call sees the poster's new target or the
        // poster sees the new count, and no wake-up is lost. With a target of 10000, the first
        // 9999 calls wake nobody. Calls made before the next target is set may notify needlessly,
        // which the wait's predicate absorbs.
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_count;
        if (m_count >= m_target) m_reached.notify_one();
    }
    // n is a total since construction, not a batch size, and the call returns at once if it is
    // already reached. There is one m_target and one notify_one, so only one thread may wait at a
    // time.
    void WaitFor(long n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_target = n;
        m_reached.wait(lock, [&] { return m_count >= n; });
    }
    long Count() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_reached;
    long m_count = 0;
    long m_target = 0;
};

class CountingHandler : public commonutil::IMsgHandler {
public:
    CountingHandler(commonutil::MessageDispatcher* dispatcher, Counter* counter)
        : m_dispatcher(dispatcher), m_counter(counter) {}
    bool HandleProcess(commonutil::Message* msg) override {
        benchmark::DoNotOptimize(msg->w);
        // msg->w is read before the message is handed back, and the message is handed back before
        // it is counted, so a poster released by the counter knows FreeMsg has returned for every
        // counted message. With a null dispatcher the message is left alone.
        if (m_dispatcher) m_dispatcher->FreeMsg(msg);
        m_counter->Add();
        return true;
    }

private:
    commonutil::MessageDispatcher* m_dispatcher;
    Counter* m_counter;
};

// A server link's road: a dispatcher on a repeater whose parent is a work pump.
struct PumpChain {
    PumpChain() : handler(&dispatcher, &counter) {
        factory->CreateMsgPump(commonutil::PA_WORK_THREAD, &work);
        factory->CreateMsgPump(commonutil::PA_REPEATER, &repeater);
        dispatcher.SetMsgPump(repeater, work);
        dispatcher.RegistMsgHandler(&handler);
        // The id 5 here must be the one Post uses; the poster waits for the handler's count
        // without a timeout.
        dispatcher.AddMsgHandler(5, &handler);
    }
    ~PumpChain() {
        // Dispatching stops before the pumps under it are destroyed, and the repeater goes before
        // the work pump it was set up with.
        dispatcher.StopDispatch();
        factory->DestroyMsgPump(&repeater);
        factory->DestroyMsgPump(&work);
    }
    void Post(long value) { dispatcher.PostToDispatcher(0, 5, value, 0, 0); }
    // Declared first, so it is destroyed last; the destructor above still needs it. Likewise
    // dispatcher and counter precede handler, which holds pointers to both.
    WBASELIB::ComRef<pumpfactory::PumpFactory> factory{new pumpfactory::PumpFactory()};
    commonutil::IMsgPump* work = nullptr;
    commonutil::IMsgPump* repeater = nullptr;
    commonutil::MessageDispatcher dispatcher;
    Counter counter;
    CountingHandler handler;
};

// The baseline: one consumer thread draining a deque under a mutex.
class PlainQueue {
public:
    PlainQueue() : m_thread([this] { Run(); }) {}
    ~PlainQueue() {
        {
            // Setting the flag under the mutex keeps it from slipping in between the consumer's
            // check and its sleep, which would leave join() waiting forever.
            std::lock_guard<std::mutex> guard(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void Post(long value) {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_queue.push_back(value);
        }
        // Notified after the lock is released, so the woken consumer does not run straight into a
        // held mutex.
        m_wake.notify_one();
    }
    Counter counter;

private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            // Stop wins over queued values, which are then dropped. The benchmarks have waited for
            // every post before the destructor runs.
            if (m_stop) return;
            long value = m_queue.front();
            m_queue.pop_front();
            // Counting happens unlocked so the poster can go on pushing; the lock is taken again
            // because wait() and the queue need it.
            lock.unlock();
            benchmark::DoNotOptimize(value);
            counter.Add();
            lock.lock();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<long> m_queue;
    bool m_stop = false;
    // Must stay the last member: the thread starts in the constructor and uses all the others at
    // once.
    std::thread m_thread;
};

// Posts batches of kBatch and waits until the road's handler has seen them all.
template <class Road>
void Throughput(benchmark::State& state) {
    Road road;
    // Never reset, as the road's counter isn't either: the first batch posts 1 to 10000 and waits
    // for 10000, the second waits for 20000.
    long sent = 0;
    for (auto _ : state) {
        for (long i = 0; i < kBatch; ++i) road.Post(++sent);
        road.counter.WaitFor(sent);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// One post at a time, each waited for.
template <class Road>
void Latency(benchmark::State& state) {
    Road road;
    long sent = 0;
    for (auto _ : state) {
        road.Post(++sent);
        // The measured time covers both wake-ups, the handler's thread for the message and this
        // thread for the count.
        road.counter.WaitFor(sent);
    }
}

void BM_PumpChainThroughput(benchmark::State& state) { Throughput<PumpChain>(state); }
void BM_PlainQueueThroughput(benchmark::State& state) { Throughput<PlainQueue>(state); }
void BM_PumpChainLatency(benchmark::State& state) { Latency<PumpChain>(state); }
void BM_PlainQueueLatency(benchmark::State& state) { Latency<PlainQueue>(state); }

// ---- the root pump on the Qt event loop (posting and handling on the GUI thread) ----

class BareReceiver : public QObject {
public:
    // Only User events are counted; the rest take QObject's normal path. A plain long is enough,
    // since Qt delivers on the receiver's thread, which is also the one that polls count.
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++count;
        return true;
    }
    long count = 0;
};

void BM_AppMainThreadPumpThroughput(benchmark::State& state) {
    AppMainThreadPump root;
    Counter counter;
    // No dispatcher, so the handler never tries to free a message; payload below is a local reused
    // for every post.
    CountingHandler handler(nullptr, &counter);
    root.RegistMsgHandler(&handler);
    root.AddMsgHandler(5, &handler);
    commonutil::Message payload{5, 0, 0, 0};
    long sent = 0;
    for (auto _ : state) {
        for (long i = 0; i < kBatch; ++i) root.PostToPump(5, 0, &payload, false);
        // The total is polled between processEvents calls; WaitFor would block the very thread
        // that has to deliver.
        sent += kBatch;
        while (counter.Count() < sent) QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_QtPostEventThroughput(benchmark::State& state) {
    BareReceiver receiver;
    long sent = 0;
    for (auto _ : state) {
        // postEvent takes ownership of the event, so it must come from the heap and is not deleted
        // here.
        for (long i = 0; i < kBatch; ++i) QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        sent += kBatch;
        while (receiver.count < sent) QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_AppMainThreadPumpLatency(benchmark::State& state) {
    AppMainThreadPump root;
    Counter counter;
    CountingHandler handler(nullptr, &counter);
    root.RegistMsgHandler(&handler);
    root.AddMsgHandler(5, &handler);
    commonutil::Message payload{5, 0, 0, 0};
    long sent = 0;
    for (auto _ : state) {
        root.PostToPump(5, 0, &payload, false);
        ++sent;
        while (counter.Count() < sent) QCoreApplication::processEvents();
    }
}

void BM_QtPostEventLatency(benchmark::State& state) {
    BareReceiver receiver;
    long sent = 0;
    for (auto _ : state) {
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        ++sent;
        while (receiver.count < sent) QCoreApplication::processEvents();
    }
}

// Real time is used because much of the work runs on other threads, which this thread's CPU time
// would miss. It also adds "/real_time" to the names that PrintRatios looks up.
BENCHMARK(BM_PumpChainThroughput)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQueueThroughput)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PumpChainLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQueueLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppMainThreadPumpThroughput)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtPostEventThroughput)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppMainThreadPumpLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtPostEventLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintRatios(const benchutil::RatioReporter& r) {
    using benchutil::kRealTime;
    r.PrintRatio("throughput (messages/s), dispatcher+repeater+work pump / mutex queue", "items_per_second",
                 "BM_PumpChainThroughput/real_time", "BM_PlainQueueThroughput/real_time");
    r.PrintRatio("post-to-handler latency, dispatcher+repeater+work pump / mutex queue", kRealTime,
                 "BM_PumpChainLatency/real_time", "BM_PlainQueueLatency/real_time");
    r.PrintRatio("throughput (messages/s), AppMainThreadPump / postEvent", "items_per_second",
                 "BM_AppMainThreadPumpThroughput/real_time", "BM_QtPostEventThroughput/real_time");
    r.PrintRatio("post-to-handler latency, AppMainThreadPump / postEvent", kRealTime,
                 "BM_AppMainThreadPumpLatency/real_time", "BM_QtPostEventLatency/real_time");
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before the benchmarks run, as the Qt cases post to and process its event loop.
    QCoreApplication app(argc, argv);
    return benchutil::RunAndPrintRatios(argc, argv, PrintRatios);
}
