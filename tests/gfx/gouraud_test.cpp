#include "gfx/gouraud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kUntouched = 0xEE;

struct Corner {
    int32_t x, y;
    uint8_t value;
};

std::vector<uint8_t> Draw(const Corner (&corners)[3]) {
    std::vector<uint8_t> image(64000, kUntouched);
    for (int i = 0; i < 3; ++i) GouraudVertices[i] = {corners[i].x, corners[i].y, corners[i].value};
    DrawGouraudTriangle(image.data());
    return image;
}

// Row y of the image from column x0, as many pixels as there are in `want`; the pixels just
// outside both ends must be untouched.
void ExpectRow(const std::vector<uint8_t>& image, int y, int x0, const std::vector<int>& want,
               const std::string& what) {
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(image[y * 320 + x0 + i], want[i]) << what << " row " << y << " col " << x0 + i;
    if (x0 > 0) {
        EXPECT_EQ(image[y * 320 + x0 - 1], kUntouched) << what << " row " << y;
    }
    const int end = x0 + static_cast<int>(want.size());
    if (end < 320) {
        EXPECT_EQ(image[y * 320 + end], kUntouched) << what << " row " << y;
    }
}

int CountTouched(const std::vector<uint8_t>& image) {
    int n = 0;
    for (uint8_t b : image) n += b != kUntouched;
    return n;
}

TEST(DrawGouraudTriangle, RowsOfTellingTriangles) {
    struct RowWant {
        int y, x0;
        std::vector<int> values;
    };
    struct Case {
        const char* what;
        Corner corners[3];
        std::vector<RowWant> rows;  // every touched pixel is in these rows
    };
    const Case cases[] = {
        {"right angle, values stepped per row and per pixel",
         {{2, 1, 10}, {10, 1, 90}, {2, 5, 50}},
         {{1, 2, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
          {2, 2, {20, 30, 40, 50, 60, 70, 80}},
          {3, 2, {30, 40, 50, 60, 70}},
          {4, 2, {40, 50, 60}},
          {5, 2, {50}}}},
        {"nearest rounds halves up: 1, 3, 5, 7, 9 pixels centred on column 4",
         {{4, 0, 1}, {0, 4, 1}, {8, 4, 1}},
         {{0, 4, {1}},
          {1, 3, {1, 1, 1}},
          {2, 2, {1, 1, 1, 1, 1}},
          {3, 1, {1, 1, 1, 1, 1, 1, 1}},
          {4, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1}}}},
        {"flat row: from the rightmost corner to the leftmost, the middle value unused",
         {{1, 3, 10}, {8, 3, 20}, {5, 3, 200}},
         {{3, 1, {10, 11, 12, 14, 15, 17, 18, 19}}}},
        {"a span from the left of the image steps over the hidden pixels",
         {{-5, 0, 0}, {3, 0, 80}, {-5, 1, 0}},
         {{0, 0, {50, 60, 70, 80}}, {1, 0, {}}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> image = Draw(c.corners);
        int want_count = 0;
        for (const RowWant& r : c.rows) {
            ExpectRow(image, r.y, r.x0, r.values, c.what);
            want_count += static_cast<int>(r.values.size());
        }
        EXPECT_EQ(CountTouched(image), want_count) << c.what;
    }
}

TEST(DrawGouraudTriangle, FullByteRangeIsInterpolatedWithoutLeavingIt) {
    const std::vector<uint8_t> image = Draw({{0, 0, 0}, {255, 0, 255}, {0, 1, 0}});
    // Row 0 runs 0..255 across columns 0..255: one unit per pixel.
    for (int x = 0; x <= 255; ++x) ASSERT_EQ(image[x], x) << x;
    EXPECT_EQ(image[256], kUntouched);
    // Row 1 is the single pixel of the bottom corner.
    EXPECT_EQ(image[320], 0);
    EXPECT_EQ(image[321], kUntouched);
}

TEST(DrawGouraudTriangle, ClipsRows) {
    struct Case {
        const char* what;
        Corner corners[3];
        int first_row, last_row;  // -1 for nothing drawn
    };
    const Case cases[] = {
        {"wholly above", {{0, -10, 5}, {20, -3, 5}, {5, -1, 5}}, -1, -1},
        {"wholly below", {{0, 200, 5}, {20, 210, 5}, {5, 205, 5}}, -1, -1},
        {"crossing the bottom stops after row 199",
         {{0, 190, 5}, {20, 210, 5}, {5, 230, 5}},
         190,
         199},
        {"crossing the top starts at row 0", {{10, -20, 5}, {30, 10, 5}, {0, 15, 5}}, 0, 15},
        {"flat row outside", {{0, -1, 5}, {20, -1, 5}, {5, -1, 5}}, -1, -1},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> image = Draw(c.corners);
        for (int y = 0; y < 200; ++y) {
            bool touched = false;
            for (int x = 0; x < 320; ++x) touched |= image[y * 320 + x] != kUntouched;
            const bool want = c.first_row >= 0 && y >= c.first_row && y <= c.last_row;
            EXPECT_EQ(touched, want) << c.what << " row " << y;
        }
    }
}

// The rasteriser's rules written out plainly: 64-bit arithmetic reduced to 32 bits where the old
// registers wrapped, every row stepped one at a time, every pixel tested against the image.
int32_t W(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}
int32_t RefNearest(int32_t f) {
    return static_cast<int32_t>((static_cast<int64_t>(f) + 32768) >> 16);
}

void RefSpan(uint8_t* t, int32_t row, int32_t x1, int32_t x2, int32_t c1, int32_t c2) {
    if (x1 == x2) {
        if (0 <= x1 && x1 <= 319) t[row * 320 + x1] = static_cast<uint8_t>(c1 & 255);
        return;
    }
    if (!(x2 < x1)) std::swap(x1, x2), std::swap(c1, c2);
    if (x1 < 0 || x2 > 319) return;
    const int32_t n = x1 - x2;
    const int32_t dc = W(int64_t{W(int64_t{c1 - c2} * 65536)} / n);
    int32_t c = W(int64_t{c2} * 65536);
    for (int32_t x = x2; x <= x1; ++x) {
        if (0 <= x && x <= 319) t[row * 320 + x] = static_cast<uint8_t>((c >> 16) & 255);
        c = W(int64_t{c} + dc);
    }
}

void RefTriangle(Corner v[3], uint8_t* t) {
    auto cas = [&](int a, int b) {
        if (!(v[a].y < v[b].y)) std::swap(v[a], v[b]);
    };
    cas(0, 1), cas(0, 2), cas(1, 2);
    if (v[0].y > 199 || v[2].y < 0) return;
    if (v[0].y == v[2].y) {
        auto casx = [&](int a, int b) {
            if (!(v[a].x < v[b].x)) std::swap(v[a], v[b]);
        };
        casx(0, 1), casx(0, 2), casx(1, 2);
        RefSpan(t, v[0].y, v[2].x, v[0].x, v[2].value, v[0].value);
        return;
    }
    auto step = [](int32_t d, int32_t h) {
        return h == 0 ? 0 : W(int64_t{W(int64_t{d} * 65536)} / h);
    };
    const int32_t dxA = step(v[1].x - v[0].x, v[1].y - v[0].y);
    const int32_t dcA = step(v[1].value - v[0].value, v[1].y - v[0].y);
    const int32_t dxB = step(v[2].x - v[1].x, v[2].y - v[1].y);
    const int32_t dcB = step(v[2].value - v[1].value, v[2].y - v[1].y);
    const int32_t dxL = step(v[2].x - v[0].x, v[2].y - v[0].y);
    const int32_t dcL = step(v[2].value - v[0].value, v[2].y - v[0].y);
    int32_t xS = W(int64_t{v[0].x} * 65536), xL = xS, cS = v[0].value * 65536, cL = cS;
    int32_t y = v[0].y;
    while (y != v[1].y) {
        if (y > 199) return;
        if (y >= 0) RefSpan(t, y, RefNearest(xS), RefNearest(xL), RefNearest(cS), RefNearest(cL));
        xS = W(int64_t{xS} + dxA), xL = W(int64_t{xL} + dxL);
        cS = W(int64_t{cS} + dcA), cL = W(int64_t{cL} + dcL);
        ++y;
    }
    xS = W(int64_t{v[1].x} * 65536);
    cS = v[1].value * 65536;
    do {
        if (y > 199) return;
        if (y >= 0) RefSpan(t, y, RefNearest(xS), RefNearest(xL), RefNearest(cS), RefNearest(cL));
        xS = W(int64_t{xS} + dxB), xL = W(int64_t{xL} + dxL);
        cS = W(int64_t{cS} + dcB), cL = W(int64_t{cL} + dcL);
        ++y;
    } while (y <= v[2].y);
}

// The triangle drawn by the rasteriser into a and by the rules into b, both cleared first.
::testing::AssertionResult DrawsAsTheRulesDo(Corner (&c)[3], std::vector<uint8_t>& a,
                                             std::vector<uint8_t>& b) {
    std::fill(a.begin(), a.end(), kUntouched);
    std::fill(b.begin(), b.end(), kUntouched);
    for (int i = 0; i < 3; ++i) GouraudVertices[i] = {c[i].x, c[i].y, c[i].value};
    const Corner given[3] = {c[0], c[1], c[2]};
    DrawGouraudTriangle(a.data());
    RefTriangle(c, b.data());
    if (a == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << given[0].x << "," << given[0].y << ") (" << given[1].x << "," << given[1].y
           << ") (" << given[2].x << "," << given[2].y << ")";
}

TEST(DrawGouraudTriangle, MatchesTheRulesOnRandomTriangles) {
    std::mt19937 rng(11);
    std::vector<uint8_t> a(64000), b(64000);
    for (int trial = 0; trial < 5000; ++trial) {
        // Mostly around the image, sometimes far outside it, sometimes tiny or degenerate.
        const int spread = trial % 5 == 0 ? 2000 : trial % 5 == 1 ? 6 : 500;
        Corner c[3];
        for (Corner& k : c) {
            k.x = 160 + static_cast<int32_t>(rng() % (2 * spread + 1)) - spread;
            k.y = 100 + static_cast<int32_t>(rng() % (2 * spread + 1)) - spread;
            k.value = static_cast<uint8_t>(rng() % 4 == 0 ? (rng() & 1) * 255 : rng());
            // As in a shade frame: corners a shade or two apart, so many rows end on one value.
            if (trial % 3 == 2) k.value = static_cast<uint8_t>(40 + rng() % 3);
        }
        if (trial % 17 == 0) c[1].y = c[0].y;
        if (trial % 23 == 0) c[2].y = c[1].y = c[0].y;
        ASSERT_TRUE(DrawsAsTheRulesDo(c, a, b)) << "trial " << trial;
    }
}

// Triangles whose corners all lie on the image take a walk without clipping: corners on the
// image's edges (column 0 and 319, row 0 and 199, where the last row's spans are written without
// reading past the image), long and short spans, one value or a few apart.
TEST(DrawGouraudTriangle, MatchesTheRulesWithinTheImage) {
    std::mt19937 rng(29);
    std::vector<uint8_t> a(64000), b(64000);
    const int32_t edges_x[] = {0, 1, 318, 319}, edges_y[] = {0, 1, 198, 199};
    for (int trial = 0; trial < 4000; ++trial) {
        const int32_t reach = trial % 4 == 0 ? 8 : trial % 4 == 1 ? 40 : 320;
        const int32_t cx = static_cast<int32_t>(rng() % 320),
                      cy = static_cast<int32_t>(rng() % 200);
        Corner c[3];
        for (Corner& k : c) {
            k.x = std::clamp(cx + static_cast<int32_t>(rng() % (2 * reach + 1)) - reach, 0, 319);
            k.y = std::clamp(cy + static_cast<int32_t>(rng() % (2 * reach + 1)) - reach, 0, 199);
            if (rng() % 8 == 0) k.x = edges_x[rng() % 4];
            if (rng() % 8 == 0) k.y = edges_y[rng() % 4];
            k.value = static_cast<uint8_t>(trial % 3 == 0 ? rng() : 20 + rng() % 3);
        }
        if (trial % 5 == 0) c[1].value = c[2].value = c[0].value;
        if (trial % 7 == 0) c[2].y = c[0].y;
        ASSERT_TRUE(DrawsAsTheRulesDo(c, a, b)) << "trial " << trial;
    }
}

// Triangles whose corners lie in the image's columns but whose rows may cross its top or bottom:
// the middle corner on row 0 or row 199 (where the short edge changes on the first or the last
// row drawn, the last one written without reading past the image), above the image, or on a row
// with another corner; values running down to 0 and up to 255, where each row's walked value
// lies at the bottom or the top of its range; triangles two rows high ending on the last row.
TEST(DrawGouraudTriangle, MatchesTheRulesWhereTheShortEdgeChangesAtTheImagesEdges) {
    struct Rows {
        int32_t y0, y1, y2;
    };
    const Rows rows[] = {
        {-30, 0, 25},    {-30, -1, 25},   {-2, -1, 0},     {-1, 0, 0},      {0, 0, 40},
        {150, 199, 199}, {150, 199, 230}, {170, 198, 199}, {199, 199, 260}, {-40, 120, 240},
        {-5, 199, 199},  {0, 1, 199},     {198, 198, 199}, {198, 199, 199},
    };
    std::mt19937 rng(83);
    std::vector<uint8_t> a(64000), b(64000);
    for (const Rows& r : rows) {
        for (int trial = 0; trial < 300; ++trial) {
            const int32_t ys[3] = {r.y0, r.y1, r.y2};
            Corner c[3];
            for (int i = 0; i < 3; ++i) {
                c[i].x = static_cast<int32_t>(rng() % 320);
                c[i].y = ys[i];
                const uint32_t pick = rng() % 4;
                c[i].value = static_cast<uint8_t>(pick == 0 ? 0 : pick == 1 ? 255 : rng());
            }
            if (trial % 3 == 0) c[1].value = c[2].value = c[0].value;
            ASSERT_TRUE(DrawsAsTheRulesDo(c, a, b)) << r.y0 << " " << r.y1 << " " << r.y2;
        }
    }
}

// Slivers on the image whose middle corner lies a column or so off the long edge: below it the
// short edge's walked end and the long edge's may change sides on the way to the last corner, or
// fall in one column, where the short edge's value is the one drawn. Corners' values far apart.
TEST(DrawGouraudTriangle, MatchesTheRulesWhereTheEndsOfASliverCross) {
    std::mt19937 rng(61);
    std::vector<uint8_t> a(64000), b(64000);
    for (int trial = 0; trial < 3000; ++trial) {
        const int32_t y0 = static_cast<int32_t>(rng() % 100);
        const int32_t y2 = y0 + 2 + static_cast<int32_t>(rng() % (199 - y0 - 1));
        const int32_t y1 =
            y0 + 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(y2 - y0 - 1));
        const int32_t x0 = static_cast<int32_t>(rng() % 320);
        const int32_t x2 = std::clamp(x0 + static_cast<int32_t>(rng() % 121) - 60, 0, 319);
        const int32_t on_long = x0 + (x2 - x0) * (y1 - y0) / (y2 - y0);
        const int32_t x1 = std::clamp(on_long + static_cast<int32_t>(rng() % 5) - 2, 0, 319);
        Corner c[3] = {{x0, y0, static_cast<uint8_t>(rng())},
                       {x1, y1, static_cast<uint8_t>(rng())},
                       {x2, y2, static_cast<uint8_t>(rng())}};
        if (trial % 2 == 1) std::swap(c[0], c[2]);
        ASSERT_TRUE(DrawsAsTheRulesDo(c, a, b)) << "trial " << trial;
    }
}

// Triangles that leave the image take one of two walks: corners within 16384 columns of column 0
// round by a shift, those farther out by the plain rule whose sums may wrap. Corners on both
// sides of that bound, rows crossing the image's top and bottom, differences up to the largest
// the caller passes.
TEST(DrawGouraudTriangle, MatchesTheRulesOnBothSidesOfTheNearColumns) {
    std::mt19937 rng(47);
    std::vector<uint8_t> a(64000), b(64000);
    // The last bounds lie where a column times 65536 wraps: a triangle there whose rows reach the
    // image has a corner near it too.
    const int32_t bounds[] = {-16385, -16384, -16383, 16383, 16384, 16385, -32768, 32767};
    for (int trial = 0; trial < 3000; ++trial) {
        Corner c[3];
        for (Corner& k : c) {
            k.x = trial % 2 == 0 ? bounds[rng() % 8] + static_cast<int32_t>(rng() % 5) - 2
                                 : static_cast<int32_t>(rng() % 640) - 160;
            k.y = static_cast<int32_t>(rng() % 700) - 250;
            k.value = static_cast<uint8_t>(trial % 3 == 0 ? rng() : 30 + rng() % 3);
        }
        // Keep every column difference within what the caller passes.
        for (Corner& k : c) k.x = std::clamp(k.x, c[0].x - 32767, c[0].x + 32767);
        if (std::abs(c[1].x - c[2].x) > 32767) c[2].x = c[1].x;
        if (trial % 4 == 1) c[1].value = c[2].value = c[0].value;
        ASSERT_TRUE(DrawsAsTheRulesDo(c, a, b)) << "trial " << trial;
    }
}

}  // namespace

namespace {

// Spans whose ends differ by one value or none, long and short, whole and clipped: a run with at
// most one odd pixel, where the lengths that are powers of two and those beyond 65536 pixels
// change which pixel that is.
TEST(DrawGouraudSpan, EndsOneValueApartMatchTheRules) {
    const std::pair<int32_t, int32_t> ends[] = {
        {5, 5},        {5, 6},       {3, 7},        {3, 11},         {0, 319}, {-20, 12},
        {300, 340},    {-1, 318},    {-64, 0},      {-3, 125},       {2, 258}, {-65000, 300},
        {-65216, 320}, {-65300, 10}, {-70000, 319}, {-40000, 30000},
    };
    std::vector<uint8_t> a(64000), b(64000);
    for (const auto& [left, right] : ends) {
        for (int32_t d = -1; d <= 1; ++d) {
            for (const bool reversed : {false, true}) {
                std::fill(a.begin(), a.end(), kUntouched);
                std::fill(b.begin(), b.end(), kUntouched);
                const int32_t c_left = 40, c_right = 40 + d;
                if (reversed) {
                    DrawGouraudSpan(a.data(), 7, left, right, c_left, c_right);
                    RefSpan(b.data(), 7, left, right, c_left, c_right);
                } else {
                    DrawGouraudSpan(a.data(), 7, right, left, c_right, c_left);
                    RefSpan(b.data(), 7, right, left, c_right, c_left);
                }
                ASSERT_EQ(a, b) << left << ".." << right << " d " << d << " " << reversed;
            }
        }
    }
}

}  // namespace
