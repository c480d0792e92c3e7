/*
 * Formats a message into a 512-byte buffer, cutting it at 511 characters, for stderr.
 */
#include "NetLog.h"

#include <cstdarg>
#include <cstdio>

namespace plinthnet {

void NetLog(const char* fmt, ...) {
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof(line), fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "%s\n", line);
}

}  // namespace plinthnet
