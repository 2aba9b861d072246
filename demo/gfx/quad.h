// The textured quad mapper: an affine map of a rectangle of a 256 x 256 texture page onto four
// screen corners, drawn as two triangles with the packed carry stepping of the old inner loop.
#pragma once

#include <cstdint>

#include "gfx/fixed.h"

// y * 320 for each row: the first byte of a row without a multiplication.
extern const uint32_t RowOffsets[200];

// ceil(2^42 / n) for n = 1..1023, and 0 for n = 0: a truncating division by a short span or edge
// height becomes one multiplication.
constexpr int32_t kStepReciprocalCount = 1024;
struct StepReciprocalTable {
    uint64_t entries[kStepReciprocalCount];
};
constexpr StepReciprocalTable MakeStepReciprocals() {
    StepReciprocalTable t{};
    for (int32_t n = 1; n < kStepReciprocalCount; ++n) {
        const uint64_t d = static_cast<uint64_t>(n);
        t.entries[n] = ((uint64_t{1} << 42) + d - 1) / d;
    }
    return t;
}
inline constexpr StepReciprocalTable StepReciprocals = MakeStepReciprocals();

// Exchanges a and b when `exchange` holds, with a mask instead of a branch: for choices that
// change from row to row, where a branch would be guessed wrong half the time.
inline void ExchangeIf(bool exchange, int32_t& a, int32_t& b) {
    const uint32_t mask = 0u - static_cast<uint32_t>(exchange);
    const uint32_t d = (static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b)) & mask;
    a = static_cast<int32_t>(static_cast<uint32_t>(a) ^ d);
    b = static_cast<int32_t>(static_cast<uint32_t>(b) ^ d);
}

// The step of a whole-number difference d over a span or edge whose reciprocal entry is given:
// DivTrunc(ToFixed(d), n) for n below the table's end. ToFixed keeps d's low 16 bits, so the
// dividend is a x 65536 with a = d as a signed 16-bit number, |a| <= 2^15; |a| x ceil(2^42 / n)
// fits in 64 bits and, shifted down by 26, is floor(|a| x 65536 / n) exactly for every n below
// 2^10. The arithmetic shift of a negative product rounds toward minus infinity, that is it gives
// -ceil(|a| x ceil(2^42 / n) / 2^26); adding 2^26 - 1 first makes it -floor(...), the quotient
// truncated toward zero. Entry 0 gives 0.
inline int32_t StepByReciprocal(int32_t d, uint64_t reciprocal) {
    const int64_t a = static_cast<int16_t>(d);
    const int64_t toward_zero = (a >> 63) & ((int64_t{1} << 26) - 1);
    return static_cast<int32_t>((a * static_cast<int64_t>(reciprocal) + toward_zero) >> 26);
}

// DivTrunc(ToFixed(d), n) for n >= 1: the per-row or per-pixel step of a whole-number difference
// d over n rows or pixels, in 16.16. Longer divisors than the table holds take the divide; n = 0
// gives 0.
inline int32_t FixedStep(int32_t d, int32_t n) {
    if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(kStepReciprocalCount)) {
        return DivTrunc(ToFixed(d), n);
    }
    return StepByReciprocal(d, StepReciprocals.entries[n]);
}

struct QuadCorner {
    int32_t x;
    int32_t y;
};
// Screen corners of the texel rectangle's top-left, top-right, bottom-left and bottom-right, in
// that (Z) order.
extern QuadCorner QuadCorners[4];

struct TexOrigin {
    int32_t u;
    int32_t v;
};
// The rectangle's top-left texel; its size is TextureExtent.
extern TexOrigin QuadTexOrigin;

constexpr int32_t kTexRowEmpty = 16000;  // a first-x that marks a row without crossings
constexpr int32_t TexClipTop = 0;
constexpr int32_t TexClipBottom = 199;

// Two edge crossings per screen row, x, u and v in 16.16.
struct TexEdgeTableRecord {
    int32_t first_x[200];
    int32_t second_x[200];
    int32_t first_u[200];
    int32_t first_v[200];
    int32_t second_u[200];
    int32_t second_v[200];
};
extern TexEdgeTableRecord TexEdgeTable;

// Rows drawn so far whose first crossing landed exactly on the empty mark: such a row is drawn
// with the second crossing the table held before, so its pixels depend on earlier drawings. A
// caller that compares this count before and after a drawing knows whether that happened.
extern uint32_t TexStaleRowsDrawn;

// Whether the textured triangles take their vector forms, as they do where the processor has AVX2
// (and never elsewhere): segments of four rows or more made four rows at a time, and the edges of
// a triangle on the screen walked with a corner as one vector. The pixels and the table come out
// the same either way, and the tests draw with it off as well.
extern bool TexInLanes;

// A triangle corner: screen x, y and texel u, v, all whole numbers.
struct TexVertex {
    int32_t x;
    int32_t y;
    int32_t u;
    int32_t v;
};

// Draws triangle (0, 1, 2) and then (1, 2, 3) of QuadCorners with the texel rectangle at
// QuadTexOrigin of size TextureExtent.
void DrawTexturedQuad(const uint8_t* page, uint8_t* target);

void DrawTexturedTriangle(const TexVertex& a, const TexVertex& b, const TexVertex& c,
                          const uint8_t* page, uint8_t* target);
