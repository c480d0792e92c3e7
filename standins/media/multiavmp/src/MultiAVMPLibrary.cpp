// The component-library face of the media processor: the entry CVDll and the
// table the framework core creates it through.
#include "ComponentLibrary.h"
#include "MultiAVMP.h"
#include "mediastandin/ComponentEntry.h"

#define AVMP_EXPORT __attribute__((visibility("default")))

namespace {

INonDelegatingUnknown* NewMultiAVMP(IUnknown* outer, IComponentFactory*, int* hr) {
    if (outer) {
        if (hr) *hr = CLASS_E_NOAGGREGATION;
        return nullptr;
    }
    if (hr) *hr = S_OK;
    return new avmpstandin::MultiAVMP();
}

ComponentObject g_objects[] = {
    {"MultiAVMP", &CLSID_MultiAVMP, nullptr, &NewMultiAVMP},
};

}  // namespace

extern "C" {

AVMP_EXPORT HRESULT WDllGetInfo(RV_UINT32* pdwFrameVersion, RV_UINT32* pdwDllVersion, RV_UINT32* pdwDllType) {
    if (pdwFrameVersion) *pdwFrameVersion = 1;
    if (pdwDllVersion) *pdwDllVersion = 1;
    if (pdwDllType) *pdwDllType = 0;
    return S_OK;
}

AVMP_EXPORT HRESULT WDllGetComponentObject(ComponentObject** ppObject, RV_UINT32* pdwCount) {
    if (ppObject) *ppObject = g_objects;
    if (pdwCount) *pdwCount = sizeof(g_objects) / sizeof(g_objects[0]);
    return S_OK;
}

AVMP_EXPORT HRESULT WDllCanUnloadNow() {
    if (avmpstandin::MultiAVMP::LiveObjectCount() != 0) return S_FALSE;
    mediastandin::UnbindFrameworkLog();
    return S_OK;
}

AVMP_EXPORT HRESULT WDllCreateComponent(REFCLSID rClsID, REFIID riid, IUnknown* pUnkOuter,
                                          IComponentFactory* pFactory, void** ppv) {
    mediastandin::BindFrameworkLog(pFactory, "MultiAVMP");
    return mediastandin::CreateFromTable(g_objects, sizeof(g_objects) / sizeof(g_objects[0]), rClsID, riid,
                                         pUnkOuter, pFactory, ppv);
}

AVMP_EXPORT HRESULT CVDll(ComponentDll* pDll) {
    if (!pDll) return E_POINTER;
    if (pDll->dwSize != COMPONENT_DLL_SIZE) return E_FAIL;
    pDll->DllGetInfo = &WDllGetInfo;
    pDll->DllGetComponentObject = &WDllGetComponentObject;
    pDll->DllCanUnloadNow = &WDllCanUnloadNow;
    pDll->DllCreateComponent = &WDllCreateComponent;
    return S_OK;
}

}  // extern "C"
