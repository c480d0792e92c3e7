// Handler identifiers are process-wide and count up from 660000. This file
// holds the only registrations of its process, so the first one is known.
#include <gtest/gtest.h>

#include "PumpTestSupport.h"

namespace {

TEST(HandlerIdentifier, FirstIs660000AndEachNextOneMore) {
    pumptest::ManualPump pump;
    pumptest::RecordingHandler first("A", nullptr), second("B", nullptr);
    ASSERT_TRUE(pump.RegistMsgHandler(&first));
    ASSERT_TRUE(pump.RegistMsgHandler(&second));
    EXPECT_EQ(first.GetHandlerIdentifier(), 660000u);
    EXPECT_EQ(second.GetHandlerIdentifier(), 660001u);
}

TEST(HandlerIdentifier, InitHandlerSetsTheCounter) {
    commonutil::InitHandler(900000);
    EXPECT_EQ(commonutil::NewHandlerID(), 900000u);
    EXPECT_EQ(commonutil::NewHandlerID(), 900001u);
}

TEST(HandlerIdentifier, CounterYieldingZeroFailsRegistration) {
    commonutil::InitHandler(0);
    pumptest::ManualPump pump;
    pumptest::RecordingHandler handler("A", nullptr);
    EXPECT_FALSE(pump.RegistMsgHandler(&handler));
    EXPECT_EQ(handler.GetHandlerIdentifier(), 0u);
    commonutil::InitHandler(950000);
    EXPECT_TRUE(pump.RegistMsgHandler(&handler));
    EXPECT_EQ(handler.GetHandlerIdentifier(), 950000u);
}

}  // namespace
