// The timer wheel on a fake clock, and the timer service on its real thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "log/TamblinLog.h"
#include "timer/TimerManager.h"

namespace {

struct Fired {
    RV_UINT32 id;
    RV_INT64 user;
    RV_INT64 atMs;
};

std::vector<Fired>& FiredList() {
    static std::vector<Fired> fired;
    return fired;
}

class FakeClockWheel : public RosTimer<MssTimerNotify> {
public:
    FakeClockWheel() {
        SetCallback(&FakeClockWheel::OnExpiry);
        s_self = this;
    }
    ~FakeClockWheel() override { s_self = nullptr; }
    RV_INT64 GetMsec() override { return ms; }
    void StartAt(RV_INT64 startMs) {
        ms = startMs;
        SyncToClock();
    }
    // Passes of the timer thread every 5 ms until `untilMs`.
    void RunUntil(RV_INT64 untilMs) {
        while (ms < untilMs) {
            ms += 5;
            Task();
        }
    }
    RV_INT64 ms = 0;

private:
    static void OnExpiry(RV_UINT8 grp, RV_UINT32 id, const MssTimerNotify& n) {
        EXPECT_EQ(grp, kNullByte);
        FiredList().push_back({id, n.timer_user_data, s_self ? s_self->ms : -1});
    }
    static FakeClockWheel* s_self;
};
FakeClockWheel* FakeClockWheel::s_self = nullptr;

MssTimerNotify Para(RV_INT64 user) {
    MssTimerNotify n;
    n.timer_user_data = user;
    return n;
}

class TimerWheelTest : public ::testing::Test {
protected:
    void SetUp() override { FiredList().clear(); }
    FakeClockWheel wheel;
};

TEST_F(TimerWheelTest, OnceTimerFiresAtItsTickAndIsBookedAfterwards) {
    wheel.StartAt(100000);
    const RV_UINT32 id = wheel.MallocTimer();
    ASSERT_LT(id, kRosTimerMaxNode);
    ASSERT_TRUE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_ONCE, 5000, Para(42)));
    EXPECT_TRUE(wheel.TimerIsRunning(id));
    wheel.RunUntil(104995);
    EXPECT_TRUE(FiredList().empty());
    wheel.RunUntil(105000);
    ASSERT_EQ(FiredList().size(), 1u);
    EXPECT_EQ(FiredList()[0].id, id);
    EXPECT_EQ(FiredList()[0].user, 42);
    EXPECT_EQ(FiredList()[0].atMs, 105000);
    EXPECT_FALSE(wheel.TimerIsRunning(id));
    wheel.RunUntil(120000);
    EXPECT_EQ(FiredList().size(), 1u);
    EXPECT_FALSE(wheel.StopTimer(id)) << "a booked timer is not running";
    EXPECT_TRUE(wheel.FreeTimer(id));
    EXPECT_FALSE(wheel.FreeTimer(id)) << "an idle timer cannot be freed";
}

TEST_F(TimerWheelTest, LoopTimerFiresEveryPeriodUntilStopped) {
    wheel.StartAt(0);
    const RV_UINT32 id = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_LOOP, 1000, Para(7)));
    wheel.RunUntil(5000);
    ASSERT_EQ(FiredList().size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(FiredList()[i].atMs, static_cast<RV_INT64>(1000 * (i + 1)));
    EXPECT_TRUE(wheel.StopTimer(id));
    wheel.RunUntil(9000);
    EXPECT_EQ(FiredList().size(), 5u);
}

TEST_F(TimerWheelTest, LengthUnderOneTickFiresOnTheNextPass) {
    wheel.StartAt(50000);
    const RV_UINT32 id = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_ONCE, 5, Para(1)));
    wheel.RunUntil(50005);
    ASSERT_EQ(FiredList().size(), 1u);
}

TEST_F(TimerWheelTest, RestartingARunningTimerMovesIt) {
    wheel.StartAt(0);
    const RV_UINT32 id = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_ONCE, 2000, Para(1)));
    wheel.RunUntil(1500);
    ASSERT_TRUE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_ONCE, 2000, Para(2)));
    wheel.RunUntil(6000);
    ASSERT_EQ(FiredList().size(), 1u);
    EXPECT_EQ(FiredList()[0].atMs, 3500);
    EXPECT_EQ(FiredList()[0].user, 2);
}

TEST_F(TimerWheelTest, TickWrapLosesNoTimerOnEitherSide) {
    const RV_INT64 start = static_cast<RV_INT64>(kRosTimerMaxTick - 20) * 10;
    wheel.StartAt(start);
    const RV_UINT32 before = wheel.MallocTimer();
    const RV_UINT32 after = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(before, ROS_TIMER_EN_TYPE_ONCE, 100, Para(1)));
    ASSERT_TRUE(wheel.StartTimer(after, ROS_TIMER_EN_TYPE_ONCE, 500, Para(2)));
    wheel.RunUntil(start + 1000);
    ASSERT_EQ(FiredList().size(), 2u);
    EXPECT_EQ(FiredList()[0].atMs, start + 100);
    EXPECT_EQ(FiredList()[1].atMs, start + 500);
    EXPECT_LT(wheel.GetLastTick(), 100u) << "the slot index wrapped to the start";
}

TEST_F(TimerWheelTest, StallOfThreeSecondsDelaysEveryPendingTimer) {
    wheel.StartAt(10000);
    const RV_UINT32 a = wheel.MallocTimer();
    const RV_UINT32 b = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(a, ROS_TIMER_EN_TYPE_ONCE, 1000, Para(1)));
    ASSERT_TRUE(wheel.StartTimer(b, ROS_TIMER_EN_TYPE_ONCE, 5000, Para(2)));
    wheel.RunUntil(10500);
    wheel.ms += 3000;  // the thread did not run for 3 s
    wheel.Task();
    EXPECT_TRUE(FiredList().empty()) << "nothing fires for the skipped interval";
    wheel.RunUntil(20000);
    ASSERT_EQ(FiredList().size(), 2u);
    EXPECT_EQ(FiredList()[0].atMs, 14000);
    EXPECT_EQ(FiredList()[1].atMs, 18000);
}

TEST_F(TimerWheelTest, ClockJumpingBackIsRebasedToo) {
    wheel.StartAt(90000);
    const RV_UINT32 a = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(a, ROS_TIMER_EN_TYPE_ONCE, 1000, Para(1)));
    wheel.ms = 30000;
    wheel.Task();
    wheel.RunUntil(31005);
    ASSERT_EQ(FiredList().size(), 1u);
    EXPECT_EQ(FiredList()[0].atMs, 31000);
}

TEST_F(TimerWheelTest, AllTimersTakenThenTheLastFreedComesBackFirst) {
    std::vector<RV_UINT32> ids;
    for (RV_UINT32 i = 0; i < kRosTimerMaxNode; ++i) ids.push_back(wheel.MallocTimer());
    EXPECT_EQ(ids.front(), 0u);
    EXPECT_EQ(ids.back(), kRosTimerMaxNode - 1);
    EXPECT_EQ(wheel.MallocTimer(), kNullDword);
    EXPECT_EQ(wheel.GetFreeCount(), 0u);
    ASSERT_TRUE(wheel.FreeTimer(1234));
    ASSERT_TRUE(wheel.FreeTimer(77));
    EXPECT_EQ(wheel.MallocTimer(), 77u);
    EXPECT_EQ(wheel.MallocTimer(), 1234u);
}

TEST_F(TimerWheelTest, InvalidIdsAndStatesAreRefused) {
    EXPECT_FALSE(wheel.StartTimer(kRosTimerMaxNode, ROS_TIMER_EN_TYPE_ONCE, 10, Para(0)));
    EXPECT_FALSE(wheel.StartTimer(5, ROS_TIMER_EN_TYPE_ONCE, 10, Para(0))) << "idle";
    EXPECT_FALSE(wheel.StopTimer(kNullDword));
    EXPECT_FALSE(wheel.FreeTimer(kRosTimerMaxNode));
    EXPECT_FALSE(wheel.TimerIsRunning(kNullDword));
    const RV_UINT32 id = wheel.MallocTimer();
    EXPECT_FALSE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_BUTT, 10, Para(0)));
    EXPECT_TRUE(wheel.FreeTimer(id));
}

TEST_F(TimerWheelTest, LoopShorterThanATickDoesNotSpinInOnePass) {
    wheel.StartAt(0);
    const RV_UINT32 id = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_LOOP, 3, Para(0)));
    wheel.RunUntil(100);
    EXPECT_GT(FiredList().size(), 0u);
    EXPECT_LE(FiredList().size(), 20u);
}

// --- the service ---------------------------------------------------------------

std::atomic<int> g_delivered{0};
std::atomic<RV_INT64> g_lastUser{0};
BOOL CountingCallback(UINT msg, WPARAM, LPARAM l, RV_UINT, RV_UINT) {
    EXPECT_EQ(msg, 210u);
    g_lastUser = l;
    ++g_delivered;
    return TRUE;
}
BOOL RefusingCallback(UINT, WPARAM, LPARAM, RV_UINT, RV_UINT) { return FALSE; }

std::atomic<int> g_lines{0};
void Capture(const char* line) {
    if (std::string(line).find("Failed to notify timer out event") != std::string::npos) ++g_lines;
}

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST(TimerServiceTest, ExpiryIsPostedThroughTheTimersNotifyTarget) {
    TimerManager* tm = TimerManager::GetInstance();
    ASSERT_EQ(TimerManager::GetInstance(), tm);
    const RV_UINT32 id = tm->MallocTimer();
    MssTimerNotify n;
    n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    n.nMsgID = 210;
    n.pCallback = &CountingCallback;
    n.timer_user_data = 4711;
    g_delivered = 0;
    ASSERT_TRUE(tm->StartTimer(id, ROS_TIMER_EN_TYPE_ONCE, 30, n));
    EXPECT_TRUE(WaitFor([] { return g_delivered.load() == 1; }));
    EXPECT_EQ(g_lastUser.load(), 4711);
    EXPECT_TRUE(tm->FreeTimer(id));
    TimerManager::Destory();
    TimerManager::Destory();
}

TEST(TimerServiceTest, UndeliverableExpiryIsLoggedAndALoopStaysArmed) {
    tamblin::SetLogSink(&Capture);
    g_lines = 0;
    TimerManager* tm = TimerManager::GetInstance();
    const RV_UINT32 id = tm->MallocTimer();
    MssTimerNotify n;
    n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    n.nMsgID = 210;
    n.pCallback = &RefusingCallback;
    ASSERT_TRUE(tm->StartTimer(id, ROS_TIMER_EN_TYPE_LOOP, 20, n));
    EXPECT_TRUE(WaitFor([] { return g_lines.load() >= 2; }));
    EXPECT_TRUE(tm->TimerIsRunning(id));
    TimerManager::Destory();
    tamblin::SetLogSink(nullptr);
    // A fresh instance after Destory.
    TimerManager* again = TimerManager::GetInstance();
    EXPECT_EQ(again->GetFreeCount(), kRosTimerMaxNode);
    TimerManager::Destory();
}

TEST(TimerServiceTest, ConcurrentFirstUseCreatesOneInstance) {
    std::vector<std::thread> threads;
    std::vector<TimerManager*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = TimerManager::GetInstance(); });
    for (std::thread& t : threads) t.join();
    for (TimerManager* p : seen) EXPECT_EQ(p, seen[0]);
    TimerManager::Destory();
}

}  // namespace
