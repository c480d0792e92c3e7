#pragma once
// The client's log: one framework log object that CVC_LOG_A and CVC_LOG_W
// write to from any thread.
#include "ILogMgr.h"
#include "wbaselib/unknwn.h"

namespace commonutil {

class CVCLogUtil {
public:
    // Opens the client log through the framework factory `factory` (level 3,
    // mode nMode | 6). True when it is open. A log already open is closed
    // first. Start-up only.
    static bool Init(IUnknown* factory, const char* szLogName, RV_INT32 nMode);
    // Closes the client log; waits for lines being written on other threads,
    // and later lines write nothing. Call it before the framework is released.
    static void Release(bool with_framework);

    static ILogMgr* m_model_log_mrg;
    static RV_INT m_logger_id;  // 1 while the client log is open
};

}  // namespace commonutil

// One printf-style line into the client log; nothing while no log is open.
void CVC_LOG_A(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a wide format.
void CVC_LOG_W(const wchar_t* format, ...);
