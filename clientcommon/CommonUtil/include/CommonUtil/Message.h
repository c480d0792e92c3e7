#pragma once
// The record every pump and dispatcher carries, and the kinds of pump.
#include "wbaselib/wintypes.h"

namespace commonutil {

// A plain record, copied field by field. Messages always come from an element
// pool and go back to the pool they came from.
struct Message {
    UINT message;      // message identifier
    WPARAM w;          // first word; in a pump's wrapper: the handler to call, 0 for all
    LPARAM l;          // second word; 0 in a pump's wrapper
    RV_UINT userdata;  // third word; in a pump's wrapper: the address of the carried message
};

enum PumpType {
    PUMP_TYPE_MSG = 0,
    PUMP_TYPE_FUNCTION = 1,
};

enum PumpAbility {
    PA_REPEATER = 0,     // forwards every post to its parent pump
    PA_MAIN_THREAD = 1,  // delivers on the GUI thread
    PA_WORK_THREAD = 2,  // delivers on a thread of its own
};

}  // namespace commonutil
