#pragma once
#include "security/AesWrapper.h"
#include "security/ISessionSecurity.h"

// Type 2: AES-128-ECB framing. Output byte 0 is len mod 16, then every whole
// input block enciphered, then the remaining bytes zero-padded to a block and
// enciphered: 1 + 16 * ceil(len / 16) bytes in all.
class CSessionSecurityAesEcb : public ISessionSecurity {
public:
    // The product's default key; TAMBLIN_AES_KEY (32 hex digits) replaces it
    // when the object is constructed.
    static const BYTE kDefaultKey[16];

    CSessionSecurityAesEcb();
    virtual ~CSessionSecurityAesEcb() = default;
    RV_UINT8 GetSecurityType() override { return 2; }
    BOOL Init() override { return TRUE; }
    void Release() override {}
    // dwOutUsed is set to the needed length even when dwOutLen is too small.
    BOOL Encrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut, RV_UINT32 dwOutLen,
                 RV_UINT32& dwOutUsed) override;
    // Refuses any input that is not 1 + 16k bytes with a first byte below 16
    // (and k >= 1 when that byte is not 0).
    BOOL Decrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut, RV_UINT32 dwOutLen,
                 RV_UINT32& dwOutUsed) override;

    // Process setting: both ends of a session must use the same key. Set it
    // before any session runs.
    void SetKey(const BYTE key[16]) { m_wrapper.SetKey(key); }

    // Length of the framed output for dwInLen bytes.
    static RV_UINT32 FramedLength(RV_UINT32 dwInLen) { return 1 + 16 * ((dwInLen + 15) / 16); }

private:
    AesWrapper m_wrapper;
};
