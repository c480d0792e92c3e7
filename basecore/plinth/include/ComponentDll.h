#pragma once
// Entry tables exchanged through the single exported function `CVDll`.
//
// A component library's `CVDll(ComponentDll*)` fills ComponentDll (40 bytes);
// the framework core's `CVDll(ComponentCoreDll*)` fills ComponentCoreDll
// (64 bytes), whose first five fields have the same layout. In both cases the
// caller zeroes the table and sets dwSize before the call.
#include <cstddef>

#include "INonDelegatingUnknown.h"
#include "wbaselib/unknwn.h"

struct IComponentFactory;

// One component template of a library.
struct ComponentObject {
    const char* m_Name;
    const CLSID* m_ClsID;
    const GUID* m_CategoryID;  // may be null
    // Makes a new object and returns its non-delegating face, or null; a
    // failure code goes to *phr.
    INonDelegatingUnknown* (*m_lpfnNew)(IUnknown* pUnkOuter, IComponentFactory* pFactory, int* phr);
};

typedef HRESULT (*PFN_DllGetInfo)(RV_UINT32* pdwFrameVersion, RV_UINT32* pdwDllVersion, RV_UINT32* pdwDllType);
// Hands out the library's template table and its length (each when not null).
typedef HRESULT (*PFN_DllGetComponentObject)(ComponentObject** ppObject, RV_UINT32* pdwCount);
// S_OK when no object of the library is alive, S_FALSE otherwise.
typedef HRESULT (*PFN_DllCanUnloadNow)();
typedef HRESULT (*PFN_DllCreateComponent)(REFCLSID rClsID, REFIID riid, IUnknown* pUnkOuter,
                                          IComponentFactory* pFactory, void** ppv);
// Component path list: directories separated by ';'. An empty log path means none.
typedef HRESULT (*PFN_DllInitFrameWork)(BOOL bRunServer, const WCHAR* wszComponentPath, const WCHAR* wszLogPath);
typedef HRESULT (*PFN_DllReleaseFrameWork)();
typedef HRESULT (*PFN_DllGetInterface)(REFIID riid, void** ppv);

constexpr RV_UINT32 COMPONENT_DLL_SIZE = 40;
constexpr RV_UINT32 COMPONENT_CORE_DLL_SIZE = 64;

// Filled by a component library for the core.
struct ComponentDll {
    RV_UINT32 dwSize;
    PFN_DllGetInfo DllGetInfo;
    PFN_DllGetComponentObject DllGetComponentObject;
    PFN_DllCanUnloadNow DllCanUnloadNow;
    PFN_DllCreateComponent DllCreateComponent;
};

// Filled by the framework core for the program.
struct ComponentCoreDll {
    RV_UINT32 dwSize;
    PFN_DllGetInfo DllGetInfo;
    PFN_DllGetComponentObject DllGetComponentObject;
    PFN_DllCanUnloadNow DllCanUnloadNow;
    PFN_DllCreateComponent DllCreateComponent;
    PFN_DllInitFrameWork DllInitFrameWork;
    PFN_DllReleaseFrameWork DllReleaseFrameWork;
    PFN_DllGetInterface DllGetInterface;
};

static_assert(sizeof(ComponentDll) == COMPONENT_DLL_SIZE, "ComponentDll is 40 bytes");
static_assert(sizeof(ComponentCoreDll) == COMPONENT_CORE_DLL_SIZE, "ComponentCoreDll is 64 bytes");
static_assert(offsetof(ComponentCoreDll, DllGetInfo) == 8, "layout shared with the core");
static_assert(offsetof(ComponentCoreDll, DllCreateComponent) == 32, "layout shared with the core");
static_assert(offsetof(ComponentCoreDll, DllInitFrameWork) == 40, "layout shared with the core");
static_assert(offsetof(ComponentCoreDll, DllGetInterface) == 56, "layout shared with the core");

typedef HRESULT (*PFN_ComponentCVDll)(ComponentDll* pDll);
typedef HRESULT (*PFN_CoreCVDll)(ComponentCoreDll* pDll);

// The exported name of both entries.
constexpr const char CVDLL_ENTRY_NAME[] = "CVDll";
