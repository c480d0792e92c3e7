/*
 * Keeps one process-wide set of timings behind a mutex. Loading builds a complete set from
 * defaults and environment values, then swaps it in under the lock, so a reader copies either the
 * old set or the new one.
 */
#include "session/SessionTimings.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace tamblin {

namespace {

std::mutex g_lock;
SessionTimings g_timings;

void ReadSetting(const char* name, RV_UINT32& value) {
    const char* text = std::getenv(name);
    if (!text || !*text) return;
    char* end = nullptr;
    // strtoul sets errno only on failure, so a value left by an earlier call would reject a good
    // number.
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || v == 0 || v > 0x7FFFFFFFul) return;
    value = static_cast<RV_UINT32>(v);
}

}  // namespace

SessionTimings GetSessionTimings() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_timings;
}

void LoadSessionTimings() {
    // Starts from the defaults, not the current values, so a variable that has since been unset
    // falls back to its default.
    SessionTimings t;
    ReadSetting("TAMBLIN_TIMEOUT_FLOOR_MS", t.dwTimeoutFloor);
    ReadSetting("TAMBLIN_DEFAULT_TIMEOUT_MS", t.dwDefaultTimeout);
    ReadSetting("TAMBLIN_CHECK_INTERVAL_MS", t.dwCheckInterval);
    ReadSetting("TAMBLIN_HEARTBEAT_INTERVAL_MS", t.dwHeartbeatInterval);
    ReadSetting("TAMBLIN_FAST_HEARTBEAT_INTERVAL_MS", t.dwFastHeartbeatInterval);
    ReadSetting("TAMBLIN_HEARTBEAT_ACK_WAIT_MS", t.dwHeartbeatAckWait);
    ReadSetting("TAMBLIN_HEARTBEAT_FAILED_MS", t.dwHeartbeatFailed);
    ReadSetting("TAMBLIN_CONNECT_ATTEMPT_MS", t.dwConnectAttempt);
    ReadSetting("TAMBLIN_FREE_DELAY_MS", t.dwFreeDelay);
    ReadSetting("TAMBLIN_UDP_ACCEPT_EXPIRY_MS", t.dwUdpAcceptExpiry);
    std::lock_guard<std::mutex> g(g_lock);
    g_timings = t;
}

}  // namespace tamblin
