#pragma once
// Finding, loading and initialising the framework core libplinth64.so, and
// releasing it. Called once at start-up and once at shut-down, on the thread
// that starts and ends the program.
#include "IComponentFactory.h"
#include "wbaselib/wintypes.h"

// The core file looked for in each directory.
constexpr const char FRAMEWORK_CORE_FILE_NAME[] = "libplinth64.so";

extern "C" {

// Looks for the core in the executable's directory, then in the component
// path (one or more absolute directories separated by ';'; relative entries
// are never searched, so the current directory is never searched either).
// The first directory whose core loads, fills its table, initialises and hands
// out its factory wins: *pFrameWork is the factory with one reference for the
// caller. A log path that does not exist is passed to the core as empty.
// When the core is already loaded, *pFrameWork is the factory it gave, with a
// new reference, and the result is S_OK. E_POINTER for a null out pointer;
// E_FAIL when no directory holds a core; otherwise the last directory's code.
// A failed start leaves nothing loaded.
HRESULT FWInitFrameWorkFromPath(BOOL bRunServer, const WCHAR* wszComponentPath, const WCHAR* wszLogPath,
                                IComponentFactory** pFrameWork);

// FWInitFrameWorkFromPath without a component path; the name is not used.
HRESULT FWInitFrameWorkFromEnv(BOOL bRunServer, const WCHAR* wszEnvName, const WCHAR* wszLogPath,
                               IComponentFactory** pFrameWork);

// Drops the bootstrap's own reference on the factory, releases the framework
// and unloads the core. S_OK, also when nothing is loaded. Interfaces of the
// framework that callers still hold are dead afterwards.
HRESULT FWReleaseFrameWork();

}  // extern "C"

// Test seam: the directory searched in place of the executable's (absolute;
// a trailing '/' is added when missing); null restores the executable's own.
void FWSetExecutableDirectoryForTest(const char* szDirectory);
