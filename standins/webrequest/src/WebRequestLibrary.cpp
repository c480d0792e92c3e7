// The component-library face of the web request stand-in: the entry CVDll,
// the table the framework core creates it through, and the live-object count
// for tests.
#include "ComponentLibrary.h"
#include "WebRequest.h"

#define WEBREQUEST_EXPORT __attribute__((visibility("default")))

namespace {

constexpr RV_UINT32 kFrameVersion = 1;
constexpr RV_UINT32 kDllVersion = 1;
constexpr RV_UINT32 kDllType = 0;

INonDelegatingUnknown* NewWebRequest(IUnknown* outer, IComponentFactory*, int* hr) {
    if (outer) {
        if (hr) *hr = CLASS_E_NOAGGREGATION;
        return nullptr;
    }
    if (hr) *hr = S_OK;
    return new webrequest::WebRequest();
}

ComponentObject g_objects[] = {
    {"WebRequest", &CLSID_IWebRequest, nullptr, &NewWebRequest},
};

}  // namespace

extern "C" {

WEBREQUEST_EXPORT HRESULT WDllGetInfo(RV_UINT32* pdwFrameVersion, RV_UINT32* pdwDllVersion, RV_UINT32* pdwDllType) {
    if (pdwFrameVersion) *pdwFrameVersion = kFrameVersion;
    if (pdwDllVersion) *pdwDllVersion = kDllVersion;
    if (pdwDllType) *pdwDllType = kDllType;
    return S_OK;
}

WEBREQUEST_EXPORT HRESULT WDllGetComponentObject(ComponentObject** ppObject, RV_UINT32* pdwCount) {
    if (ppObject) *ppObject = g_objects;
    if (pdwCount) *pdwCount = sizeof(g_objects) / sizeof(g_objects[0]);
    return S_OK;
}

WEBREQUEST_EXPORT HRESULT WDllCanUnloadNow() { return webrequest::WebRequest::LiveObjectCount() == 0 ? S_OK : S_FALSE; }

WEBREQUEST_EXPORT HRESULT WDllCreateComponent(REFCLSID rClsID, REFIID riid, IUnknown* pUnkOuter,
                                              IComponentFactory* pFactory, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (rClsID != CLSID_IWebRequest) return CLASS_E_CLASSNOTAVAILABLE;
    int hr = S_OK;
    INonDelegatingUnknown* object = NewWebRequest(pUnkOuter, pFactory, &hr);
    if (!object) return hr;
    hr = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();  // the creation reference; *ppv holds its own
    return hr;
}

WEBREQUEST_EXPORT HRESULT CVDll(ComponentDll* pDll) {
    if (!pDll) return E_POINTER;
    if (pDll->dwSize != COMPONENT_DLL_SIZE) return E_FAIL;
    pDll->DllGetInfo = &WDllGetInfo;
    pDll->DllGetComponentObject = &WDllGetComponentObject;
    pDll->DllCanUnloadNow = &WDllCanUnloadNow;
    pDll->DllCreateComponent = &WDllCreateComponent;
    return S_OK;
}

// Test seam: web request components alive in the process.
WEBREQUEST_EXPORT int StandinWebRequestLiveObjects() { return webrequest::WebRequest::LiveObjectCount(); }

}  // extern "C"
