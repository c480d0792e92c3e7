#pragma once
// One log message of the library's logger, handed to the framework's log
// writers when the wrapper goes away.
#include "wbaselib/wintypes.h"

struct ILogMessage;

namespace VeRazizud {

class LogWrapper {
public:
    // Takes ownership of the message (may be null: then nothing is written).
    explicit LogWrapper(ILogMessage* pMessage) : m_logmsg(pMessage) {}
    ~LogWrapper();
    LogWrapper(const LogWrapper&) = delete;
    LogWrapper& operator=(const LogWrapper&) = delete;

    void Fill(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

private:
    ILogMessage* m_logmsg;
};

// Writes one finished line through the library's logger, at the trace
// level, when the logger is open and lets trace lines through.
void WriteTraceLine(const char* line);

}  // namespace VeRazizud
