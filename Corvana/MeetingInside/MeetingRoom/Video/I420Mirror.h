#pragma once
// Left-to-right mirroring of I420 pictures for the frame callback: each row
// of Y, U and V reversed while it is copied, in one pass. The reversing copy
// uses the widest vector instructions the processor has (AVX2, SSSE3, SSE2),
// with a plain loop for the last bytes of a row and on other processors.
#include <QByteArray>
#include <cstddef>
#include <vector>

struct I420Layout;

namespace i420mirror {

// dst[i] = src[n - 1 - i] for i < n; the ranges do not overlap.
typedef void (*ReverseCopyFn)(const unsigned char* src, unsigned char* dst, size_t n);

// The reversing copy chosen for this processor.
void reverseCopy(const unsigned char* src, unsigned char* dst, size_t n);

// Every reversing copy this processor can run, named, widest first (the
// plain loop last), so tests can check each against the others.
struct Variant {
    const char* name;
    ReverseCopyFn fn;
};
std::vector<Variant> supportedVariants();

// Copies a frame of layout.frameSize bytes from src to dst (not overlapping),
// every row of each plane reversed. Nothing for an invalid layout.
void copyMirrored(const unsigned char* src, unsigned char* dst, const I420Layout& layout);

// Mirrors a frame in place, row by row.
void mirrorInPlace(unsigned char* data, const I420Layout& layout);

// The frame callback's copy of a frame it was lent: layout.frameSize bytes of
// src, mirrored when asked. Empty for an invalid layout.
QByteArray copyFrame(const unsigned char* src, const I420Layout& layout, bool mirror);

}  // namespace i420mirror
