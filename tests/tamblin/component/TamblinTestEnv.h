#pragma once
// The header lives with the transport's test support (target
// tamblin_testsupport); this name stays for tests that still add this folder
// to their include path.
#include "../support/TamblinTestEnv.h"
