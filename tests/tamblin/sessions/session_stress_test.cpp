// Sixteen sessions, ten thousand messages of random sizes each way on each,
// every byte checked in order on arrival.
#include <gtest/gtest.h>

#include "LocalEndpoint.h"
#include "StreamChecker.h"

using namespace sessiontest;

namespace {

// Loads both directions of many loopback sessions at once and checks the streams as they arrive.
// Sessions are opened one by one, each direction gets its own sender thread, and the collectors'
// hooks pass events to the checkers. The main thread then polls the checkers until the streams are
// complete or time runs out.
constexpr RV_UINT16 kApp = 20;
constexpr int kSessions = 16;
constexpr unsigned kMessages = 10000;

TEST(SessionStress, SixteenSessionsCarryTenThousandMessagesEachWayIntact) {
    Drained<LocalEndpoint> serverSide;
    Drained<LocalEndpoint> clientSide;
    LocalEndpoint& server = serverSide.endpoint;
    LocalEndpoint& client = clientSide.endpoint;
    Collector& serverEvents = serverSide.events;
    Collector& clientEvents = clientSide.events;
    // Stores at most one byte per data event instead of the payload; the checkers still see full
    // events, since the hook runs before recording.
    serverEvents.SetKeepData(false);
    clientEvents.SetKeepData(false);
    Checker atServer;
    Checker atClient;
    serverEvents.OnEvent([&](RV_UINT16 id, const SESSION_EVENT& ev) { atServer.OnEvent(id, ev); });
    clientEvents.OnEvent([&](RV_UINT16 id, const SESSION_EVENT& ev) { atClient.OnEvent(id, ev); });
    const RV_UINT16 port = server.Listen();
    server.RegisterApplication(kApp, serverEvents.Notify(), 0);

    std::vector<RV_UINT16> c(kSessions), s(kSessions);
    for (int i = 0; i < kSessions; ++i) {
        c[i] = client.CreateSession(TcpLink(port).c_str(), SESSIONTYPE_RELIABLE, kApp, clientEvents.Notify());
        ASSERT_NE(c[i], 0);
        ASSERT_TRUE(clientEvents.WaitForEvent(c[i], SESSION_EVENT_CREATED));
        // Waiting here before the next session opens keeps the pairing: s[i] is the one accepted
        // session not yet taken, so it belongs to c[i].
        s[i] = serverEvents.WaitForAnySession(SESSION_EVENT_ACCEPTED);
        ASSERT_NE(s[i], 0);
        // Streams 2i (client to server) and 2i+1 (server to client).
        atServer.Expect(s[i], 2 * i);
        atClient.Expect(c[i], 2 * i + 1);
    }
    std::vector<std::thread> senders;
    std::atomic<int> failures{0};
    for (int i = 0; i < kSessions; ++i) {
        senders.emplace_back([&, i] {
            for (unsigned k = 0; k < kMessages; ++k) {
                // A single thread per direction keeps k in send order. E_PENDING is retried for up
                // to 60 seconds, then counted as a failure.
                if (!SendAll(client, c[i], Message(2 * i, k), 60000)) ++failures;
            }
        });
        senders.emplace_back([&, i] {
            for (unsigned k = 0; k < kMessages; ++k) {
                if (!SendAll(server, s[i], Message(2 * i + 1, k), 60000)) ++failures;
            }
        });
    }
    for (auto& t : senders) t.join();
    EXPECT_EQ(failures.load(), 0);
    // Joining proved only that the sends ended, not that the data arrived. This one deadline
    // covers all sessions, so once it passes the rest are checked without waiting.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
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
