#pragma once
// Monotonic clocks and sleep. Ticks are 32-bit milliseconds compared by unsigned difference.
#include <time.h>

#include "wbaselib/wintypes.h"

namespace WBASELIB {

RV_UINT32 GetTickCount();
RV_UINT32 timeGetTime();
RV_UINT64 timeGetTimeUs();
// Suspends the calling thread for ms milliseconds.
void Sleep(RV_UINT32 ms);
// The interval that Sleep(ms) asks the system for; exposed so long sleeps can be tested.
void MakeSleepInterval(RV_UINT32 ms, struct timespec* out);

}  // namespace WBASELIB
