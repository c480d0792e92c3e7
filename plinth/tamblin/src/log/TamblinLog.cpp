/*
 * Formats each line in a 1024-byte stack buffer, cutting text beyond 1023 characters, and does no
 * formatting while no sink is set.
 */
#include "log/TamblinLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace tamblin {

namespace {
std::atomic<LogSink> g_sink{nullptr};
}

void SetLogSink(LogSink sink) { g_sink.store(sink); }

void TamblinLog(const char* fmt, ...) {
    LogSink sink = g_sink.load();
    if (!sink) return;
    char line[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof(line), fmt, args);
    va_end(args);
    sink(line);
}

}  // namespace tamblin
