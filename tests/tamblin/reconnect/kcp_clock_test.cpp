// When a session's next KCP update is due, across the tick count's wrap.
#include <gtest/gtest.h>

#include "kcp/KcpClock.h"

namespace {

struct DueCase {
    RV_UINT32 next;
    RV_UINT32 now;
    bool due;
};

class KcpClockDue : public ::testing::TestWithParam<DueCase> {};

TEST_P(KcpClockDue, MatchesTheTable) {
    EXPECT_EQ(tamblin::KcpTimeDue(GetParam().next, GetParam().now), GetParam().due)
        << "next " << GetParam().next << ", now " << GetParam().now;
}

INSTANTIATE_TEST_SUITE_P(Times, KcpClockDue,
                         ::testing::Values(DueCase{1000, 1000, true},            // exactly now
                                           DueCase{990, 1000, true},             // in the past
                                           DueCase{1010, 1000, false},           // in the future
                                           DueCase{1000 + 999999, 1000, false},  // far, still inside the window
                                           DueCase{1000, 1000 + 999999, true},
                                           DueCase{5, 0xFFFFFFF0u, false},  // set after the wrap, 21 ms ahead
                                           DueCase{0xFFFFFFF0u, 5, true},   // set before the wrap, now past it
                                           DueCase{0xFFFFFFFFu, 0xFFFFFFFFu, true}));

}  // namespace
