/*
 * Checks the wave file writer by writing files into a fresh directory and reading the raw bytes
 * back, so the header is compared at fixed offsets and not through the writer's own code. A
 * 44-byte header comes first and the samples follow. The tests pin that the header fields are
 * filled in by Close, from the format and the number of bytes written, and that the space stays
 * zero until then. The others cover refused arguments, a full device and the header builder called
 * by itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommonUtil/CSoundFile.h"

using namespace commonutil;

namespace {

// nBlockAlign is passed in and not derived, so that a test can supply a value that disagrees with
// channels * bits / 8. The byte rate is derived: 16000 * 1 * 16 / 8 = 32000.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits, WORD blockAlign) {
    WAVEFORMATEX f = {};
    f.wFormatTag = 1;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nAvgBytesPerSec = rate * channels * bits / 8;
    f.nBlockAlign = blockAlign;
    return f;
}

// A file that cannot be opened gives an empty vector, so the tests assert the size before they
// index into the bytes.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Assembles the value low byte first, whatever the host's byte order. The top byte is cast before
// the shift because a byte of 0x80 or more shifted left by 24 does not fit in an int.
RV_UINT32 U32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<RV_UINT32>(b[at + 3]) << 24);
}
RV_UINT16 U16(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<RV_UINT16>(b[at] | (b[at + 1] << 8));
}

class SoundFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/soundfile_XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/test.wav";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
    std::string path_;
};

}  // namespace

TEST_F(SoundFileTest, HeaderIsWrittenAtCloseWithExactFields) {
    // Mono, 16 kHz, 16 bits; the format's own block alignment is wrong on purpose.
    WAVEFORMATEX f = Pcm(1, 16000, 16, 7);
    std::vector<char> samples(1600);
    // The values change from byte to byte, so a shift at the join of the two writes would show in
    // the comparison at the end.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 7);
    CSoundFile file;
    ASSERT_TRUE(file.Open(path_.c_str(), &f));
    ASSERT_TRUE(file.Write(samples.data(), 1000));
    ASSERT_TRUE(file.Write(samples.data() + 1000, 600));
    ASSERT_TRUE(file.Close());

    std::vector<unsigned char> b = ReadAll(path_);
    // 44 header bytes plus 1000 + 600 sample bytes. The RIFF size at offset 4 leaves out the first
    // 8 bytes of the file, hence 1644 - 8 = 1636.
    ASSERT_EQ(1644u, b.size());
    EXPECT_EQ(0, std::memcmp(&b[0], "RIFF", 4));
    EXPECT_EQ(1636u, U32(b, 4));
    EXPECT_EQ(0, std::memcmp(&b[8], "WAVEfmt ", 8));
    EXPECT_EQ(16u, U32(b, 16));
    EXPECT_EQ(1, U16(b, 20));
    EXPECT_EQ(1, U16(b, 22));
    EXPECT_EQ(16000u, U32(b, 24));
    EXPECT_EQ(32000u, U32(b, 28));
    // Computed from channels and bits, 1 * 16 / 8 = 2, although the format carried 7.
    EXPECT_EQ(2, U16(b, 32));
    EXPECT_EQ(16, U16(b, 34));
    EXPECT_EQ(0, std::memcmp(&b[36], "data", 4));
    EXPECT_EQ(1600u, U32(b, 40));
    EXPECT_EQ(0, std::memcmp(&b[44], samples.data(), samples.size()));
}

TEST_F(SoundFileTest, PythonWaveModuleReadsTheFile) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    WAVEFORMATEX f = Pcm(2, 8000, 16, 0);
    std::vector<char> samples(1600);
    // The values stay within 0 to 250, so the script can compare the unsigned bytes it reads with
    // i % 251 directly.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i % 251);
    CSoundFile file;
    ASSERT_TRUE(file.Open(path_.c_str(), &f));
    ASSERT_TRUE(file.Write(samples.data(), static_cast<RV_INT32>(samples.size())));
    ASSERT_TRUE(file.Close());

    std::string script = dir_ + "/read.py";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before python3 is started on it.
    std::ofstream(script)
        << "import sys, wave\n"
           "w = wave.open(sys.argv[1], 'rb')\n"
           "frames = w.readframes(w.getnframes())\n"
           "ok = all(frames[i] == i % 251 for i in range(len(frames)))\n"
           "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), len(frames), ok)\n";
    FILE* p = popen(("python3 '" + script + "' '" + path_ + "'").c_str(), "r");
    ASSERT_NE(nullptr, p);
    char line[128] = {};
    ASSERT_NE(nullptr, fgets(line, sizeof(line), p));
    EXPECT_EQ(0, pclose(p));
    // 1600 bytes at 2 channels of 2 bytes each make 400 frames.
    EXPECT_STREQ("2 2 8000 400 1600 True\n", line);
}

TEST_F(SoundFileTest, EmptyFileHasZeroDataSize) {
    WAVEFORMATEX f = Pcm(2, 44100, 16, 0);
    CSoundFile file;
    ASSERT_TRUE(file.Open(path_.c_str(), &f));
    ASSERT_TRUE(file.Close());
    std::vector<unsigned char> b = ReadAll(path_);
    ASSERT_EQ(44u, b.size());
    // Without samples the RIFF size covers just the rest of the header, 44 - 8 = 36.
    EXPECT_EQ(36u, U32(b, 4));
    EXPECT_EQ(4, U16(b, 32));  // 16-bit stereo, whatever nBlockAlign says
    EXPECT_EQ(0u, U32(b, 40));
}

TEST_F(SoundFileTest, DestroyedWithoutCloseLeavesReservedHeader) {
    WAVEFORMATEX f = Pcm(1, 8000, 8, 1);
    {
        // Leaving this scope destroys the object without Close. The 4 samples are on disk behind
        // the reserved 44 bytes, which makes 48.
        CSoundFile file;
        ASSERT_TRUE(file.Open(path_.c_str(), &f));
        ASSERT_TRUE(file.Write("abcd", 4));
    }
    std::vector<unsigned char> b = ReadAll(path_);
    ASSERT_EQ(48u, b.size());
    EXPECT_EQ(std::vector<unsigned char>(44, 0), std::vector<unsigned char>(b.begin(), b.begin() + 44));
}

TEST_F(SoundFileTest, OpenRefusesNullAndUnopenablePaths) {
    WAVEFORMATEX f = Pcm(1, 8000, 8, 1);
    CSoundFile file;
    EXPECT_FALSE(file.Open(nullptr, &f));
    EXPECT_FALSE(file.Open(path_.c_str(), nullptr));
    EXPECT_FALSE(file.Open((dir_ + "/missing/x.wav").c_str(), &f));
    // After refused opens there is no file to work on, so Write and Close have to report failure
    // as well.
    EXPECT_FALSE(file.Write("ab", 2));
    EXPECT_FALSE(file.Close());
}

// Fault: write failures used to pass unnoticed.
TEST_F(SoundFileTest, WriteAndCloseReportAFullDevice) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    WAVEFORMATEX f = Pcm(1, 8000, 8, 1);
    CSoundFile file;
    // The device opens normally and then fails each write for lack of space, so the error can
    // first appear in Write.
    ASSERT_TRUE(file.Open("/dev/full", &f));
    std::vector<char> big(1 << 20, 'x');
    EXPECT_FALSE(file.Write(big.data(), static_cast<RV_INT32>(big.size())));
    EXPECT_FALSE(file.Close());
}

TEST_F(SoundFileTest, WriteRefusesNegativeLength) {
    WAVEFORMATEX f = Pcm(1, 8000, 8, 1);
    CSoundFile file;
    ASSERT_TRUE(file.Open(path_.c_str(), &f));
    // A refused length does not end the session: the file stays open and Close still succeeds.
    EXPECT_FALSE(file.Write("ab", -1));
    EXPECT_TRUE(file.Close());
}

TEST(WaveHeaderTest, NullHeaderIsIgnoredAndFieldsFollowTheFormat) {
    WAVEFORMATEX f = Pcm(2, 48000, 24, 99);
    // There is no result to compare; the call has to return without writing through the null
    // header.
    MakeWaveHeader(nullptr, 10, &f);
    WaveHeader h;
    MakeWaveHeader(&h, 600, &f);
    EXPECT_EQ(636u, h.fileLength);
    // 2 * 24 / 8 = 6, and not the 99 given in the format.
    EXPECT_EQ(6, h.blockAlign);
    EXPECT_EQ(48000u, h.sampleRate);
    EXPECT_EQ(600u, h.dataSize);
}
