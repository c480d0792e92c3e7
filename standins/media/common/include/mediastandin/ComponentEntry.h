#pragma once
// What a media stand-in library adds to the shared entry points: the media
// log bound to the framework's log centre under the library's logger name.
#include "IComponentFactory.h"

namespace mediastandin {

// Routes MediaLog lines to the named framework logger (trace level); harmless
// when already bound or when the factory has no log centre.
void BindFrameworkLog(IComponentFactory* factory, const char* logger);
// Drops the logger; lines go to standard error again.
void UnbindFrameworkLog();

// Hooks for STANDIN_COMPONENT_ENTRIES_WITH_HOOKS: the log is bound at each
// creation and dropped when the library may unload.
template <const char* Logger>
struct FrameworkLogHooks {
    static void Creating(IComponentFactory* factory) { BindFrameworkLog(factory, Logger); }
    static void Unloadable() { UnbindFrameworkLog(); }
};

}  // namespace mediastandin
