// The texel run of the quad mapper: one row's pixels taken from a texture page with the packed
// carry stepping of the old inner loop. MapSpanPlain says the rule a pixel at a time; MapSpan is
// what the mapper calls, and the tests hold every form of it to the plain one.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "gfx/processor.h"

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

// n >= 0 pixels from out rightwards, one after another.
inline void MapSpanPlain(uint8_t* out, int32_t n, uint64_t t, uint64_t step, const uint8_t* page) {
    for (int32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(NextTexel(t, step, page));
}

// n >= 1 pixels from out rightwards, four at a time: the texels of a block are gathered in one
// word and stored together, and the last four pixels of the span are stored from the last two
// blocks, overlapping the block before, so that the number of blocks rather than of pixels ends
// the loop. A block may run up to three pixels past the span; those texels are read, not stored.
inline void MapSpanBlocks(uint8_t* out, int32_t n, uint64_t t, uint64_t step, const uint8_t* page) {
    if (n < 4 || std::endian::native != std::endian::little) {
        MapSpanPlain(out, n, t, step, page);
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

#if defined(__x86_64__) && defined(__GNUC__)
#define MORKANTH_CARRIED_TEXEL_RUN 1
// n >= 0 pixels from out rightwards, stepped as the old inner loop did: the word's halves in two
// 32-bit registers (v's fraction over u's integer part, u's fraction over v's integer part), with
// the carry between them, and the one from the top half back round to the bottom, left in the
// carry flag. Each pixel adds the step's low half and the carry the pixel before left (the first
// pixel starts with none), then its high half and the carry out of the low one: w' = w + step + c,
// whose carry out is the next c. That is NextTexel's sum: the word with its pending carry never
// reaches 2^64 (see there), so adding the carry along with the step carries out exactly when
// adding the step to the word plus the carry does. Nothing between two adds touches the carry
// flag: byte moves, loads, stores and inc leave it alone. The index is the two halves' low
// bytes, u's integer part in its low byte and v's in its high byte, as in TexelIndex. The pixels
// are counted by an offset from the span's end that rises to zero, so one inc both moves the
// store along and ends the loop. Eight instructions a pixel against about eleven in the blocks:
// the carry needs no compare and the index no shifts or masks.
inline void MapSpanCarried(uint8_t* out, int32_t n, uint64_t t, uint64_t step,
                           const uint8_t* page) {
    if (n <= 0) return;
    uint32_t low = static_cast<uint32_t>(t), high = static_cast<uint32_t>(t >> 32);
    const uint32_t step_low = static_cast<uint32_t>(step),
                   step_high = static_cast<uint32_t>(step >> 32);
    uint8_t* const end = out + n;
    int64_t at = -static_cast<int64_t>(n);
    uint64_t index, texel;
    asm volatile(
        "clc\n\t"
        "1:\n\t"
        "adcl %[step_low], %[low]\n\t"
        "adcl %[step_high], %[high]\n\t"
        "movzbl %b[low], %k[index]\n\t"
        "movb %b[high], %h[index]\n\t"
        "movzbl (%[page],%[index]), %k[texel]\n\t"
        "movb %b[texel], (%[end],%[at])\n\t"
        "incq %[at]\n\t"
        "jnz 1b\n\t"
        : [low] "+r"(low), [high] "+Q"(high), [at] "+r"(at), [index] "=&Q"(index),
          [texel] "=&r"(texel)
        : [step_low] "r"(step_low), [step_high] "r"(step_high), [page] "r"(page), [end] "r"(end)
        : "cc", "memory");
}

// The carried loop with the word in one 64-bit register: one add with carry steps all four
// fields and takes the carry round from the top back to the bottom, and pext gathers the two
// index bytes, bits 0..7 and 32..39 of the word, into one register as TexelIndex does (it leaves
// the flags alone, as the moves do). Six instructions a pixel; only for processors with pext
// (see TexelRunExtracts). The mask is held in a register: read from memory by every pext, it
// cost a tenth of the time of a 16-pixel span and a quarter of a 64-pixel one.
inline void MapSpanExtracted(uint8_t* out, int32_t n, uint64_t t, uint64_t step,
                             const uint8_t* page) {
    if (n <= 0) return;
    uint8_t* const end = out + n;
    int64_t at = -static_cast<int64_t>(n);
    const uint64_t index_bits = 0x000000FF000000FFu;
    uint64_t index;
    asm volatile(
        "clc\n\t"
        "1:\n\t"
        "adcq %[step], %[t]\n\t"
        "pextq %[index_bits], %[t], %[index]\n\t"
        "movzbl (%[page],%[index]), %k[index]\n\t"
        "movb %b[index], (%[end],%[at])\n\t"
        "incq %[at]\n\t"
        "jnz 1b\n\t"
        : [t] "+r"(t), [at] "+r"(at), [index] "=&r"(index)
        : [step] "r"(step), [index_bits] "r"(index_bits), [page] "r"(page), [end] "r"(end)
        : "cc", "memory");
}

// Whether the processor has pext at all, and whether the texel run should use it: Intel's and
// AMD's from family 19h on run it as one fast instruction, AMD's earlier families as microcode
// of tens of cycles, and other makers' processors keep the two-register loop. The pixels are the
// same either way.
inline bool ProcessorHasPext() {
    return ProcessorHasBmi2;
}
inline bool PextIsFast() {
    if (!ProcessorHasPext()) return false;
    if (__builtin_cpu_is("intel")) return true;
    return __builtin_cpu_is("amd") && !__builtin_cpu_is("amdfam10h") &&
           !__builtin_cpu_is("amdfam15h") && !__builtin_cpu_is("amdfam17h");
}
inline const bool TexelRunExtracts = PextIsFast();
#else
inline const bool TexelRunExtracts = false;
#endif

// n >= 0 pixels from out rightwards with the run a caller chose once for many spans: where the
// compiler takes x86-64 assembly, the carried loop in one register when kExtracted holds
// (TexelRunExtracts says whether it may) or in two, and the blocks elsewhere.
template <bool kExtracted>
inline void MapSpanWith(uint8_t* out, int32_t n, uint64_t t, uint64_t step, const uint8_t* page) {
#if defined(MORKANTH_CARRIED_TEXEL_RUN)
    if constexpr (kExtracted) {
        MapSpanExtracted(out, n, t, step, page);
    } else {
        MapSpanCarried(out, n, t, step, page);
    }
#else
    MapSpanBlocks(out, n, t, step, page);
#endif
}

// n >= 0 pixels from out rightwards, with the fastest run this processor has.
inline void MapSpan(uint8_t* out, int32_t n, uint64_t t, uint64_t step, const uint8_t* page) {
    if (TexelRunExtracts) {
        MapSpanWith<true>(out, n, t, step, page);
    } else {
        MapSpanWith<false>(out, n, t, step, page);
    }
}
