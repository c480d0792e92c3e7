#pragma once
// A sink attached to a named logger: it receives every finished line.
#include "LogLevel.h"
#include "wbaselib/rvtypes.h"

struct ILogWriter {
    virtual ~ILogWriter() = default;
    // Called on the thread that finished the line; `text` is not terminated
    // necessarily and lives only during the call.
    virtual void AppendLog(const RV_CHAR* text, RV_UINT32 length, VeRazizud::LogLevel level) = 0;
};
