#include "gfx/quad.h"

#include <utility>

#include "gfx/fixed.h"
#include "gfx/picture.h"

namespace {

// The rows that the triangle in progress may touch.
int32_t first_row;
int32_t last_row;

void WalkEdge(TexVertex p, TexVertex q) {
    if (q.y < p.y) std::swap(p, q);
    const int32_t dy = q.y - p.y;
    if (dy == 0) return;
    const int32_t dx = DivTrunc(ToFixed(q.x - p.x), dy);
    const int32_t du = DivTrunc(ToFixed(q.u - p.u), dy);
    const int32_t dv = DivTrunc(ToFixed(q.v - p.v), dy);
    int32_t x = ToFixed(p.x), u = ToFixed(p.u), v = ToFixed(p.v);
    int32_t r = p.y;
    int32_t steps = dy;
    // Rows above the clip window are stepped over in one go (k steps, modulo 2^32).
    if (r < first_row) {
        const int32_t k = first_row - r < steps ? first_row - r : steps;
        x = WrapAdd(x, WrapMul(dx, k));
        u = WrapAdd(u, WrapMul(du, k));
        v = WrapAdd(v, WrapMul(dv, k));
        r += k;
        steps -= k;
    }
    TexEdgeTableRecord& t = TexEdgeTable;
    for (; steps > 0 && r <= last_row; --steps, ++r) {
        // Each crossing is stored after its step: the edge's position one row further down.
        x = WrapAdd(x, dx);
        u = WrapAdd(u, du);
        v = WrapAdd(v, dv);
        if (t.first_x[r] == kTexRowEmpty) {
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

// The high and low halves of a 32-bit word.
inline uint32_t High16(int32_t f) {
    return static_cast<uint32_t>(f) >> 16;
}
inline uint32_t Low16(int32_t f) {
    return static_cast<uint32_t>(f) & 0xFFFFu;
}

void FillRow(int32_t r, const uint8_t* page, uint8_t* target) {
    TexEdgeTableRecord& t = TexEdgeTable;
    const int32_t xa = Asr16(t.first_x[r]);
    const int32_t xb = Asr16(t.second_x[r]);
    int32_t xs, xe, us, vs, ue, ve;
    if (xa < xb) {
        xs = xa, xe = xb;
        us = t.first_u[r], vs = t.first_v[r], ue = t.second_u[r], ve = t.second_v[r];
    } else {
        xs = xb, xe = xa;
        us = t.second_u[r], vs = t.second_v[r], ue = t.first_u[r], ve = t.first_v[r];
    }
    // The row keeps its whole-pixel right end. A row without crossings (a triangle's bottom row)
    // thus reads a stale end below one pixel next time, and draws nothing.
    t.second_x[r] = xe;
    if (xs >= 320 || xe < 0) return;
    int32_t n = xe - xs;
    if (n == 0) return;
    // The differences are floored to whole texels before the division.
    const int32_t du =
        DivTrunc(static_cast<int32_t>(static_cast<uint32_t>(WrapSub(ue, us)) & 0xFFFF0000u), n);
    const int32_t dv =
        DivTrunc(static_cast<int32_t>(static_cast<uint32_t>(WrapSub(ve, vs)) & 0xFFFF0000u), n);
    if (xs + n >= 320) n = 320 - xs;
    if (xs < 0) {
        const int32_t k = -xs;
        us = WrapAdd(us, WrapMul(du, k));
        vs = WrapAdd(vs, WrapMul(dv, k));
        n -= k;
        xs = 0;
        if (n == 0) return;
    }
    // u and v ride in two words with crossed halves: P is v's fraction over u's integer part,
    // Q is u's fraction over v's integer part. One carry bit links the two additions, so the
    // carry out of u's fraction reaches u's integer part one pixel late, and a carry out of
    // either integer half spills into the other coordinate's fraction, as the old inner loop did
    // with adc.
    uint32_t p = (Low16(vs) << 16) | High16(us);
    uint32_t q = (Low16(us) << 16) | High16(vs);
    const uint32_t sp = (Low16(dv) << 16) | High16(du);
    const uint32_t sq = (Low16(du) << 16) | High16(dv);
    uint32_t carry = 0;
    uint8_t* out = target + RowOffsets[r] + xs;
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t ps = static_cast<uint64_t>(p) + sp + carry;
        p = static_cast<uint32_t>(ps);
        carry = static_cast<uint32_t>(ps >> 32);
        const uint64_t qs = static_cast<uint64_t>(q) + sq + carry;
        q = static_cast<uint32_t>(qs);
        carry = static_cast<uint32_t>(qs >> 32);
        out[i] = page[((q & 0xFFu) << 8) | (p & 0xFFu)];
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
    WalkEdge(a, b);
    WalkEdge(b, c);
    WalkEdge(c, a);
    for (int32_t r = first_row; r <= last_row; ++r) FillRow(r, page, target);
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
