// The poll time-out of the media stand-ins' threads: whole milliseconds
// rounded up, so a wait never ends before its deadline.
#include <gtest/gtest.h>

#include <climits>

#include "mediastandin/MediaNet.h"

namespace {

using mediastandin::PollTimeoutMs;
using std::chrono::microseconds;
using std::chrono::steady_clock;

struct Case {
    microseconds left;  // deadline minus now
    int ms;
};

// Fault: a deadline under a millisecond away gave 0, and the link thread polled
// without waiting until the deadline passed.
TEST(PollTimeoutTest, RoundsUpToWholeMillisecondsAndIsZeroOnceDue) {
    const Case cases[] = {
        {microseconds(-5000), 0}, {microseconds(0), 0},    {microseconds(1), 1},       {microseconds(300), 1},
        {microseconds(1000), 1},  {microseconds(1001), 2}, {microseconds(99700), 100}, {microseconds(100000), 100},
    };
    const steady_clock::time_point now = steady_clock::now();
    for (const Case& c : cases) {
        EXPECT_EQ(PollTimeoutMs(now + c.left, now), c.ms) << c.left.count() << " us left";
    }
}

TEST(PollTimeoutTest, AFarDeadlineIsTheLongestTimeOut) {
    const steady_clock::time_point now = steady_clock::now();
    EXPECT_EQ(PollTimeoutMs(now + std::chrono::hours(24 * 365 * 100), now), INT_MAX);
}

}  // namespace
