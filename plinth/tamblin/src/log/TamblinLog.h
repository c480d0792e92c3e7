#pragma once
// Every log line of the transport goes through TamblinLog, at the trace
// level of the library's own logger. Until the framework log is bound, lines
// go to the installed sink (none by default: nothing is written).
namespace tamblin {

typedef void (*LogSink)(const char* line);

void TamblinLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Installs the sink that receives each formatted line (null removes it).
// For binding the library logger and for tests; not synchronised with
// concurrent logging, so set it before the transport runs.
void SetLogSink(LogSink sink);

}  // namespace tamblin
