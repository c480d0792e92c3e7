// Timed waits of a thread: a stop request or a posted message ends them at
// once, a time-out never comes before its time, and the end of a wait sleeps
// instead of spinning.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "wbaselib/WThread.h"
#include "wbaselib/WTime.h"

namespace {

using namespace WBASELIB;
using Clock = std::chrono::steady_clock;

// Far longer than any test runs: only a stop or a message can end such a wait.
constexpr RV_UINT32 kLongWaitMs = 600000;
// Only catches a hang.
constexpr auto kHangBound = std::chrono::seconds(60);

enum class WaitKind { kMessage, kExit };

struct WaitOutcome {
    RV_UINT32 result;
    UINT message;
};

// A body that makes one wait of the given kind and length and hands back its result.
class OneWaitThread : public WThread {
public:
    OneWaitThread(WaitKind kind, RV_UINT32 ms) : m_kind(kind), m_ms(ms) {}
    ~OneWaitThread() override { StopThread(); }

    RV_UINT32 ThreadProcEx() override {
        const RV_UINT64 before = GetWaitRounds();
        m_entered.set_value();
        WBASE_MSG m{0, 0, 0};
        const RV_UINT32 r = m_kind == WaitKind::kMessage ? WaitForThreadMsg(m_ms, &m) : WaitForThreadExit(m_ms);
        m_rounds = GetWaitRounds() - before;
        m_outcome.set_value({r, m.message});
        return 0;
    }

    // True once the body is about to wait.
    bool Entered() { return m_enteredFuture.wait_for(kHangBound) == std::future_status::ready; }
    // The wait's outcome; false when it never came.
    bool Outcome(WaitOutcome* out) {
        if (m_outcomeFuture.wait_for(kHangBound) != std::future_status::ready) return false;
        *out = m_outcomeFuture.get();
        return true;
    }
    // The blocking rounds a message wait began (WaitForThreadMsg counts them).
    RV_UINT64 Rounds() const { return m_rounds; }
    // Fresh promises for the next start.
    void Rearm() {
        m_entered = std::promise<void>();
        m_enteredFuture = m_entered.get_future();
        m_outcome = std::promise<WaitOutcome>();
        m_outcomeFuture = m_outcome.get_future();
    }

private:
    const WaitKind m_kind;
    const RV_UINT32 m_ms;
    std::atomic<RV_UINT64> m_rounds{0};
    std::promise<void> m_entered;
    std::future<void> m_enteredFuture = m_entered.get_future();
    std::promise<WaitOutcome> m_outcome;
    std::future<WaitOutcome> m_outcomeFuture = m_outcome.get_future();
};

struct StopRow {
    const char* name;
    WaitKind kind;
    RV_UINT32 ms;
    RV_UINT32 expected;
};

class StopEndsTimedWaitTest : public ::testing::TestWithParam<StopRow> {};

TEST_P(StopEndsTimedWaitTest, AStopRequestEndsTheWaitAtOnce) {
    const StopRow& row = GetParam();
    OneWaitThread t(row.kind, row.ms);
    ASSERT_TRUE(t.StartThread());
    ASSERT_TRUE(t.Entered());
    t.SetStop();
    WaitOutcome outcome{};
    ASSERT_TRUE(t.Outcome(&outcome)) << "the wait did not end on the stop request";
    EXPECT_EQ(row.expected, outcome.result);
}

INSTANTIATE_TEST_SUITE_P(Rows, StopEndsTimedWaitTest,
                         ::testing::Values(StopRow{"MessageWait", WaitKind::kMessage, kLongWaitMs, WAIT_THREAD_EXIT},
                                           StopRow{"EndlessMessageWait", WaitKind::kMessage, WAIT_INFINITE,
                                                   WAIT_THREAD_EXIT},
                                           StopRow{"ExitWait", WaitKind::kExit, kLongWaitMs, 0u},
                                           StopRow{"EndlessExitWait", WaitKind::kExit, WAIT_INFINITE, 0u}),
                         [](const ::testing::TestParamInfo<StopRow>& row) { return std::string(row.param.name); });

class MessageEndsTimedWaitTest : public ::testing::TestWithParam<RV_UINT32> {};

TEST_P(MessageEndsTimedWaitTest, APostedMessageEndsTheWaitAtOnce) {
    OneWaitThread t(WaitKind::kMessage, GetParam());
    ASSERT_TRUE(t.StartThread());
    ASSERT_TRUE(t.Entered());
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 4242, 0, 0));
    WaitOutcome outcome{};
    ASSERT_TRUE(t.Outcome(&outcome)) << "the wait did not end on the message";
    EXPECT_EQ(WAIT_THREAD_MSG, outcome.result);
    EXPECT_EQ(4242u, outcome.message);
}

INSTANTIATE_TEST_SUITE_P(Lengths, MessageEndsTimedWaitTest, ::testing::Values(kLongWaitMs, WAIT_INFINITE));

// Lengths around the 50 ms slice and short ones where a wait rounded to
// whole milliseconds would end a tick early.
const RV_UINT32 kLengthsMs[] = {1, 2, 3, 5, 10, 49, 50, 51, 99, 100, 130};

long long MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

TEST(TimedWait, AMessageWaitNeverTimesOutBeforeItsTime) {
    WThread t;
    WBASE_MSG m{};
    for (int round = 0; round < 3; ++round) {
        for (RV_UINT32 ms : kLengthsMs) {
            const Clock::time_point start = Clock::now();
            EXPECT_EQ(WAIT_THREAD_TIMEOUT, t.WaitForThreadMsg(ms, &m)) << ms;
            EXPECT_GE(MicrosecondsSince(start), static_cast<long long>(ms) * 1000) << ms;
        }
    }
}

TEST(TimedWait, AnExitWaitNeverTimesOutBeforeItsTime) {
    OneWaitThread t(WaitKind::kExit, kLongWaitMs);
    ASSERT_TRUE(t.StartThread());
    for (int round = 0; round < 3; ++round) {
        for (RV_UINT32 ms : kLengthsMs) {
            const Clock::time_point start = Clock::now();
            EXPECT_EQ(2u, t.WaitForThreadExit(ms)) << ms;
            EXPECT_GE(MicrosecondsSince(start), static_cast<long long>(ms) * 1000) << ms;
        }
    }
    t.SetStop();
}

TEST(TimedWait, AZeroWaitOnlyLooks) {
    OneWaitThread t(WaitKind::kExit, kLongWaitMs);
    ASSERT_TRUE(t.StartThread());
    WBASE_MSG m{};
    EXPECT_EQ(WAIT_THREAD_TIMEOUT, t.WaitForThreadMsg(0, &m));
    EXPECT_EQ(2u, t.WaitForThreadExit(0));
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 9, 0, 0));
    EXPECT_EQ(WAIT_THREAD_MSG, t.WaitForThreadMsg(0, &m));
    EXPECT_EQ(9u, m.message);
    t.SetStop();
    EXPECT_EQ(0u, t.WaitForThreadExit(0));
}

double ThreadCpuSeconds() {
    struct timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Fault: the end of every timed wait spun on zero-time waits until the millisecond tick turned.
TEST(TimedWait, ShortWaitsSleepInsteadOfSpinning) {
    OneWaitThread t(WaitKind::kExit, kLongWaitMs);
    ASSERT_TRUE(t.StartThread());
    WBASE_MSG m{};
    struct Row {
        const char* name;
        bool exit;
    };
    for (const Row& row : {Row{"message wait", false}, Row{"exit wait", true}}) {
        const Clock::time_point start = Clock::now();
        const double cpu_start = ThreadCpuSeconds();
        for (int i = 0; i < 200; ++i) {
            if (row.exit) {
                t.WaitForThreadExit(1);
            } else {
                t.WaitForThreadMsg(1, &m);
            }
        }
        const double cpu = ThreadCpuSeconds() - cpu_start;
        const double wall = static_cast<double>(MicrosecondsSince(start)) / 1e6;
        // Sleeping waits use a few microseconds of processor time per
        // millisecond waited; a spinning end uses a good part of it.
        EXPECT_LT(cpu, wall / 10) << row.name << ": " << cpu << " s of CPU in " << wall << " s";
    }
    t.SetStop();
}

class LongWaitSleepsTest : public ::testing::TestWithParam<RV_UINT32> {};

// Fault: endless and long waits woke every 50 ms to look for a stop request.
TEST_P(LongWaitSleepsTest, TheWaitBlocksOnceUntilAMessageComes) {
    OneWaitThread t(WaitKind::kMessage, GetParam());
    ASSERT_TRUE(t.StartThread());
    ASSERT_TRUE(t.Entered());
    // Gives a sliced wait time to begin several rounds; a wait that blocks
    // for real begins one however long this takes, so no outcome hangs on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 77, 0, 0));
    WaitOutcome outcome{};
    ASSERT_TRUE(t.Outcome(&outcome));
    EXPECT_EQ(WAIT_THREAD_MSG, outcome.result);
    EXPECT_EQ(77u, outcome.message);
    EXPECT_EQ(1u, t.Rounds());
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongWaitSleepsTest, ::testing::Values(kLongWaitMs, WAIT_INFINITE));

TEST(TimedWait, ARestartedThreadSeesNoMessageLeftByTheStop) {
    OneWaitThread t(WaitKind::kMessage, WAIT_INFINITE);
    ASSERT_TRUE(t.StartThread());
    ASSERT_TRUE(t.Entered());
    t.StopThread();
    WaitOutcome outcome{};
    ASSERT_TRUE(t.Outcome(&outcome));
    EXPECT_EQ(WAIT_THREAD_EXIT, outcome.result);
    EXPECT_EQ(0u, t.GetQueuedCount());

    t.Rearm();
    ASSERT_TRUE(t.StartThread());
    ASSERT_TRUE(t.Entered());
    ASSERT_TRUE(WThread::PostThreadMessage(&t, 5, 0, 0));
    ASSERT_TRUE(t.Outcome(&outcome));
    EXPECT_EQ(WAIT_THREAD_MSG, outcome.result);
    EXPECT_EQ(5u, outcome.message) << "the first message after a restart is the one posted";
}

}  // namespace
