#pragma once
// The picture shown for a remote channel that has no sender: the channel's
// user id written large across a grey field, its video channel number in the
// colour. Fixed for a given (user, channel), so tests can compare it.
#include <vector>

#include "wbaselib/wintypes.h"

namespace mediastandin {

constexpr RV_UINT32 kPatternWidth = 320;
constexpr RV_UINT32 kPatternHeight = 240;

// An I420 picture of kPatternWidth x kPatternHeight.
std::vector<BYTE> LabelPattern(RV_UINT32 user, BYTE channel);

}  // namespace mediastandin
