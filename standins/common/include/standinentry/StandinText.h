#pragma once
// Text helpers shared by the stand-ins.
#include <string>

#include "wbaselib/WCharset.h"

namespace standinentry {

// A wide path from a caller as UTF-8 for the file system; empty when it is
// null, does not convert or does not fit a path buffer.
inline std::string WidePathToUtf8(const wchar_t* wide) {
    char path[4096];
    if (wide == nullptr || WBASELIB::ConvertUnicodeToUtf8(wide, path, sizeof(path)) <= 0) return std::string();
    return path;
}

}  // namespace standinentry
