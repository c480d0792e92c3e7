#pragma once
// Loader of one shared library at a time (the framework core, components).
#include "wbaselib/wintypes.h"

namespace WBASELIB {

class WDynamicLibrary {
public:
    WDynamicLibrary() = default;
    // Frees a library that is still loaded.
    virtual ~WDynamicLibrary();

    WDynamicLibrary(const WDynamicLibrary&) = delete;
    WDynamicLibrary& operator=(const WDynamicLibrary&) = delete;

    // Opens the library with every symbol bound at once. FALSE for null, a
    // path of 256 characters or more, or a library that does not load. The
    // handle of an earlier load is not freed here: free it first.
    BOOL LoadLibrary(const char* path);
    // Address of the symbol; null when nothing is loaded or it is not found.
    void* GetFunction(const char* name);
    // Closes a loaded library and clears the handle.
    void FreeLibrary();

protected:
    void* m_hModule = nullptr;
};

}  // namespace WBASELIB
