#pragma once
// The shared body of a media stand-in library's entry points: creating an
// object from the library's template table, and binding the media log to
// the framework's log centre under the library's logger name.
#include "ComponentDll.h"
#include "IComponentFactory.h"
#include "INonDelegatingUnknown.h"

namespace mediastandin {

// Creates the template whose class id matches and queries riid on it. The
// creation reference is dropped, so the object dies when the query fails.
HRESULT CreateFromTable(const ComponentObject* objects, size_t count, REFCLSID clsid, REFIID riid, IUnknown* outer,
                        IComponentFactory* factory, void** ppv);

// Routes MediaLog lines to the named framework logger (trace level); harmless
// when already bound or when the factory has no log centre.
void BindFrameworkLog(IComponentFactory* factory, const char* logger);
// Drops the logger; lines go to standard error again.
void UnbindFrameworkLog();

// The entry table of a library with one component class: Object (created
// with one reference, never aggregated) of class id *Clsid, unloadable while
// LiveCount() is 0, logging under Logger. The library's CVDll calls Fill.
template <class Object, const CLSID* Clsid, int (*LiveCount)(), const char* Logger>
struct ComponentLibraryEntries {
    static INonDelegatingUnknown* New(IUnknown* outer, IComponentFactory*, int* hr) {
        if (outer) {
            if (hr) *hr = CLASS_E_NOAGGREGATION;
            return nullptr;
        }
        if (hr) *hr = S_OK;
        return new Object();
    }
    static HRESULT GetInfo(RV_UINT32* frame_version, RV_UINT32* dll_version, RV_UINT32* dll_type) {
        if (frame_version) *frame_version = 1;
        if (dll_version) *dll_version = 1;
        if (dll_type) *dll_type = 0;
        return S_OK;
    }
    static HRESULT GetComponentObject(ComponentObject** objects, RV_UINT32* count) {
        if (objects) *objects = s_objects;
        if (count) *count = 1;
        return S_OK;
    }
    static HRESULT CanUnloadNow() {
        if (LiveCount() != 0) return S_FALSE;
        UnbindFrameworkLog();
        return S_OK;
    }
    static HRESULT CreateComponent(REFCLSID clsid, REFIID riid, IUnknown* outer, IComponentFactory* factory,
                                   void** ppv) {
        BindFrameworkLog(factory, Logger);
        return CreateFromTable(s_objects, 1, clsid, riid, outer, factory, ppv);
    }
    static HRESULT Fill(ComponentDll* dll) {
        if (!dll) return E_POINTER;
        if (dll->dwSize != COMPONENT_DLL_SIZE) return E_FAIL;
        dll->DllGetInfo = &GetInfo;
        dll->DllGetComponentObject = &GetComponentObject;
        dll->DllCanUnloadNow = &CanUnloadNow;
        dll->DllCreateComponent = &CreateComponent;
        return S_OK;
    }

    static inline ComponentObject s_objects[1] = {{Logger, Clsid, nullptr, &New}};
};

}  // namespace mediastandin
