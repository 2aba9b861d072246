// Pixels eight at a time in a 64-bit word, or sixteen in an SSE2 register where the machine has
// one: the byte-wise test and selections that the sprite and caption drawers use. Every
// operation stays within each byte, so the machine's byte order does not matter.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint64_t kEveryByte = 0x0101010101010101u;

inline uint64_t Load8Bytes(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void Store8Bytes(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}

// 0xFF in every byte of v that is not 0, and 0 in every byte that is.
inline uint64_t NonZeroBytes(uint64_t v) {
    const uint64_t low7 = 0x7F * kEveryByte;
    // Adding 0x7F to a byte's low seven bits sets its top bit unless they are all 0, and never
    // carries into the next byte.
    const uint64_t top = (((v & low7) + low7) | v) & (0x80 * kEveryByte);
    return (top >> 7) * 0xFF;
}

// Eight pixels of `over` laid on `under`: where `opaque` is 0xFF the pixel of over, elsewhere
// the pixel of under.
inline uint64_t Overlay8(uint64_t under, uint64_t over, uint64_t opaque) {
    return (over & opaque) | (under & ~opaque);
}

#if defined(__SSE2__)
#include <emmintrin.h>

inline __m128i Load16Bytes(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store16Bytes(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Sixteen pixels of `over` laid on `under` where the same byte of `test` is not 0.
inline __m128i Overlay16(__m128i under, __m128i over, __m128i test) {
    const __m128i clear = _mm_cmpeq_epi8(test, _mm_setzero_si128());
    return _mm_or_si128(_mm_andnot_si128(clear, over), _mm_and_si128(clear, under));
}
#endif
