// A slow reader over every endpoint type: the sender is held back with
// E_PENDING and woken with SESSION_EVENT_WRITABLE; reading pauses and
// resumes; closing while data is still unsent lingers until the peer has it;
// nothing is lost on the way.
#include <gtest/gtest.h>

#include "EveryEndpoint.h"

using namespace sessiontest;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

template <class Endpoint>
class SessionFlow : public ::testing::Test {
protected:
    using Pair = EndpointPair<Endpoint>;
};
TYPED_TEST_SUITE(SessionFlow, EveryEndpoint, EndpointTypeNames);

TYPED_TEST(SessionFlow, ASlowReaderHoldsTheSenderBackThenWakesItWithoutLoss) {
    typename TestFixture::Pair p;
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    p.serverEvents.SetPaused(true);
    const size_t sent = SendUntilPending(p.client, c, 1400, 200000);
    ASSERT_LT(sent, 200000u) << "the sender was never held back";
    EXPECT_EQ(p.client.Send(c, Pattern(1400, 0).data(), 1400), E_PENDING);
    EXPECT_EQ(p.clientEvents.Count(c, SESSION_EVENT_WRITABLE), 0u);
    p.serverEvents.SetPaused(false);
    ASSERT_TRUE(p.clientEvents.WaitForEvent(c, SESSION_EVENT_WRITABLE, 30000));
    // After the wake-up the sender goes on where it stopped.
    size_t total = sent;
    for (size_t i = 0; i < 100; ++i, ++total) {
        ASSERT_TRUE(SendAll(p.client, c, Pattern(1400, static_cast<unsigned>(total))));
    }
    EXPECT_TRUE(AllArrivedInOrder(p.serverEvents, s, total, 1400));
}

TYPED_TEST(SessionFlow, QueuedEventsStayBoundedWhileTheReaderIsPausedAndAllArrive) {
    typename TestFixture::Pair p;
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    // Many small messages in few reads: more than the queue holds arrive
    // before the pause takes hold; none of them may be dropped.
    p.serverEvents.SetPaused(true);
    const size_t count = 5000;
    for (size_t i = 0; i < count; ++i) ASSERT_TRUE(SendAll(p.client, c, Pattern(8, static_cast<unsigned>(i))));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Drain a few at a time: reading resumes below 200 and everything follows.
    p.serverEvents.DrainOnly(s, 700);
    ASSERT_TRUE(p.serverEvents.WaitFor(s, [](const std::vector<Received>& v) { return v.size() >= 701; }));
    p.serverEvents.SetPaused(false);
    EXPECT_TRUE(AllArrivedInOrder(p.serverEvents, s, count, 8));
}

TYPED_TEST(SessionFlow, ClosingWithUnsentDataLingersUntilThePeerHasIt) {
    typename TestFixture::Pair p;
    RV_UINT16 c = 0, s = 0;
    ASSERT_TRUE(p.Open(c, s));
    p.serverEvents.SetPaused(true);
    const size_t sent = SendUntilPending(p.client, c, 1400, 200000);
    ASSERT_LT(sent, 200000u);
    ASSERT_EQ(p.client.CloseSession(c), S_OK);
    // Closed for the user at once...
    SESSIONINFO info{};
    EXPECT_EQ(p.client.GetSessionInfo(c, &info), E_FAIL);
    EXPECT_EQ(p.client.GetEvent(c), nullptr);
    // ...but what was accepted still reaches the peer, then the bye.
    p.serverEvents.SetPaused(false);
    EXPECT_TRUE(AllArrivedInOrder(p.serverEvents, s, sent, 1400));
    EXPECT_TRUE(p.serverEvents.WaitForEvent(s, SESSION_EVENT_CLOSED, 30000));
}

}  // namespace
