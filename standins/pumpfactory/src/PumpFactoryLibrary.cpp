// The component-library face of the pump factory: the entry CVDll and the
// table the framework core creates the factory through.
#include "ComponentLibrary.h"
#include "pumpfactory/PumpFactory.h"

#define PUMPFACTORY_EXPORT __attribute__((visibility("default")))

namespace {

constexpr RV_UINT32 kFrameVersion = 1;
constexpr RV_UINT32 kDllVersion = 1;
constexpr RV_UINT32 kDllType = 0;

INonDelegatingUnknown* NewPumpFactory(IUnknown* outer, IComponentFactory*, int* hr) {
    if (outer) {
        if (hr) *hr = CLASS_E_NOAGGREGATION;
        return nullptr;
    }
    if (hr) *hr = S_OK;
    return new pumpfactory::PumpFactory();
}

ComponentObject g_objects[] = {
    {"PumpFactory", &CLSID_PumpFactory, nullptr, &NewPumpFactory},
};

}  // namespace

extern "C" {

PUMPFACTORY_EXPORT HRESULT WDllGetInfo(RV_UINT32* pdwFrameVersion, RV_UINT32* pdwDllVersion, RV_UINT32* pdwDllType) {
    if (pdwFrameVersion) *pdwFrameVersion = kFrameVersion;
    if (pdwDllVersion) *pdwDllVersion = kDllVersion;
    if (pdwDllType) *pdwDllType = kDllType;
    return S_OK;
}

PUMPFACTORY_EXPORT HRESULT WDllGetComponentObject(ComponentObject** ppObject, RV_UINT32* pdwCount) {
    if (ppObject) *ppObject = g_objects;
    if (pdwCount) *pdwCount = sizeof(g_objects) / sizeof(g_objects[0]);
    return S_OK;
}

PUMPFACTORY_EXPORT HRESULT WDllCanUnloadNow() { return pumpfactory::PumpFactory::LiveObjectCount() == 0 ? S_OK : S_FALSE; }

PUMPFACTORY_EXPORT HRESULT WDllCreateComponent(REFCLSID rClsID, REFIID riid, IUnknown* pUnkOuter,
                                               IComponentFactory* pFactory, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (rClsID != CLSID_PumpFactory) return CLASS_E_CLASSNOTAVAILABLE;
    int hr = S_OK;
    INonDelegatingUnknown* object = NewPumpFactory(pUnkOuter, pFactory, &hr);
    if (!object) return hr;
    hr = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();  // the creation reference; *ppv holds its own
    return hr;
}

PUMPFACTORY_EXPORT HRESULT CVDll(ComponentDll* pDll) {
    if (!pDll) return E_POINTER;
    if (pDll->dwSize != COMPONENT_DLL_SIZE) return E_FAIL;
    pDll->DllGetInfo = &WDllGetInfo;
    pDll->DllGetComponentObject = &WDllGetComponentObject;
    pDll->DllCanUnloadNow = &WDllCanUnloadNow;
    pDll->DllCreateComponent = &WDllCreateComponent;
    return S_OK;
}

}  // extern "C"
