// Many producers flood one WThread consumer through its bounded queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "wbaselib/WThread.h"
#include "wbaselib/WTime.h"

namespace {

using namespace WBASELIB;

constexpr int kProducers = 8;
constexpr int kPostsPerProducer = 20000;
constexpr UINT kDataMsg = 500;

// Checks that every producer's messages arrive once each and in order.
class CountingConsumer : public WThread {
public:
    CountingConsumer() : m_next(kProducers, 0) {}
    ~CountingConsumer() override { StopThread(); }

    RV_UINT32 ThreadProcEx() override {
        // Held back until released, so that the queue fills up completely.
        while (m_hold.load()) Sleep(1);
        for (;;) {
            WBASE_MSG m{};
            RV_UINT32 r = WaitForThreadMsg(0xFFFFFFFF, &m);
            if (r == WAIT_THREAD_EXIT) return 0;
            if (r != WAIT_THREAD_MSG || m.message != kDataMsg) {
                ++m_faults;
                continue;
            }
            if (m.wParam >= static_cast<WPARAM>(kProducers) || m.lParam != m_next[m.wParam]) {
                ++m_faults;
            } else {
                ++m_next[m.wParam];
            }
            std::lock_guard<std::mutex> g(m_mutex);
            ++m_received;
            if (m_received >= m_expected) m_cv.notify_all();
        }
    }

    void Hold(bool on) { m_hold = on; }

    // Waits (at most 60 s) until n messages in all have arrived.
    long WaitReceived(long n) {
        std::unique_lock<std::mutex> g(m_mutex);
        m_expected = n;
        m_cv.wait_for(g, std::chrono::seconds(60), [&] { return m_received >= n; });
        return m_received;
    }

    int Faults() const { return m_faults.load(); }
    // Only read after the body stopped.
    const std::vector<LPARAM>& Next() const { return m_next; }

private:
    std::atomic<bool> m_hold{false};
    std::atomic<int> m_faults{0};
    std::vector<LPARAM> m_next;  // body thread only
    std::mutex m_mutex;
    std::condition_variable m_cv;
    long m_received = 0;
    long m_expected = 0;
};

// Each producer posts seq first..first+count-1; a refused post is retried.
long RunProducers(CountingConsumer& consumer, LPARAM first) {
    std::atomic<long> refused{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (LPARAM seq = first; seq < first + kPostsPerProducer; ++seq) {
                while (!WThread::PostThreadMessage(&consumer, kDataMsg, static_cast<WPARAM>(p), seq)) {
                    ++refused;
                    std::this_thread::yield();
                }
            }
        });
    }
    for (std::thread& t : producers) t.join();
    return refused.load();
}

TEST(PrimitivesStressTest, EveryMessageArrivesOnceInOrderAndThePoolStopsGrowing) {
    CountingConsumer consumer;
    consumer.Hold(true);
    ASSERT_TRUE(consumer.StartThread());

    // Warm-up: with the consumer held the queue fills to its 10000 and the
    // producers' refused posts take the pool to its largest size.
    std::thread releaser([&] {
        while (consumer.GetQueuedCount() < WTHREAD_QUEUE_SIZE) Sleep(1);
        Sleep(20);
        consumer.Hold(false);
    });
    long refused = RunProducers(consumer, 0);
    releaser.join();
    EXPECT_GT(refused, 0);
    const long perRound = static_cast<long>(kProducers) * kPostsPerProducer;
    ASSERT_EQ(perRound, consumer.WaitReceived(perRound));
    const RV_INT32 warmTotal = consumer.GetPoolTotal();
    EXPECT_GE(warmTotal, static_cast<RV_INT32>(WTHREAD_QUEUE_SIZE) + 100);

    // Second round at full speed: in flight never exceeds the queue plus one
    // element per producer and one for the consumer, which the pool holds.
    RunProducers(consumer, kPostsPerProducer);
    ASSERT_EQ(2 * perRound, consumer.WaitReceived(2 * perRound));
    EXPECT_EQ(warmTotal, consumer.GetPoolTotal());

    consumer.StopThread();
    EXPECT_EQ(0, consumer.Faults());
    for (int p = 0; p < kProducers; ++p) EXPECT_EQ(2 * kPostsPerProducer, consumer.Next()[p]) << "producer " << p;
}

}  // namespace
