#include "gfx/quad.h"

#include <bit>
#include <cstring>
#include <utility>

#include "gfx/fixed.h"
#include "gfx/picture.h"

namespace {

// The rows that the triangle in progress may touch.
int32_t first_row;
int32_t last_row;

// Walks the edge (p, q) from its upper end and stores one crossing on each of its rows within
// first_row..last_row. The first edge of a triangle meets only rows marked empty and so always
// stores first crossings; the later two look at the mark.
template <bool kFirstEdge>
void WalkEdge(TexVertex p, TexVertex q) {
    if (q.y < p.y) std::swap(p, q);
    const int32_t dy = q.y - p.y;
    // The edge fills rows p.y .. q.y - 1; one that meets no row of the window stores nothing.
    if (dy == 0 || p.y > last_row || q.y <= first_row) return;
    const int32_t dx = FixedStep(q.x - p.x, dy);
    const int32_t du = FixedStep(q.u - p.u, dy);
    const int32_t dv = FixedStep(q.v - p.v, dy);
    int32_t x = ToFixed(p.x), u = ToFixed(p.u), v = ToFixed(p.v);
    int32_t r = p.y;
    // Rows above the window are stepped over in one go (k steps, modulo 2^32).
    if (r < first_row) {
        const int32_t k = first_row - r;
        x = WrapAdd(x, WrapMul(dx, k));
        u = WrapAdd(u, WrapMul(du, k));
        v = WrapAdd(v, WrapMul(dv, k));
        r = first_row;
    }
    const int32_t end = q.y - 1 < last_row ? q.y - 1 : last_row;
    TexEdgeTableRecord& t = TexEdgeTable;
    for (; r <= end; ++r) {
        // Each crossing is stored after its step: the edge's position one row further down.
        x = WrapAdd(x, dx);
        u = WrapAdd(u, du);
        v = WrapAdd(v, dv);
        // A crossing that lands exactly on the empty mark leaves its row looking empty, so the
        // next edge stores its crossing over it.
        if (kFirstEdge || t.first_x[r] == kTexRowEmpty) {
            t.first_x[r] = x;
            t.first_u[r] = u;
            t.first_v[r] = v;
        } else {
            t.second_x[r] = x;
            t.second_u[r] = u;
            t.second_v[r] = v;
        }
    }
}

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

void FillRows(const uint8_t* page, uint8_t* target) {
    TexEdgeTableRecord& t = TexEdgeTable;
    for (int32_t r = first_row; r <= last_row; ++r) {
        // The span runs from the smaller end to the larger, with the first crossing's (u, v) at
        // the start when its x is the smaller.
        int32_t xs = Asr16(t.first_x[r]), xe = Asr16(t.second_x[r]);
        int32_t us = t.first_u[r], vs = t.first_v[r];
        int32_t ue = t.second_u[r], ve = t.second_v[r];
        const bool second_left = !(xs < xe);
        ExchangeIf(second_left, xs, xe);
        ExchangeIf(second_left, us, ue);
        ExchangeIf(second_left, vs, ve);
        // The row keeps its whole-pixel right end. A row without crossings (a triangle's bottom
        // row) thus reads a stale end below one pixel next time, and draws nothing.
        t.second_x[r] = xe;
        if (xs >= 320 || xe < 0) continue;
        int32_t n = xe - xs;
        if (n == 0) continue;
        // The differences are floored to whole texels before the division.
        const int32_t du = FixedStep(Asr16(WrapSub(ue, us)), n);
        const int32_t dv = FixedStep(Asr16(WrapSub(ve, vs)), n);
        if (xs + n >= 320) n = 320 - xs;
        if (xs < 0) {
            const int32_t k = -xs;
            us = WrapAdd(us, WrapMul(du, k));
            vs = WrapAdd(vs, WrapMul(dv, k));
            n -= k;
            xs = 0;
            if (n == 0) continue;
        }
        MapSpan(target + RowOffsets[r] + xs, n, PackUV(us, vs), PackUV(du, dv), page);
    }
}

}  // namespace

#define ROW(y) (y) * 320u
#define TEN_ROWS(y)                                                                             \
    ROW(y), ROW(y + 1), ROW(y + 2), ROW(y + 3), ROW(y + 4), ROW(y + 5), ROW(y + 6), ROW(y + 7), \
        ROW(y + 8), ROW(y + 9)
const uint32_t RowOffsets[200] = {
    TEN_ROWS(0),   TEN_ROWS(10),  TEN_ROWS(20),  TEN_ROWS(30),  TEN_ROWS(40),
    TEN_ROWS(50),  TEN_ROWS(60),  TEN_ROWS(70),  TEN_ROWS(80),  TEN_ROWS(90),
    TEN_ROWS(100), TEN_ROWS(110), TEN_ROWS(120), TEN_ROWS(130), TEN_ROWS(140),
    TEN_ROWS(150), TEN_ROWS(160), TEN_ROWS(170), TEN_ROWS(180), TEN_ROWS(190),
};
#undef TEN_ROWS
#undef ROW
QuadCorner QuadCorners[4];
TexOrigin QuadTexOrigin;
TexEdgeTableRecord TexEdgeTable;

void DrawTexturedTriangle(const TexVertex& a, const TexVertex& b, const TexVertex& c,
                          const uint8_t* page, uint8_t* target) {
    int32_t top = a.y;
    if (!(top < b.y)) top = b.y;
    if (!(top < c.y)) top = c.y;
    if (top >= TexClipBottom) return;
    first_row = top > TexClipTop ? top : TexClipTop;
    int32_t bottom = a.y;
    if (!(bottom > b.y)) bottom = b.y;
    if (!(bottom > c.y)) bottom = c.y;
    if (bottom < TexClipTop) return;
    last_row = bottom < TexClipBottom ? bottom : TexClipBottom;

    for (int32_t r = first_row; r <= last_row; ++r) TexEdgeTable.first_x[r] = kTexRowEmpty;
    WalkEdge<true>(a, b);
    WalkEdge<false>(b, c);
    WalkEdge<false>(c, a);
    FillRows(page, target);
}

void DrawTexturedQuad(const uint8_t* page, uint8_t* target) {
    const int32_t u0 = QuadTexOrigin.u, v0 = QuadTexOrigin.v;
    const int32_t u1 = u0 + static_cast<int32_t>(TextureExtent.width) - 1;
    const int32_t v1 = v0 + static_cast<int32_t>(TextureExtent.height) - 1;
    const TexVertex c0 = {QuadCorners[0].x, QuadCorners[0].y, u0, v0};
    const TexVertex c1 = {QuadCorners[1].x, QuadCorners[1].y, u1, v0};
    const TexVertex c2 = {QuadCorners[2].x, QuadCorners[2].y, u0, v1};
    const TexVertex c3 = {QuadCorners[3].x, QuadCorners[3].y, u1, v1};
    DrawTexturedTriangle(c0, c1, c2, page, target);
    DrawTexturedTriangle(c1, c2, c3, page, target);
}
