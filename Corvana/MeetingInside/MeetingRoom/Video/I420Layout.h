#pragma once
// Plane geometry of an I420 frame: the full-size Y plane, then U and V, each
// of ((width + 1) / 2) x ((height + 1) / 2) bytes, rows tightly packed. For
// even sizes the chroma planes hold exactly (width x height) / 4 bytes.
#include <cstddef>

struct I420Layout {
    // Largest side accepted from a video or screen-share component.
    static constexpr int kMaxSide = 8192;

    int width = 0;
    int height = 0;
    int chromaWidth = 0;
    int chromaHeight = 0;
    size_t lumaSize = 0;    // also the offset of U
    size_t chromaSize = 0;  // one chroma plane
    size_t frameSize = 0;   // Y + U + V

    // All sizes 0 when either side is not in 1 .. kMaxSide.
    static I420Layout of(long w, long h) {
        I420Layout l;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return l;
        l.width = static_cast<int>(w);
        l.height = static_cast<int>(h);
        l.chromaWidth = (l.width + 1) / 2;
        l.chromaHeight = (l.height + 1) / 2;
        l.lumaSize = static_cast<size_t>(l.width) * static_cast<size_t>(l.height);
        l.chromaSize = static_cast<size_t>(l.chromaWidth) * static_cast<size_t>(l.chromaHeight);
        l.frameSize = l.lumaSize + 2 * l.chromaSize;
        return l;
    }

    bool valid() const { return frameSize != 0; }
    size_t uOffset() const { return lumaSize; }
    size_t vOffset() const { return lumaSize + chromaSize; }
};
