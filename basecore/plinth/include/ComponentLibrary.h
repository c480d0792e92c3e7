#pragma once
// What a component library exports for the framework core. A library defines
// these; the core looks up "CVDll" by name and reaches the rest through the
// table it fills. Not for the core's own sources (its CVDll fills the larger
// ComponentCoreDll).
#include "ComponentDll.h"

extern "C" {
// E_POINTER for null, E_FAIL when dwSize is not COMPONENT_DLL_SIZE (table
// untouched), else fills the four entries and returns S_OK.
HRESULT CVDll(ComponentDll* pDll);

HRESULT WDllGetInfo(RV_UINT32* pdwFrameVersion, RV_UINT32* pdwDllVersion, RV_UINT32* pdwDllType);
HRESULT WDllGetComponentObject(ComponentObject** ppObject, RV_UINT32* pdwCount);
HRESULT WDllCanUnloadNow();
HRESULT WDllCreateComponent(REFCLSID rClsID, REFIID riid, IUnknown* pUnkOuter, IComponentFactory* pFactory, void** ppv);
}
