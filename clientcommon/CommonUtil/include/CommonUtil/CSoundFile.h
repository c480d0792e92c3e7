#pragma once
// Writer of RIFF/WAVE files of captured PCM audio. One thread at a time.
#include <fstream>

#include "wbaselib/wintypes.h"

namespace commonutil {

// The 44-byte file header, little-endian.
#pragma pack(push, 1)
struct WaveHeader {
    char riff[4];
    RV_UINT32 fileLength;  // data size + 36
    char wavTag[4];
    char fmt[4];
    RV_UINT32 size;  // 16
    RV_UINT16 formatTag;
    RV_UINT16 channel;
    RV_UINT32 sampleRate;
    RV_UINT32 bytePerSec;
    RV_UINT16 blockAlign;  // bits per sample * channels / 8
    RV_UINT16 bitPerSample;
    char data[4];
    RV_UINT32 dataSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveHeader) == 44, "WaveHeader is 44 bytes");

// Fills the header for dataSize audio bytes; nothing for a null header.
void MakeWaveHeader(WaveHeader* header, RV_UINT32 dataSize, const WAVEFORMATEX* format);

class CSoundFile {
public:
    CSoundFile() = default;
    // Closes the file without writing the header.
    ~CSoundFile() = default;

    CSoundFile(const CSoundFile&) = delete;
    CSoundFile& operator=(const CSoundFile&) = delete;

    // Creates or truncates the file, keeps a copy of the format and reserves
    // the header. false for a null argument or a file that does not open.
    bool Open(const char* name, const WAVEFORMATEX* format);
    // Appends len audio bytes; false when nothing is open, len is negative or
    // the write fails (a failure held in the stream's buffer shows at Close).
    bool Write(const char* data, RV_INT32 len);
    // Writes the header at offset 0 and closes the file; false when nothing
    // was open or a write failed.
    bool Close();

private:
    bool WriteWavHeader();

    std::ofstream m_ofstream;
    WAVEFORMATEX m_wave_format = {};
};

}  // namespace commonutil
