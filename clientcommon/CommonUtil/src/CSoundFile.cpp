/*
 * Writes a WAV file whose header can only be completed at the end, once the amount of sample data
 * is known. Open reserves zero bytes of header size and keeps the format, Write appends data
 * behind them, and Close measures the file and overwrites the reserved bytes. All three share one
 * output stream, so they must be called in that order.
 */
#include "CommonUtil/CSoundFile.h"

#include <cstring>

namespace commonutil {

void MakeWaveHeader(WaveHeader* header, RV_UINT32 dataSize, const WAVEFORMATEX* format) {
    if (header == nullptr) return;
    WAVEFORMATEX f = {};
    if (format != nullptr) f = *format;
    std::memcpy(header->riff, "RIFF", 4);
    // 36 is the header behind this field: 4 for the WAVE tag, 24 for the format chunk, 8 for the
    // data tag and size. 1000 data bytes give 1036.
    header->fileLength = dataSize + 36;
    std::memcpy(header->wavTag, "WAVE", 4);
    std::memcpy(header->fmt, "fmt ", 4);
    header->size = 16;
    header->formatTag = f.wFormatTag;
    header->channel = f.nChannels;
    header->sampleRate = f.nSamplesPerSec;
    header->bytePerSec = f.nAvgBytesPerSec;
    // Computed: the format's own nBlockAlign is not trusted.
    header->blockAlign = static_cast<RV_UINT16>(f.wBitsPerSample * f.nChannels / 8);
    header->bitPerSample = f.wBitsPerSample;
    std::memcpy(header->data, "data", 4);
    header->dataSize = dataSize;
}

bool CSoundFile::Open(const char* name, const WAVEFORMATEX* format) {
    if (name == nullptr || format == nullptr) return false;
    if (m_ofstream.is_open()) m_ofstream.close();
    m_ofstream.clear();
    m_ofstream.open(name, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!m_ofstream.is_open()) return false;
    m_wave_format = *format;
    char reserved[sizeof(WaveHeader)] = {};
    m_ofstream.write(reserved, sizeof(reserved));
    return m_ofstream.good();
}

bool CSoundFile::Write(const char* data, RV_INT32 len) {
    if (!m_ofstream.is_open() || len < 0 || (data == nullptr && len > 0)) return false;
    m_ofstream.write(data, len);
    return m_ofstream.good();
}

bool CSoundFile::Close() {
    if (!m_ofstream.is_open()) return false;
    bool ok = WriteWavHeader();
    m_ofstream.close();
    return ok && !m_ofstream.fail();
}

bool CSoundFile::WriteWavHeader() {
    m_ofstream.flush();
    std::streampos end = m_ofstream.tellp();
    // A failed tellp gives -1, which the size test also catches.
    if (!m_ofstream.good() || end < static_cast<std::streampos>(sizeof(WaveHeader))) return false;
    WaveHeader header;
    MakeWaveHeader(&header, static_cast<RV_UINT32>(end - static_cast<std::streampos>(sizeof(WaveHeader))),
                   &m_wave_format);
    // Moves the write position, so end must be read before this and no Write may follow.
    m_ofstream.seekp(0);
    m_ofstream.write(reinterpret_cast<const char*>(&header), sizeof(header));
    m_ofstream.flush();
    return m_ofstream.good();
}

}  // namespace commonutil
