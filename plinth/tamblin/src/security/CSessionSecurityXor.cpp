/*
 * XORs a payload with one process-wide four-byte key; since XOR undoes itself, Decrypt simply
 * calls Encrypt.
 */
#include "security/CSessionSecurityXor.h"

#include <cstring>

#include "security/SecurityKeySetting.h"

// Read once during static initialisation; later changes to the environment do not reach the key.
std::atomic<RV_UINT32> CSessionSecurityXor::m_dwKey{ReadXorKeySetting(CSessionSecurityXor::kDefaultKey)};

BOOL CSessionSecurityXor::Encrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut,
                                  RV_UINT32 dwOutLen, RV_UINT32& dwOutUsed) {
    if (!pbIn || !pbOut || dwOutLen < dwInLen) return FALSE;
    // One load per call, so a SetKey running meanwhile cannot split a packet between two keys.
    const RV_UINT32 key = m_dwKey.load();
    // Shifts fix the byte order whatever the machine's endianness: 0x7E3A91C5 becomes 7E 3A 91 C5.
    const BYTE k[4] = {static_cast<BYTE>(key >> 24), static_cast<BYTE>(key >> 16), static_cast<BYTE>(key >> 8),
                       static_cast<BYTE>(key)};
    // Word at a time: the key bytes laid out in memory order XOR four input bytes at once.
    RV_UINT32 keyWord = 0;
    std::memcpy(&keyWord, k, sizeof(keyWord));
    // Ten bytes give whole = 8 and a two-byte tail.
    const RV_UINT32 whole = dwInLen & ~3u;
    for (RV_UINT32 i = 0; i < whole; i += 4) {
        RV_UINT32 w = 0;
        std::memcpy(&w, pbIn + i, sizeof(w));
        w ^= keyWord;
        std::memcpy(pbOut + i, &w, sizeof(w));
    }
    if (pbOut != pbIn) std::memmove(pbOut + whole, pbIn + whole, dwInLen - whole);
    dwInUsed = dwOutUsed = dwInLen;
    return TRUE;
}

BOOL CSessionSecurityXor::Decrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut,
                                  RV_UINT32 dwOutLen, RV_UINT32& dwOutUsed) {
    return Encrypt(pbIn, dwInLen, dwInUsed, pbOut, dwOutLen, dwOutUsed);
}
