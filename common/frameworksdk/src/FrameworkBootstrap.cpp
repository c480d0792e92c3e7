/*
 * Builds a ';'-separated list of directories, the executable's own first, and tries to start the
 * framework core from them one at a time until one succeeds. An attempt loads the library, has it
 * fill a table of entry points, initialises it and asks it for its factory; a failure after
 * loading unloads the library before the next directory is tried. The library, the table, the
 * factory and the initialised flag are file-wide state without a lock, so start and release must
 * not overlap.
 */
#include "frameworksdk/FrameworkBootstrap.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "ComponentDll.h"
#include "wbaselib/WCharset.h"
#include "wbaselib/WDynamicLibrary.h"
#include "wbaselib/WFileUtil.h"

namespace {

constexpr size_t kMaxDirectoryList = 2048;  // bytes of the whole list
constexpr size_t kMaxPath = 256;            // bytes of one path, terminator included

// Closes a core that is still loaded when the process exits.
WBASELIB::WDynamicLibrary g_FrameworkMobule;
ComponentCoreDll g_FrameWorkDllInterface;
// Set last by a start and cleared last by a release. When either finds it TRUE on entry,
// g_pFactory is not null, so neither checks the pointer.
BOOL g_bFrameworkInitialized = FALSE;
// The bootstrap's own reference, so that a second start can hand it out again.
IComponentFactory* g_pFactory = nullptr;

bool g_bExecutableDirOverridden = false;
std::string g_executableDirOverride;

bool IsAbsolute(const std::string& dir) { return !dir.empty() && dir[0] == '/'; }

// Returns a copy, because GetModulePath hands out a static buffer that its next call overwrites.
std::string ExecutableDirectory() {
    if (g_bExecutableDirOverridden) return g_executableDirOverride;
    return WBASELIB::GetModulePath(nullptr);
}

// Narrow text is UTF-8 throughout; false when the text does not convert or fit.
bool ToUtf8(const WCHAR* text, size_t capacity, std::string* out) {
    // The capacity counts the terminator, so 256 admits at most 255 bytes of text. Assigning from
    // c_str() below drops the zero padding.
    std::string buffer(capacity, '\0');
    if (text == nullptr || WBASELIB::ConvertUnicodeToUtf8(text, &buffer[0], static_cast<RV_INT32>(capacity)) <= 0) {
        out->clear();
        return false;
    }
    *out = buffer.c_str();
    return true;
}

// Empty on failure. UTF-8 text never has fewer bytes than characters, so a text shorter than the
// capacity in bytes also fits as wide text.
std::wstring ToWide(const std::string& text, size_t capacity) {
    std::wstring buffer(capacity, L'\0');
    if (WBASELIB::ConvertUtf8ToUnicode(text.c_str(), &buffer[0], static_cast<RV_INT32>(capacity)) <= 0) {
        return std::wstring();
    }
    return buffer.c_str();
}

bool PathExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// The table is zeroed together with the unload, because its function pointers would otherwise
// point into unmapped code.
void CloseCore() {
    g_FrameworkMobule.FreeLibrary();
    std::memset(&g_FrameWorkDllInterface, 0, sizeof(g_FrameWorkDllInterface));
}

// Tries the core in one directory. Only absolute directories are tried: a
// relative one would resolve against the current directory.
HRESULT LoadFromDirectory(BOOL bRunServer, const std::string& list, const std::string& dir, const std::string& logPath,
                          IComponentFactory** ppFactory) {
    if (!IsAbsolute(dir)) return E_INVALIDARG;
    std::string path = dir;
    if (path.back() != '/') path += '/';
    path += FRAMEWORK_CORE_FILE_NAME;
    // The path must fit with its terminator. The file name takes 14 bytes, so a directory may have
    // up to 241 including its trailing '/': 241 + 14 = 255.
    if (path.size() >= kMaxPath) return E_INVALIDARG;

    if (!g_FrameworkMobule.LoadLibrary(path.c_str())) return E_FAIL;
    auto entry = reinterpret_cast<PFN_CoreCVDll>(g_FrameworkMobule.GetFunction(CVDLL_ENTRY_NAME));
    if (entry == nullptr) {
        CloseCore();
        return E_NOINTERFACE;
    }
    // Entries that the core does not fill stay null, which the checks below depend on. The size
    // has to be in place before the entry function runs.
    std::memset(&g_FrameWorkDllInterface, 0, sizeof(g_FrameWorkDllInterface));
    g_FrameWorkDllInterface.dwSize = COMPONENT_CORE_DLL_SIZE;
    HRESULT hr = entry(&g_FrameWorkDllInterface);
    if (FAILED(hr)) {
        CloseCore();
        return hr;
    }
    // Without both entries the core could be initialised but never asked for
    // its factory.
    if (g_FrameWorkDllInterface.DllInitFrameWork == nullptr || g_FrameWorkDllInterface.DllGetInterface == nullptr) {
        CloseCore();
        return E_NOINTERFACE;
    }

    // The core receives the whole list, not just the directory it was found in.
    std::wstring wideList = ToWide(list, kMaxDirectoryList);
    std::wstring wideLog = ToWide(logPath, kMaxPath);
    hr = g_FrameWorkDllInterface.DllInitFrameWork(bRunServer, wideList.c_str(), wideLog.c_str());
    if (FAILED(hr)) {
        CloseCore();
        return hr;
    }

    IComponentFactory* factory = nullptr;
    hr = g_FrameWorkDllInterface.DllGetInterface(IID_IComponentFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr) && factory == nullptr) hr = E_NOINTERFACE;
    if (FAILED(hr)) {
        // The core was initialised: let it stop its threads before its code goes.
        if (g_FrameWorkDllInterface.DllReleaseFrameWork != nullptr) g_FrameWorkDllInterface.DllReleaseFrameWork();
        CloseCore();
        return hr;
    }
    // Two references are needed from here on: one stays in g_pFactory until the release, the other
    // belongs to the caller.
    factory->AddRef();
    g_pFactory = factory;
    *ppFactory = factory;
    g_bFrameworkInitialized = TRUE;
    return hr;
}

// Walks the ';'-separated list; the first non-negative code ends the walk.
HRESULT InitFromList(BOOL bRunServer, const std::string& list, const std::string& logPath,
                     IComponentFactory** ppFactory) {
    size_t start = 0;
    for (;;) {
        size_t semi = list.find(';', start);
        if (semi == std::string::npos) break;
        HRESULT hr = LoadFromDirectory(bRunServer, list, list.substr(start, semi - start), logPath, ppFactory);
        if (SUCCEEDED(hr)) return hr;
        start = semi + 1;
    }
    // With the list "/opt/app/;" the first entry ends at index 9 and start becomes 10, the size of
    // the list, so no entry is left to try.
    if (start >= list.size()) return E_FAIL;
    return LoadFromDirectory(bRunServer, list, list.substr(start), logPath, ppFactory);
}

// The component path's absolute entries, each at most one path long.
std::string ComponentDirectories(const WCHAR* wszComponentPath) {
    std::string utf8;
    if (!ToUtf8(wszComponentPath, kMaxDirectoryList, &utf8)) return std::string();
    std::string kept;
    size_t start = 0;
    // "/a;lib;/b" yields "/a;/b". The last entry has no ';', so semi becomes the size and start
    // ends one past it, which stops the loop.
    while (start <= utf8.size()) {
        size_t semi = utf8.find(';', start);
        if (semi == std::string::npos) semi = utf8.size();
        std::string dir = utf8.substr(start, semi - start);
        if (IsAbsolute(dir) && dir.size() < kMaxPath) {
            if (!kept.empty()) kept += ';';
            kept += dir;
        }
        start = semi + 1;
    }
    return kept;
}

}  // namespace

extern "C" {

HRESULT FWInitFrameWorkFromPath(BOOL bRunServer, const WCHAR* wszComponentPath, const WCHAR* wszLogPath,
                                IComponentFactory** pFrameWork) {
    if (pFrameWork == nullptr) return E_POINTER;
    // The arguments of a repeated start have no effect; the core keeps the paths it was first
    // given.
    if (g_bFrameworkInitialized) {
        g_pFactory->AddRef();
        *pFrameWork = g_pFactory;
        return S_OK;
    }

    std::string logPath;
    if (ToUtf8(wszLogPath, kMaxPath, &logPath) && !PathExists(logPath)) logPath.clear();

    std::string list = ExecutableDirectory();
    if (!IsAbsolute(list) || list.size() >= kMaxPath) list.clear();
    // The separator is added even when the executable's directory was cleared. The first entry is
    // then empty, LoadFromDirectory refuses it and the walk moves on to the components.
    list += ';';
    std::string components = ComponentDirectories(wszComponentPath);
    // The components are added whole or not at all, so no directory is cut in the middle. After a
    // first part of 10 bytes, 2037 more still fit and 2038 do not.
    if (list.size() + components.size() < kMaxDirectoryList) list += components;

    return InitFromList(bRunServer, list, logPath, pFrameWork);
}

HRESULT FWInitFrameWorkFromEnv(BOOL bRunServer, const WCHAR* /*wszEnvName*/, const WCHAR* wszLogPath,
                               IComponentFactory** pFrameWork) {
    return FWInitFrameWorkFromPath(bRunServer, nullptr, wszLogPath, pFrameWork);
}

HRESULT FWReleaseFrameWork() {
    if (!g_bFrameworkInitialized) return S_OK;
    IComponentFactory* factory = g_pFactory;
    g_pFactory = nullptr;
    // The factory reference goes back while the core is still initialised, and the core is
    // released before its code is unloaded.
    factory->Release();
    if (g_FrameWorkDllInterface.DllReleaseFrameWork != nullptr) g_FrameWorkDllInterface.DllReleaseFrameWork();
    CloseCore();
    g_bFrameworkInitialized = FALSE;
    return S_OK;
}

}  // extern "C"

void FWSetExecutableDirectoryForTest(const char* szDirectory) {
    // An empty text still counts as an override: it is not absolute, so a start then searches the
    // component path alone.
    g_bExecutableDirOverridden = szDirectory != nullptr;
    g_executableDirOverride = szDirectory != nullptr ? szDirectory : "";
    if (!g_executableDirOverride.empty() && g_executableDirOverride.back() != '/') g_executableDirOverride += '/';
}
