#pragma once
// The shared body of a media stand-in library's entry points: creating an
// object from the library's template table, and binding the media log to
// the framework's log centre under the library's logger name.
#include "ComponentDll.h"
#include "IComponentFactory.h"

namespace mediastandin {

// Creates the template whose class id matches and queries riid on it. The
// creation reference is dropped, so the object dies when the query fails.
HRESULT CreateFromTable(const ComponentObject* objects, size_t count, REFCLSID clsid, REFIID riid,
                        IUnknown* outer, IComponentFactory* factory, void** ppv);

// Routes MediaLog lines to the named framework logger (trace level); harmless
// when already bound or when the factory has no log centre.
void BindFrameworkLog(IComponentFactory* factory, const char* logger);
// Drops the logger; lines go to standard error again.
void UnbindFrameworkLog();

}  // namespace mediastandin
