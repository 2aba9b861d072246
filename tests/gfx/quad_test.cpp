#include "gfx/quad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "gfx/picture.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

// The back buffer's shape: the frame with 10000-byte margins on both sides.
struct Frame {
    std::vector<uint8_t> block = std::vector<uint8_t>(84000, kUntouched);
    uint8_t* image() { return block.data() + 10000; }
    int at(int x, int y) { return image()[y * 320 + x]; }
};

// Texel (u, v) of the page holds u + 16 v for u, v < 16, so a pixel names its texel.
std::vector<uint8_t> NamingPage() {
    std::vector<uint8_t> page(65536);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u)
            page[v * 256 + u] = static_cast<uint8_t>((u & 15) + 16 * (v & 15));
    return page;
}
int Texel(int u, int v) {
    return u + 16 * v;
}

void SetQuad(const int (&corners)[8], uint32_t w, uint32_t h) {
    for (int i = 0; i < 4; ++i) QuadCorners[i] = {corners[2 * i], corners[2 * i + 1]};
    TextureExtent = {w, h};
    QuadTexOrigin = {0, 0};
}

TEST(DrawTexturedQuad, WhichTexelEachPixelShows) {
    struct Case {
        const char* what;
        int corners[8];
        int rows, cols;  // the drawn block, from (0, 0)
        int (*texel)(int x, int y);
    };
    const Case cases[] = {
        {"each pixel is sampled one step in",
         {0, 0, 8, 0, 0, 8, 8, 8},
         8,
         8,
         [](int x, int y) { return Texel(x + 1, y + 1); }},
        {"mirror",
         {8, 0, 0, 0, 8, 8, 0, 8},
         8,
         8,
         [](int x, int y) { return Texel(7 - x, y + 1); }},
        // u's fractional carry arrives a pixel late: 0, 0, 1, 1, ... instead of 0, 1, 1, 2, ...
        {"late carry",
         {0, 0, 16, 0, 0, 8, 16, 8},
         8,
         16,
         [](int x, int y) { return Texel(x / 2, y + 1); }},
        {"left clip",
         {-4, 0, 4, 0, -4, 4, 4, 4},
         4,
         4,
         [](int x, int y) { return Texel(x + 5, 2 * y + 2); }},
    };
    const std::vector<uint8_t> page = NamingPage();
    for (const Case& c : cases) {
        Frame f;
        SetQuad(c.corners, 9, 9);
        DrawTexturedQuad(page.data(), f.image());
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int want = y < c.rows && x < c.cols ? c.texel(x, y) : kUntouched;
                ASSERT_EQ(f.at(x, y), want) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(DrawTexturedQuad, ClipsRowsAndSkipsDegenerateShapes) {
    struct Case {
        const char* what;
        int corners[8];
        int first_row, last_row;  // -1: nothing drawn
    };
    const Case cases[] = {
        {"bottom rows 197..199 only", {0, 197, 8, 197, 0, 205, 8, 205}, 197, 199},
        {"top at row 199", {0, 199, 8, 199, 0, 230, 8, 230}, -1, -1},
        {"top above the image", {0, -20, 8, -20, 0, 1, 8, 1}, 0, 0},
        {"all corners on one row", {0, 50, 30, 50, 10, 50, 40, 50}, -1, -1},
        {"wholly above", {0, -20, 8, -20, 0, -1, 8, -1}, -1, -1},
    };
    const std::vector<uint8_t> page(65536, 7);
    for (const Case& c : cases) {
        Frame f;
        SetQuad(c.corners, 9, 9);
        DrawTexturedQuad(page.data(), f.image());
        for (int y = -10; y < 210; ++y) {
            bool touched = false;
            for (int x = 0; x < 320; ++x) touched |= f.image()[y * 320 + x] != kUntouched;
            const bool want = c.first_row >= 0 && y >= c.first_row && y <= c.last_row;
            EXPECT_EQ(touched, want) << c.what << " row " << y;
        }
    }
}

TEST(DrawTexturedQuad, ReadsTheTexelRectangleAtTheOrigin) {
    const std::vector<uint8_t> page = NamingPage();
    Frame f;
    SetQuad({0, 0, 8, 0, 0, 8, 8, 8}, 9, 9);
    QuadTexOrigin = {3, 5};
    DrawTexturedQuad(page.data(), f.image());
    QuadTexOrigin = {0, 0};
    EXPECT_EQ(f.at(0, 0), Texel(4, 6));
    EXPECT_EQ(f.at(7, 7), Texel(11, 13));
}

// The mapper's rules written out plainly: each edge stepped from its upper end one row at a time,
// the crossed halves kept as four 16-bit fields with the one carry passed between them by hand.
struct RefTable {
    int32_t fx[200], sx[200], fu[200], fv[200], su[200], sv[200];
};

int32_t W(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}
int32_t Fix(int32_t v) {
    return W(int64_t{v} * 65536);
}
int32_t Div(int32_t a, int32_t b) {
    return W(int64_t{a} / b);
}

void RefTriangle(RefTable& t, TexVertex a, TexVertex b, TexVertex c, const uint8_t* page,
                 uint8_t* target) {
    int32_t top = a.y;
    if (!(top < b.y)) top = b.y;
    if (!(top < c.y)) top = c.y;
    if (top >= 199) return;
    const int32_t first = std::max(top, 0);
    int32_t bottom = a.y;
    if (!(bottom > b.y)) bottom = b.y;
    if (!(bottom > c.y)) bottom = c.y;
    if (bottom < 0) return;
    const int32_t last = std::min(bottom, 199);
    for (int r = first; r <= last; ++r) t.fx[r] = 16000;
    const TexVertex edges[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& e : edges) {
        TexVertex p = e[0], q = e[1];
        if (q.y < p.y) std::swap(p, q);
        const int32_t dy = q.y - p.y;
        if (dy == 0) continue;
        const int32_t dx = Div(Fix(q.x - p.x), dy), du = Div(Fix(q.u - p.u), dy),
                      dv = Div(Fix(q.v - p.v), dy);
        int32_t x = Fix(p.x), u = Fix(p.u), v = Fix(p.v), r = p.y;
        for (int32_t i = 0; i < dy; ++i, ++r) {
            x = W(int64_t{x} + dx), u = W(int64_t{u} + du), v = W(int64_t{v} + dv);
            if (r < first || r > last) continue;
            if (t.fx[r] == 16000) {
                t.fx[r] = x, t.fu[r] = u, t.fv[r] = v;
            } else {
                t.sx[r] = x, t.su[r] = u, t.sv[r] = v;
            }
        }
    }
    for (int r = first; r <= last; ++r) {
        const int32_t xa = t.fx[r] >> 16, xb = t.sx[r] >> 16;
        int32_t xs, xe, us, vs, ue, ve;
        if (xa < xb) {
            xs = xa, xe = xb, us = t.fu[r], vs = t.fv[r], ue = t.su[r], ve = t.sv[r];
        } else {
            xs = xb, xe = xa, us = t.su[r], vs = t.sv[r], ue = t.fu[r], ve = t.fv[r];
        }
        t.sx[r] = xe;
        if (xs >= 320 || xe < 0) continue;
        int32_t n = xe - xs;
        if (n == 0) continue;
        const int32_t du = Div(W(int64_t{ue} - us) & ~0xFFFF, n);
        const int32_t dv = Div(W(int64_t{ve} - vs) & ~0xFFFF, n);
        if (xs + n >= 320) n = 320 - xs;
        if (xs < 0) {
            const int32_t k = -xs;
            us = W(int64_t{us} + int64_t{du} * k), vs = W(int64_t{vs} + int64_t{dv} * k);
            n -= k, xs = 0;
            if (n == 0) continue;
        }
        // The four halves, in the order the carry runs through them: u's integer part, v's
        // fraction, v's integer part, u's fraction, and round to u's integer part again.
        uint32_t ui = static_cast<uint32_t>(us) >> 16, uf = us & 0xFFFF;
        uint32_t vi = static_cast<uint32_t>(vs) >> 16, vf = vs & 0xFFFF;
        const uint32_t dui = static_cast<uint32_t>(du) >> 16, duf = du & 0xFFFF;
        const uint32_t dvi = static_cast<uint32_t>(dv) >> 16, dvf = dv & 0xFFFF;
        uint32_t carry = 0;
        for (int32_t i = 0; i < n; ++i) {
            ui += dui + carry, carry = ui >> 16, ui &= 0xFFFF;
            vf += dvf + carry, carry = vf >> 16, vf &= 0xFFFF;
            vi += dvi + carry, carry = vi >> 16, vi &= 0xFFFF;
            uf += duf + carry, carry = uf >> 16, uf &= 0xFFFF;
            target[r * 320 + xs + i] = page[(vi & 255) * 256 + (ui & 255)];
        }
    }
}

RefTable CopyTable() {
    RefTable t;
    std::copy_n(TexEdgeTable.first_x, 200, t.fx), std::copy_n(TexEdgeTable.second_x, 200, t.sx);
    std::copy_n(TexEdgeTable.first_u, 200, t.fu), std::copy_n(TexEdgeTable.first_v, 200, t.fv);
    std::copy_n(TexEdgeTable.second_u, 200, t.su), std::copy_n(TexEdgeTable.second_v, 200, t.sv);
    return t;
}

TEST(DrawTexturedQuad, MatchesTheRulesOnRandomQuads) {
    std::mt19937 rng(5);
    std::vector<uint8_t> page(65536);
    for (uint8_t& b : page) b = static_cast<uint8_t>(rng());
    Frame a, b;
    // Where the corners fall: around a centre (-1: anywhere on the screen) within a spread. Small
    // faces at the left and right edges have crossings on the empty mark and past the last column.
    struct Kind {
        int cx, cy, spread;
    };
    const Kind kinds[] = {{160, 100, 1500}, {160, 100, 12}, {160, 100, 300}, {160, 100, 300},
                          {2, 100, 24},     {318, 100, 24}, {-1, -1, 40}};
    // The vector forms where this processor has them, and the plain ones.
    const bool in_lanes = TexInLanes;
    for (int trial = 0; trial < 12000; ++trial) {
        TexInLanes = in_lanes && trial % 2 == 0;
        Kind k = kinds[trial % std::size(kinds)];
        if (k.cx < 0) k.cx = static_cast<int>(rng() % 320), k.cy = static_cast<int>(rng() % 200);
        int corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] =
                (i % 2 ? k.cy : k.cx) + static_cast<int>(rng() % (2 * k.spread + 1)) - k.spread;
        if (trial % 13 == 0) corners[3] = corners[1];
        SetQuad(corners, 1 + rng() % 256, 1 + rng() % 256);
        QuadTexOrigin = {static_cast<int32_t>(rng() % 256), static_cast<int32_t>(rng() % 256)};
        if (trial % 7 == 0) QuadTexOrigin = {0, 0}, TextureExtent = {256, 256};
        std::fill(a.block.begin(), a.block.end(), kUntouched);
        std::fill(b.block.begin(), b.block.end(), kUntouched);
        RefTable t = CopyTable();
        const int32_t u0 = QuadTexOrigin.u, v0 = QuadTexOrigin.v;
        const int32_t u1 = u0 + static_cast<int32_t>(TextureExtent.width) - 1;
        const int32_t v1 = v0 + static_cast<int32_t>(TextureExtent.height) - 1;
        const TexVertex c0 = {corners[0], corners[1], u0, v0},
                        c1 = {corners[2], corners[3], u1, v0},
                        c2 = {corners[4], corners[5], u0, v1},
                        c3 = {corners[6], corners[7], u1, v1};
        DrawTexturedQuad(page.data(), a.image());
        RefTriangle(t, c0, c1, c2, page.data(), b.image());
        RefTriangle(t, c1, c2, c3, page.data(), b.image());
        ASSERT_EQ(a.block, b.block) << "trial " << trial << (TexInLanes ? ", in lanes" : "");
        const RefTable after = CopyTable();
        ASSERT_EQ(0, std::memcmp(&after, &t, sizeof t)) << "edge table, trial " << trial;
    }
    TexInLanes = in_lanes;
    QuadTexOrigin = {0, 0};
}

// A crossing that lands exactly on the empty mark (16000 in 16.16) leaves its row looking empty,
// so the other edge's crossing is stored over it and the row's second crossing is whatever the
// table held: the row is drawn from that stale crossing, and counted. The edge from (0, 0) to
// (125, 512) steps by exactly 16000; its crossing on row 0 is the first of that row, once on the
// first edge walked and once on the second. The edge from (0, 10) to (1, 141) reaches it on its
// 32nd row, in a triangle that lies wholly on the screen, once within the rows above the middle
// corner and once on the last of them.
TEST(DrawTexturedTriangle, ACrossingOnTheEmptyMarkDrawsFromTheStaleCrossing) {
    struct Case {
        TexVertex a, b, c;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {125, 512, 90, 200}, {300, 5, 255, 10}},
        {{200, -3, 255, 10}, {0, 0, 0, 0}, {125, 512, 90, 200}},
        {{0, 10, 0, 0}, {1, 141, 90, 200}, {300, 5, 255, 10}},
        {{0, 10, 0, 0}, {1, 141, 90, 200}, {300, 42, 255, 10}},
    };
    std::mt19937 rng(3);
    std::vector<uint8_t> page(65536);
    for (uint8_t& b : page) b = static_cast<uint8_t>(rng());
    for (const Case& c : cases) {
        Frame a, b;
        // A quad over the same rows first leaves crossings of its own in the table.
        const int corners[8] = {-40, -10, 280, 2, -30, 30, 250, 40};
        SetQuad(corners, 200, 150);
        RefTable t = CopyTable();
        DrawTexturedQuad(page.data(), a.image());
        RefTriangle(t, {-40, -10, 0, 0}, {280, 2, 199, 0}, {-30, 30, 0, 149}, page.data(),
                    b.image());
        RefTriangle(t, {280, 2, 199, 0}, {-30, 30, 0, 149}, {250, 40, 199, 149}, page.data(),
                    b.image());
        const uint32_t stale_before = TexStaleRowsDrawn;
        DrawTexturedTriangle(c.a, c.b, c.c, page.data(), a.image());
        RefTriangle(t, c.a, c.b, c.c, page.data(), b.image());
        EXPECT_EQ(TexStaleRowsDrawn, stale_before + 1);
        EXPECT_EQ(a.block, b.block);
        const RefTable after = CopyTable();
        EXPECT_EQ(0, std::memcmp(&after, &t, sizeof t));
    }
}

}  // namespace

// The per-row and per-pixel steps take a multiply by a reciprocal in place of the division; it
// must give the division's quotient, truncated toward zero, for every difference the 16-bit
// dividend can hold and every divisor on both sides of the table's end.
TEST(FixedStep, EqualsTheTruncatedDivisionEverywhere) {
    for (int32_t n = 1; n <= kStepReciprocalCount + 8; ++n) {
        for (int32_t d = -32768; d <= 32767; ++d) {
            const int32_t want = DivTrunc(ToFixed(d), n);
            if (FixedStep(d, n) != want) {
                FAIL() << "FixedStep(" << d << ", " << n << ") = " << FixedStep(d, n)
                       << ", the division gives " << want;
            }
        }
    }
}
