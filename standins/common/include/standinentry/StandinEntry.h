#pragma once
// The entry points of a stand-in component library: CVDll filling its table,
// and the same four entries exported by name, over the library's class table
// and its count of live objects. A library states its table once:
//
//   namespace {
//   ComponentObject g_classes[] = {
//       {"PumpFactory", &CLSID_PumpFactory, nullptr, &standinentry::New<pumpfactory::PumpFactory>},
//   };
//   }  // namespace
//   STANDIN_COMPONENT_ENTRIES(g_classes, pumpfactory::PumpFactory::LiveObjectCount)
//
// in exactly one of its sources. Build the library with hidden visibility:
// only these entries (and the library's own test seams) leave it.
#include <cstddef>

#include "ComponentLibrary.h"
#include "IComponentFactory.h"
#include "INonDelegatingUnknown.h"

#define STANDIN_ENTRY_EXPORT __attribute__((visibility("default")))

namespace standinentry {

// Creators for a class-table row: Object is never aggregated and is handed
// out with its one creation reference.
template <class Object>
INonDelegatingUnknown* New(IUnknown* outer, IComponentFactory*, int* hr) {
    if (outer) {
        if (hr) *hr = CLASS_E_NOAGGREGATION;
        return nullptr;
    }
    if (hr) *hr = S_OK;
    return new Object();
}

// The same for an Object made with the creating factory.
template <class Object>
INonDelegatingUnknown* NewWithFactory(IUnknown* outer, IComponentFactory* factory, int* hr) {
    if (outer) {
        if (hr) *hr = CLASS_E_NOAGGREGATION;
        return nullptr;
    }
    if (hr) *hr = S_OK;
    return new Object(factory);
}

// What a library may add around its entries: Creating runs before every
// creation, Unloadable when the core asks and no object is alive.
struct NoHooks {
    static void Creating(IComponentFactory*) {}
    static void Unloadable() {}
};

inline HRESULT GetInfo(RV_UINT32* frame_version, RV_UINT32* dll_version, RV_UINT32* dll_type) {
    if (frame_version) *frame_version = 1;
    if (dll_version) *dll_version = 1;
    if (dll_type) *dll_type = 0;
    return S_OK;
}

template <size_t N>
HRESULT GetClasses(ComponentObject (&classes)[N], ComponentObject** objects, RV_UINT32* count) {
    if (objects) *objects = classes;
    if (count) *count = static_cast<RV_UINT32>(N);
    return S_OK;
}

template <class Hooks>
HRESULT CanUnloadNow(int live_objects) {
    if (live_objects != 0) return S_FALSE;
    Hooks::Unloadable();
    return S_OK;
}

// Creates the row whose class id matches and queries riid on it. The creation
// reference is dropped, so the object dies when the query fails.
template <size_t N>
HRESULT Create(const ComponentObject (&classes)[N], REFCLSID clsid, REFIID riid, IUnknown* outer,
               IComponentFactory* factory, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (const ComponentObject& row : classes) {
        if (!row.m_ClsID || *row.m_ClsID != clsid || !row.m_lpfnNew) continue;
        int hr = S_OK;
        INonDelegatingUnknown* object = row.m_lpfnNew(outer, factory, &hr);
        if (!object) return FAILED(hr) ? hr : E_OUTOFMEMORY;
        hr = object->NonDelegatingQueryInterface(riid, ppv);
        object->NonDelegatingRelease();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The body of CVDll: the library's named entries into the core's table.
inline HRESULT Fill(ComponentDll* dll) {
    if (!dll) return E_POINTER;
    if (dll->dwSize != COMPONENT_DLL_SIZE) return E_FAIL;
    dll->DllGetInfo = &WDllGetInfo;
    dll->DllGetComponentObject = &WDllGetComponentObject;
    dll->DllCanUnloadNow = &WDllCanUnloadNow;
    dll->DllCreateComponent = &WDllCreateComponent;
    return S_OK;
}

}  // namespace standinentry

// The five exported entries of a library whose classes are the array CLASSES
// (of ComponentObject) and whose objects alive are counted by LIVE_OBJECTS
// (int (), any object alive keeps the library loaded); HOOKS as NoHooks.
#define STANDIN_COMPONENT_ENTRIES_WITH_HOOKS(CLASSES, LIVE_OBJECTS, HOOKS)                             \
    extern "C" {                                                                                       \
    STANDIN_ENTRY_EXPORT HRESULT WDllGetInfo(RV_UINT32* frame, RV_UINT32* dll, RV_UINT32* type) {      \
        return standinentry::GetInfo(frame, dll, type);                                                \
    }                                                                                                  \
    STANDIN_ENTRY_EXPORT HRESULT WDllGetComponentObject(ComponentObject** objects, RV_UINT32* count) { \
        return standinentry::GetClasses(CLASSES, objects, count);                                      \
    }                                                                                                  \
    STANDIN_ENTRY_EXPORT HRESULT WDllCanUnloadNow() {                                                  \
        return standinentry::CanUnloadNow<HOOKS>(static_cast<int>((LIVE_OBJECTS)()));                  \
    }                                                                                                  \
    STANDIN_ENTRY_EXPORT HRESULT WDllCreateComponent(REFCLSID clsid, REFIID riid, IUnknown* outer,     \
                                                     IComponentFactory* factory, void** ppv) {         \
        HOOKS::Creating(factory);                                                                      \
        return standinentry::Create(CLASSES, clsid, riid, outer, factory, ppv);                        \
    }                                                                                                  \
    STANDIN_ENTRY_EXPORT HRESULT CVDll(ComponentDll* dll) { return standinentry::Fill(dll); }          \
    }

#define STANDIN_COMPONENT_ENTRIES(CLASSES, LIVE_OBJECTS) \
    STANDIN_COMPONENT_ENTRIES_WITH_HOOKS(CLASSES, LIVE_OBJECTS, standinentry::NoHooks)
