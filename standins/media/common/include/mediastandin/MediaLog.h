#pragma once
// Log lines of the media stand-ins. Each library (or host program) binds its
// own sink; until then lines go to standard error.
namespace mediastandin {

typedef void (*MediaLogSink)(const char* line);

void MediaLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Installs the sink (null restores standard error). Set it before the
// stand-ins run: it is read without a lock.
void SetMediaLogSink(MediaLogSink sink);

}  // namespace mediastandin
