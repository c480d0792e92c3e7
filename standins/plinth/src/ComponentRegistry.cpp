/*
 * Finds the shared library that implements a class id, loading libraries on demand, and makes
 * components through the entry table each one fills in. Create asks FindLibrary, which searches
 * the class lists of loaded libraries and tries further names only on a miss. m_lock guards the
 * loaded and tried lists, while g_namesLock guards the added names.
 */
#include "ComponentRegistry.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace plinthstandin {

namespace {

// The component libraries this core knows; tests and further stand-ins add
// theirs through RegisterLibraryName.
const char* const kKnownLibraries[] = {
    "libTamblin.so",        "libPumpFactory.so", "libWebRequest.so", "libMeetingManager.so",     "libAudioDevice.so",
    "libVideoDevice.so",    "libVncViewer.so",   "libMultiAVMP.so",  "libVideoRenderManager.so", "libMediaGraber.so",
    "libScreenRecorder.so", "libFileManager.so", "libWhiteBoard.so",
};

// Names added while this copy of the core is loaded.
std::mutex g_namesLock;
std::vector<std::string> g_extraNames;

// Returns a copy, so g_namesLock is not held while libraries load. A name added twice, or already
// built in, appears once.
std::vector<std::string> LibraryNames() {
    std::vector<std::string> names(std::begin(kKnownLibraries), std::end(kKnownLibraries));
    std::lock_guard<std::mutex> guard(g_namesLock);
    for (const std::string& name : g_extraNames) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// One loaded library with the class ids it reported. Destroying the record does not close the
// handle, so whoever drops it decides whether to call dlclose.
struct ComponentRegistry::Library {
    std::string path;
    void* handle = nullptr;
    ComponentDll table{};
    std::vector<CLSID> classes;
};

ComponentRegistry::ComponentRegistry(std::vector<std::string> directories) {
    for (std::string& dir : directories) {
        // Dropping empty entries also lets LoadMissingLibraries call path.back() on each
        // directory.
        if (!dir.empty() && dir[0] == '/') m_directories.push_back(std::move(dir));
    }
}

ComponentRegistry::~ComponentRegistry() { UnloadAll(); }

bool ComponentRegistry::RegisterLibraryName(const char* fileName) {
    // Only a bare file name passes, because it is appended to each directory: "libX.so" is taken,
    // "sub/libX.so" and ".libX.so" are not.
    if (fileName == nullptr || *fileName == 0 || fileName[0] == '.' || std::strchr(fileName, '/') != nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> guard(g_namesLock);
    g_extraNames.push_back(fileName);
    return true;
}

std::unique_ptr<ComponentRegistry::Library> ComponentRegistry::Load(const std::string& path) {
    // Local binding: each library keeps its own entry points even though
    // they share their names.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    auto entry = reinterpret_cast<PFN_ComponentCVDll>(dlsym(handle, CVDLL_ENTRY_NAME));
    auto library = std::make_unique<Library>();
    library->path = path;
    library->handle = handle;
    library->table.dwSize = COMPONENT_DLL_SIZE;
    // Both functions checked here are later called without a null test. DllCanUnloadNow may be
    // missing, which UnloadAll allows for.
    if (entry == nullptr || FAILED(entry(&library->table)) || library->table.DllCreateComponent == nullptr ||
        library->table.DllGetComponentObject == nullptr) {
        dlclose(handle);
        return nullptr;
    }
    ComponentObject* objects = nullptr;
    RV_UINT32 count = 0;
    // Without a class list the library stays loaded but matches no class id.
    if (FAILED(library->table.DllGetComponentObject(&objects, &count)) || objects == nullptr) count = 0;
    for (RV_UINT32 i = 0; i < count; ++i) {
        if (objects[i].m_ClsID != nullptr) library->classes.push_back(*objects[i].m_ClsID);
    }
    return library;
}

void ComponentRegistry::LoadMissingLibraries() {
    for (const std::string& name : LibraryNames()) {
        if (std::find(m_tried.begin(), m_tried.end(), name) != m_tried.end()) continue;
        // Recorded before the search, so a name that is missing or fails to load is not tried
        // again until UnloadAll clears the list. Names registered later are still picked up on the
        // next miss.
        m_tried.push_back(name);
        // The first directory that holds the file wins; one copy per name.
        for (const std::string& dir : m_directories) {
            std::string path = dir;
            if (path.back() != '/') path += '/';
            path += name;
            if (!IsRegularFile(path)) continue;
            std::unique_ptr<Library> library = Load(path);
            if (library) m_libraries.push_back(std::move(library));
            // Reached after a failed Load as well, so later directories are not searched for this
            // name.
            break;
        }
    }
}

ComponentRegistry::Library* ComponentRegistry::FindLibrary(REFCLSID clsid) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The first pass looks at what is already loaded. On a miss the untried names are loaded and
    // the second pass searches again; a class still not found gives null.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& library : m_libraries) {
            if (std::find(library->classes.begin(), library->classes.end(), clsid) != library->classes.end()) {
                // The record is held by unique_ptr, so its address stays the same when m_libraries
                // grows after the lock is released.
                return library.get();
            }
        }
        if (pass == 0) LoadMissingLibraries();
    }
    return nullptr;
}

HRESULT ComponentRegistry::Create(REFCLSID clsid, REFIID iid, IUnknown* outer, IComponentFactory* factory, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    Library* library = FindLibrary(clsid);
    if (library == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    // Libraries are only removed by UnloadAll, at the framework's release, so
    // the table stays valid while the component is made outside the lock.
    HRESULT hr = library->table.DllCreateComponent(clsid, iid, outer, factory, ppv);
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

void ComponentRegistry::UnloadAll() {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& library : m_libraries) {
        // A library that offers no DllCanUnloadNow counts as idle and is closed.
        bool idle = library->table.DllCanUnloadNow == nullptr || library->table.DllCanUnloadNow() == S_OK;
        if (idle) dlclose(library->handle);
        // A library with live objects is left mapped on purpose.
    }
    m_libraries.clear();
    m_tried.clear();
}

}  // namespace plinthstandin
