#pragma once
// When a session's next KCP update is due, with the 32-bit millisecond tick
// count's wrap taken into account.
#include "wbaselib/rvtypes.h"

namespace tamblin {

// Differences up to this are read as they stand; larger ones are a wrap.
constexpr RV_INT64 kKcpWrapWindow = 999999;

// Due when `next` is not later than `now`. A difference beyond the window
// means one of the two wrapped: then due exactly when now <= next as
// unsigned values (next was set before the wrap, now after it).
inline bool KcpTimeDue(RV_UINT32 next, RV_UINT32 now) {
    const RV_INT64 d = static_cast<RV_INT64>(next) - static_cast<RV_INT64>(now);
    if (d >= -kKcpWrapWindow && d <= kKcpWrapWindow) return d <= 0;
    return now <= next;
}

}  // namespace tamblin
