#pragma once
#include "wbaselib/wbasemsg.h"

// A notify target and the value delivered with each expiry (the session id).
struct MssTimerNotify : WBASE_NOTIFY {
    RV_INT64 timer_user_data = 0;
};
