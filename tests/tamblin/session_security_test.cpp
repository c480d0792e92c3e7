// Payload transforms: XOR, AES-128-ECB framing over libcrypto, the factory.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "security/AesWrapper.h"
#include "security/CSessionSecurityFacroty.h"
#include "security/SecurityKeySetting.h"

namespace {

// Checks the payload transforms through their shared objects SecurityNone, SecurityXor and
// SecurityAesEcb, then the factory that hands those objects out by type number and the parser for
// hex keys. Most transform tests encrypt a counting pattern, compare the bytes or the reported
// lengths, and decrypt again. AesWrapper is first checked against published vectors and then
// serves as the reference for the framed AES output. The XOR key is state of the whole process, so
// a test that changes it has to put it back.
typedef std::vector<BYTE> Bytes;

// Two digits make one byte, so the output is half the text length. A malformed text is reported as
// a failure but does not stop the calling test.
Bytes Hex(const char* text) {
    Bytes out(std::string(text).size() / 2);
    EXPECT_TRUE(ParseHexKey(text, out.data(), static_cast<RV_UINT32>(out.size())));
    return out;
}

// Never a null data pointer, also when empty: the transforms refuse null input.
Bytes Counting(size_t n) {
    Bytes b(n);
    b.reserve(1);
    // The values run 1, 8, 15 and so on and do not repeat within 256 bytes, so a shifted, swapped
    // or dropped byte shows up in a comparison.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(i * 7 + 1);
    return b;
}

TEST(XorSecurityTest, WholeGroupsOfFourAreXoredTheRestCopied) {
    const RV_UINT32 key = CSessionSecurityXor::GetKey();
    // The key is applied with its highest byte first, whatever the byte order of the machine.
    const BYTE k[4] = {static_cast<BYTE>(key >> 24), static_cast<BYTE>(key >> 16), static_cast<BYTE>(key >> 8),
                       static_cast<BYTE>(key)};
    // Lengths 0 to 3 hold no whole group, 4 is exactly one, and 5 is one group plus a copied byte.
    for (size_t len = 0; len <= 5; ++len) {
        SCOPED_TRACE(len);
        const Bytes in = Counting(len);
        // The extra byte keeps the output pointer non-null at length 0, and the 0xEE filler makes
        // unwritten bytes visible.
        Bytes out(len + 1, 0xEE);
        // Starting at 99 proves that both counts are written even when the correct value is 0.
        RV_UINT32 inUsed = 99, outUsed = 99;
        ASSERT_TRUE(SecurityXor.Encrypt(in.data(), static_cast<RV_UINT32>(len), inUsed, out.data(),
                                        static_cast<RV_UINT32>(out.size()), outUsed));
        EXPECT_EQ(inUsed, len);
        EXPECT_EQ(outUsed, len);
        for (size_t i = 0; i < len; ++i) {
            // Clearing the low two bits gives the end of the last whole group: for length 5 that
            // is 4, so bytes 0 to 3 are XORed and byte 4 is copied; for length 3 it is 0 and
            // everything is copied.
            const BYTE expected = i < (len & ~size_t(3)) ? static_cast<BYTE>(in[i] ^ k[i & 3]) : in[i];
            EXPECT_EQ(out[i], expected) << "byte " << i;
        }
        Bytes back(len + 1);
        ASSERT_TRUE(SecurityXor.Decrypt(out.data(), static_cast<RV_UINT32>(len), inUsed, back.data(),
                                        static_cast<RV_UINT32>(back.size()), outUsed));
        EXPECT_EQ(Bytes(back.begin(), back.begin() + len), in);
    }
}

TEST(XorSecurityTest, KeyIsAProcessSettingWithTheProductDefault) {
    EXPECT_EQ(CSessionSecurityXor::GetKey(), CSessionSecurityXor::kDefaultKey) << "TAMBLIN_XOR_KEY is not set here";
    CSessionSecurityXor::SetKey(0x01020304);
    // Zero input turns the output into the key itself, which shows the byte order directly:
    // 0x01020304 gives 1, 2, 3, 4.
    const BYTE in[4] = {0, 0, 0, 0};
    BYTE out[4];
    RV_UINT32 a = 0, b = 0;
    ASSERT_TRUE(SecurityXor.Encrypt(in, 4, a, out, 4, b));
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{1, 2, 3, 4}));
    // Without this the key would stay changed for the rest of the process, and the first check of
    // this test would fail when the tests are repeated in one run.
    CSessionSecurityXor::SetKey(CSessionSecurityXor::kDefaultKey);
}

TEST(PlainSecurityTest, CopiesAndRefusesASmallOutput) {
    const Bytes in = Counting(9);
    Bytes out(9);
    RV_UINT32 inUsed = 0, outUsed = 0;
    ASSERT_TRUE(SecurityNone.Encrypt(in.data(), 9, inUsed, out.data(), 9, outUsed));
    EXPECT_EQ(out, in);
    EXPECT_EQ(outUsed, 9u);
    // Eight bytes of room for nine of payload must be refused rather than cut short.
    EXPECT_FALSE(SecurityNone.Encrypt(in.data(), 9, inUsed, out.data(), 8, outUsed));
    EXPECT_FALSE(SecurityNone.Decrypt(nullptr, 9, inUsed, out.data(), 9, outUsed));
    EXPECT_FALSE(SecurityXor.Encrypt(in.data(), 9, inUsed, nullptr, 9, outUsed));
}

// FIPS-197 appendix B and appendix C.1.
TEST(AesWrapperTest, KnownAnswerVectors) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    };
    for (const auto& v : vectors) {
        AesWrapper aes;
        // The key bytes are a temporary that dies at the end of this statement, so SetKey has to
        // take what it needs before it returns.
        aes.SetKey(Hex(v.key).data());
        BYTE out[16];
        ASSERT_TRUE(aes.EncryptEcb(Hex(v.plain).data(), out));
        EXPECT_EQ(Bytes(out, out + 16), Hex(v.cipher));
        BYTE back[16];
        ASSERT_TRUE(aes.DecryptEcb(out, back));
        EXPECT_EQ(Bytes(back, back + 16), Hex(v.plain));
    }
}

// Four threads share both objects, so a cipher state kept per object without protection, or a key
// shared between objects, would produce wrong blocks. Each thread has its own output buffer, which
// leaves the wrappers as the only shared state that is written to or ciphered with.
TEST(AesWrapperTest, ConcurrentUseOnOneObjectAndTwoKeys) {
    AesWrapper first, second;
    first.SetKey(Hex("2b7e151628aed2a6abf7158809cf4f3c").data());
    second.SetKey(Hex("000102030405060708090a0b0c0d0e0f").data());
    const Bytes p1 = Hex("3243f6a8885a308d313198a2e0370734"), c1 = Hex("3925841d02dc09fbdc118597196a0b32");
    const Bytes p2 = Hex("00112233445566778899aabbccddeeff"), c2 = Hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            BYTE out[16];
            for (int i = 0; i < 2000; ++i) {
                if (!first.EncryptEcb(p1.data(), out) || Bytes(out, out + 16) != c1) ++wrong;
                if (!second.EncryptEcb(p2.data(), out) || Bytes(out, out + 16) != c2) ++wrong;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(AesSecurityTest, FramingOfZeroFifteenSixteenSeventeenAndThirtyTwoBytes) {
    // A frame is one byte holding the length modulo 16, followed by the payload rounded up to
    // whole blocks. For 17 bytes that is a 1 and two blocks, 33 in all; for 16 it is a 0 and one
    // block. An empty payload is the single byte 0.
    const struct {
        size_t len;
        size_t framed;
        BYTE first;
    } cases[] = {{0, 1, 0}, {15, 17, 15}, {16, 17, 0}, {17, 33, 1}, {32, 33, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.len);
        const Bytes in = Counting(c.len);
        // The 8 spare bytes make sure the reported length comes from the framing and not from the
        // buffer size.
        Bytes out(c.framed + 8, 0xEE);
        RV_UINT32 inUsed = 0, outUsed = 0;
        ASSERT_TRUE(SecurityAesEcb.Encrypt(in.data(), static_cast<RV_UINT32>(c.len), inUsed, out.data(),
                                           static_cast<RV_UINT32>(out.size()), outUsed));
        EXPECT_EQ(outUsed, c.framed);
        EXPECT_EQ(out[0], c.first);
        EXPECT_EQ(CSessionSecurityAesEcb::FramedLength(static_cast<RV_UINT32>(c.len)), c.framed);
        Bytes back(c.framed, 0xEE);
        ASSERT_TRUE(SecurityAesEcb.Decrypt(out.data(), outUsed, inUsed, back.data(),
                                           static_cast<RV_UINT32>(back.size()), outUsed));
        // The first byte tells how much of the last block is payload: with 1 and 32 deciphered
        // bytes the result is 16 + 1 = 17, and a 0 means the last block is full.
        EXPECT_EQ(outUsed, c.len);
        EXPECT_EQ(Bytes(back.begin(), back.begin() + c.len), in);
    }
}

TEST(AesSecurityTest, BlocksAreEnciphedWithTheSettingKeyAndPaddedWithZeros) {
    AesWrapper reference;
    BYTE key[16];
    // The reference reads the key through the setting as well, so the comparison also holds where
    // the setting replaces the default.
    ReadAesKeySetting(CSessionSecurityAesEcb::kDefaultKey, key);
    reference.SetKey(key);
    const Bytes in = Counting(20);
    Bytes out(33);
    RV_UINT32 inUsed = 0, outUsed = 0;
    ASSERT_TRUE(SecurityAesEcb.Encrypt(in.data(), 20, inUsed, out.data(), 33, outUsed));
    BYTE block[16];
    ASSERT_TRUE(reference.EncryptEcb(in.data(), block));
    // ECB enciphers each block on its own, so every block of the frame can be compared separately,
    // starting after the length byte.
    EXPECT_EQ(Bytes(out.begin() + 1, out.begin() + 17), Bytes(block, block + 16));
    BYTE padded[16] = {};
    // The second block holds payload bytes 16 to 19 and then 12 zeros. Other padding would still
    // decrypt correctly, since the length byte drops it, so only this comparison pins it down.
    std::copy(in.begin() + 16, in.end(), padded);
    ASSERT_TRUE(reference.EncryptEcb(padded, block));
    EXPECT_EQ(Bytes(out.begin() + 17, out.end()), Bytes(block, block + 16));
}

TEST(AesSecurityTest, ShortOutputFailsButReportsTheNeededLength) {
    const Bytes in = Counting(17);
    Bytes out(32);
    RV_UINT32 inUsed = 0, outUsed = 0;
    // 17 bytes need 1 + 2 * 16 = 33, one more than is offered. The call fails but still reports
    // 33, so a caller can retry with a large enough buffer.
    EXPECT_FALSE(SecurityAesEcb.Encrypt(in.data(), 17, inUsed, out.data(), 32, outUsed));
    EXPECT_EQ(outUsed, 33u);
    EXPECT_FALSE(SecurityAesEcb.Encrypt(nullptr, 17, inUsed, out.data(), 32, outUsed));
}

TEST(AesSecurityTest, MalformedCiphertextIsRefused) {
    Bytes framed(33);
    RV_UINT32 inUsed = 0, outUsed = 0;
    const Bytes in = Counting(17);
    ASSERT_TRUE(SecurityAesEcb.Encrypt(in.data(), 17, inUsed, framed.data(), 33, outUsed));
    Bytes out(64);
    // Each case breaks one rule of the frame: 20 is 1 + 16 + 3, the length byte must stay below
    // 16, and a remainder of 5 needs a block to lie in. In the last case the 17 payload bytes
    // would fit into 31, but decryption asks for room for both whole blocks.
    const struct {
        const char* name;
        Bytes bytes;
        size_t outCapacity;
    } cases[] = {
        {"empty", {}, 64},
        {"length not 1 + 16k", Bytes(framed.begin(), framed.begin() + 20), 64},
        {"length 16", Bytes(framed.begin(), framed.begin() + 16), 64},
        {"first byte 16",
         [&] {
             Bytes b = framed;
             b[0] = 16;
             return b;
         }(),
         64},
        {"first byte 0xFF",
         [&] {
             Bytes b = framed;
             b[0] = 0xFF;
             return b;
         }(),
         64},
        {"remainder without a block", Bytes{5}, 64},
        {"output too small", framed, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A value no case could produce, set again for each case, reveals any write to the length
        // on failure.
        outUsed = 12345;
        // An empty vector may return a null pointer, which is refused for another reason; the
        // dummy makes the zero length the cause.
        const BYTE dummy = 0;
        EXPECT_FALSE(SecurityAesEcb.Decrypt(c.bytes.empty() ? &dummy : c.bytes.data(),
                                            static_cast<RV_UINT32>(c.bytes.size()), inUsed, out.data(),
                                            static_cast<RV_UINT32>(c.outCapacity), outUsed));
        EXPECT_EQ(outUsed, 12345u) << "no output length is reported for refused input";
    }
    EXPECT_FALSE(SecurityAesEcb.Decrypt(nullptr, 33, inUsed, out.data(), 64, outUsed));
}

TEST(SecurityFactoryTest, HandsOutTheSharedObjects) {
    EXPECT_EQ(CSessionSecurityFacroty::CreateSecurity(0), &SecurityNone);
    EXPECT_EQ(CSessionSecurityFacroty::CreateSecurity(1), &SecurityXor);
    EXPECT_EQ(CSessionSecurityFacroty::CreateSecurity(2), &SecurityAesEcb);
    EXPECT_EQ(CSessionSecurityFacroty::CreateSecurity(3), nullptr);
    EXPECT_EQ(CSessionSecurityFacroty::CreateSecurity(255), nullptr);
    for (RV_UINT8 t = 0; t < 3; ++t) {
        ISessionSecurity* s = CSessionSecurityFacroty::CreateSecurity(t);
        EXPECT_EQ(s->GetSecurityType(), t);
        EXPECT_TRUE(CSessionSecurityFacroty::IsSupported(t));
        // The factory hands out shared objects, so freeing one must leave it alive for other
        // users; the next line fetches and calls it again.
        CSessionSecurityFacroty::FreeSecurity(s);
        EXPECT_EQ(CSessionSecurityFacroty::CreateSecurity(t)->GetSecurityType(), t) << "still usable";
    }
    EXPECT_FALSE(CSessionSecurityFacroty::IsSupported(3));
    EXPECT_EQ(CSessionSecurityFacroty::GetSupportCount(), 3u);
}

TEST(SecurityFactoryTest, ListsSupportedTypesUpToTheGivenSize) {
    // The 9 is not a supported type, so an entry that still holds it was not written. With a size
    // of 2 index 2 must keep it, and with 10 only three entries are filled.
    RV_UINT8 types[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(CSessionSecurityFacroty::GetSecuritys(types, 2), 2u);
    EXPECT_EQ(types[0], 0);
    EXPECT_EQ(types[1], 1);
    EXPECT_EQ(types[2], 9);
    EXPECT_EQ(CSessionSecurityFacroty::GetSecuritys(types, 10), 3u);
    EXPECT_EQ(types[2], 2);
    EXPECT_EQ(types[3], 9);
    EXPECT_EQ(CSessionSecurityFacroty::GetSecuritys(nullptr, 10), 0u);
    EXPECT_EQ(CSessionSecurityFacroty::GetSecuritys(types, 0), 0u);
}

TEST(SecurityKeySettingTest, HexKeysParseOnlyWhenWellFormed) {
    BYTE out[4];
    EXPECT_TRUE(ParseHexKey("0aFf1000", out, 4));
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x0A, 0xFF, 0x10, 0x00}));
    // Four bytes need exactly eight digits: seven, nine, a letter outside a to f and a null text
    // are each refused.
    EXPECT_FALSE(ParseHexKey("0aFf100", out, 4));
    EXPECT_FALSE(ParseHexKey("0aFf10000", out, 4));
    EXPECT_FALSE(ParseHexKey("0aFg1000", out, 4));
    EXPECT_FALSE(ParseHexKey(nullptr, out, 4));
}

}  // namespace
