#pragma once
// AES-128 in ECB mode over OpenSSL's libcrypto, without padding (the
// session framing pads). Safe to use from several threads at once: each
// thread keeps its own cipher contexts, keyed when the key changes.
#include <atomic>

#include "wbaselib/wintypes.h"

class AesWrapper {
public:
    static constexpr RV_UINT32 kBlock = 16;

    AesWrapper();
    AesWrapper(const AesWrapper&) = delete;
    AesWrapper& operator=(const AesWrapper&) = delete;

    // Copies 16 key bytes. Not synchronised with running transforms: set the
    // key before the object is used.
    void SetKey(const BYTE key[16]);
    void GetKey(BYTE key[16]) const;

    // One 16-byte block; false when libcrypto fails.
    bool EncryptEcb(const BYTE* in, BYTE* out) const { return EncryptBlocks(in, out, 1); }
    bool DecryptEcb(const BYTE* in, BYTE* out) const { return DecryptBlocks(in, out, 1); }
    // `blocks` whole blocks; in and out may be the same buffer.
    bool EncryptBlocks(const BYTE* in, BYTE* out, RV_UINT32 blocks) const;
    bool DecryptBlocks(const BYTE* in, BYTE* out, RV_UINT32 blocks) const;

private:
    bool Run(bool encrypt, const BYTE* in, BYTE* out, RV_UINT32 blocks) const;

    BYTE m_key[16];
    // Changes with every SetKey so that thread contexts notice a new key.
    std::atomic<RV_UINT64> m_generation;
};
