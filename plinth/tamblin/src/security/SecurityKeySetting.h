#pragma once
// The two payload keys are product settings, not secrets exchanged between
// peers: both ends must be built or configured with the same values. Each
// reader returns the environment's value (TAMBLIN_XOR_KEY: 8 hex digits,
// TAMBLIN_AES_KEY: 32 hex digits) when it is present and well formed, else
// the given default.
#include "wbaselib/wintypes.h"

RV_UINT32 ReadXorKeySetting(RV_UINT32 defaultKey);
void ReadAesKeySetting(const BYTE defaultKey[16], BYTE key[16]);

// Parses exactly 2 * n hex digits into n bytes; false on any other text.
bool ParseHexKey(const char* text, BYTE* out, RV_UINT32 n);
