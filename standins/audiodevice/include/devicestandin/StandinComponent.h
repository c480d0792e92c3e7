#pragma once
// What the device stand-in libraries share: the reference count and the
// library's count of live objects, and the component-library entry points
// (CVDll and its table) over one creator per class.
#include <atomic>

#include "ComponentLibrary.h"
#include "INonDelegatingUnknown.h"

#define DEVICE_STANDIN_EXPORT __attribute__((visibility("default")))

namespace devicestandin {

// Objects of this library alive in the process (each library has its own
// copy: the symbols stay hidden).
inline std::atomic<int>& LiveObjects() {
    static std::atomic<int> count{0};
    return count;
}

// A component object that is never aggregated: created with one reference,
// freed by its last release. Derived classes answer QueryInterface.
class StandinObject : public INonDelegatingUnknown {
public:
    StandinObject() { LiveObjects().fetch_add(1); }
    StandinObject(const StandinObject&) = delete;
    StandinObject& operator=(const StandinObject&) = delete;

    ULONG NonDelegatingAddRef() override { return ++m_refs; }
    ULONG NonDelegatingRelease() override {
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~StandinObject() { LiveObjects().fetch_sub(1); }

private:
    std::atomic<ULONG> m_refs{1};
};

// Hands out iface with one more reference.
template <class I>
HRESULT Answer(I* iface, void** ppv) {
    iface->AddRef();
    *ppv = iface;
    return S_OK;
}

typedef StandinObject* (*StandinCreator)(IComponentFactory* factory);

// The body of WDllCreateComponent for a library of one class.
inline HRESULT CreateStandin(REFCLSID wanted, REFCLSID clsid, REFIID riid, IUnknown* outer, IComponentFactory* factory,
                             void** ppv, StandinCreator creator) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == wanted)) return CLASS_E_CLASSNOTAVAILABLE;
    if (outer) return CLASS_E_NOAGGREGATION;
    StandinObject* object = creator(factory);
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();  // the creation reference; *ppv holds its own
    return hr;
}

}  // namespace devicestandin

// The four entries and CVDll of a library whose one class is CLSID, made by
// CREATOR (StandinCreator). Objects alive keep the library from unloading.
#define DEVICE_STANDIN_LIBRARY(NAME, CLSID, CREATOR)                                                                 \
    namespace {                                                                                                      \
    INonDelegatingUnknown* NewStandinObject(IUnknown* outer, IComponentFactory* factory, int* hr) {                  \
        if (outer) {                                                                                                 \
            if (hr) *hr = CLASS_E_NOAGGREGATION;                                                                     \
            return nullptr;                                                                                          \
        }                                                                                                            \
        if (hr) *hr = S_OK;                                                                                          \
        return CREATOR(factory);                                                                                     \
    }                                                                                                                \
    ComponentObject g_standin_objects[] = {{NAME, &CLSID, nullptr, &NewStandinObject}};                              \
    }                                                                                                                \
    extern "C" {                                                                                                     \
    DEVICE_STANDIN_EXPORT HRESULT WDllGetInfo(RV_UINT32* frame, RV_UINT32* dll, RV_UINT32* type) {                   \
        if (frame) *frame = 1;                                                                                       \
        if (dll) *dll = 1;                                                                                           \
        if (type) *type = 0;                                                                                         \
        return S_OK;                                                                                                 \
    }                                                                                                                \
    DEVICE_STANDIN_EXPORT HRESULT WDllGetComponentObject(ComponentObject** objects, RV_UINT32* count) {              \
        if (objects) *objects = g_standin_objects;                                                                   \
        if (count) *count = 1;                                                                                       \
        return S_OK;                                                                                                 \
    }                                                                                                                \
    DEVICE_STANDIN_EXPORT HRESULT WDllCanUnloadNow() {                                                               \
        return devicestandin::LiveObjects().load() == 0 ? S_OK : S_FALSE;                                            \
    }                                                                                                                \
    DEVICE_STANDIN_EXPORT HRESULT WDllCreateComponent(REFCLSID clsid, REFIID riid, IUnknown* outer,                  \
                                                      IComponentFactory* factory, void** ppv) {                      \
        return devicestandin::CreateStandin(CLSID, clsid, riid, outer, factory, ppv, &CREATOR);                      \
    }                                                                                                                \
    DEVICE_STANDIN_EXPORT int StandinLiveObjects() { return devicestandin::LiveObjects().load(); }                   \
    DEVICE_STANDIN_EXPORT HRESULT CVDll(ComponentDll* table) {                                                       \
        if (!table) return E_POINTER;                                                                                \
        if (table->dwSize != COMPONENT_DLL_SIZE) return E_FAIL;                                                      \
        table->DllGetInfo = &WDllGetInfo;                                                                            \
        table->DllGetComponentObject = &WDllGetComponentObject;                                                      \
        table->DllCanUnloadNow = &WDllCanUnloadNow;                                                                  \
        table->DllCreateComponent = &WDllCreateComponent;                                                            \
        return S_OK;                                                                                                 \
    }                                                                                                                \
    }
