/*
 * Copies I420 frames, optionally flipped left to right, by reversing the bytes of each row in each
 * plane while the rows keep their order. The reversal runs in the widest vector routine the
 * processor supports, chosen on first use, with bytewise code for short tails and other
 * processors. The frame functions take sizes and offsets from I420Layout and reject null pointers
 * and invalid layouts before touching any data.
 */
#include "MeetingInside/MeetingRoom/Video/I420Mirror.h"

#include <cstring>

#include "MeetingInside/MeetingRoom/Video/I420Layout.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define I420_MIRROR_X86 1
#endif

namespace i420mirror {

namespace {

// src and dst must not overlap: writing the front of dst would destroy bytes of src not yet read.
// The vector versions need the same.
void reversePlain(const unsigned char* src, unsigned char* dst, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = src[n - 1 - i];
}

#ifdef I420_MIRROR_X86

// Each loop takes blocks from the end of src and writes them reversed at the
// front of dst; the remaining front bytes of src (fewer than a block) are the
// tail of dst.

void reverseSse2(const unsigned char* src, unsigned char* dst, size_t n) {
    size_t i = 0;
    // For n = 35 the loop takes src 19 to 34, then 3 to 18; the closing call reverses src 0 to 2
    // into dst 32 to 34.
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16 - i));
        // Without a byte shuffle in SSE2 the order is reversed in steps: 4-byte groups, then the
        // 2-byte words in each group, then the bytes of each word. Bytes 12 13 14 15 move to the
        // front, become 14 15 12 13 and finally 15 14 13 12.
        v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    }
    reversePlain(src, dst + i, n - i);
}

// The target attribute permits these instructions in this function alone, so it may be called only
// after a processor check such as the one in pick.
__attribute__((target("ssse3"))) void reverseSsse3(const unsigned char* src, unsigned char* dst, size_t n) {
    const __m128i order = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16 - i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_shuffle_epi8(v, order));
    }
    reversePlain(src, dst + i, n - i);
}

__attribute__((target("avx2"))) void reverseAvx2(const unsigned char* src, unsigned char* dst, size_t n) {
    const __m256i order = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10,
                                           9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + n - 32 - i));
        // Bytes reversed within each half, then the halves swapped.
        v = _mm256_shuffle_epi8(v, order);
        v = _mm256_permute2x128_si256(v, v, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    }
    if (i + 16 <= n) {
        const __m128i half = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16 - i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_shuffle_epi8(v, half));
        i += 16;
    }
    reversePlain(src, dst + i, n - i);
}

#endif

ReverseCopyFn pick() {
#ifdef I420_MIRROR_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return reverseAvx2;
    if (__builtin_cpu_supports("ssse3")) return reverseSsse3;
    return reverseSse2;
#else
    return reversePlain;
#endif
}

}  // namespace

void reverseCopy(const unsigned char* src, unsigned char* dst, size_t n) {
    // Initialised once, even if several threads arrive together.
    static const ReverseCopyFn chosen = pick();
    chosen(src, dst, n);
}

std::vector<Variant> supportedVariants() {
    std::vector<Variant> out;
#ifdef I420_MIRROR_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) out.push_back({"avx2", reverseAvx2});
    if (__builtin_cpu_supports("ssse3")) out.push_back({"ssse3", reverseSsse3});
    out.push_back({"sse2", reverseSse2});
#endif
    out.push_back({"plain", reversePlain});
    return out;
}

namespace {

struct Plane {
    size_t offset;
    int rowWidth, rows;
};

template <typename RowFn>
void eachRow(const I420Layout& l, RowFn row) {
    // A 5 x 3 frame gives Y at 0 with 15 bytes, then U at 15 and V at 21 with 3 x 2 each, 27 in
    // total.
    const Plane planes[] = {{0, l.width, l.height},
                            {l.uOffset(), l.chromaWidth, l.chromaHeight},
                            {l.vOffset(), l.chromaWidth, l.chromaHeight}};
    for (const Plane& p : planes) {
        for (int r = 0; r < p.rows; ++r) row(p.offset + static_cast<size_t>(r) * p.rowWidth, p.rowWidth);
    }
}

}  // namespace

void copyMirrored(const unsigned char* src, unsigned char* dst, const I420Layout& layout) {
    if (!src || !dst || !layout.valid()) return;
    eachRow(layout, [&](size_t at, int n) { reverseCopy(src + at, dst + at, static_cast<size_t>(n)); });
}

void mirrorInPlace(unsigned char* data, const I420Layout& layout) {
    if (!data || !layout.valid()) return;
    // A valid layout is at most kMaxSide wide, so a row of any plane fits. The detour is needed
    // because reverseCopy can't work in place.
    unsigned char row[I420Layout::kMaxSide];
    eachRow(layout, [&](size_t at, int n) {
        reverseCopy(data + at, row, static_cast<size_t>(n));
        std::memcpy(data + at, row, static_cast<size_t>(n));
    });
}

QByteArray copyFrame(const unsigned char* src, const I420Layout& layout, bool mirror) {
    if (!src || !layout.valid()) return QByteArray();
    // The largest frame, 8192 x 8192, has 100663296 bytes, so the size fits an int.
    if (!mirror) return QByteArray(reinterpret_cast<const char*>(src), static_cast<int>(layout.frameSize));
    // Every byte is written by the mirrored copy.
    QByteArray out(static_cast<int>(layout.frameSize), Qt::Uninitialized);
    copyMirrored(src, reinterpret_cast<unsigned char*>(out.data()), layout);
    return out;
}

}  // namespace i420mirror
