/*
 * Maps a type number to one of three shared objects, so a key set on SecurityAesEcb applies to
 * every session using it.
 */
#include "security/CSessionSecurityFacroty.h"

extern "C" {
CSessionSecurityNone SecurityNone;
CSessionSecurityXor SecurityXor;
CSessionSecurityAesEcb SecurityAesEcb;
}

ISessionSecurity* CSessionSecurityFacroty::CreateSecurity(RV_UINT8 type) {
    switch (type) {
        case 0: return &SecurityNone;
        case 1: return &SecurityXor;
        case 2: return &SecurityAesEcb;
        default: return nullptr;
    }
}

void CSessionSecurityFacroty::FreeSecurity(ISessionSecurity* pSecurity) {
    // Every object this factory hands out is one of the shared three.
    (void)pSecurity;
}

RV_UINT32 CSessionSecurityFacroty::GetSecuritys(RV_UINT8* pbSecurify, RV_UINT32 dwSize) {
    if (!pbSecurify || dwSize == 0) return 0;
    const RV_UINT32 n = dwSize < GetSupportCount() ? dwSize : GetSupportCount();
    // The index serves as the type, so supported types must stay contiguous from 0 and agree with
    // CreateSecurity, IsSupported and GetSupportCount.
    for (RV_UINT32 i = 0; i < n; ++i) pbSecurify[i] = static_cast<RV_UINT8>(i);
    return n;
}
