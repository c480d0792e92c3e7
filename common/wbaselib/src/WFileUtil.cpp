/*
 * Finds the running executable's name and directory through /proc, and creates or deletes
 * directory trees. Creation tries the full path first and climbs to the parents only when that
 * fails. Deletion empties a directory through open descriptors and then removes it by path. Paths
 * are limited to buffers of 256 bytes, and longer ones are refused or skipped, not shortened.
 */
#include "wbaselib/WFileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace WBASELIB {

namespace {

constexpr size_t kMaxPath = 256;

// Full path of the running executable; false when the link cannot be read
// or does not fit.
bool ReadExecutablePath(char* out, size_t size) {
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/%d/exe", static_cast<int>(getpid()));
    ssize_t n = readlink(link, out, size);
    // readlink adds no terminator and cuts silently, so a completely filled buffer counts as not
    // fitting; this also leaves room for the zero.
    if (n <= 0 || static_cast<size_t>(n) >= size) return false;
    out[n] = '\0';
    return true;
}

bool IsDirectory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const char* path, mode_t mode) {
    if (mkdir(path, mode) == 0) return true;
    // EEXIST is also reported for a plain file, hence the second test. A directory that another
    // process has just created counts as success. errno is read first because stat may change it.
    return errno == EEXIST && IsDirectory(path);
}

bool CreateRecursive(std::string& path, mode_t mode) {
    // With only "a" present, "a/b/c" fails here, the recursion creates "a/b", and the last line
    // then creates "a/b/c".
    if (MakeDirectory(path.c_str(), mode)) return true;
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return false;
    std::string parent = path.substr(0, slash);
    // "/x" has the root as its parent, which always exists.
    if (!parent.empty() && !CreateRecursive(parent, mode)) return false;
    return MakeDirectory(path.c_str(), mode);
}

// Removes everything inside the directory open at `dirFd` (closed here),
// relative to it, so a link swapped in for a directory is never followed.
// `pathLen` is the length of the directory's path with its trailing '/'.
void RemoveContents(int dirFd, size_t pathLen) {
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return;
    }
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        size_t nameLen = std::strlen(name);
        // An entry whose full path would reach 255 characters is left in place, so removing the
        // directory that holds it fails as well.
        if (pathLen + nameLen >= kMaxPath - 1) continue;
        struct stat st;
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) RemoveContents(child, pathLen + nameLen + 1);
            // Works only once the child is empty. Failures are not reported here; they show up
            // when the top directory cannot be removed.
            unlinkat(dirfd(dir), name, AT_REMOVEDIR);
        } else {
            // A symbolic link also lands here, because fstatat did not follow it, so the link is
            // removed and its target stays.
            unlinkat(dirfd(dir), name, 0);
        }
    }
    closedir(dir);
}

}  // namespace

BOOL GetModuleName(HMODULE /*module*/, char* name, RV_UINT32 size, const char* /*lpszDefName*/) {
    if (name == nullptr || size == 0) return FALSE;
    char full[4096];
    if (!ReadExecutablePath(full, sizeof(full))) return FALSE;
    const char* slash = std::strrchr(full, '/');
    if (slash == nullptr) return FALSE;
    size_t len = std::strlen(slash + 1);
    // A name that does not fit with its terminator is refused, not cut.
    if (len >= size) return FALSE;
    std::memcpy(name, slash + 1, len + 1);
    return TRUE;
}

const char* GetModulePath(HMODULE /*module*/) {
    // Shared by all callers: each call overwrites the text returned before, so copy it if it must
    // last. For /opt/app/run it holds "/opt/app/", and it is empty on failure.
    static char s_path[kMaxPath];
    s_path[0] = '\0';
    char full[4096];
    if (!ReadExecutablePath(full, sizeof(full))) return s_path;
    char* slash = std::strrchr(full, '/');
    if (slash == nullptr) return s_path;
    size_t len = static_cast<size_t>(slash - full) + 1;  // keeps the '/'
    if (len >= sizeof(s_path)) return s_path;
    std::memcpy(s_path, full, len);
    s_path[len] = '\0';
    return s_path;
}

BOOL WCreateDirectoryEx(const char* path, mode_t mode) {
    if (path == nullptr) return FALSE;
    size_t len = std::strlen(path);
    if (len == 0 || len >= kMaxPath) return FALSE;
    // Works on a copy with '/' separators and no trailing ones; a trailing '/' would make
    // CreateRecursive take the same directory for its own parent.
    std::string copy(path, len);
    for (char& c : copy) {
        if (c == '\\') c = '/';
    }
    while (copy.size() > 1 && copy.back() == '/') copy.pop_back();
    return CreateRecursive(copy, mode) ? TRUE : FALSE;
}

BOOL WRemoveDirectoryEx(const char* path) {
    if (path == nullptr || path[0] == '\0') return TRUE;
    size_t len = std::strlen(path);
    if (len >= kMaxPath - 1) return FALSE;
    std::string dirPath(path, len);
    if (dirPath.back() != '/') dirPath.push_back('/');
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Reached for a missing path, a file, a link or an unreadable directory; of these, rmdir can
    // still remove an empty directory that could not be opened.
    if (fd < 0) return rmdir(path) == 0 ? TRUE : FALSE;
    RemoveContents(fd, dirPath.size());
    return rmdir(path) == 0 ? TRUE : FALSE;
}

}  // namespace WBASELIB
