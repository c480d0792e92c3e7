#pragma once
// The log centre's named loggers: mode, level and attached writers. Any thread.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ILogMgr.h"
#include "LogFileSet.h"

namespace plinthstandin {

class LogMgr : public ILogMgr {
public:
    explicit LogMgr(std::shared_ptr<LogFileSet> files);
    virtual ~LogMgr();
    LogMgr(const LogMgr&) = delete;
    LogMgr& operator=(const LogMgr&) = delete;

    // A name already registered gives its id again (mode and level are updated).
    RV_INT32 RegisterLogger(const RV_CHAR* name, RV_INT32 mode, RV_INT32 level, RV_INT32 flags) override;
    HRESULT UnregisterLogger(RV_INT32 id) override;
    RV_INT32 FindLogger(const RV_CHAR* name) override;
    // Writers are kept by name, so they may be attached before the logger exists.
    HRESULT AddLogWriter(const RV_CHAR* name, ILogWriter* writer) override;
    HRESULT RemoveLogWriter(const RV_CHAR* name, ILogWriter* writer) override;
    HRESULT SetLoggerMode(RV_INT32 id, RV_INT32 mode) override;
    RV_INT32 GetLoggerMode(RV_INT32 id) override;
    HRESULT SetLoggerLevel(RV_INT32 id, RV_INT32 level) override;
    RV_INT32 GetLoggerLevel(RV_INT32 id) override;
    HRESULT GetLoggerName(RV_INT32 id, RV_CHAR* buffer, RV_UINT32 size) override;
    ILogMessage* NewLogMessage(RV_INT32 id, RV_INT32 level, const RV_CHAR* file, RV_INT32 line) override;

    // A finished message: to the logger's file (with LOG_TO_FILE) and its
    // writers, when its level reaches the logger's. Writers are called under
    // the manager's lock (recursive: a writer may log on the same thread).
    void Publish(RV_INT32 id, RV_INT32 level, const std::string& text);

private:
    struct Logger {
        std::string name;
        RV_INT32 mode;
        RV_INT32 level;
    };

    std::shared_ptr<LogFileSet> m_files;
    std::recursive_mutex m_lock;
    std::map<RV_INT32, Logger> m_loggers;
    std::map<std::string, std::vector<ILogWriter*>> m_writers;
    RV_INT32 m_nextId = 1;
};

}  // namespace plinthstandin
