/*
 * Builds a log message on the stack and lets the wrapper's destructor delete it, which ends its
 * life at scope exit.
 */
#include "component/LogWrapper.h"

#include <cstdarg>

#include "ILogMessage.h"
#include "LogLevel.h"
#include "frameworksdk/FrameworkLog.h"

namespace VeRazizud {

LogWrapper::~LogWrapper() { delete m_logmsg; }

void LogWrapper::Fill(const char* fmt, ...) {
    if (m_logmsg == nullptr) return;
    va_list args;
    va_start(args, fmt);
    m_logmsg->Fill(fmt, args);
    va_end(args);
}

void WriteTraceLine(const char* line) {
    ILogMgr* mgr = g_rv_log_mgr;
    RV_INT32 id = g_rv_logger_id;
    if (mgr == nullptr || id == 0 || line == nullptr) return;
    // Levels rise with severity, so a threshold above trace drops the line before a message is
    // allocated.
    if (mgr->GetLoggerLevel(id) > LOG_LEVEL_TRACE) return;
    LogWrapper message(mgr->NewLogMessage(id, LOG_LEVEL_TRACE, __FILE__, __LINE__));
    // The "%s" keeps percent signs in the line from being read as format specifiers.
    message.Fill("%s", line);
}

}  // namespace VeRazizud
