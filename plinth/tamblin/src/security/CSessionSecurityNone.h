/*
 * Declares the pass-through transform, which keeps no state, so calls on one shared object have
 * nothing in common to disturb.
 */
#pragma once
#include "security/ISessionSecurity.h"

// Type 0: both directions copy.
class CSessionSecurityNone : public ISessionSecurity {
public:
    virtual ~CSessionSecurityNone() = default;
    RV_UINT8 GetSecurityType() override { return 0; }
    // With no key or buffer to prepare, Init cannot fail.
    BOOL Init() override { return TRUE; }
    void Release() override {}
    BOOL Encrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut, RV_UINT32 dwOutLen,
                 RV_UINT32& dwOutUsed) override;
    BOOL Decrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut, RV_UINT32 dwOutLen,
                 RV_UINT32& dwOutUsed) override;
};
