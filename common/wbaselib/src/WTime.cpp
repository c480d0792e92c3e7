#include "wbaselib/WTime.h"

#include <time.h>

#include <cerrno>

namespace WBASELIB {

RV_UINT32 GetTickCount() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<RV_UINT32>(static_cast<RV_UINT64>(ts.tv_sec) * 1000u +
                                  static_cast<RV_UINT64>(ts.tv_nsec) / 1000000u);
}

RV_UINT32 timeGetTime() { return GetTickCount(); }

RV_UINT64 timeGetTimeUs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<RV_UINT64>(ts.tv_sec) * 1000000u + static_cast<RV_UINT64>(ts.tv_nsec) / 1000u;
}

void MakeSleepInterval(RV_UINT32 ms, struct timespec* out) {
    // The microsecond count is taken in 64 bits: in 32 bits a sleep of more
    // than about 71 minutes would wrap and end far too early.
    RV_UINT64 us = static_cast<RV_UINT64>(ms) * 1000u;
    out->tv_sec = static_cast<time_t>(us / 1000000u);
    out->tv_nsec = static_cast<long>((us % 1000000u) * 1000u);
}

void Sleep(RV_UINT32 ms) {
    struct timespec req;
    MakeSleepInterval(ms, &req);
    // A signal cuts the sleep short: sleep on for what is left.
    while (nanosleep(&req, &req) != 0 && errno == EINTR) {
    }
}

}  // namespace WBASELIB
