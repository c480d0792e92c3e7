/*
 * Owns one dlopen handle and closes it in the destructor, so pointers from GetFunction must not be
 * used after FreeLibrary or the object's end.
 */
#include "wbaselib/WDynamicLibrary.h"

#include <dlfcn.h>

#include <cstring>

namespace WBASELIB {

namespace {
constexpr size_t kMaxLibraryPath = 256;
}

WDynamicLibrary::~WDynamicLibrary() { FreeLibrary(); }

BOOL WDynamicLibrary::LoadLibrary(const char* path) {
    if (path == nullptr || std::strlen(path) >= kMaxLibraryPath) return FALSE;
    // RTLD_NOW resolves undefined symbols here, so a missing one fails the load instead of a later
    // call.
    m_hModule = dlopen(path, RTLD_NOW);
    if (m_hModule == nullptr) {
        dlerror();  // clear the loader's error text
        return FALSE;
    }
    return TRUE;
}

void* WDynamicLibrary::GetFunction(const char* name) {
    if (m_hModule == nullptr || name == nullptr) return nullptr;
    return dlsym(m_hModule, name);
}

void WDynamicLibrary::FreeLibrary() {
    if (m_hModule != nullptr) {
        dlclose(m_hModule);
        m_hModule = nullptr;
    }
}

}  // namespace WBASELIB
