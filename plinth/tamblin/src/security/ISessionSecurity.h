#pragma once
// The payload transform of a session's data packets. Implementations are
// shared by every session and thread of the process: every operation is
// safe to call concurrently on one object.
#include "wbaselib/wintypes.h"

class ISessionSecurity {
public:
    // 0 none, 1 XOR, 2 AES-128-ECB.
    virtual RV_UINT8 GetSecurityType() = 0;
    virtual BOOL Init() = 0;
    virtual void Release() = 0;
    // Transforms dwInLen bytes at pbIn into pbOut (capacity dwOutLen) and
    // reports the output length in dwOutUsed. FALSE when it does not fit or
    // the input is malformed; the output is then unusable.
    virtual BOOL Encrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut, RV_UINT32 dwOutLen,
                         RV_UINT32& dwOutUsed) = 0;
    virtual BOOL Decrypt(const BYTE* pbIn, RV_UINT32 dwInLen, RV_UINT32& dwInUsed, BYTE* pbOut, RV_UINT32 dwOutLen,
                         RV_UINT32& dwOutUsed) = 0;

protected:
    ~ISessionSecurity() = default;
};
