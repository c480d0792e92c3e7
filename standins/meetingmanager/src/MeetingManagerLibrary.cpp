// The component-library face of the meeting manager stand-in: the entry CVDll,
// the table the framework core creates it through, and the live-object count
// for tests.
#include "ComponentLibrary.h"
#include "MeetingManager.h"

#define MEETINGMANAGER_EXPORT __attribute__((visibility("default")))

namespace {

constexpr RV_UINT32 kFrameVersion = 1;
constexpr RV_UINT32 kDllVersion = 1;
constexpr RV_UINT32 kDllType = 0;

INonDelegatingUnknown* NewMeetingManager(IUnknown* outer, IComponentFactory*, int* hr) {
    if (outer) {
        if (hr) *hr = CLASS_E_NOAGGREGATION;
        return nullptr;
    }
    if (hr) *hr = S_OK;
    return new meetingmanager::MeetingManager();
}

ComponentObject g_objects[] = {
    {"MeetingManager", &CLSID_MeetingManager, nullptr, &NewMeetingManager},
};

}  // namespace

extern "C" {

MEETINGMANAGER_EXPORT HRESULT WDllGetInfo(RV_UINT32* pdwFrameVersion, RV_UINT32* pdwDllVersion, RV_UINT32* pdwDllType) {
    if (pdwFrameVersion) *pdwFrameVersion = kFrameVersion;
    if (pdwDllVersion) *pdwDllVersion = kDllVersion;
    if (pdwDllType) *pdwDllType = kDllType;
    return S_OK;
}

MEETINGMANAGER_EXPORT HRESULT WDllGetComponentObject(ComponentObject** ppObject, RV_UINT32* pdwCount) {
    if (ppObject) *ppObject = g_objects;
    if (pdwCount) *pdwCount = sizeof(g_objects) / sizeof(g_objects[0]);
    return S_OK;
}

MEETINGMANAGER_EXPORT HRESULT WDllCanUnloadNow() { return meetingmanager::MeetingManager::LiveObjectCount() == 0 ? S_OK : S_FALSE; }

MEETINGMANAGER_EXPORT HRESULT WDllCreateComponent(REFCLSID rClsID, REFIID riid, IUnknown* pUnkOuter,
                                              IComponentFactory* pFactory, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (rClsID != CLSID_MeetingManager) return CLASS_E_CLASSNOTAVAILABLE;
    int hr = S_OK;
    INonDelegatingUnknown* object = NewMeetingManager(pUnkOuter, pFactory, &hr);
    if (!object) return hr;
    hr = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();  // the creation reference; *ppv holds its own
    return hr;
}

MEETINGMANAGER_EXPORT HRESULT CVDll(ComponentDll* pDll) {
    if (!pDll) return E_POINTER;
    if (pDll->dwSize != COMPONENT_DLL_SIZE) return E_FAIL;
    pDll->DllGetInfo = &WDllGetInfo;
    pDll->DllGetComponentObject = &WDllGetComponentObject;
    pDll->DllCanUnloadNow = &WDllCanUnloadNow;
    pDll->DllCreateComponent = &WDllCreateComponent;
    return S_OK;
}

// Test seam: meeting managers alive in the process.
MEETINGMANAGER_EXPORT int StandinMeetingManagerLiveObjects() { return meetingmanager::MeetingManager::LiveObjectCount(); }

}  // extern "C"

// Test seam: meeting managers freed after Stop and then UnInit.
extern "C" MEETINGMANAGER_EXPORT int StandinMeetingManagerOrderlyShutdowns() {
    return meetingmanager::MeetingManager::OrderlyShutdownCount();
}
