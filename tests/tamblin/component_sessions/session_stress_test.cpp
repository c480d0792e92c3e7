// Load over every endpoint type: sixteen sessions, ten thousand messages of
// random sizes each way on each, every byte checked in order on arrival.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EveryEndpoint.h"
#include "StreamChecker.h"

using namespace sessiontest;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new tamtest::Framework);

template <class Endpoint>
class SessionStress : public ::testing::Test {};
TYPED_TEST_SUITE(SessionStress, EveryEndpoint, EndpointTypeNames);

TYPED_TEST(SessionStress, SixteenSessionsCarryTenThousandMessagesOfRandomSizesEachWayIntact) {
    constexpr int kSessions = 16;
    constexpr unsigned kMessages = 10000;
    EndpointPair<TypeParam> p;
    // Each side receives 160,000 messages over the run (16 sessions times 10,000). The checkers
    // take the bytes as the events come in, and nothing below reads stored data back.
    p.serverEvents.SetKeepData(false);
    p.clientEvents.SetKeepData(false);
    Checker atServer;
    Checker atClient;
    p.serverEvents.OnEvent([&](RV_UINT16 id, const SESSION_EVENT& ev) { atServer.OnEvent(id, ev); });
    p.clientEvents.OnEvent([&](RV_UINT16 id, const SESSION_EVENT& ev) { atClient.OnEvent(id, ev); });
    std::vector<RV_UINT16> c(kSessions), s(kSessions);
    for (int i = 0; i < kSessions; ++i) {
        // The expectations are registered before any sender thread starts, so the checkers know
        // each session's stream when its first message arrives.
        ASSERT_TRUE(p.Open(c[i], s[i])) << "session " << i;
        // Streams 2i (client to server) and 2i+1 (server to client).
        atServer.Expect(s[i], 2 * i);
        atClient.Expect(c[i], 2 * i + 1);
    }
    // Two threads per session, 32 in all, so each direction of a session has a single sender. That
    // keeps k rising in send order, which the order check on arrival needs.
    std::vector<std::thread> senders;
    std::atomic<int> failures{0};
    for (int i = 0; i < kSessions; ++i) {
        // The index is captured by value because the loop changes it while the thread runs; the
        // rest is captured by reference and must outlive the join.
        senders.emplace_back([&, i] {
            for (unsigned k = 0; k < kMessages; ++k) {
                if (!SendAll(p.client, c[i], Message(2 * i, k), 60000)) ++failures;
            }
        });
        senders.emplace_back([&, i] {
            for (unsigned k = 0; k < kMessages; ++k) {
                if (!SendAll(p.server, s[i], Message(2 * i + 1, k), 60000)) ++failures;
            }
        });
    }
    for (auto& t : senders) t.join();
    EXPECT_EQ(failures.load(), 0);
    // One deadline serves all sessions. A finished send does not mean the peer has the bytes yet,
    // hence the polling; once the 120 seconds are used up, later sessions are checked without
    // waiting.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int i = 0; i < kSessions; ++i) {
        while ((atServer.Next(s[i]) < kMessages || atClient.Next(c[i]) < kMessages) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(atServer.Next(s[i]), kMessages) << "session " << i;
        EXPECT_EQ(atClient.Next(c[i]), kMessages) << "session " << i;
    }
    EXPECT_EQ(atServer.Bad(), 0);
    EXPECT_EQ(atClient.Bad(), 0);
}

}  // namespace
