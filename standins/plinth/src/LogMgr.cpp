/*
 * Maps logger ids to a name, mode and level, and delivers finished messages. NewLogMessage checks
 * the id and makes a message that calls Publish when deleted; Publish looks the logger up again,
 * so the mode and level of that moment count. Writers hang on the name rather than the id and
 * therefore survive unregistering. One recursive lock guards both maps.
 */
#include "LogMgr.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "LogLevel.h"
#include "LogMessage.h"

namespace plinthstandin {

namespace {
// One above FATAL, so an unknown id reads as a threshold that no level up to FATAL reaches.
constexpr RV_INT32 kNoLevel = VeRazizud::LOG_LEVEL_FATAL + 1;
}

LogMgr::LogMgr(std::shared_ptr<LogFileSet> files) : m_files(std::move(files)) {}

LogMgr::~LogMgr() = default;

RV_INT32 LogMgr::RegisterLogger(const RV_CHAR* name, RV_INT32 mode, RV_INT32 level, RV_INT32 /*flags*/) {
    // 0 means no logger; real ids start at 1.
    if (name == nullptr || *name == 0) return 0;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto& entry : m_loggers) {
        if (entry.second.name == name) {
            entry.second.mode = mode;
            entry.second.level = level;
            return entry.first;
        }
    }
    // Ids are not reused: a name that had 1, was unregistered and is registered again gets a
    // higher one, so an old id does not reach the new logger.
    RV_INT32 id = m_nextId++;
    m_loggers[id] = Logger{name, mode, level};
    return id;
}

HRESULT LogMgr::UnregisterLogger(RV_INT32 id) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_loggers.erase(id) != 0 ? S_OK : E_INVALIDARG;
}

RV_INT32 LogMgr::FindLogger(const RV_CHAR* name) {
    if (name == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto& entry : m_loggers) {
        if (entry.second.name == name) return entry.first;
    }
    return 0;
}

HRESULT LogMgr::AddLogWriter(const RV_CHAR* name, ILogWriter* writer) {
    if (name == nullptr || writer == nullptr) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::vector<ILogWriter*>& writers = m_writers[name];
    // A writer added twice is kept once, so it gets each message once and a single removal is
    // enough.
    if (std::find(writers.begin(), writers.end(), writer) == writers.end()) writers.push_back(writer);
    return S_OK;
}

HRESULT LogMgr::RemoveLogWriter(const RV_CHAR* name, ILogWriter* writer) {
    if (name == nullptr || writer == nullptr) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto found = m_writers.find(name);
    if (found == m_writers.end()) return S_FALSE;
    auto& writers = found->second;
    auto it = std::find(writers.begin(), writers.end(), writer);
    if (it == writers.end()) return S_FALSE;
    // Publish calls writers under this same lock, so once another thread's removal returns, no
    // call made through this name is still running in the writer.
    writers.erase(it);
    return S_OK;
}

HRESULT LogMgr::SetLoggerMode(RV_INT32 id, RV_INT32 mode) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto found = m_loggers.find(id);
    if (found == m_loggers.end()) return E_INVALIDARG;
    found->second.mode = mode;
    return S_OK;
}

RV_INT32 LogMgr::GetLoggerMode(RV_INT32 id) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto found = m_loggers.find(id);
    // An unknown id reads the same as a logger with no mode bits set.
    return found == m_loggers.end() ? 0 : found->second.mode;
}

HRESULT LogMgr::SetLoggerLevel(RV_INT32 id, RV_INT32 level) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto found = m_loggers.find(id);
    if (found == m_loggers.end()) return E_INVALIDARG;
    found->second.level = level;
    return S_OK;
}

RV_INT32 LogMgr::GetLoggerLevel(RV_INT32 id) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto found = m_loggers.find(id);
    return found == m_loggers.end() ? kNoLevel : found->second.level;
}

HRESULT LogMgr::GetLoggerName(RV_INT32 id, RV_CHAR* buffer, RV_UINT32 size) {
    if (buffer == nullptr || size == 0) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto found = m_loggers.find(id);
    if (found == m_loggers.end()) return E_INVALIDARG;
    const std::string& name = found->second.name;
    // size includes the terminator: "net" needs 4. A name that does not fit is not copied in part.
    if (name.size() >= size) return E_OUTOFMEMORY;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return S_OK;
}

ILogMessage* LogMgr::NewLogMessage(RV_INT32 id, RV_INT32 level, const RV_CHAR* file, RV_INT32 line) {
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // The logger may still be unregistered before the message is deleted; Publish then drops
        // the text.
        if (m_loggers.find(id) == m_loggers.end()) return nullptr;
    }
    return new (std::nothrow) LogMessage(this, id, level, file, line);
}

void LogMgr::Publish(RV_INT32 id, RV_INT32 level, const std::string& text) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto found = m_loggers.find(id);
    // An equal level passes: with a threshold of 2, levels 2 and 3 go out and 1 is dropped.
    if (found == m_loggers.end() || level < found->second.level) return;
    const Logger& logger = found->second;
    if ((logger.mode & VeRazizud::LOG_TO_FILE) != 0) m_files->WriteLine(logger.name, text);
    // Writers are served whatever the mode says; LOG_TO_FILE governs the file alone.
    auto writers = m_writers.find(logger.name);
    if (writers == m_writers.end()) return;
    // A writer must not add or remove writers of this name from AppendLog: the recursive lock
    // would admit it, and the vector being walked would change.
    for (ILogWriter* writer : writers->second) {
        writer->AppendLog(text.c_str(), static_cast<RV_UINT32>(text.size()), static_cast<VeRazizud::LogLevel>(level));
    }
}

}  // namespace plinthstandin
