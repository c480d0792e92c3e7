/*
 * Appends stamped lines to one file per log name, opening a file on first use and keeping its
 * descriptor until the set is destroyed. WriteLine builds the line first, then opens and writes
 * under the lock, so lines from different threads do not mix.
 */
#include "LogFileSet.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "wbaselib/WFileUtil.h"

namespace plinthstandin {

namespace {

// A log name becomes a file name: nothing that could leave the directory.
std::string FileNameOf(const std::string& name) {
    std::string file;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.';
        // "net/http" becomes "net_http.log", the same file as for "net_http".
        file += plain ? c : '_';
    }
    // An empty name gives "log.log", and ".x" gives "log.x.log" rather than a hidden file.
    if (file.empty() || file[0] == '.') file.insert(0, "log");
    return file + ".log";
}

std::string Stamp() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm parts;
    localtime_r(&tv.tv_sec, &parts);
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d.%03d [%ld] ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(tv.tv_usec / 1000), static_cast<long>(syscall(SYS_gettid)));
    return text;
}

}  // namespace

LogFileSet::LogFileSet(const std::string& directory) : m_directory(directory) {
    // A directory that cannot be made is cleared, which turns WriteLine into a no-op.
    if (!m_directory.empty() && !WBASELIB::WCreateDirectoryEx(m_directory.c_str(), 0700)) m_directory.clear();
}

LogFileSet::~LogFileSet() {
    for (auto& entry : m_files) {
        if (entry.second >= 0) close(entry.second);
    }
}

// The caller holds m_lock and has checked that m_directory is not empty, as back() needs.
int LogFileSet::OpenFile(const std::string& name) {
    auto found = m_files.find(name);
    if (found != m_files.end()) return found->second;
    std::string path = m_directory;
    if (path.back() != '/') path += '/';
    path += FileNameOf(name);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A failed open is stored as -1 too, so it is not tried again for each line.
    m_files[name] = fd;
    return fd;
}

void LogFileSet::WriteLine(const std::string& name, const std::string& text) {
    if (m_directory.empty()) return;
    std::string line = Stamp();
    line += text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    line += '\n';

    std::lock_guard<std::mutex> guard(m_lock);
    int fd = OpenFile(name);
    if (fd < 0) return;
    size_t done = 0;
    // write may take only part of the line, so the loop goes on from done; an interrupted call is
    // repeated, and another error drops the rest.
    while (done < line.size()) {
        ssize_t n = write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace plinthstandin
