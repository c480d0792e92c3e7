#pragma once
#include <atomic>

#include "security/ISessionSecurity.h"

// Type 1: every whole group of four bytes is XORed with the key's bytes from
// the most significant down; the last len mod 4 bytes stay as they are.
// Decrypt is Encrypt.
class CSessionSecurityXor : public ISessionSecurity {
public:
    // The product's default key; the environment variable TAMBLIN_XOR_KEY
    // (8 hex digits) replaces it when the library loads.
    static constexpr RV_UINT32 kDefaultKey = 0x7E3A91C5;

    virtual ~CSessionSecurityXor() = default;
    RV_UINT8 GetSecurityType() override { return 1; }
    BOOL Init() override { return TRUE; }
    void Release() override {}
    BOOL Encrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut, RV_UINT32 dwOutLen,
                 RV_UINT32& dwOutUsed) override;
    BOOL Decrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut, RV_UINT32 dwOutLen,
                 RV_UINT32& dwOutUsed) override;

    // Process-wide: both ends of a session must use the same key. Set it
    // before any session runs.
    static void SetKey(RV_UINT32 key) { m_dwKey.store(key); }
    static RV_UINT32 GetKey() { return m_dwKey.load(); }

private:
    static std::atomic<RV_UINT32> m_dwKey;
};
