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

// One recorded expiry: the timer's id, the user value it was armed with, and the fake clock's time
// when the callback ran.
struct Fired {
    RV_UINT32 id;
    RV_INT64 user;
    RV_INT64 atMs;
};

// The expiry callback is a static function without a context argument, so it records into this one
// shared list. It outlives a wheel, so whoever starts a run must clear it first, as SetUp and both
// scenario runners do.
std::vector<Fired>& FiredList() {
    static std::vector<Fired> fired;
    return fired;
}

// Replaces the real clock with `ms`, so a test decides when time moves and when a pass happens.
// The callback finds the wheel through s_self, which holds the latest one constructed and is
// cleared by the destructor. Two wheels must therefore not be alive together, or expiries would be
// stamped with the wrong clock.
class FakeClockWheel : public RosTimer<MssTimerNotify> {
public:
    FakeClockWheel() {
        SetCallback(&FakeClockWheel::OnExpiry);
        s_self = this;
    }
    ~FakeClockWheel() override { s_self = nullptr; }
    RV_INT64 GetMsec() override { return ms; }
    // The clock is set before the sync, so the wheel counts from startMs: after StartAt(100000) a
    // 5000 ms timer is due at 105000.
    void StartAt(RV_INT64 startMs) {
        ms = startMs;
        SyncToClock();
    }
    // Passes of the timer thread every 5 ms until `untilMs`.
    void RunUntil(RV_INT64 untilMs) {
        // The clock moves before the pass, so there is no pass at the current time, and the last
        // one lands on or just past untilMs. Steps of half a tick show an expiry to within 5 ms. A
        // time already reached runs nothing.
        while (ms < untilMs) {
            ms += 5;
            Task();
        }
    }
    RV_INT64 ms = 0;
    // Counts the wheel's requests to cut a sleep short; RunPlanned and the PlanWait test compare
    // it with the plan.
    int wakes = 0;

protected:
    void OnWakeNeeded() override { ++wakes; }

private:
    static void OnExpiry(RV_UINT8 grp, RV_UINT32 id, const MssTimerNotify& n) {
        EXPECT_EQ(grp, kNullByte);
        // An expiry that arrives with no wheel alive is stamped -1, a time that no test expects.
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
    // Stops one 5 ms pass before the due time of 100000 + 5000, so an early expiry would show
    // here.
    wheel.RunUntil(104995);
    EXPECT_TRUE(FiredList().empty());
    wheel.RunUntil(105000);
    ASSERT_EQ(FiredList().size(), 1u);
    EXPECT_EQ(FiredList()[0].id, id);
    EXPECT_EQ(FiredList()[0].user, 42);
    EXPECT_EQ(FiredList()[0].atMs, 105000);
    // After its expiry a once timer is booked: no longer running, but its id still belongs to the
    // caller. That is why StopTimer refuses it below while FreeTimer accepts it once.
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
    // Expiries must come at 1000, 2000, up to 5000 exactly; a period counted from a late pass
    // would drift away from these times.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(FiredList()[i].atMs, static_cast<RV_INT64>(1000 * (i + 1)));
    EXPECT_TRUE(wheel.StopTimer(id));
    wheel.RunUntil(9000);
    EXPECT_EQ(FiredList().size(), 5u);
}

TEST_F(TimerWheelTest, LengthUnderOneTickFiresOnTheNextPass) {
    wheel.StartAt(50000);
    const RV_UINT32 id = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_ONCE, 5, Para(1)));
    // Exactly one pass runs, at 50005, which is still in the 10 ms tick in which the timer was
    // armed. A length rounded down to zero ticks must not wait for a whole turn of the wheel.
    wheel.RunUntil(50005);
    ASSERT_EQ(FiredList().size(), 1u);
}

TEST_F(TimerWheelTest, RestartingARunningTimerMovesIt) {
    wheel.StartAt(0);
    const RV_UINT32 id = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_ONCE, 2000, Para(1)));
    wheel.RunUntil(1500);
    // The second start replaces both due time and user value: 1500 + 2000 gives 3500. Had the
    // first arming survived, an expiry with user 1 would appear at 2000.
    ASSERT_TRUE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_ONCE, 2000, Para(2)));
    wheel.RunUntil(6000);
    ASSERT_EQ(FiredList().size(), 1u);
    EXPECT_EQ(FiredList()[0].atMs, 3500);
    EXPECT_EQ(FiredList()[0].user, 2);
}

TEST_F(TimerWheelTest, TickWrapLosesNoTimerOnEitherSide) {
    // Starts 20 ticks before the slot index wraps. The 100 ms timer is due 10 ticks on, before the
    // wrap, and the 500 ms one 50 ticks on, 30 past it. The run of 1000 ms is 100 ticks, so the
    // last index is about 80, under the 100 checked at the end. The cast comes before the
    // multiplication, which is thus done in 64 bits.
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
    // The clock then goes from 10500 to 13500 in a single pass. The skipped 3000 ms are added to
    // both due times: 11000 becomes 14000 and 15000 becomes 18000. Timer a does not fire in that
    // pass, although the clock is already beyond its old due time.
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
    // The clock falls back by 60 s before any of the 1000 ms has been used. The pass at 30000
    // rebases the wheel, so the timer keeps its full length and fires at 31000, not when the clock
    // gets back to 91000.
    wheel.ms = 30000;
    wheel.Task();
    wheel.RunUntil(31005);
    ASSERT_EQ(FiredList().size(), 1u);
    EXPECT_EQ(FiredList()[0].atMs, 31000);
}

TEST_F(TimerWheelTest, AllTimersTakenThenTheLastFreedComesBackFirst) {
    std::vector<RV_UINT32> ids;
    // Takes the whole pool. A new wheel hands out ids from 0 upwards, and once none is left
    // MallocTimer returns kNullDword.
    for (RV_UINT32 i = 0; i < kRosTimerMaxNode; ++i) ids.push_back(wheel.MallocTimer());
    EXPECT_EQ(ids.front(), 0u);
    EXPECT_EQ(ids.back(), kRosTimerMaxNode - 1);
    EXPECT_EQ(wheel.MallocTimer(), kNullDword);
    EXPECT_EQ(wheel.GetFreeCount(), 0u);
    // Freed ids are reused last in, first out: 1234 goes back first and 77 second, so 77 is handed
    // out before 1234.
    ASSERT_TRUE(wheel.FreeTimer(1234));
    ASSERT_TRUE(wheel.FreeTimer(77));
    EXPECT_EQ(wheel.MallocTimer(), 77u);
    EXPECT_EQ(wheel.MallocTimer(), 1234u);
}

TEST_F(TimerWheelTest, InvalidIdsAndStatesAreRefused) {
    EXPECT_FALSE(wheel.StartTimer(kRosTimerMaxNode, ROS_TIMER_EN_TYPE_ONCE, 10, Para(0)));
    // Id 5 is in range but was not allocated, so the refusal comes from the timer's state and not
    // from the range check.
    EXPECT_FALSE(wheel.StartTimer(5, ROS_TIMER_EN_TYPE_ONCE, 10, Para(0))) << "idle";
    EXPECT_FALSE(wheel.StopTimer(kNullDword));
    EXPECT_FALSE(wheel.FreeTimer(kRosTimerMaxNode));
    EXPECT_FALSE(wheel.TimerIsRunning(kNullDword));
    const RV_UINT32 id = wheel.MallocTimer();
    // The refused type must leave the timer booked, which the successful FreeTimer after it
    // confirms.
    EXPECT_FALSE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_BUTT, 10, Para(0)));
    EXPECT_TRUE(wheel.FreeTimer(id));
}

TEST_F(TimerWheelTest, LoopShorterThanATickDoesNotSpinInOnePass) {
    wheel.StartAt(0);
    const RV_UINT32 id = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_LOOP, 3, Para(0)));
    // 100 ms in steps of 5 ms make 20 passes, so 20 is the limit at one expiry per pass. A 3 ms
    // loop re-armed into the slot being handled could otherwise keep a pass from ending.
    wheel.RunUntil(100);
    EXPECT_GT(FiredList().size(), 0u);
    EXPECT_LE(FiredList().size(), 20u);
}

// --- sleeping to the next armed slot -------------------------------------------------

// What happens to the wheel at a clock time: a timer is armed or stopped.
struct WheelStep {
    // A step's time must not lie before 1000, where both runners start their clock, and steps must
    // be listed in time order. For kStop, type and len are ignored.
    RV_INT64 atMs;
    enum { kArm, kStop } what;
    int timer;  // index into the scenario's timers
    RosTimerEnumType type;
    RV_UINT32 len;
};

// One script played by both runners. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores. Steps have to come before untilMs, since
// the planned run ends there.
struct SleepScenario {
    const char* name;
    int timers;
    std::vector<WheelStep> steps;
    RV_INT64 untilMs;
};

// The scenario's timer index is used as user value, so the two runs can be compared without
// relying on ids. A failed ASSERT leaves only this function, and the runner carries on. The result
// of a stop is not checked.
void Apply(FakeClockWheel& wheel, const std::vector<RV_UINT32>& ids, const WheelStep& step) {
    if (step.what == WheelStep::kArm) {
        ASSERT_TRUE(wheel.StartTimer(ids[step.timer], step.type, step.len, Para(step.timer)));
    } else {
        wheel.StopTimer(ids[step.timer]);
    }
}

// The thread as it was: a pass at the start of every 10 ms tick.
std::vector<Fired> RunEveryTick(const SleepScenario& sc) {
    FiredList().clear();
    FakeClockWheel wheel;
    wheel.StartAt(1000);
    std::vector<RV_UINT32> ids;
    for (int i = 0; i < sc.timers; ++i) ids.push_back(wheel.MallocTimer());
    // The first pass comes one tick after the start. `pass` lives outside the lambda, so each call
    // goes on where the previous one ended and no tick is run twice.
    RV_INT64 pass = 1010;
    auto passesUntil = [&](RV_INT64 until) {
        // The limit is inclusive, so a pass falling on a step's time runs before the step. For a
        // step at 1333 the passes go up to 1330, the clock is set to 1333, and the next pass is at
        // 1340.
        for (; pass <= until; pass += kRosTimerBaseTick) {
            wheel.ms = pass;
            wheel.Task();
        }
    };
    for (const WheelStep& step : sc.steps) {
        passesUntil(step.atMs);
        wheel.ms = step.atMs;
        Apply(wheel, ids, step);
    }
    passesUntil(sc.untilMs);
    // The list is returned by value, so the clearing at the start of the planned run leaves this
    // result intact.
    return FiredList();
}

// The sleeping thread: a pass only when its planned sleep ends; steps
// happen while it sleeps, and one that makes the plan earlier must ask for
// a wake-up (after which it plans again).
std::vector<Fired> RunPlanned(const SleepScenario& sc, int* passes) {
    FiredList().clear();
    FakeClockWheel wheel;
    wheel.StartAt(1000);
    std::vector<RV_UINT32> ids;
    for (int i = 0; i < sc.timers; ++i) ids.push_back(wheel.MallocTimer());
    size_t next = 0;
    *passes = 0;
    while (wheel.ms < sc.untilMs) {
        // A negative wait means that nothing is armed and the sleep has no end of its own; the
        // scenario's end then bounds the search for the next step.
        const RV_INT64 wait = wheel.PlanWait();
        const RV_INT64 wakeAt = wait < 0 ? sc.untilMs : wheel.ms + wait;
        // Only a step strictly before the wake-up interrupts the sleep. One at the very same time
        // waits until the pass is done, the order that RunEveryTick also keeps.
        if (next < sc.steps.size() && sc.steps[next].atMs < wakeAt) {
            wheel.ms = sc.steps[next].atMs;
            // The wake count is taken before the step, so that only requests made by this step are
            // counted.
            const int before = wheel.wakes;
            Apply(wheel, ids, sc.steps[next++]);
            const RV_INT64 again = wheel.PlanWait();
            // A wake-up must be asked for exactly when the new plan ends sooner. With a timer due
            // at 1500, arming 5000 ms at 1201 gives a wait of 299, which still ends at 1500, so no
            // request is expected. A missing request would let the thread oversleep, and a
            // needless one would cost it a round.
            const bool earlier = again >= 0 && (wait < 0 || wheel.ms + again < wakeAt);
            EXPECT_EQ(earlier, wheel.wakes > before) << "step " << next - 1 << " at " << wheel.ms;
            // No pass runs here: the loop plans again from the step's time, as the thread does
            // after being woken.
            continue;
        } else {
            // A wake-up exactly at untilMs still gets its pass, matching the inclusive limit of
            // RunEveryTick. The 1000 ms loop in LoopsKeepTheirPeriods needs this, as its last
            // expiry is at 9000, where the scenario ends.
            if (wait < 0 || wakeAt > sc.untilMs) break;
            wheel.ms = wakeAt;
        }
        wheel.Task();
        ++*passes;
    }
    return FiredList();
}

// Runs each scenario twice, once with a pass per tick as the reference and once with planned
// sleeps, and demands the same expiries in the same order at the same clock times.
class PlannedSleepTest : public ::testing::TestWithParam<SleepScenario> {};

TEST_P(PlannedSleepTest, FiresEveryTimerWhenAPassEveryTickWould) {
    const SleepScenario& sc = GetParam();
    const std::vector<Fired> ticking = RunEveryTick(sc);
    int passes = 0;
    const std::vector<Fired> planned = RunPlanned(sc, &passes);
    // Two empty lists would compare equal and prove nothing, so a scenario has to produce at least
    // one expiry. The size check that follows keeps the indexing in range.
    ASSERT_FALSE(ticking.empty());
    ASSERT_EQ(ticking.size(), planned.size());
    for (size_t i = 0; i < ticking.size(); ++i) {
        EXPECT_EQ(ticking[i].user, planned[i].user) << i;
        EXPECT_EQ(ticking[i].atMs, planned[i].atMs) << i;
    }
    // A pass per expiry or wake-up (and one per longest sleep), not per tick.
    const RV_INT64 longest = (sc.untilMs - 1000) / kRosTimerLongestSleepMs;
    // This is what shows that the thread really sleeps. For the scenario ending at 9000 with two
    // expiries and two steps the bound is 6 plus the longest sleeps, whereas the ticking run makes
    // 800 passes.
    EXPECT_LE(passes, static_cast<int>(2 * planned.size() + sc.steps.size() + longest));
}

// A far timer that gives the thread something to sleep towards while other timers are armed. Armed
// at 1000, it expires at 61000 and then at 121000.
const WheelStep kArmLoop60s{1000, WheelStep::kArm, 0, ROS_TIMER_EN_TYPE_LOOP, 60000};

// Many step times, such as 31003 or 1201, lie off the 10 ms grid, so timers are armed between two
// passes and both runs must round the due time alike. The lambda turns the scenario's name into
// the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, PlannedSleepTest,
    ::testing::Values(
        // Fault: a timer armed long after the last pass counted from that pass and fired at once.
        SleepScenario{"ArmedLongAfterTheLastPass",
                      2,
                      {kArmLoop60s, {31003, WheelStep::kArm, 1, ROS_TIMER_EN_TYPE_ONCE, 200}},
                      130000},
        SleepScenario{"ArmedIntoAnEmptyWheelAfterAnHour",
                      1,
                      {{3601007, WheelStep::kArm, 0, ROS_TIMER_EN_TYPE_ONCE, 1500}},
                      3700000},
        SleepScenario{"ArmedIntoAnEmptyWheelAfterThreeHours",
                      1,
                      {{10800007, WheelStep::kArm, 0, ROS_TIMER_EN_TYPE_ONCE, 2500}},
                      10810000},
        // Fault: with only the longest timer armed, the wheel's last pass fell over half a turn behind the clock.
        SleepScenario{"ArmedLongAfterTheLastPassBesideTheLongestTimer",
                      2,
                      {{1000, WheelStep::kArm, 0, ROS_TIMER_EN_TYPE_ONCE, kRosTimerMaxLong},
                       {6000003, WheelStep::kArm, 1, ROS_TIMER_EN_TYPE_ONCE, 300}},
                      10490000},
        SleepScenario{"ArmedLaterThanThePlannedWakeUp",
                      2,
                      {{1000, WheelStep::kArm, 0, ROS_TIMER_EN_TYPE_ONCE, 500},
                       {1201, WheelStep::kArm, 1, ROS_TIMER_EN_TYPE_ONCE, 5000}},
                      9000},
        SleepScenario{"LoopsKeepTheirPeriods",
                      3,
                      {{1000, WheelStep::kArm, 0, ROS_TIMER_EN_TYPE_LOOP, 1000},
                       {1333, WheelStep::kArm, 1, ROS_TIMER_EN_TYPE_LOOP, 2500},
                       {7777, WheelStep::kArm, 2, ROS_TIMER_EN_TYPE_LOOP, 30}},
                      9000},
        SleepScenario{"StoppedTimersDoNotFire",
                      3,
                      {{1000, WheelStep::kArm, 0, ROS_TIMER_EN_TYPE_ONCE, 800},
                       {1000, WheelStep::kArm, 1, ROS_TIMER_EN_TYPE_LOOP, 300},
                       {1100, WheelStep::kStop, 0, ROS_TIMER_EN_TYPE_ONCE, 0},
                       {2050, WheelStep::kStop, 1, ROS_TIMER_EN_TYPE_ONCE, 0},
                       {2051, WheelStep::kArm, 2, ROS_TIMER_EN_TYPE_ONCE, 40}},
                      5000},
        SleepScenario{"RestartedWhileTheThreadSleeps",
                      2,
                      {kArmLoop60s,
                       {1000, WheelStep::kArm, 1, ROS_TIMER_EN_TYPE_ONCE, 9000},
                       {4004, WheelStep::kArm, 1, ROS_TIMER_EN_TYPE_ONCE, 700},
                       {20009, WheelStep::kArm, 1, ROS_TIMER_EN_TYPE_ONCE, 5}},
                      62000}),
    [](const ::testing::TestParamInfo<SleepScenario>& row) { return std::string(row.param.name); });

TEST_F(TimerWheelTest, PlanWaitSaysHowLongToSleep) {
    wheel.StartAt(20000);
    EXPECT_EQ(wheel.PlanWait(), -1) << "nothing armed: sleep until a timer is";
    const RV_UINT32 id = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(id, ROS_TIMER_EN_TYPE_ONCE, 5000, Para(1)));
    EXPECT_EQ(wheel.wakes, 1) << "an endless sleep ends when a timer is armed";
    EXPECT_EQ(wheel.PlanWait(), 5000);
    // The clock moves without a pass, so the wait has to be measured from the present time and not
    // from the last pass: 3766 ms remain.
    wheel.ms += 1234;
    EXPECT_EQ(wheel.PlanWait(), 5000 - 1234);
    const RV_UINT32 later = wheel.MallocTimer();
    // Armed at 21234, this one is due about 30234, after the first timer's 25000, so the planned
    // sleep is still right.
    ASSERT_TRUE(wheel.StartTimer(later, ROS_TIMER_EN_TYPE_ONCE, 9000, Para(2)));
    EXPECT_EQ(wheel.wakes, 1) << "a later timer leaves the sleep alone";
    wheel.ms = 25000;
    EXPECT_EQ(wheel.PlanWait(), 0);
}

// A stall is still a stall when the thread planned a sleep: past the plan
// by more than the abnormal advance, the wheel resumes where the plan ended.
TEST_F(TimerWheelTest, StallBeyondAPlannedSleepDelaysThePendingTimers) {
    wheel.StartAt(10000);
    const RV_UINT32 a = wheel.MallocTimer();
    const RV_UINT32 b = wheel.MallocTimer();
    ASSERT_TRUE(wheel.StartTimer(a, ROS_TIMER_EN_TYPE_ONCE, 1000, Para(1)));
    ASSERT_TRUE(wheel.StartTimer(b, ROS_TIMER_EN_TYPE_ONCE, 5000, Para(2)));
    // This call also sets the plan from which the stall is measured: the sleep should end at
    // 11000.
    ASSERT_EQ(wheel.PlanWait(), 1000);
    wheel.ms = 15000;  // woke 4 s late
    // At 15000 the wheel resumes from 11000, so timer a fires now. Timer b still has the 4000 ms
    // between 11000 and 15000 ahead of it and moves to 19000, although the clock already shows its
    // first due time.
    wheel.Task();
    ASSERT_EQ(FiredList().size(), 1u);
    EXPECT_EQ(FiredList()[0].user, 1);
    ASSERT_EQ(wheel.PlanWait(), 4000);
    wheel.ms += 4000;
    wheel.Task();
    ASSERT_EQ(FiredList().size(), 2u);
    EXPECT_EQ(FiredList()[1].atMs, 19000);
}

// --- the service ---------------------------------------------------------------

std::atomic<int> g_delivered{0};
std::atomic<RV_INT64> g_lastUser{0};
BOOL CountingCallback(UINT msg, WPARAM, LPARAM l, RV_UINT, RV_UINT) {
    EXPECT_EQ(msg, 210u);
    // The value is stored before the count goes up, so a test that has seen the count reads the
    // matching user value.
    g_lastUser = l;
    ++g_delivered;
    return TRUE;
}
// FALSE reports that the notification was not taken, which the service must log.
BOOL RefusingCallback(UINT, WPARAM, LPARAM, RV_UINT, RV_UINT) { return FALSE; }

std::atomic<int> g_lines{0};
// Counts only lines with the failure text, so other log output does not disturb the test.
void Capture(const char* line) {
    if (std::string(line).find("Failed to notify timer out event") != std::string::npos) ++g_lines;
}

// Polls for up to about 4 s, 400 rounds of 10 ms, and returns as soon as the condition holds. The
// condition is evaluated once more at the end, so it must bear being called repeatedly.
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
    // A second Destory, with no instance left, must do no harm.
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
    // One line would only show that the refusal was logged. The second proves that the loop was
    // armed again after a delivery that failed.
    EXPECT_TRUE(WaitFor([] { return g_lines.load() >= 2; }));
    EXPECT_TRUE(tm->TimerIsRunning(id));
    // The service goes before the sink is reset, so Capture still receives what is logged up to
    // then.
    TimerManager::Destory();
    tamblin::SetLogSink(nullptr);
    // A fresh instance after Destory.
    TimerManager* again = TimerManager::GetInstance();
    // The old timer was not freed, yet the new instance has its whole pool: nothing carries over
    // from the one destroyed.
    EXPECT_EQ(again->GetFreeCount(), kRosTimerMaxNode);
    TimerManager::Destory();
}

// Expiries of the service's timers by user data: how many and when the last came.
struct Expiries {
    static constexpr int kTimers = 4;
    std::atomic<int> count[kTimers];
    std::atomic<std::chrono::steady_clock::rep> lastAt[kTimers];
};
Expiries g_expiries;

BOOL RecordingCallback(UINT, WPARAM, LPARAM l, RV_UINT, RV_UINT) {
    // The user value is used as an array index, so anything outside 0 to 3 is refused first.
    if (l < 0 || l >= Expiries::kTimers) return FALSE;
    // The time is written before the count, so whoever sees a count of n reads the time of the nth
    // expiry or a later one.
    g_expiries.lastAt[l] = std::chrono::steady_clock::now().time_since_epoch().count();
    ++g_expiries.count[l];
    return TRUE;
}

MssTimerNotify Recording(int which) {
    MssTimerNotify n;
    n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
    n.nMsgID = 210;
    n.pCallback = &RecordingCallback;
    n.timer_user_data = which;
    return n;
}

// Meaningful only after the timer's count has risen, because lastAt is not reset between uses.
long long MsSince(std::chrono::steady_clock::time_point start, int which) {
    const std::chrono::steady_clock::time_point at{std::chrono::steady_clock::duration(g_expiries.lastAt[which])};
    return std::chrono::duration_cast<std::chrono::milliseconds>(at - start).count();
}

// Fault: a timer armed while the thread slept counted from its last pass and fired at once.
TEST(TimerServiceTest, TimersArmedAfterAnIdleSleepFireOnTimeAndStopsHold) {
    for (int i = 0; i < Expiries::kTimers; ++i) g_expiries.count[i] = 0;
    TimerManager* tm = TimerManager::GetInstance();
    // A far timer keeps the thread asleep towards it. The rounds are read
    // before it is armed: arming wakes the thread (or finds it not yet
    // waiting), so a round begins after the read either way.
    const RV_UINT32 far = tm->MallocTimer();
    const RV_UINT64 rounds = tm->GetWaitRounds();
    ASSERT_TRUE(tm->StartTimer(far, ROS_TIMER_EN_TYPE_LOOP, 600000, Recording(0)));
    ASSERT_TRUE(WaitFor([&] { return tm->GetWaitRounds() > rounds; }));
    // The wheel's last pass grows old; how long does not change the outcome.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const RV_UINT32 once = tm->MallocTimer();
    const RV_UINT32 loop = tm->MallocTimer();
    const RV_UINT32 stopped = tm->MallocTimer();
    // Read before arming, so the measured time includes the timer's full length. Only lower bounds
    // are checked, as a busy machine may delay an expiry.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ASSERT_TRUE(tm->StartTimer(once, ROS_TIMER_EN_TYPE_ONCE, 200, Recording(1)));
    ASSERT_TRUE(tm->StartTimer(loop, ROS_TIMER_EN_TYPE_LOOP, 50, Recording(2)));
    ASSERT_TRUE(tm->StartTimer(stopped, ROS_TIMER_EN_TYPE_ONCE, 100, Recording(3)));
    ASSERT_TRUE(tm->StopTimer(stopped));

    ASSERT_TRUE(WaitFor([] { return g_expiries.count[1].load() == 1; }));
    // The wheel's grain: an expiry comes at the start of its 10 ms tick.
    EXPECT_GE(MsSince(start, 1), 200 - static_cast<long long>(kRosTimerBaseTick));
    ASSERT_TRUE(WaitFor([] { return g_expiries.count[2].load() >= 6; }));
    // The count is read before the time, so an expiry in between can only make the time later and
    // the bound still holds. Six loops must have taken at least 50 * 6 - 10 = 290 ms.
    const int loops = g_expiries.count[2].load();
    EXPECT_GE(MsSince(start, 2), 50LL * loops - static_cast<long long>(kRosTimerBaseTick)) << loops;
    // The 200 ms timer has already fired, so the 100 ms due time of the stopped one has passed and
    // a zero count means something.
    EXPECT_EQ(g_expiries.count[3].load(), 0) << "a stopped timer fired";
    EXPECT_EQ(g_expiries.count[0].load(), 0);
    TimerManager::Destory();
}

TEST(TimerServiceTest, ConcurrentFirstUseCreatesOneInstance) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so the elements do not move and each thread writes only its
    // own. The joins come before the pointers are read.
    std::vector<TimerManager*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = TimerManager::GetInstance(); });
    for (std::thread& t : threads) t.join();
    for (TimerManager* p : seen) EXPECT_EQ(p, seen[0]);
    TimerManager::Destory();
}

}  // namespace
