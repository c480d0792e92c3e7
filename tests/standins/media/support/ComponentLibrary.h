#pragma once
// Asks an already loaded component library, through its CVDll table,
// whether it still has live objects.
#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "ComponentDll.h"

namespace mediatest {

// S_OK when the library beside the executable holds no live object, S_FALSE
// when it does, E_FAIL when it is not loaded.
inline HRESULT CanUnloadNow(const char* file) {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return E_FAIL;
    path[n] = 0;
    std::string dir(path);
    dir = dir.substr(0, dir.rfind('/'));
    void* library = dlopen((dir + "/" + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library) return E_FAIL;
    auto entry = reinterpret_cast<PFN_ComponentCVDll>(dlsym(library, CVDLL_ENTRY_NAME));
    ComponentDll table{};
    table.dwSize = COMPONENT_DLL_SIZE;
    HRESULT hr = entry && SUCCEEDED(entry(&table)) && table.DllCanUnloadNow ? table.DllCanUnloadNow() : E_FAIL;
    dlclose(library);
    return hr;
}

}  // namespace mediatest
