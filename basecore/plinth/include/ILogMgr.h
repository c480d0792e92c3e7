#pragma once
// The log manager of the framework's log centre: named loggers with a mode
// and a level, their writers, and the messages they write. It belongs to the
// centre and is not reference-counted; it lives as long as the framework.
#include "ILogMessage.h"
#include "ILogWriter.h"
#include "wbaselib/wintypes.h"

struct ILogMgr {
    // 0. Registers (or finds) the logger `name`; its id, 0 on failure.
    virtual RV_INT32 RegisterLogger(const RV_CHAR* name, RV_INT32 mode, RV_INT32 level, RV_INT32 flags) = 0;
    virtual HRESULT UnregisterLogger(RV_INT32 id) = 0;                             // 1
    virtual RV_INT32 FindLogger(const RV_CHAR* name) = 0;                          // 2: 0 when none
    virtual HRESULT AddLogWriter(const RV_CHAR* name, ILogWriter* writer) = 0;     // 3: not owned
    virtual HRESULT RemoveLogWriter(const RV_CHAR* name, ILogWriter* writer) = 0;  // 4
    virtual HRESULT SetLoggerMode(RV_INT32 id, RV_INT32 mode) = 0;                 // 5
    virtual RV_INT32 GetLoggerMode(RV_INT32 id) = 0;                               // 6
    virtual HRESULT SetLoggerLevel(RV_INT32 id, RV_INT32 level) = 0;               // 7
    // 8. The lowest level the logger writes; lines below it are dropped.
    // A level above LOG_LEVEL_FATAL for an unknown id.
    virtual RV_INT32 GetLoggerLevel(RV_INT32 id) = 0;
    virtual HRESULT GetLoggerName(RV_INT32 id, RV_CHAR* buffer, RV_UINT32 size) = 0;  // 9
    // 10. A new message for the logger, or null for an unknown id. The caller
    // deletes it when filled, which writes it.
    virtual ILogMessage* NewLogMessage(RV_INT32 id, RV_INT32 level, const RV_CHAR* file, RV_INT32 line) = 0;

protected:
    ~ILogMgr() = default;
};
