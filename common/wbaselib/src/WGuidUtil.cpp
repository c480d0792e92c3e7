/*
 * Converts GUIDs to and from their 38-character braced text, in narrow and wide characters.
 * Reading checks the length and the fixed punctuation first, then decodes each group through
 * ReadHex into a local GUID that is copied out at the very end, so a failed parse leaves the
 * caller's GUID as it was. The narrow reader widens its text and hands it to the wide one. The
 * wide one lower-cases its argument in place, so its callers must pass a writable buffer.
 */
#include "wbaselib/WGuidUtil.h"

#include <cstdio>
#include <cwchar>

#include "wbaselib/WCharset.h"

namespace WBASELIB {

namespace {

// Upper-case digits give -1 too: GUIDFromString lower-cases the text before any digit gets here.
int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// Reads `digits` hexadecimal characters at text[pos]; false on any other.
bool ReadHex(const wchar_t* text, int pos, int digits, RV_UINT32* value) {
    RV_UINT32 v = 0;
    for (int i = 0; i < digits; ++i) {
        int h = HexValue(text[pos + i]);
        if (h < 0) return false;
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 16 + 15 = 31. Eight
        // digits fill the 32 bits.
        v = (v << 4) | static_cast<RV_UINT32>(h);
    }
    *value = v;
    return true;
}

}  // namespace

int StringFromGUID2(const _GUID& g, char* out, int ccMax) {
    // The size counts characters and must include the terminator, so 39 is the least that works;
    // below it nothing is written and 0 is returned.
    if (out == nullptr || ccMax < kGuidTextLength + 1) return 0;
    std::snprintf(out, static_cast<size_t>(ccMax), "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return kGuidTextLength;
}

int StringFromGUID2(const _GUID& g, wchar_t* out, int ccMax) {
    if (out == nullptr || ccMax < kGuidTextLength + 1) return 0;
    std::swprintf(out, static_cast<size_t>(ccMax), L"{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return kGuidTextLength;
}

HRESULT GUIDFromString(wchar_t* text, _GUID* guid) {
    if (text == nullptr || guid == nullptr) return E_INVALIDARG;
    // A wrong length gives S_FALSE, which is not an error code, so callers must compare with S_OK
    // to know that guid was stored. The check also keeps the fixed positions used below inside the
    // text.
    if (std::wcslen(text) != static_cast<size_t>(kGuidTextLength)) return S_FALSE;
    _wcslwr(text);
    if (text[0] != L'{' || text[9] != L'-' || text[14] != L'-' || text[19] != L'-' || text[24] != L'-' ||
        text[37] != L'}') {
        return E_INVALIDARG;
    }
    _GUID g;
    RV_UINT32 v = 0;
    if (!ReadHex(text, 1, 8, &v)) return E_INVALIDARG;
    g.Data1 = v;
    if (!ReadHex(text, 10, 4, &v)) return E_INVALIDARG;
    g.Data2 = static_cast<RV_UINT16>(v);
    if (!ReadHex(text, 15, 4, &v)) return E_INVALIDARG;
    g.Data3 = static_cast<RV_UINT16>(v);
    // Data4: two bytes before the last dash, six after it.
    static const int kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kBytePos[i], 2, &v)) return E_INVALIDARG;
        g.Data4[i] = static_cast<RV_UINT8>(v);
    }
    *guid = g;
    return S_OK;
}

HRESULT GUIDFromString(const char* text, _GUID* guid) {
    if (text == nullptr || guid == nullptr) return E_INVALIDARG;
    wchar_t wide[64];
    if (ConvertUtf8ToUnicode(text, wide, 64) <= 0) return E_OUTOFMEMORY;
    return GUIDFromString(wide, guid);
}

}  // namespace WBASELIB
