#pragma once
// TAMBLIN_TEST_LOG=1 shows the transport's log lines on stderr.
#include <cstdio>
#include <cstdlib>

#include "log/TamblinLog.h"

namespace reconnecttest {

inline void PrintLogLine(const char* line) { fprintf(stderr, "%s", line); }

struct LogToStderr {
    LogToStderr() {
        if (getenv("TAMBLIN_TEST_LOG")) tamblin::SetLogSink(PrintLogLine);
    }
};

}  // namespace reconnecttest
