#pragma once
// The client's debug flags.
#include "wbaselib/wintypes.h"

namespace commonutil {

// Always 3 (flags 1 and 2 set); the path is not consulted.
unsigned GetDebugLevel(const TCHAR* user_path);

}  // namespace commonutil
