#pragma once
// The 16-byte identifier of interfaces, classes and users.
#include <cstring>

#include "wbaselib/wintypes.h"

struct _GUID {
    RV_UINT32 Data1;
    RV_UINT16 Data2;
    RV_UINT16 Data3;
    RV_UINT8 Data4[8];
};
static_assert(sizeof(_GUID) == 16, "_GUID is 16 bytes");

typedef _GUID GUID;
typedef _GUID IID;
typedef _GUID CLSID;
typedef const _GUID& REFIID;
typedef const _GUID& REFCLSID;
typedef const _GUID& REFGUID;

// Non-zero when all 16 bytes are equal.
inline int IsEqualGUID(const _GUID& a, const _GUID& b) { return std::memcmp(&a, &b, sizeof(_GUID)) == 0; }
inline bool operator==(const _GUID& a, const _GUID& b) { return IsEqualGUID(a, b) != 0; }
inline bool operator!=(const _GUID& a, const _GUID& b) { return !(a == b); }
// Bytewise order, so identifiers can key ordered maps.
inline bool operator<(const _GUID& a, const _GUID& b) { return std::memcmp(&a, &b, sizeof(_GUID)) < 0; }

constexpr _GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
