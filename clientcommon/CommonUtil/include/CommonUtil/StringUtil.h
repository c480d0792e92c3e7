#pragma once
// The client's string helpers. Narrow strings are UTF-8, wide strings hold
// 32-bit characters.
#include <string>
#include <vector>

#include "wbaselib/guiddef.h"
#include "wbaselib/wintypes.h"

namespace commonutil {

// Keeps a parameter out of template deduction, so a literal separator works.
template <typename T>
struct NonDeduced {
    typedef T type;
};

// Splits `in` at `sp` into `out`, empty pieces included; each next piece
// starts one character after the separator's start. An empty `in` or a null
// `out` returns 0 and leaves `out` as it was; else returns the piece count.
template <typename S, typename V>
unsigned int SplitString(const S& in, const typename NonDeduced<S>::type& sp, V* out) {
    if (in.empty() || out == nullptr) return 0;
    out->clear();
    typename S::size_type p = in.find(sp);
    out->push_back(in.substr(0, p));
    while (p != S::npos) {
        typename S::size_type start = p + 1;
        p = in.find(sp, start);
        out->push_back(in.substr(start, p == S::npos ? S::npos : p - start));
    }
    return static_cast<unsigned int>(out->size());
}

// Whole-text conversions; a null or unconvertible input gives an empty out.
std::wstring& Utf82Unicode(const char* in, std::wstring* out);
std::string& Unicode2Utf8(const wchar_t* in, std::string* out);
std::string& Unicode2String(const wchar_t* in, std::string* out);

// UTF-8 to ASCII text in out (a non-ASCII character fails), respectively
// GB2312 to UTF-8. size is out's capacity in bytes; size 0 means out holds
// at least (strlen(in) + 1) * 4 bytes. Returns the bytes written, 0 on failure.
int Utf8String2AnsiString(const char* in, char* out, RV_UINT32 size);
int AnsiString2Utf8String(const char* in, char* out, RV_UINT32 size);

// Replaces every occurrence in place, searching on after each replacement;
// returns how many. An empty pattern replaces nothing.
int ReplaceAll(std::string* str, const std::string& pattern, const std::string& newpat);
// A copy of src with the occurrences of oldText replaced. The next search
// starts one character after the replacement's start, moved back by what
// the replacement shortened, so an occurrence that the replacement forms with
// the text after it is replaced too. An empty oldText replaces nothing.
std::string ReplaceString(const char* src, const char* oldText, const char* newText);

// 38-character lower-case GUID text.
void GUID2String(const _GUID& guid, std::string* out);
void GUID2String(const _GUID& guid, std::wstring* out);
// Reads 11 comma-separated hexadecimal numbers (Data1, Data2, Data3, the
// eight Data4 bytes); any other count leaves out unchanged.
void String2GUID(const std::string& text, _GUID* out);

// "{l:%d,t:%d,r:%d,b:%d,w:%d,h:%d}" in one shared string per form that each
// call overwrites; not for concurrent use.
const std::string& AStringFromRect(const RECT& rect);
const std::wstring& WStringFromRect(const RECT& rect);

// Shared strings that stay empty.
const std::string& AStringFromCurrentTime();
const std::wstring& WStringFromCurrentTime();
const std::string& AStringFromCurrentTime2();
const std::wstring& WStringFromCurrentTime2();

}  // namespace commonutil
