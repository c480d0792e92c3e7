#pragma once
// printf-style formatting into UTF-8 strings.
#include <cstdarg>
#include <string>

namespace plinthstandin {

std::string FormatNarrow(const char* format, va_list args);
// The wide text is formatted, then converted to UTF-8 (empty when it does not convert).
std::string FormatWide(const wchar_t* format, va_list args);
// Wide text to UTF-8; empty for null or text that does not convert.
std::string WideToUtf8(const wchar_t* text);

}  // namespace plinthstandin
