// The component library's entry points: CVDll fills the framework core's
// table, the core creates the transport component through it, and asks
// whether the library may be unloaded.
#include "CWTamblin.h"
#include "ComponentLibrary.h"
#include "LogLevel.h"
#include "component/CFrameBaseObject.h"
#include "component/LogWrapper.h"
#include "frameworksdk/FrameworkLog.h"
#include "log/TamblinLog.h"

// Default visibility keeps these symbols exported even when the library is built with hidden
// visibility.
#define TAMBLIN_EXPORT __attribute__((visibility("default")))

extern "C" const char g_szTamblinVersion[];

namespace {
constexpr RV_UINT32 kFrameVersion = 0x01000001;
constexpr RV_UINT32 kDllVersion = 1;
constexpr RV_UINT32 kDllType = 0;
constexpr char kLoggerName[] = "VEZiz";
}  // namespace

extern "C" {

// A class becomes creatable by having a row here. CPDllCreateComponent2 looks rows up by class id
// and never by the name, and skips a row without a class id or creator.
TAMBLIN_EXPORT ComponentObject g_ComponentTemplates[] = {
    {"Tamblin2", &CLSID_Tamblin2, nullptr, &CWTamblin::CreateInstance},
};
// Derived from the array, so a new row is counted without touching this line; with the single row
// above it is 1.
TAMBLIN_EXPORT int g_cComponentTemplates = sizeof(g_ComponentTemplates) / sizeof(g_ComponentTemplates[0]);

// Finds the creator for the class id, builds the object and asks it for riid. Until that query
// runs, *ppv is not written, so callers must rely on the result code.
TAMBLIN_EXPORT HRESULT CPDllCreateComponent2(REFCLSID rClsID, REFIID riid, IUnknown* pUnkOuter,
                                             IComponentFactory* pFactory, void** ppv, ComponentObject* pObjs,
                                             RV_INT32 nCount) {
    if (ppv == nullptr) return E_POINTER;
    const ComponentObject* found = nullptr;
    // The first matching row wins. A null table or a count of 0 skips the loop and ends in E_FAIL.
    for (RV_INT32 i = 0; pObjs != nullptr && i < nCount; ++i) {
        if (pObjs[i].m_ClsID != nullptr && pObjs[i].m_lpfnNew != nullptr && *pObjs[i].m_ClsID == rClsID) {
            found = &pObjs[i];
            break;
        }
    }
    if (found == nullptr) return E_FAIL;
    // Starts as a failure, so a creator that returns null without setting it yields E_FAIL; null
    // together with a success code becomes E_OUTOFMEMORY.
    int hr = E_FAIL;
    INonDelegatingUnknown* object = found->m_lpfnNew(pUnkOuter, pFactory, &hr);
    if (object == nullptr) return FAILED(hr) ? hr : E_OUTOFMEMORY;
    if (FAILED(hr)) {
        // The creator hands out the face its object is deleted through.
        object->NonDelegatingAddRef();
        object->NonDelegatingRelease();
        return hr;
    }
    // This temporary reference keeps the object alive during the query. After a successful query
    // only the caller's reference remains.
    object->NonDelegatingAddRef();
    hr = object->NonDelegatingQueryInterface(riid, ppv);
    // The object dies here when the query failed.
    object->NonDelegatingRelease();
    return hr;
}

TAMBLIN_EXPORT HRESULT CPDllCreateComponent(REFCLSID rClsID, REFIID riid, IUnknown* pUnkOuter,
                                            IComponentFactory* pFactory, void** ppv) {
    return CPDllCreateComponent2(rClsID, riid, pUnkOuter, pFactory, ppv, g_ComponentTemplates, g_cComponentTemplates);
}

// S_FALSE is also a success code, so callers must compare with S_OK and not use SUCCEEDED.
TAMBLIN_EXPORT HRESULT CPDllCanUnloadNow() { return CFrameBaseObject::ObjectsActive() == 0 ? S_OK : S_FALSE; }

TAMBLIN_EXPORT HRESULT WDllGetInfo(RV_UINT32* pdwFrameVersion, RV_UINT32* pdwDllVersion, RV_UINT32* pdwDllType) {
    if (pdwFrameVersion != nullptr) *pdwFrameVersion = kFrameVersion;
    if (pdwDllVersion != nullptr) *pdwDllVersion = kDllVersion;
    if (pdwDllType != nullptr) *pdwDllType = kDllType;
    return S_OK;
}

// Hands out the library's own table, not a copy; either pointer may be null.
TAMBLIN_EXPORT HRESULT WDllGetComponentObject(ComponentObject** ppObject, RV_UINT32* pdwCount) {
    if (ppObject != nullptr) *ppObject = g_ComponentTemplates;
    if (pdwCount != nullptr) *pdwCount = static_cast<RV_UINT32>(g_cComponentTemplates);
    return S_OK;
}

TAMBLIN_EXPORT HRESULT WDllCanUnloadNow() {
    HRESULT hr = CPDllCanUnloadNow();
    if (hr == S_OK) {
        // The sink is detached before the logger is released, so no later log line is sent to a
        // released logger.
        tamblin::SetLogSink(nullptr);
        FWReleaseRVLogger();
    }
    return hr;
}

// The logger and sink are set up first so that the creation line below reaches the log.
TAMBLIN_EXPORT HRESULT WDllCreateComponent(REFCLSID rClsID, REFIID riid, IUnknown* pUnkOuter,
                                           IComponentFactory* pFactory, void** ppv) {
    // Fails harmlessly once the logger is open.
    FWInitRVLogger(pFactory, kLoggerName, VeRazizud::LOG_TO_FILE);
    tamblin::SetLogSink(&VeRazizud::WriteTraceLine);
    tamblin::TamblinLog("Create Tamblin Component,Version = %s.\n", g_szTamblinVersion);
    return CPDllCreateComponent2(rClsID, riid, pUnkOuter, pFactory, ppv, g_ComponentTemplates, g_cComponentTemplates);
}

TAMBLIN_EXPORT HRESULT CVDll(ComponentDll* pDll) {
    if (pDll == nullptr) return E_POINTER;
    // A different size means the caller's table has another layout, so it is refused before any
    // entry is written.
    if (pDll->dwSize != COMPONENT_DLL_SIZE) return E_FAIL;
    pDll->DllGetInfo = WDllGetInfo;
    pDll->DllGetComponentObject = WDllGetComponentObject;
    pDll->DllCanUnloadNow = WDllCanUnloadNow;
    pDll->DllCreateComponent = WDllCreateComponent;
    return S_OK;
}

}  // extern "C"
