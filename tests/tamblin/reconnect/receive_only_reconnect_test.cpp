// A client that only receives, over a reliable TCP session whose connection
// the relay cuts: after each reconnection the server's next command reaches
// it at once, not at the client's next heartbeat. The heartbeat interval is
// made long, so only a client that waits for its timer reaches the bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "RelayedPair.h"
#include "TestLog.h"

using namespace sessiontest;

namespace {

reconnecttest::LogToStderr g_log;
constexpr RV_UINT16 kApp = 21;
// The heartbeat and the periodic check (which also sends the acknowledgement
// of received data) both run this rarely, so neither speaks for the client
// within the bound below.
constexpr const char* kLongInterval = "60000";
// Well under the interval: a reconnection on a loaded machine fits, a
// timer does not.
constexpr int kBoundMs = 20000;

// Set before the endpoints read the timings, cleared after they are gone.
struct LongHeartbeats {
    LongHeartbeats() {
        setenv("TAMBLIN_HEARTBEAT_INTERVAL_MS", kLongInterval, 1);
        setenv("TAMBLIN_CHECK_INTERVAL_MS", kLongInterval, 1);
    }
    ~LongHeartbeats() {
        unsetenv("TAMBLIN_HEARTBEAT_INTERVAL_MS");
        unsetenv("TAMBLIN_CHECK_INTERVAL_MS");
    }
};

struct Pair : LongHeartbeats, reconnecttest::RelayedPair {
    Pair() : reconnecttest::RelayedPair(kApp) {}
};

size_t CountOf(const std::vector<Received>& v, RV_INT32 type) {
    return static_cast<size_t>(std::count_if(v.begin(), v.end(), [type](const Received& r) { return r.type == type; }));
}

std::vector<BYTE> Command(RV_UINT32 n) {
    std::vector<BYTE> m = Pattern(300, n);
    memcpy(m.data(), &n, sizeof(n));
    return m;
}

}  // namespace

// Fault: the reconnected client's first heartbeat waited a whole interval, and
// the server took the new connection only on it, so a client with nothing to
// send got no command for that long after every break.
TEST(ReceiveOnlyReconnect, TheNextServerCommandArrivesRightAfterEachReconnection) {
    Pair p;
    ASSERT_NE(p.port, 0);
    ASSERT_TRUE(p.Open());
    ASSERT_TRUE(SendAll(p.server, p.serverId, Command(0)));
    ASSERT_TRUE(p.clientEvents.WaitFor(
        p.clientId, [](const std::vector<Received>& v) { return CountOf(v, SESSION_EVENT_DATA) >= 1; }));

    // Breaks in a row: none may leave the client waiting for its timer.
    constexpr RV_UINT32 kBreaks = 3;
    for (RV_UINT32 i = 1; i <= kBreaks; ++i) {
        SCOPED_TRACE(i);
        p.relay.CutAll();
        ASSERT_TRUE(p.clientEvents.WaitFor(
            p.clientId, [i](const std::vector<Received>& v) { return CountOf(v, SESSION_EVENT_RECONNECTED) >= i; },
            kBoundMs));
        // The client has sent nothing since the break.
        ASSERT_TRUE(SendAll(p.server, p.serverId, Command(i)));
        EXPECT_TRUE(p.serverEvents.WaitFor(
            p.serverId, [i](const std::vector<Received>& v) { return CountOf(v, SESSION_EVENT_RECONNECTED) >= i; },
            kBoundMs))
            << "the server took the new connection";
        ASSERT_TRUE(p.clientEvents.WaitFor(
            p.clientId, [i](const std::vector<Received>& v) { return CountOf(v, SESSION_EVENT_DATA) >= i + 1; },
            kBoundMs))
            << "the command after reconnection " << i << " did not arrive";
    }
    const std::vector<std::vector<BYTE>> got = p.clientEvents.Data(p.clientId);
    ASSERT_EQ(got.size(), kBreaks + 1);
    for (RV_UINT32 i = 0; i <= kBreaks; ++i) EXPECT_EQ(got[i], Command(i)) << i;
    EXPECT_EQ(CountOf(p.serverEvents.Events(p.serverId), SESSION_EVENT_DATA), 0u) << "the client sent no data";
}
