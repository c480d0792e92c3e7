/*
 * Copies payload bytes unchanged in either direction; Decrypt forwards to Encrypt, so one set of
 * checks governs both.
 */
#include "security/CSessionSecurityNone.h"

#include <cstring>

BOOL CSessionSecurityNone::Encrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut,
                                   RV_UINT32 dwOutLen, RV_UINT32& dwOutUsed) {
    // A refused call leaves both counts unwritten, so they carry no meaning after FALSE.
    if (!pbIn || !pbOut || dwOutLen < dwInLen) return FALSE;
    std::memcpy(pbOut, pbIn, dwInLen);
    dwInUsed = dwOutUsed = dwInLen;
    return TRUE;
}

BOOL CSessionSecurityNone::Decrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut,
                                   RV_UINT32 dwOutLen, RV_UINT32& dwOutUsed) {
    return Encrypt(pbIn, dwInLen, dwInUsed, pbOut, dwOutLen, dwOutUsed);
}
