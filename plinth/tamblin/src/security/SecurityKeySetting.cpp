/*
 * Turns hex text from the environment into key bytes; both readers fall back to the caller's
 * default whenever ParseHexKey refuses the text.
 */
#include "security/SecurityKeySetting.h"

#include <cstdlib>
#include <cstring>

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ParseHexKey(const char* text, BYTE* out, RV_UINT32 n) {
    // An unset variable arrives as null. The exact length keeps both digit reads below within the
    // string.
    if (!text || std::strlen(text) != 2 * static_cast<size_t>(n)) return false;
    for (RV_UINT32 i = 0; i < n; ++i) {
        const int hi = HexValue(text[2 * i]);
        const int lo = HexValue(text[2 * i + 1]);
        // Bytes before the bad digit are already in out, so a caller must replace the whole buffer
        // after false.
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<BYTE>(hi << 4 | lo);
    }
    return true;
}

RV_UINT32 ReadXorKeySetting(RV_UINT32 defaultKey) {
    BYTE b[4];
    if (!ParseHexKey(std::getenv("TAMBLIN_XOR_KEY"), b, 4)) return defaultKey;
    return static_cast<RV_UINT32>(b[0]) << 24 | static_cast<RV_UINT32>(b[1]) << 16 | static_cast<RV_UINT32>(b[2]) << 8 |
           b[3];
}

void ReadAesKeySetting(const BYTE defaultKey[16], BYTE key[16]) {
    if (!ParseHexKey(std::getenv("TAMBLIN_AES_KEY"), key, 16)) std::memcpy(key, defaultKey, 16);
}
