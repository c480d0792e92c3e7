#include "mediastandin/TestPattern.h"

#include <cstdio>
#include <cstring>

namespace mediastandin {

namespace {

// 3 x 5 digits, one row of three bits per byte (bit 2 = left column).
constexpr BYTE kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

void DrawText(BYTE* luma, RV_UINT32 width, RV_UINT32 height, const char* text) {
    size_t count = std::strlen(text);
    // Each digit is 3 cells wide plus a gap cell; the whole label fits the width.
    RV_UINT32 cell = static_cast<RV_UINT32>(width / (count * 4 + 1));
    if (cell > height / 7) cell = height / 7;
    if (cell == 0) return;
    RV_UINT32 top = (height - cell * 5) / 2;
    RV_UINT32 left = (width - cell * static_cast<RV_UINT32>(count * 4 - 1)) / 2;
    for (size_t i = 0; i < count; ++i) {
        const BYTE* glyph = kDigits[text[i] - '0'];
        for (RV_UINT32 row = 0; row < 5; ++row) {
            for (RV_UINT32 col = 0; col < 3; ++col) {
                if (!(glyph[row] & (4 >> col))) continue;
                RV_UINT32 x0 = left + static_cast<RV_UINT32>(i) * 4 * cell + col * cell;
                RV_UINT32 y0 = top + row * cell;
                for (RV_UINT32 y = y0; y < y0 + cell; ++y) std::memset(luma + y * width + x0, 235, cell);
            }
        }
    }
}

}  // namespace

std::vector<BYTE> LabelPattern(RV_UINT32 user, BYTE channel) {
    const RV_UINT32 w = kPatternWidth, h = kPatternHeight;
    std::vector<BYTE> frame(w * h * 3 / 2);
    BYTE* luma = frame.data();
    for (RV_UINT32 y = 0; y < h; ++y) std::memset(luma + y * w, static_cast<int>(48 + y * 64 / h), w);
    char text[16];
    std::snprintf(text, sizeof(text), "%u", user);
    DrawText(luma, w, h, text);
    // Chroma: a hue per channel, so two channels of one user look different.
    std::memset(frame.data() + w * h, static_cast<int>(96 + (channel * 37) % 64), w * h / 4);
    std::memset(frame.data() + w * h * 5 / 4, static_cast<int>(160 - (channel * 23) % 64), w * h / 4);
    return frame;
}

}  // namespace mediastandin
