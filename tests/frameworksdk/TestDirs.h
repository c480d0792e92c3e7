#pragma once
// Temporary directories, file copies and loaded-library checks for tests that
// place framework cores and component libraries on disk.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "wbaselib/WFileUtil.h"

namespace testdirs {

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/corvana-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_path = made != nullptr ? made : "";
    }
    ~TempDir() {
        if (!m_path.empty()) WBASELIB::WRemoveDirectoryEx(m_path.c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline bool CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    out << in.rdbuf();
    return static_cast<bool>(out);
}

// True while the library at `path` is mapped into the process.
inline bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

// A symbol of a library that is loaded already; null when it is not loaded.
template <class T>
T LoadedSymbol(const std::string& path, const char* name) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    void* symbol = dlsym(handle, name);
    dlclose(handle);
    return reinterpret_cast<T>(symbol);
}

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline mode_t ModeOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Changes the current directory for the scope.
class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& dir) {
        char* old = getcwd(nullptr, 0);
        if (old != nullptr) {
            m_old = old;
            std::free(old);
        }
        m_ok = chdir(dir.c_str()) == 0;
    }
    ~ScopedChdir() {
        if (!m_old.empty() && chdir(m_old.c_str()) != 0) std::abort();
    }
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;
    bool Ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

}  // namespace testdirs
