#include "gfx/picture.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/byte_blocks.h"
#include "gfx/random.h"
#include "runtime/arena.h"
#include "runtime/volume.h"

int32_t SpriteX;
int32_t SpriteY;
uint8_t* TextureStaging;
TextureExtentRecord TextureExtent;

const uint8_t JitterMasks[8] = {1, 3, 7, 15, 31, 63, 127, 255};

namespace {

// The n >= 1 pixels of in that are not 0, laid over out. Sixteen or eight at a time where the
// row allows; the last block of a row may overlap the one before, and gets the same bytes there,
// since each byte depends only on its own pixel and what out held. The last block is made before
// the others are stored, so that no load waits on a store that it only partly overlaps.
void LayOpaquePixels(uint8_t* out, const uint8_t* in, int32_t n) {
#if defined(__SSE2__)
    if (n >= 16) {
        auto made16 = [&](int32_t i) {
            const __m128i pixels = Load16Bytes(in + i);
            return Overlay16(Load16Bytes(out + i), pixels, pixels);
        };
        const __m128i tail = made16(n - 16);
        for (int32_t i = 0; i < n - 16; i += 16) Store16Bytes(out + i, made16(i));
        Store16Bytes(out + n - 16, tail);
        return;
    }
#endif
    if (n >= 8) {
        auto made8 = [&](int32_t i) {
            const uint64_t pixels = Load8Bytes(in + i);
            return Overlay8(Load8Bytes(out + i), pixels, NonZeroBytes(pixels));
        };
        const uint64_t tail = made8(n - 8);
        for (int32_t i = 0; i < n - 8; i += 8) Store8Bytes(out + i, made8(i));
        Store8Bytes(out + n - 8, tail);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        if (in[i] != 0) out[i] = in[i];
}

}  // namespace

void BlitSprite(const uint8_t* picture, uint8_t* target) {
    // The sizes are read as signed numbers here.
    const int32_t w = static_cast<int16_t>(PictureWidth(picture));
    const int32_t h = static_cast<int16_t>(PictureHeight(picture));
    // Only the columns that fall on the screen are visited.
    const int32_t c_first = SpriteX < 0 ? -SpriteX : 0;
    const int32_t c_end = (320 - SpriteX) < w ? 320 - SpriteX : w;
    if (c_first >= c_end) return;
    const uint8_t* source = PicturePixels(picture);
    for (int32_t r = 0; r < h; ++r, source += w) {
        const int32_t y = SpriteY + r;
        if (y < 0 || y > 199) continue;
        LayOpaquePixels(target + y * 320 + (SpriteX + c_first), source + c_first, c_end - c_first);
    }
}

void FitPictureToBlock(uint8_t* picture, uint32_t block_bytes) {
    const int32_t w = static_cast<int16_t>(PictureWidth(picture));
    const int32_t h = static_cast<int16_t>(PictureHeight(picture));
    const uint32_t held = block_bytes > kPictureHeaderBytes ? block_bytes - kPictureHeaderBytes : 0;
    if (w < 1 || h < 1) {
        SetPictureSize(picture, PictureWidth(picture), 0);
        return;
    }
    const uint32_t rows_held = held / static_cast<uint32_t>(w);
    if (static_cast<uint32_t>(h) > rows_held)
        SetPictureSize(picture, PictureWidth(picture), static_cast<uint16_t>(rows_held));
}

void InitTextureStaging() {
    TextureStaging = ArenaAlloc(kTextureStagingBytes);
}

uint8_t* LoadTexturePage(int32_t entry) {
    LoadEntry(entry, TextureStaging);
    uint8_t* page = ArenaAlloc(kTexturePageBytes);
    std::memset(page, 0, kTexturePageBytes);
    // A header from a file may claim more than the page, or the staging buffer, holds.
    const uint32_t w = std::min<uint32_t>(PictureWidth(TextureStaging), 256);
    const uint32_t h = std::min<uint32_t>(PictureHeight(TextureStaging), 256);
    TextureExtent = {w, h};
    const uint8_t* source = PicturePixels(TextureStaging);
    for (uint32_t i = 0; i < h; ++i) std::memcpy(page + i * 256, source + i * w, w);
    return page;
}

namespace {

// Four bytes as a little-endian word, the first byte lowest.
inline uint32_t Load32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void Store32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The first `steps` 4-byte steps of a row jittered by r = 1..3, as the steps run. Step i reads
// the last r bytes that step i - 1 wrote and the first 4 - r bytes of the row's own group i, not
// yet overwritten: the same bytes, taken from registers. Only the r bytes just before the row
// are read, as the steps themselves would.
void SmearRowSteps(uint8_t* row, uint32_t r, int steps) {
    uint32_t written = 0;
    for (uint32_t b = 0; b < r; ++b)
        written |= uint32_t{row[static_cast<int>(b) - static_cast<int>(r)]} << (8 * (4 - r + b));
    for (int i = 0; i < steps; ++i) {
        const uint32_t group = Load32(row + 4 * i);
        written = (written >> (8 * (4 - r))) | (group << (8 * r));
        Store32(row + 4 * i, written);
    }
}

#if defined(__SSE2__)
// From byte 12 of a row on, the steps' chains of reads always end in the row's own incoming
// bytes: output byte k is incoming byte k - d, where d depends on r and k mod 4 alone:
//   r = 1: 2, 1, 1, 1    r = 2: 4, 4, 2, 2    r = 3: 12, 9, 6, 3
// Sixteen output bytes are then four loads from the incoming row, each kept where its k mod 4
// applies. Working from the right end leftwards, every load reads bytes not yet overwritten.
constexpr int kSmearDistance[4][4] = {{}, {2, 1, 1, 1}, {4, 4, 2, 2}, {12, 9, 6, 3}};

// Sixteen incoming bytes from `distance` before `at`, kept in the byte positions of each 4-byte
// group that `lanes` marks.
inline __m128i IncomingLanes(const uint8_t* at, int distance, uint32_t lanes) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - distance));
    return _mm_and_si128(in, _mm_set1_epi32(static_cast<int32_t>(lanes)));
}

// The 16 output bytes at `at` (12 or more bytes into the row, at a multiple of 4) of a row
// jittered by R = 1..3; equal distances share one load.
template <uint32_t R>
inline __m128i SmearedBlock(const uint8_t* at) {
    constexpr const int* d = kSmearDistance[R];
    if constexpr (R == 1) {
        return _mm_or_si128(IncomingLanes(at, d[0], 0x000000FF),
                            IncomingLanes(at, d[1], 0xFFFFFF00));
    } else if constexpr (R == 2) {
        return _mm_or_si128(IncomingLanes(at, d[0], 0x0000FFFF),
                            IncomingLanes(at, d[2], 0xFFFF0000));
    } else {
        return _mm_or_si128(
            _mm_or_si128(IncomingLanes(at, d[0], 0x000000FF), IncomingLanes(at, d[1], 0x0000FF00)),
            _mm_or_si128(IncomingLanes(at, d[2], 0x00FF0000), IncomingLanes(at, d[3], 0xFF000000)));
    }
}

// The whole row jittered by R = 1..3: bytes 16..319 in blocks from the right end, then bytes
// 12..15, whose sources the blocks still needed, then the first three steps as they run.
template <uint32_t R>
void SmearRowFromTheRight(uint8_t* row) {
    uint8_t group3[4];
    for (int j = 0; j < 4; ++j) group3[j] = row[12 + j - kSmearDistance[R][j]];
    for (int k = 304; k >= 16; k -= 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), SmearedBlock<R>(row + k));
    std::memcpy(row + 12, group3, 4);
    SmearRowSteps(row, R, 3);
}

void SmearRow(uint8_t* row, uint32_t r) {
    if (r == 1) SmearRowFromTheRight<1>(row);
    if (r == 2) SmearRowFromTheRight<2>(row);
    if (r == 3) SmearRowFromTheRight<3>(row);
}
#else
void SmearRow(uint8_t* row, uint32_t r) {
    SmearRowSteps(row, r, 80);
}
#endif

}  // namespace

void JitterRows(uint32_t level, uint8_t* image) {
    const uint32_t mask = JitterMasks[level];
    uint8_t* row = image;
    for (int y = 0; y < 200; ++y, row += 320) {
        const uint32_t r = NextRandom() & mask;
        // Each 4-byte step reads after the earlier steps have written, so a shift that is not a
        // multiple of four smears instead of moving the row cleanly; the first step reaches back
        // into the end of the row above, already jittered.
        if (r == 0) continue;
        if (r < 4) {
            SmearRow(row, r);
            continue;
        }
        for (int i = 0; i < 80; ++i) std::memmove(row + 4 * i, row + 4 * i - r, 4);
    }
}
