/*
 * Runs whole AES blocks through one cached OpenSSL context per thread and direction. Run rekeys a
 * context only when its owner or generation differs from the calling wrapper's, so two wrappers
 * alternating on one thread rekey at each switch.
 */
#include "security/AesWrapper.h"

#include <openssl/evp.h>

#include <climits>
#include <cstring>

namespace {

// Shared by all wrappers, so a new wrapper at a destroyed one's address still has a different
// generation and cannot pick up its old key.
std::atomic<RV_UINT64> g_nextGeneration{1};

// One thread's cipher context for one direction, keyed for one wrapper's key.
struct ThreadCipher {
    EVP_CIPHER_CTX* ctx = nullptr;
    const void* owner = nullptr;
    RV_UINT64 generation = 0;
    ~ThreadCipher() {
        if (ctx) EVP_CIPHER_CTX_free(ctx);
    }
};

thread_local ThreadCipher t_encrypt;
thread_local ThreadCipher t_decrypt;

}  // namespace

AesWrapper::AesWrapper() : m_key{}, m_generation(g_nextGeneration.fetch_add(1)) {}

void AesWrapper::SetKey(const BYTE key[16]) {
    std::memcpy(m_key, key, sizeof(m_key));
    m_generation.store(g_nextGeneration.fetch_add(1));
}

void AesWrapper::GetKey(BYTE key[16]) const { std::memcpy(key, m_key, sizeof(m_key)); }

bool AesWrapper::EncryptBlocks(const BYTE* in, BYTE* out, RV_UINT32 blocks) const { return Run(true, in, out, blocks); }

bool AesWrapper::DecryptBlocks(const BYTE* in, BYTE* out, RV_UINT32 blocks) const {
    return Run(false, in, out, blocks);
}

bool AesWrapper::Run(bool encrypt, const BYTE* in, BYTE* out, RV_UINT32 blocks) const {
    if (blocks == 0) return true;
    // OpenSSL takes the length as an int: at most 134,217,727 blocks, or 2,147,483,632 bytes.
    if (blocks > static_cast<RV_UINT32>(INT_MAX) / kBlock) return false;
    ThreadCipher& tc = encrypt ? t_encrypt : t_decrypt;
    const RV_UINT64 generation = m_generation.load();
    if (!tc.ctx) {
        tc.ctx = EVP_CIPHER_CTX_new();
        if (!tc.ctx) return false;
        tc.owner = nullptr;
    }
    if (tc.owner != this || tc.generation != generation) {
        if (EVP_CipherInit_ex(tc.ctx, EVP_aes_128_ecb(), nullptr, m_key, nullptr, encrypt ? 1 : 0) != 1) {
            // Without an owner, the next call keys the context again.
            tc.owner = nullptr;
            return false;
        }
        // With padding on, decryption would hold back the last block and outLen would fall short.
        EVP_CIPHER_CTX_set_padding(tc.ctx, 0);
        tc.owner = this;
        tc.generation = generation;
    }
    int outLen = 0;
    const int inLen = static_cast<int>(blocks * kBlock);
    if (EVP_CipherUpdate(tc.ctx, out, &outLen, in, inLen) != 1) return false;
    return outLen == inLen;
}
