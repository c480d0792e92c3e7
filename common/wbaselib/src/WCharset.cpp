/*
 * Converts text between encodings through iconv and offers small in-place helpers for case,
 * replacement and length. Most converters settle null and empty input first, then go through
 * ConvertTerminated, which reserves the terminator and calls StringConvert for the raw bytes.
 * Sizes and results are in units of the output type, not bytes, and the terminator is not counted.
 * A conversion is all or nothing: text that does not fit or cannot be converted gives 0 rather
 * than a shortened result.
 */
#include "wbaselib/WCharset.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace WBASELIB {

namespace {

size_t WideLen(const wchar_t* s) { return std::wcslen(s); }

// Converts into `out` of nSize units of `unit` bytes, keeping the last unit
// for the terminator. Returns the units written.
RV_INT32 ConvertTerminated(const char* from, const char* to, const void* in, size_t inBytes, void* out, RV_INT32 nSize,
                           size_t unit) {
    if (out == nullptr || nSize <= 0) return 0;
    // Clearing the whole buffer supplies the terminator, because StringConvert is offered one unit
    // less and never writes the last one. For "abc" into 8 units of 4 bytes, 28 bytes are offered,
    // 12 are written, and the result is 3 with unit 3 still zero.
    std::memset(out, 0, static_cast<size_t>(nSize) * unit);
    if (nSize == 1) return 0;
    RV_INT32 bytes = StringConvert(from, to, static_cast<const char*>(in), inBytes, static_cast<char*>(out),
                                   static_cast<size_t>(nSize - 1) * unit);
    // Covers a failed conversion and a byte count that ends inside a unit. A failure can leave
    // converted text in front, so the buffer is cleared again to keep a partial result from being
    // read.
    if (bytes <= 0 || static_cast<size_t>(bytes) % unit != 0) {
        std::memset(out, 0, static_cast<size_t>(nSize) * unit);
        return 0;
    }
    return static_cast<RV_INT32>(static_cast<size_t>(bytes) / unit);
}

// Empty input writes a terminator and counts as 1 unit written.
template <typename Out>
bool HandleEmpty(bool empty, Out* out, RV_INT32 nSize, RV_INT32* result) {
    // ConvertTerminated would report empty text as 0, the same as a failure; the 1 set here
    // separates them. Without a usable buffer the result stays 0.
    if (!empty) return false;
    *result = 0;
    if (out != nullptr && nSize > 0) {
        out[0] = 0;
        *result = 1;
    }
    return true;
}

}  // namespace

// Works in bytes and adds no terminator. Returns 0 for null pointers, an unknown encoding name or
// a failed conversion, which includes an output that is too small; out may then hold the part
// converted so far.
RV_INT32 StringConvert(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outLen) {
    if (from == nullptr || to == nullptr || in == nullptr || out == nullptr) return 0;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    std::memset(out, 0, outLen);
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inLen;
    char* outPtr = out;
    size_t outLeft = outLen;
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // The call without input flushes any closing sequence that a stateful encoding needs. A
    // positive rc counts inexact conversions and is still a success.
    if (rc != static_cast<size_t>(-1)) rc = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    // Saved before iconv_close, which may change errno.
    int err = errno;
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) {
        std::fprintf(stderr, "iconv failed: %s\n", std::strerror(err));
        errno = 0;
        return 0;
    }
    return static_cast<RV_INT32>(outLen - outLeft);
}

RV_INT32 ConvertUtf8ToUnicode(const char* in, wchar_t* out, RV_INT32 nSize) {
    if (in == nullptr) return 0;
    RV_INT32 r;
    if (HandleEmpty(in[0] == 0, out, nSize, &r)) return r;
    // UTF-32LE matches the 32-bit wchar_t of a little-endian machine, and naming the byte order
    // keeps iconv from adding a byte-order mark.
    return ConvertTerminated("UTF-8", "UTF-32LE", in, std::strlen(in), out, nSize, sizeof(wchar_t));
}

RV_INT32 ConvertUnicodeToUtf8(const wchar_t* in, char* out, RV_INT32 nSize) {
    if (in == nullptr) return 0;
    RV_INT32 r;
    if (HandleEmpty(in[0] == 0, out, nSize, &r)) return r;
    return ConvertTerminated("UTF-32LE", "utf-8", in, WideLen(in) * sizeof(wchar_t), out, nSize, 1);
}

RV_INT32 ConvertUtf8ToAnsi(const char* in, char* out, RV_INT32 nSize) {
    if (in == nullptr) return 0;
    RV_INT32 r;
    if (HandleEmpty(in[0] == 0, out, nSize, &r)) return r;
    return ConvertTerminated("utf-8", "gb2312", in, std::strlen(in), out, nSize, 1);
}

RV_INT32 ConvertAnsiToUtf8(const char* in, char* out, RV_INT32 nSize) {
    if (in == nullptr) return 0;
    RV_INT32 r;
    if (HandleEmpty(in[0] == 0, out, nSize, &r)) return r;
    return ConvertTerminated("ascii", "utf-8", in, std::strlen(in), out, nSize, 1);
}

RV_INT32 ConvertAnsiToUnicode(const char* in, wchar_t* out, RV_INT32 nSize) {
    if (in == nullptr) return 0;
    RV_INT32 r;
    if (HandleEmpty(in[0] == 0, out, nSize, &r)) return r;
    return ConvertTerminated("GB2312", "UTF-32LE", in, std::strlen(in), out, nSize, sizeof(wchar_t));
}

RV_INT32 ConvertUnicodeToAnsi(const wchar_t* in, char* out, RV_INT32 nSize) {
    if (in == nullptr) return 0;
    RV_INT32 r;
    if (HandleEmpty(in[0] == 0, out, nSize, &r)) return r;
    return ConvertTerminated("wchar_t", "ascii", in, WideLen(in) * sizeof(wchar_t), out, nSize, 1);
}

// The "unicode" output of iconv starts with a byte-order mark, which stays in out[0] and is
// counted: "ab" needs nSize 4 and returns 3. ConvertUtf8ToUnicode16 does the same, while
// ConvertUnicodeToUnicode16 drops the mark.
RV_INT32 ConvertAnsiToUnicode16(const char* in, unsigned short* out, RV_INT32 nSize) {
    if (in == nullptr) return 0;
    RV_INT32 r;
    if (HandleEmpty(in[0] == 0, out, nSize, &r)) return r;
    return ConvertTerminated("ascii", "unicode", in, std::strlen(in), out, nSize, sizeof(unsigned short));
}

RV_INT32 ConvertUnicode16ToAnsi(const unsigned short* in, char* out, RV_INT32 nSize) {
    if (in == nullptr) return 0;
    RV_INT32 r;
    if (HandleEmpty(in[0] == 0, out, nSize, &r)) return r;
    return ConvertTerminated("unicode", "ascii", in, u16strlen(in) * sizeof(unsigned short), out, nSize, 1);
}

RV_INT32 ConvertUtf8ToUnicode16(const char* in, unsigned short* out, RV_INT32 nSize) {
    if (in == nullptr) return 0;
    RV_INT32 r;
    if (HandleEmpty(in[0] == 0, out, nSize, &r)) return r;
    return ConvertTerminated("utf-8", "unicode", in, std::strlen(in), out, nSize, sizeof(unsigned short));
}

RV_INT32 ConvertUnicode16ToUtf8(const unsigned short* in, char* out, RV_INT32 nSize) {
    if (in == nullptr) return 0;
    RV_INT32 r;
    if (HandleEmpty(in[0] == 0, out, nSize, &r)) return r;
    return ConvertTerminated("unicode", "utf-8", in, u16strlen(in) * sizeof(unsigned short), out, nSize, 1);
}

RV_INT32 ConvertUnicodeToUnicode16(const wchar_t* in, unsigned short* out, RV_INT32 nSize) {
    // Calls StringConvert directly instead of ConvertTerminated, since the unit freed by dropping
    // the mark serves as the terminator and the whole buffer can be offered.
    if (in == nullptr || out == nullptr || nSize <= 0) return 0;
    std::memset(out, 0, static_cast<size_t>(nSize) * sizeof(unsigned short));
    // The mark takes the first unit, so the text after it always leaves room
    // for the terminator once the mark is dropped.
    RV_INT32 bytes =
        StringConvert("wchar_t", "unicode", reinterpret_cast<const char*>(in), WideLen(in) * sizeof(wchar_t),
                      reinterpret_cast<char*>(out), static_cast<size_t>(nSize) * sizeof(unsigned short));
    RV_INT32 units = bytes / static_cast<RV_INT32>(sizeof(unsigned short));
    if (units == 0) {  // a failure may leave a part that fills the buffer
        std::memset(out, 0, static_cast<size_t>(nSize) * sizeof(unsigned short));
        return 0;
    }
    // Shifts the text over the mark. "ab" with nSize 3 arrives as mark, a, b; after the move
    // out[2] still holds the old b, so it is overwritten with the terminator and 2 is returned.
    if (units > 1) {
        std::memmove(out, out + 1, static_cast<size_t>(units - 1) * sizeof(unsigned short));
        out[units - 1] = 0;
        return units - 1;
    }
    if (units >= nSize) {  // a lone mark that leaves no room for the terminator
        out[0] = 0;
        return 0;
    }
    return units;
}

RV_INT32 ConvertUnicode16ToUnicode(const unsigned short* in, wchar_t* out, RV_INT32 nSize) {
    if (in == nullptr) return 0;
    // There is no HandleEmpty step here, so empty text returns 0 instead of 1.
    return ConvertTerminated("unicode", "wchar_t", in, u16strlen(in) * sizeof(unsigned short), out, nSize,
                             sizeof(wchar_t));
}

char* _strupr(char* s) {
    if (s == nullptr) return nullptr;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which bytes above 0x7F would be where char is signed.
    for (char* p = s; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return s;
}

char* _strlwr(char* s) {
    if (s == nullptr) return nullptr;
    for (char* p = s; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return s;
}

namespace {

// Changes case by way of a narrow ASCII copy. Text with a non-ASCII character, or longer than 255
// characters, fails the first conversion and is returned unchanged.
wchar_t* ChangeWideCase(wchar_t* s, char* (*change)(char*)) {
    if (s == nullptr) return nullptr;
    char narrow[256];
    if (ConvertUnicodeToAnsi(s, narrow, sizeof(narrow)) <= 0) return s;
    change(narrow);
    // Changing the case of ASCII keeps the length, so the current length plus the terminator is
    // enough capacity, and s is never written past its old end.
    ConvertAnsiToUnicode(narrow, s, static_cast<RV_INT32>(WideLen(s) + 1));
    return s;
}

}  // namespace

wchar_t* _wcsupr(wchar_t* s) { return ChangeWideCase(s, _strupr); }
wchar_t* _wcslwr(wchar_t* s) { return ChangeWideCase(s, _strlwr); }

char* strreplace(char* s, char from, char to) {
    if (s == nullptr) return nullptr;
    for (char* p = s; *p; ++p) {
        // The loop has already read this character, so with a zero `to` it still runs to the
        // original terminator, although the text now ends at the first match.
        if (*p == from) *p = to;
    }
    return s;
}

wchar_t* wcsreplace(wchar_t* s, wchar_t from, wchar_t to) {
    if (s == nullptr) return nullptr;
    for (wchar_t* p = s; *p; ++p) {
        if (*p == from) *p = to;
    }
    return s;
}

// Counts 16-bit units, so a surrogate pair counts as 2.
size_t u16strlen(const unsigned short* s) {
    if (s == nullptr) return 0;
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// Counts characters by stepping over the length each lead byte announces, without checking the
// bytes that follow. The bytes 61 C3 A9 move pos from 0 to 1 to 3 and give 2. A stray continuation
// byte counts as one character, and so does a sequence cut off by the end of the text.
size_t utf8strlen(const char* s) {
    if (s == nullptr) return 0;
    size_t len = std::strlen(s);
    size_t count = 0;
    size_t pos = 0;
    while (count < len && pos < len) {
        unsigned char lead = static_cast<unsigned char>(s[pos]);
        size_t step = 1;
        if (lead >= 0xC0 && lead <= 0xDF) {
            step = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            step = 3;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            step = 4;
        } else if (lead >= 0xF8 && lead <= 0xFB) {
            step = 5;
        } else if (lead >= 0xFC && lead <= 0xFD) {
            step = 6;
        }
        ++count;
        pos += step;
    }
    return count;
}

}  // namespace WBASELIB
