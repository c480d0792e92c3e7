#pragma once
// Which component library makes which class: the libraries of a fixed list
// of file names, looked for in the component directories (absolute ones
// only), are loaded on demand and asked for their class ids through their
// CVDll table; components are then made through that table's
// DllCreateComponent. Any thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ComponentDll.h"

namespace plinthstandin {

class ComponentRegistry {
public:
    explicit ComponentRegistry(std::vector<std::string> directories);
    ~ComponentRegistry();
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // Adds a library file name (a plain name, no directory) to look for.
    // False for a name with '/' or one starting with '.'. Kept while the core
    // stays loaded.
    static bool RegisterLibraryName(const char* fileName);

    // CLASS_E_CLASSNOTAVAILABLE when no library offers the class; otherwise
    // the library's result.
    HRESULT Create(REFCLSID clsid, REFIID iid, IUnknown* outer, IComponentFactory* factory, void** ppv);

    // Closes every library that reports no live object; the others stay
    // loaded (their objects still run their code).
    void UnloadAll();

private:
    struct Library;

    Library* FindLibrary(REFCLSID clsid);
    void LoadMissingLibraries();
    std::unique_ptr<Library> Load(const std::string& path);

    std::vector<std::string> m_directories;
    std::mutex m_lock;
    std::vector<std::unique_ptr<Library>> m_libraries;
    std::vector<std::string> m_tried;  // file names already looked for
};

}  // namespace plinthstandin
