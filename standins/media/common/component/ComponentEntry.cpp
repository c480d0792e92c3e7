/*
 * Connects MediaLog to the framework's logger: binding installs a sink that turns each line into a
 * trace-level message, and unbinding removes the sink before releasing the logger.
 */
#include "mediastandin/ComponentEntry.h"

#include "ILogMessage.h"
#include "LogLevel.h"
#include "frameworksdk/FrameworkLog.h"
#include "mediastandin/MediaLog.h"

namespace mediastandin {

namespace {
void WriteTraceLine(const char* line) {
    ILogMgr* mgr = g_rv_log_mgr;
    RV_INT32 id = g_rv_logger_id;
    if (!mgr || id == 0 || mgr->GetLoggerLevel(id) > VeRazizud::LOG_LEVEL_TRACE) return;
    ILogMessage* message = mgr->NewLogMessage(id, VeRazizud::LOG_LEVEL_TRACE, __FILE__, __LINE__);
    if (!message) return;
    message->Stream() << line;
    delete message;  // hands the line to the framework
}
}  // namespace

void BindFrameworkLog(IComponentFactory* factory, const char* logger) {
    // A non-null manager counts as bound, so a repeated call returns here and its logger name is
    // ignored.
    if (g_rv_log_mgr) return;
    if (SUCCEEDED(FWInitRVLogger(factory, logger, VeRazizud::LOG_TO_FILE))) SetMediaLogSink(&WriteTraceLine);
}

void UnbindFrameworkLog() {
    SetMediaLogSink(nullptr);
    FWReleaseRVLogger();
}

}  // namespace mediastandin
