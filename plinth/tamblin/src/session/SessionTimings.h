#pragma once
// The protocol's long waits, process-wide. Every value keeps its protocol
// default; the environment may shorten them for tests and diagnostics
// (TAMBLIN_<NAME>_MS, a decimal count of milliseconds, read once by
// LoadSessionTimings, which the component runs when it starts).
#include "wbaselib/wintypes.h"

namespace tamblin {

struct SessionTimings {
    RV_UINT32 dwTimeoutFloor = 15000;          // TIMEOUT_FLOOR: a session timeout is never shorter
    RV_UINT32 dwDefaultTimeout = 60000;        // DEFAULT_TIMEOUT: receive timeout of a new session
    RV_UINT32 dwCheckInterval = 5000;          // CHECK_INTERVAL: the timeout check's period
    RV_UINT32 dwHeartbeatInterval = 5000;      // HEARTBEAT_INTERVAL
    RV_UINT32 dwFastHeartbeatInterval = 1000;  // FAST_HEARTBEAT_INTERVAL: while an answer is missing
    RV_UINT32 dwHeartbeatAckWait = 2000;       // HEARTBEAT_ACK_WAIT: first unanswered heartbeat to fast mode
    RV_UINT32 dwHeartbeatFailed = 15000;       // HEARTBEAT_FAILED: no answer for longer: connection lost
    RV_UINT32 dwConnectAttempt = 15000;        // CONNECT_ATTEMPT: one server's wait for its answer
    RV_UINT32 dwFreeDelay = 15000;             // FREE_DELAY: a closed session's id rests this long
    RV_UINT32 dwUdpAcceptExpiry = 15000;       // UDP_ACCEPT_EXPIRY: an answered UDP request without traffic
};

// The timings in force (a copy: values change only at LoadSessionTimings).
SessionTimings GetSessionTimings();
// Re-reads the environment over the defaults; a missing, empty, zero or
// malformed value keeps the default.
void LoadSessionTimings();

}  // namespace tamblin
