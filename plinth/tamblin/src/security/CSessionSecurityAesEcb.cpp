/*
 * Turns a message into a remainder byte followed by enciphered blocks, and back. Both directions
 * use the one m_wrapper, keyed in the constructor. Neither touches dwInUsed, and Decrypt sets
 * dwOutUsed only on success.
 */
#include "security/CSessionSecurityAesEcb.h"

#include <cstring>

#include "log/TamblinLog.h"
#include "security/SecurityKeySetting.h"

using tamblin::TamblinLog;

const BYTE CSessionSecurityAesEcb::kDefaultKey[16] = {'V', 'E', 'Z', 'i', 'z', '.', 'T', 'a',
                                                      'm', 'b', 'l', 'i', 'n', '.', 'K', '1'};

CSessionSecurityAesEcb::CSessionSecurityAesEcb() {
    BYTE key[16];
    ReadAesKeySetting(kDefaultKey, key);
    m_wrapper.SetKey(key);
}

BOOL CSessionSecurityAesEcb::Encrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& /*dwInUsed*/, BYTE* pbOut,
                                     RV_UINT32 dwOutLen, RV_UINT32& dwOutUsed) {
    if (!pbIn || !pbOut) {
        TamblinLog("AES-ECB encrypt invalid pointer, pbIn = %p, pbOut = %p\n", static_cast<const void*>(pbIn),
                   static_cast<void*>(pbOut));
        return FALSE;
    }
    // Keeps the rounding in FramedLength from wrapping past 32 bits.
    if (dwInLen > 0xFFFFFFFFu - 32) return FALSE;
    const RV_UINT32 whole = dwInLen / 16;
    const RV_UINT32 rest = dwInLen % 16;
    // For 20 bytes, whole is 1, rest is 4 and the output takes 1 + 32 = 33 bytes.
    dwOutUsed = FramedLength(dwInLen);
    if (dwOutLen < dwOutUsed) {
        TamblinLog("AES-ECB: dwOutLen = %u is less than dwOutUsed = %u.\n", dwOutLen, dwOutUsed);
        return FALSE;
    }
    pbOut[0] = static_cast<BYTE>(rest);
    if (!m_wrapper.EncryptBlocks(pbIn, pbOut + 1, whole)) return FALSE;
    if (rest > 0) {
        BYTE last[16] = {};
        std::memcpy(last, pbIn + 16 * whole, rest);
        if (!m_wrapper.EncryptEcb(last, pbOut + 1 + 16 * whole)) return FALSE;
    }
    return TRUE;
}

BOOL CSessionSecurityAesEcb::Decrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& /*dwInUsed*/, BYTE* pbOut,
                                     RV_UINT32 dwOutLen, RV_UINT32& dwOutUsed) {
    if (!pbIn || !pbOut) {
        TamblinLog("AES-ECB decrypt invalid pointer, pbIn = %p, pbOut = %p.\n", static_cast<const void*>(pbIn),
                   static_cast<void*>(pbOut));
        return FALSE;
    }
    // The room needed includes the padding: 33 input bytes need 32 bytes of output, even if the
    // message is only 20.
    if (dwInLen > 0 && dwOutLen < dwInLen - 1) {
        TamblinLog("AES-ECB: dwOutLen = %u is too little, dwInLen = %u.\n", dwOutLen, dwInLen);
        return FALSE;
    }
    // Zero length is tested first, so that dwInLen - 1 cannot wrap and pbIn[0] exists when it is
    // read.
    if (dwInLen == 0 || (dwInLen - 1) % 16 != 0 || pbIn[0] >= 16 || (pbIn[0] != 0 && dwInLen == 1)) {
        TamblinLog("AES-ECB: malformed input, dwInLen = %u.\n", dwInLen);
        return FALSE;
    }
    const RV_UINT32 blocks = (dwInLen - 1) / 16;
    const RV_UINT32 rest = pbIn[0];
    if (!m_wrapper.DecryptBlocks(pbIn + 1, pbOut, blocks)) return FALSE;
    // A nonzero rest implies at least 17 input bytes, so this cannot go below zero: 33 - 17 + 4 =
    // 20.
    dwOutUsed = rest == 0 ? dwInLen - 1 : dwInLen - 17 + rest;
    return TRUE;
}
