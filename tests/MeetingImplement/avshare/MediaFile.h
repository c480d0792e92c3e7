#pragma once
// Media files of the grabber stand-in's raw container, written by tests:
// frames of width x height at 25 a second with luma 16 + index (none when the
// size is 0), each followed by one sound chunk when sample_rate is set.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "wbaselib/wintypes.h"

namespace avsharetest {

// The path on success, an empty string when the file cannot be written.
inline std::string WriteMediaFile(const std::string& path, RV_UINT32 width, RV_UINT32 height, RV_UINT32 sample_rate,
                                  RV_UINT16 channels, int frames) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const RV_UINT32 rate = 25;
    const RV_UINT16 bits = 16;
    std::fwrite("CVMEDIA\1", 1, 8, f);
    std::fwrite(&width, 4, 1, f);
    std::fwrite(&height, 4, 1, f);
    std::fwrite(&rate, 4, 1, f);
    std::fwrite(&sample_rate, 4, 1, f);
    std::fwrite(&channels, 2, 1, f);
    std::fwrite(&bits, 2, 1, f);
    const RV_UINT32 frame_bytes = width * height * 3 / 2;
    const RV_UINT32 sound_bytes = sample_rate / rate * 2;
    for (int i = 0; i < frames; ++i) {
        if (frame_bytes) {
            std::vector<BYTE> frame(frame_bytes, 128);
            std::fill(frame.begin(), frame.begin() + width * height, static_cast<BYTE>(16 + i % 200));
            std::fwrite("VID0", 1, 4, f);
            std::fwrite(&frame_bytes, 4, 1, f);
            std::fwrite(frame.data(), 1, frame.size(), f);
        }
        if (sample_rate) {
            std::vector<BYTE> sound(sound_bytes, static_cast<BYTE>(i));
            std::fwrite("AUD0", 1, 4, f);
            std::fwrite(&sound_bytes, 4, 1, f);
            std::fwrite(sound.data(), 1, sound.size(), f);
        }
    }
    std::fclose(f);
    return path;
}

}  // namespace avsharetest
