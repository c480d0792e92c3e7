#pragma once
// The log files of the framework: one file "<name>.log" per log name in the
// log directory, each line written whole under one lock. Without a log
// directory nothing is written.
#include <map>
#include <mutex>
#include <string>

namespace plinthstandin {

class LogFileSet {
public:
    // `directory` empty: no files. The directory is created (0700) when missing.
    explicit LogFileSet(const std::string& directory);
    ~LogFileSet();
    LogFileSet(const LogFileSet&) = delete;
    LogFileSet& operator=(const LogFileSet&) = delete;

    // Writes "<time> [<thread>] <text>\n" to the file of `name`; any thread.
    void WriteLine(const std::string& name, const std::string& text);

private:
    int OpenFile(const std::string& name);

    std::string m_directory;
    std::mutex m_lock;
    std::map<std::string, int> m_files;  // name -> descriptor, -1 when it did not open
};

}  // namespace plinthstandin
