// The frame callback's mirrored copy: every reversing copy this processor
// runs, over row lengths around each vector width and with every tail, and
// whole frames of odd and even sizes, against a byte-by-byte reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MeetingInside/MeetingRoom/Video/I420Layout.h"
#include "MeetingInside/MeetingRoom/Video/I420Mirror.h"

namespace {

// 131 is odd, so 256 consecutive positions get 256 different values, and adding i >> 8 shifts the
// pattern from one block of 256 to the next. With seed 0, byte 0 is 0, byte 1 is 131, byte 2 is 6
// and byte 256 is 1. A byte copied from the wrong place nearby therefore shows up as a mismatch.
std::vector<unsigned char> Bytes(size_t n, unsigned seed) {
    std::vector<unsigned char> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return b;
}

// Each row of each plane reversed, one byte at a time.
std::vector<unsigned char> Reference(const std::vector<unsigned char>& frame, const I420Layout& l) {
    std::vector<unsigned char> out = frame;
    auto plane = [&](size_t offset, int width, int rows) {
        for (int r = 0; r < rows; ++r) {
            // Rows lie back to back with no padding, so row r of a plane starts r * width bytes
            // after the plane's offset.
            auto row = out.begin() + static_cast<std::ptrdiff_t>(offset + static_cast<size_t>(r) * width);
            std::reverse(row, row + width);
        }
    };
    plane(0, l.width, l.height);
    plane(l.uOffset(), l.chromaWidth, l.chromaHeight);
    plane(l.vOffset(), l.chromaWidth, l.chromaHeight);
    return out;
}

TEST(ReverseCopyTest, EveryVariantReversesEveryLengthAndTouchesNothingBeyond) {
    const std::vector<i420mirror::Variant> variants = i420mirror::supportedVariants();
    ASSERT_FALSE(variants.empty());
    EXPECT_STREQ(variants.back().name, "plain");
    std::vector<size_t> lengths;
    // Length 0 has to be accepted as well. Lengths 32 to 63 give a 32-byte block every tail from 0
    // to 31 bytes.
    for (size_t n = 0; n <= 100; ++n) lengths.push_back(n);
    for (size_t n : {127u, 128u, 129u, 639u, 640u, 641u, 1279u, 1280u, 1281u, 1919u, 1920u, 8191u, 8192u})
        lengths.push_back(n);
    // Wider than a 32-byte vector, so a whole block of that size stored just outside the row lands
    // in the guard instead of outside the buffer.
    constexpr size_t kGuard = 40;
    for (const i420mirror::Variant& v : variants) {
        for (size_t n : lengths) {
            // Source and destination at odd offsets, so no block is aligned.
            const std::vector<unsigned char> src = Bytes(n + 3, static_cast<unsigned>(n));
            // The front guard is 41 bytes because of the odd offset and the back guard 40, so for
            // n = 5 the row fills bytes 41 to 45 of 86.
            std::vector<unsigned char> dst(n + 2 * kGuard + 1, 0xEE);
            v.fn(src.data() + 3, dst.data() + kGuard + 1, n);
            for (size_t i = 0; i < n; ++i) {
                // For n = 5 and i = 0 this compares dst[41] with src[7], the last source byte of
                // the row.
                ASSERT_EQ(dst[kGuard + 1 + i], src[3 + n - 1 - i]) << v.name << ", length " << n << ", byte " << i;
            }
            for (size_t i = 0; i < kGuard + 1; ++i) ASSERT_EQ(dst[i], 0xEE) << v.name << ", length " << n;
            for (size_t i = kGuard + 1 + n; i < dst.size(); ++i) ASSERT_EQ(dst[i], 0xEE) << v.name << ", length " << n;
        }
    }
}

TEST(MirroredCopyTest, FramesOfOddAndEvenSidesMatchTheReference) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1},  {2, 2},  {3, 2},   {4, 2},     {5, 3},      {17, 5},     {31, 7},     {33, 9},
                          {63, 4}, {65, 3}, {97, 11}, {320, 180}, {1281, 721}, {1280, 720}, {1920, 1080}};
    for (const Size& s : sizes) {
        const I420Layout l = I420Layout::of(s.w, s.h);
        ASSERT_TRUE(l.valid());
        // The seed depends on both sides, and frameSize counts chroma rounded up: 5 x 3 takes 15
        // luma bytes and two planes of 3 x 2, 27 in all.
        const std::vector<unsigned char> frame = Bytes(l.frameSize, static_cast<unsigned>(s.w * 3 + s.h));
        const std::vector<unsigned char> want = Reference(frame, l);

        std::vector<unsigned char> copied(l.frameSize, 0);
        i420mirror::copyMirrored(frame.data(), copied.data(), l);
        EXPECT_EQ(copied, want) << "copy " << s.w << "x" << s.h;

        // Source and destination are the same buffer here, so bytes that are overwritten before
        // they were read would show up in the comparison.
        std::vector<unsigned char> inPlace = frame;
        i420mirror::mirrorInPlace(inPlace.data(), l);
        EXPECT_EQ(inPlace, want) << "in place " << s.w << "x" << s.h;

        const QByteArray mirrored = i420mirror::copyFrame(frame.data(), l, true);
        // The size has to be asserted first: std::equal with three iterators reads as many bytes
        // from the array as want holds, whatever the array's own length.
        ASSERT_EQ(static_cast<size_t>(mirrored.size()), l.frameSize);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), reinterpret_cast<const unsigned char*>(mirrored.constData())))
            << "callback copy " << s.w << "x" << s.h;

        const QByteArray plain = i420mirror::copyFrame(frame.data(), l, false);
        ASSERT_EQ(static_cast<size_t>(plain.size()), l.frameSize);
        EXPECT_TRUE(std::equal(frame.begin(), frame.end(), reinterpret_cast<const unsigned char*>(plain.constData())))
            << "unmirrored copy " << s.w << "x" << s.h;
    }
}

TEST(MirroredCopyTest, MirroringTwiceGivesTheFrameBack) {
    // Luma rows are odd (123) and chroma rows even (62), so one frame covers reversal with and
    // without a middle byte.
    const I420Layout l = I420Layout::of(123, 45);
    const std::vector<unsigned char> frame = Bytes(l.frameSize, 9);
    std::vector<unsigned char> once(l.frameSize), twice(l.frameSize);
    i420mirror::copyMirrored(frame.data(), once.data(), l);
    i420mirror::copyMirrored(once.data(), twice.data(), l);
    // A plain copy would also give the frame back after two passes, so the first pass has to
    // differ from it.
    EXPECT_NE(once, frame);
    EXPECT_EQ(twice, frame);
}

TEST(MirroredCopyTest, AnInvalidSizeCopiesNothing) {
    // The source is all ones and the destination all zeros, so a single copied byte would be
    // visible.
    std::vector<unsigned char> src(16, 1), dst(16, 0);
    i420mirror::copyMirrored(src.data(), dst.data(), I420Layout::of(0, 4));
    i420mirror::copyMirrored(src.data(), dst.data(), I420Layout::of(4, -1));
    i420mirror::copyMirrored(src.data(), dst.data(), I420Layout::of(I420Layout::kMaxSide + 1, 1));
    EXPECT_EQ(dst, std::vector<unsigned char>(16, 0));
    EXPECT_TRUE(i420mirror::copyFrame(src.data(), I420Layout::of(0, 0), true).isEmpty());
    // Here the layout is valid and only the source is null, which also gives an empty array.
    EXPECT_TRUE(i420mirror::copyFrame(nullptr, I420Layout::of(2, 2), true).isEmpty());
}

}  // namespace
