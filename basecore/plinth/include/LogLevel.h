#pragma once
// Levels of log lines and the output modes of a logger.

namespace VeRazizud {

enum LogLevel {
    LOG_LEVEL_INFO = 1,
    LOG_LEVEL_TRACE = 2,
    LOG_LEVEL_WARNING = 3,
    LOG_LEVEL_ERROR = 4,
    LOG_LEVEL_FATAL = 5,
};

// Bits of a logger's mode.
enum LogMode {
    LOG_TO_FILE = 1,
    LOG_TO_CONSOLE = 2,
    LOG_TO_DEBUG = 4,
};

}  // namespace VeRazizud
