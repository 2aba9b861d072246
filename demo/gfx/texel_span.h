// The texel run of the quad mapper: one row's pixels taken from a texture page with the packed
// carry stepping of the old inner loop.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// u and v ride in one 64-bit word whose 16-bit fields are, from the bottom: u's integer part,
// v's fraction, v's integer part, u's fraction. This is the old pair of 32-bit registers (v's
// fraction over u's integer part, and u's fraction over v's integer part) joined at the carry
// that ran between them: rotating u right by 16 puts its halves in the outer fields.
inline uint64_t PackUV(int32_t u, int32_t v) {
    const uint64_t uu = static_cast<uint32_t>(u);
    return ((uu >> 16) | (uu << 48)) | (uint64_t{static_cast<uint32_t>(v)} << 16);
}

// The texel of a packed word: the low bytes of v's and of u's integer parts.
inline uint32_t TexelIndex(uint64_t w) {
    return static_cast<uint32_t>(((w >> 24) & 0xFF00u) | (w & 0xFFu));
}

// One pixel: adds the step and the carry left over from the pixel before to the packed word,
// and returns the texel. The carry out of the top field (u's fraction) reaches u's integer part at
// the bottom one pixel late; a carry out of u's integer part spills into v's fraction and one out
// of v's integer part into u's fraction. `t` holds the word plus that pending carry: adding the
// carry at once to the bottom of the word gives the same sums, and the word with its carry never
// reaches 2^64, since that would need the word all ones with a carry pending one pixel before as
// well, and the first pixel starts with none.
inline uint32_t NextTexel(uint64_t& t, uint64_t step, const uint8_t* page) {
    const uint64_t w = t + step;
    t = w + (w < step);
    return page[TexelIndex(w)];
}

// n >= 1 pixels from out rightwards, four at a time: the texels of a block are gathered in one
// word and stored together, and the last four pixels of the span are stored from the last two
// blocks, overlapping the block before, so that the number of blocks rather than of pixels ends
// the loop. A block may run up to three pixels past the span; those texels are read, not stored.
inline void MapSpan(uint8_t* out, int32_t n, uint64_t t, uint64_t step, const uint8_t* page) {
    if (n < 4 || std::endian::native != std::endian::little) {
        for (int32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(NextTexel(t, step, page));
        return;
    }
    const int32_t blocks = (n + 3) >> 2;
    uint32_t before = 0;
    for (int32_t b = 1; b < blocks; ++b, out += 4) {
        uint32_t block = NextTexel(t, step, page);
        block |= NextTexel(t, step, page) << 8;
        block |= NextTexel(t, step, page) << 16;
        block |= NextTexel(t, step, page) << 24;
        std::memcpy(out, &block, 4);
        before = block;
    }
    uint32_t last = NextTexel(t, step, page);
    last |= NextTexel(t, step, page) << 8;
    last |= NextTexel(t, step, page) << 16;
    last |= NextTexel(t, step, page) << 24;
    // The last block starts at pixel 4 (blocks - 1). The span's last four pixels start at n - 4,
    // 1 to 4 pixels into the block before it (4: the last block itself).
    const int32_t shift = 8 * (n - 4 * blocks + 4);  // 8, 16, 24 or 32 bits
    const uint64_t pair = before | (uint64_t{last} << 32);
    const uint32_t tail = static_cast<uint32_t>(pair >> shift);
    std::memcpy(out + (n - 4 * blocks + 4) - 4, &tail, 4);
}
