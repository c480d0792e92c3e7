/*
 * Formats each line on the caller's stack and hands it to the sink held in one atomic pointer, or
 * to stderr when that is null.
 */
#include "mediastandin/MediaLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace mediastandin {

namespace {
std::atomic<MediaLogSink> g_sink{nullptr};
}

void SetMediaLogSink(MediaLogSink sink) { g_sink.store(sink); }

void MediaLog(const char* fmt, ...) {
    char line[1024];
    va_list args;
    va_start(args, fmt);
    // Text beyond 1023 characters is cut off.
    std::vsnprintf(line, sizeof(line), fmt, args);
    va_end(args);
    MediaLogSink sink = g_sink.load();
    if (sink) {
        sink(line);
    } else {
        std::fputs(line, stderr);
    }
}

}  // namespace mediastandin
