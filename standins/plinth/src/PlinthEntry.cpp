// The stand-in core's exports: the entry CVDll with the framework table, and
// the test seams.
#include <string>
#include <vector>

#include "ComponentDll.h"
#include "ComponentFactory.h"
#include "LiveObjects.h"
#include "PlinthExport.h"
#include "wbaselib/WCharset.h"

namespace plinthstandin {

std::atomic<int> LiveObjects::s_count{0};

namespace {

constexpr size_t kMaxDirectoryList = 2048;
constexpr size_t kMaxPath = 256;
constexpr RV_UINT32 kFrameVersion = 0x01000001;

// The framework between DllInitFrameWork and DllReleaseFrameWork; the core
// holds one reference.
ComponentFactory* g_factory = nullptr;

std::string Utf8Of(const WCHAR* text, size_t capacity) {
    if (text == nullptr || *text == 0) return std::string();
    std::string out(capacity, '\0');
    if (WBASELIB::ConvertUnicodeToUtf8(text, &out[0], static_cast<RV_INT32>(capacity)) <= 0) return std::string();
    return out.c_str();
}

std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> dirs;
    size_t start = 0;
    while (start <= list.size()) {
        size_t semi = list.find(';', start);
        if (semi == std::string::npos) semi = list.size();
        if (semi > start) dirs.push_back(list.substr(start, semi - start));
        start = semi + 1;
    }
    return dirs;
}

HRESULT CoreGetInfo(RV_UINT32* pdwFrameVersion, RV_UINT32* pdwDllVersion, RV_UINT32* pdwDllType) {
    if (pdwFrameVersion != nullptr) *pdwFrameVersion = kFrameVersion;
    if (pdwDllVersion != nullptr) *pdwDllVersion = 1;
    if (pdwDllType != nullptr) *pdwDllType = 0;
    return S_OK;
}

// The core itself offers no component templates.
HRESULT CoreGetComponentObject(ComponentObject** ppObject, RV_UINT32* pdwCount) {
    if (ppObject != nullptr) *ppObject = nullptr;
    if (pdwCount != nullptr) *pdwCount = 0;
    return S_OK;
}

HRESULT CoreCanUnloadNow() { return LiveObjects::Count() == 0 ? S_OK : S_FALSE; }

HRESULT CoreCreateComponent(REFCLSID rClsID, REFIID riid, IUnknown* pUnkOuter, IComponentFactory* /*pFactory*/,
                            void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (g_factory == nullptr) return E_FAIL;
    return g_factory->CreateComponent(rClsID, riid, pUnkOuter, ppv);
}

HRESULT CoreInitFrameWork(BOOL bRunServer, const WCHAR* wszComponentPath, const WCHAR* wszLogPath) {
    if (g_factory != nullptr) return S_OK;
    std::vector<std::string> dirs = SplitList(Utf8Of(wszComponentPath, kMaxDirectoryList));
    g_factory = new ComponentFactory(bRunServer, std::move(dirs), Utf8Of(wszLogPath, kMaxPath));
    return S_OK;
}

HRESULT CoreReleaseFrameWork() {
    ComponentFactory* factory = g_factory;
    g_factory = nullptr;
    if (factory != nullptr) {
        factory->Shutdown();
        factory->Release();
    }
    return S_OK;
}

HRESULT CoreGetInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (g_factory == nullptr) return E_FAIL;
    return g_factory->QueryInterface(riid, ppv);
}

}  // namespace
}  // namespace plinthstandin

extern "C" {

PLINTH_EXPORT HRESULT CVDll(ComponentCoreDll* pDll) {
    using namespace plinthstandin;
    if (pDll == nullptr) return E_POINTER;
    if (pDll->dwSize != COMPONENT_CORE_DLL_SIZE) return E_FAIL;
    pDll->DllGetInfo = CoreGetInfo;
    pDll->DllGetComponentObject = CoreGetComponentObject;
    pDll->DllCanUnloadNow = CoreCanUnloadNow;
    pDll->DllCreateComponent = CoreCreateComponent;
    pDll->DllInitFrameWork = CoreInitFrameWork;
    pDll->DllReleaseFrameWork = CoreReleaseFrameWork;
    pDll->DllGetInterface = CoreGetInterface;
    return S_OK;
}

// Test seam: live objects of the core (services, buffers, logs, messages).
PLINTH_EXPORT int StandinPlinthLiveObjects() { return plinthstandin::LiveObjects::Count(); }

// Test seam: one more component library file name to look for in the
// component directories. 0 on success, -1 for a name that is not a plain
// file name.
PLINTH_EXPORT int StandinPlinthRegisterLibrary(const char* fileName) {
    return plinthstandin::ComponentRegistry::RegisterLibraryName(fileName) ? 0 : -1;
}

}  // extern "C"
