/*
 * Turns printf-style arguments into UTF-8 strings, with an empty result as the only sign of
 * failure. Narrow text is measured first and then written, while wide text is formatted into a
 * growing buffer and passed on to WideToUtf8.
 */
#include "TextFormat.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "wbaselib/WCharset.h"

namespace plinthstandin {

namespace {
constexpr size_t kMaxWideLine = 64 * 1024;
}

std::string FormatNarrow(const char* format, va_list args) {
    if (format == nullptr) return std::string();
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // n leaves out the terminator, so 511 characters still fit in small and 512 need the second
    // pass.
    if (static_cast<size_t>(n) < sizeof(small)) return std::string(small, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    va_copy(copy, args);
    std::vsnprintf(&text[0], text.size(), format, copy);
    va_end(copy);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string FormatWide(const wchar_t* format, va_list args) {
    if (format == nullptr) return std::string();
    // vswprintf does not tell the length it needs: grow until it fits.
    for (size_t size = 512; size <= kMaxWideLine; size *= 2) {
        std::vector<wchar_t> buffer(size);
        va_list copy;
        va_copy(copy, args);
        int n = std::vswprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        // A negative result can also mean text that cannot be formatted, which fails at all eight
        // sizes from 512 to 65536 before the empty return.
        if (n >= 0) return WideToUtf8(buffer.data());
    }
    return std::string();
}

std::string WideToUtf8(const wchar_t* text) {
    if (text == nullptr || *text == 0) return std::string();
    // A UTF-8 character takes at most four bytes, so three wide characters get 13 with the
    // terminator.
    size_t capacity = std::wcslen(text) * 4 + 1;
    std::string out(capacity, '\0');
    if (WBASELIB::ConvertUnicodeToUtf8(text, &out[0], static_cast<RV_INT32>(capacity)) <= 0) return std::string();
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

}  // namespace plinthstandin
