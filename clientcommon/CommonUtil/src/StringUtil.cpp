/*
 * Converts text between UTF-8, ANSI and wide form, replaces substrings, and formats GUIDs and
 * rectangles. The UTF-8 and wide conversions size a buffer for the worst case and trim it to the
 * returned count. ANSI and UTF-8 text is converted through wide form, by one helper that serves
 * both directions. Results go into the caller's string or buffer, except the rectangle texts,
 * which live in function statics.
 */
#include "CommonUtil/StringUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "wbaselib/WCharset.h"
#include "wbaselib/WGuidUtil.h"

namespace commonutil {

namespace {

// right - left without signed overflow (the result wraps to 32 bits).
int Extent(LONG from, LONG to) { return static_cast<int>(static_cast<RV_UINT32>(to) - static_cast<RV_UINT32>(from)); }

using ToWide = RV_INT32 (*)(const char*, wchar_t*, RV_INT32);
using FromWide = RV_INT32 (*)(const wchar_t*, char*, RV_INT32);

// Narrow text through wide form into out (see the header for size 0).
int ConvertThroughWide(const char* in, char* out, RV_UINT32 size, ToWide toWide, FromWide fromWide) {
    if (in == nullptr || out == nullptr) return 0;
    size_t n = std::strlen(in) + 1;
    // Room is needed for the input's bytes and terminator even if the result would be shorter:
    // "abc" needs a size of at least 4.
    if (size != 0 && size < n) return 0;
    std::wstring wide;
    size_t m = 2;
    // Retries with a larger wide buffer while the converter fails: "abc" has n = 4 and gets 8,
    // then 12, then 16 characters. Ending with m at 5 means that each try failed.
    for (; m <= 4; ++m) {
        wide.assign(n * m, L'\0');
        if (toWide(in, &wide[0], static_cast<RV_INT32>(n * m)) > 0) break;
    }
    if (m > 4) return 0;
    size_t capacity = size != 0 ? size : n * m;
    std::string temp(capacity, '\0');
    RV_INT32 written = fromWide(wide.c_str(), &temp[0], static_cast<RV_INT32>(capacity));
    if (written <= 0) return 0;
    // out is written only after both conversions succeed, so a failure leaves it unchanged. The
    // extra byte is the terminator.
    std::memcpy(out, temp.c_str(), static_cast<size_t>(written) + 1);
    return written;
}

}  // namespace

std::wstring& Utf82Unicode(const char* in, std::wstring* out) {
    out->clear();
    if (in == nullptr || in[0] == '\0') return *out;
    // A UTF-8 text never has more characters than bytes.
    std::wstring buf(std::strlen(in) + 1, L'\0');
    RV_INT32 n = WBASELIB::ConvertUtf8ToUnicode(in, &buf[0], static_cast<RV_INT32>(buf.size()));
    if (n > 0) out->assign(buf.c_str(), static_cast<size_t>(n));
    return *out;
}

std::string& Unicode2Utf8(const wchar_t* in, std::string* out) {
    out->clear();
    if (in == nullptr || in[0] == L'\0') return *out;
    // A wide character takes at most 4 UTF-8 bytes; one more byte holds the terminator.
    std::string buf(std::wcslen(in) * 4 + 1, '\0');
    RV_INT32 n = WBASELIB::ConvertUnicodeToUtf8(in, &buf[0], static_cast<RV_INT32>(buf.size()));
    if (n > 0) out->assign(buf.c_str(), static_cast<size_t>(n));
    return *out;
}

std::string& Unicode2String(const wchar_t* in, std::string* out) { return Unicode2Utf8(in, out); }

int Utf8String2AnsiString(const char* in, char* out, RV_UINT32 size) {
    return ConvertThroughWide(in, out, size, WBASELIB::ConvertUtf8ToUnicode, WBASELIB::ConvertUnicodeToAnsi);
}

int AnsiString2Utf8String(const char* in, char* out, RV_UINT32 size) {
    return ConvertThroughWide(in, out, size, WBASELIB::ConvertAnsiToUnicode, WBASELIB::ConvertUnicodeToUtf8);
}

int ReplaceAll(std::string* str, const std::string& pattern, const std::string& newpat) {
    // An empty pattern is found at every position, so the loop below would not end.
    if (str == nullptr || pattern.empty()) return 0;
    int count = 0;
    std::string::size_type pos = str->find(pattern);
    while (pos != std::string::npos) {
        str->replace(pos, pattern.size(), newpat);
        ++count;
        // Resumes behind the inserted text so that it is not searched again: replacing "a" by "ab"
        // in "aa" gives "abab" and a count of 2.
        pos = str->find(pattern, pos + newpat.size());
    }
    return count;
}

// Unlike ReplaceAll, this can match text that a replacement has just joined: removing "ab" from
// "aabb" leaves "ab", the search restarts at 0, and the result is empty.
std::string ReplaceString(const char* src, const char* oldText, const char* newText) {
    std::string result = src != nullptr ? src : "";
    if (oldText == nullptr || newText == nullptr || oldText[0] == '\0') return result;
    const size_t oldLen = std::strlen(oldText);
    const size_t newLen = std::strlen(newText);
    size_t p = 0;
    for (;;) {
        size_t q = result.find(oldText, p);
        if (q == std::string::npos) return result;
        result.replace(q, oldLen, newText);
        // q + newLen - oldLen + 1, kept at 0 or above: with a shorter new
        // text an unsigned sum would wrap and end the search too early.
        size_t forward = q + newLen + 1;
        p = forward > oldLen ? forward - oldLen : 0;
    }
}

void GUID2String(const _GUID& guid, std::string* out) {
    if (out == nullptr) return;
    char text[39];
    WBASELIB::StringFromGUID2(guid, text, sizeof(text));
    out->assign(text);
}

void GUID2String(const _GUID& guid, std::wstring* out) {
    if (out == nullptr) return;
    wchar_t text[39];
    // The size is given in characters; sizeof would count bytes here.
    WBASELIB::StringFromGUID2(guid, text, 39);
    out->assign(text);
}

void String2GUID(const std::string& text, _GUID* out) {
    if (text.empty() || out == nullptr) return;
    std::vector<std::string> pieces;
    // Needs eleven comma-separated hexadecimal numbers: three for Data1 to Data3, then eight for
    // Data4. With another count, *out keeps its old value.
    if (SplitString(text, std::string(","), &pieces) != 11) return;
    auto hex = [&pieces](size_t i) { return std::strtoul(pieces[i].c_str(), nullptr, 16); };
    out->Data1 = static_cast<RV_UINT32>(hex(0));
    out->Data2 = static_cast<RV_UINT16>(hex(1));
    out->Data3 = static_cast<RV_UINT16>(hex(2));
    for (size_t i = 0; i < 8; ++i) out->Data4[i] = static_cast<RV_UINT8>(hex(3 + i));
}

// The reference is to one shared string that the next call overwrites, so copy it to keep it.
// Corners 10,20 and 110,70 give "{l:10,t:20,r:110,b:70,w:100,h:50}".
const std::string& AStringFromRect(const RECT& r) {
    static std::string s_text;
    char buf[64];
    std::snprintf(buf, sizeof(buf), "{l:%d,t:%d,r:%d,b:%d,w:%d,h:%d}", r.left, r.top, r.right, r.bottom,
                  Extent(r.left, r.right), Extent(r.top, r.bottom));
    s_text = buf;
    return s_text;
}

const std::wstring& WStringFromRect(const RECT& r) {
    static std::wstring s_text;
    wchar_t buf[64];
    std::swprintf(buf, 64, L"{l:%d,t:%d,r:%d,b:%d,w:%d,h:%d}", r.left, r.top, r.right, r.bottom,
                  Extent(r.left, r.right), Extent(r.top, r.bottom));
    s_text = buf;
    return s_text;
}

const std::string& AStringFromCurrentTime() {
    static const std::string s_empty;
    return s_empty;
}

const std::wstring& WStringFromCurrentTime() {
    static const std::wstring s_empty;
    return s_empty;
}

const std::string& AStringFromCurrentTime2() {
    static const std::string s_empty;
    return s_empty;
}

const std::wstring& WStringFromCurrentTime2() {
    static const std::wstring s_empty;
    return s_empty;
}

}  // namespace commonutil
