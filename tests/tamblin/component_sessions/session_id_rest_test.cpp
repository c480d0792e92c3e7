// A closed session's id rests on the free list before it is handed out
// again, so late packets and timer expiries for it find nothing. The rest is
// shortened through its setting; its default stays 15 s.
#include <gtest/gtest.h>

#include <cstdlib>

#include "LocalEndpoint.h"

using namespace sessiontest;

namespace {

constexpr RV_UINT16 kApp = 20;
constexpr int kRestMs = 1500;

const bool g_shortRest = [] {
    setenv("TAMBLIN_FREE_DELAY_MS", "1500", 1);
    return true;
}();

// A client with one open session to a listening server.
class SessionIdRest : public ::testing::Test {
protected:
    void SetUp() override {
        const RV_UINT16 port = server.Listen();
        ASSERT_NE(port, 0);
        server.RegisterApplication(kApp, serverSide.events.Notify(), 0);
        link = TcpLink(port);
        c = client.CreateSession(link.c_str(), SESSIONTYPE_RELIABLE, kApp, clientSide.events.Notify());
        ASSERT_NE(c, 0);
        ASSERT_TRUE(clientSide.events.WaitForEvent(c, SESSION_EVENT_CREATED));
    }

    Drained<LocalEndpoint> serverSide;
    Drained<LocalEndpoint> clientSide;
    LocalEndpoint& server = serverSide.endpoint;
    LocalEndpoint& client = clientSide.endpoint;
    std::string link;
    RV_UINT16 c = 0;
};

TEST_F(SessionIdRest, AClosedIdIsNotHandedOutAgainUntilItsRestIsOver) {
    ASSERT_EQ(client.CloseSession(c), S_OK);
    const auto closed = std::chrono::steady_clock::now();

    // Every search that starts at the closed id skips it while it rests (the
    // ids taken meanwhile rest too once closed).
    RV_UINT16 again = 0;
    while (again != c && std::chrono::steady_clock::now() - closed < std::chrono::seconds(10)) {
        client.Sessions().SetNextSessionIDForTest(c);
        again = client.CreateSession(link.c_str(), SESSIONTYPE_RELIABLE, kApp, clientSide.events.Notify());
        ASSERT_NE(again, 0);
        if (again == c) break;
        ASSERT_EQ(client.CloseSession(again), S_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto rested =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed).count();
    EXPECT_EQ(again, c) << "the id never came back";
    EXPECT_GE(rested, kRestMs);
}

// Fault: the manager thread ticked every 10 ms with nothing pending.
TEST_F(SessionIdRest, TheManagerSleepsUntilAClosedSessionIsDueThenForEver) {
    CSessionManager& sessions = client.Sessions();
    EXPECT_EQ(sessions.NextTickWait(10), WBASELIB::WAIT_INFINITE) << "an open idle session leaves nothing pending";

    ASSERT_EQ(client.CloseSession(c), S_OK);
    const auto closed = std::chrono::steady_clock::now();
    const RV_UINT32 wait = sessions.NextTickWait(10);
    const long long sinceClose =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed).count();
    EXPECT_LE(wait, static_cast<RV_UINT32>(kRestMs) + 1);
    // A resting id needs no 10 ms ticks: the manager sleeps for what is left of the rest.
    EXPECT_GE(static_cast<long long>(wait) + sinceClose + 2, kRestMs) << wait;
    while (sessions.NextTickWait(10) != WBASELIB::WAIT_INFINITE &&
           std::chrono::steady_clock::now() - closed < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto freed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed).count();
    EXPECT_EQ(sessions.NextTickWait(10), WBASELIB::WAIT_INFINITE) << "the closed session was never freed";
    EXPECT_GE(freed, kRestMs);
}

TEST(SessionIdRestDefault, TheRestDefaultsToFifteenSeconds) {
    EXPECT_EQ(tamblin::SessionTimings{}.dwFreeDelay, 15000u);
}

}  // namespace
