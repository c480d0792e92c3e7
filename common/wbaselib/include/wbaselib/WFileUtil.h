#pragma once
// The running executable's name and directory; recursive directory create
// and remove. Paths are UTF-8 bytes, used as they are.
#include <sys/types.h>

#include "wbaselib/wintypes.h"

namespace WBASELIB {

// File name of the running executable (after its last '/'). FALSE when the
// link cannot be read, has no '/' or the name does not fit `size` with its
// terminator. The module and default-name arguments are not used.
BOOL GetModuleName(HMODULE module, char* name, RV_UINT32 size, const char* lpszDefName);

// Directory of the running executable with a trailing '/', or an empty text.
// The result lives in one static buffer that each call overwrites: call it
// during start-up only.
const char* GetModulePath(HMODULE module);

// Creates the directory and every missing parent. TRUE when it exists as a
// directory afterwards. New directories get `mode` (less the umask).
BOOL WCreateDirectoryEx(const char* path, mode_t mode = 0777);

// Removes the directory with everything below it. A symbolic link inside the
// tree is removed as a link; nothing it points to is touched, and a path that
// is itself a link is not entered. TRUE for null or an empty path.
BOOL WRemoveDirectoryEx(const char* path);

}  // namespace WBASELIB
