#pragma once
// Monotonic clocks and sleep. Ticks are 32-bit milliseconds compared by unsigned difference.
#include "wbaselib/wintypes.h"

namespace WBASELIB {

RV_UINT32 GetTickCount();
RV_UINT32 timeGetTime();
RV_UINT64 timeGetTimeUs();
void Sleep(RV_UINT32 ms);

}  // namespace WBASELIB
