#include "frameworksdk/DebugLevel.h"

namespace commonutil {

unsigned GetDebugLevel(const TCHAR* /*user_path*/) { return 3; }

}  // namespace commonutil
