#pragma once
// Text conversion between UTF-8, wide text (32-bit wchar_t, UTF-32LE), 16-bit
// text (UCS-2 in machine order, with a leading byte-order mark as written by
// the converter's "unicode" set) and the legacy "Ansi" forms, through iconv.
//
// The Convert* functions take sizes in units of their output and return the
// units written without the terminator, 0 on failure. Their output is always
// terminated: a text that does not fit with its terminator fails. An empty
// input writes an empty text and returns 1 (except the two wide/16-bit
// conversions, which convert it as it is).
#include <cstddef>

#include "wbaselib/wintypes.h"

namespace WBASELIB {

// Raw conversion of inLen bytes into at most outLen bytes; the output buffer
// is zeroed first and nothing adds a terminator. Returns the bytes written,
// 0 on failure (with an "iconv failed" line on standard error).
RV_INT32 StringConvert(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outLen);

RV_INT32 ConvertUtf8ToUnicode(const char* in, wchar_t* out, RV_INT32 nSize);
RV_INT32 ConvertUnicodeToUtf8(const wchar_t* in, char* out, RV_INT32 nSize);
// UTF-8 to GB2312 bytes.
RV_INT32 ConvertUtf8ToAnsi(const char* in, char* out, RV_INT32 nSize);
// ASCII only: a byte above 0x7F fails.
RV_INT32 ConvertAnsiToUtf8(const char* in, char* out, RV_INT32 nSize);
// GB2312 bytes to wide text.
RV_INT32 ConvertAnsiToUnicode(const char* in, wchar_t* out, RV_INT32 nSize);
// ASCII only: a character above 0x7F fails.
RV_INT32 ConvertUnicodeToAnsi(const wchar_t* in, char* out, RV_INT32 nSize);
// Results count the leading byte-order mark.
RV_INT32 ConvertAnsiToUnicode16(const char* in, unsigned short* out, RV_INT32 nSize);
RV_INT32 ConvertUnicode16ToAnsi(const unsigned short* in, char* out, RV_INT32 nSize);
// Results count the leading byte-order mark.
RV_INT32 ConvertUtf8ToUnicode16(const char* in, unsigned short* out, RV_INT32 nSize);
RV_INT32 ConvertUnicode16ToUtf8(const unsigned short* in, char* out, RV_INT32 nSize);
// The byte-order mark is removed from the output and from the count (an
// empty input leaves the lone mark and returns 1).
RV_INT32 ConvertUnicodeToUnicode16(const wchar_t* in, unsigned short* out, RV_INT32 nSize);
RV_INT32 ConvertUnicode16ToUnicode(const unsigned short* in, wchar_t* out, RV_INT32 nSize);

// In-place case change; return the string, null for null. The wide forms
// change only ASCII text shorter than 256 characters and leave other text
// as it was.
char* _strupr(char* s);
char* _strlwr(char* s);
wchar_t* _wcsupr(wchar_t* s);
wchar_t* _wcslwr(wchar_t* s);

// Replace every occurrence of one character in place; return the string.
char* strreplace(char* s, char from, char to);
wchar_t* wcsreplace(wchar_t* s, wchar_t from, wchar_t to);

// 16-bit units before the terminator.
size_t u16strlen(const unsigned short* s);
// UTF-8 characters counted by their lead bytes; a sequence cut short by the
// end of the text counts as one. Never reads past the terminator.
size_t utf8strlen(const char* s);

}  // namespace WBASELIB
