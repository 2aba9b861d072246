// The window's scaling as a computation: where the picture goes, and how much of each source
// pixel every window pixel shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "light_measure.h"
#include "platform/sharp_scale.h"
#include "platform/vga.h"

namespace {

TEST(SharpScale, EverySourcePixelGetsTheSameShareOfTheWindow) {
    // Window sizes of every kind: exact multiples, uneven ones, just above the picture's size.
    for (int target : {200, 201, 240, 333, 600, 720, 768, 960, 1080, 1200, 1280, 1440, 2160}) {
        for (int source : {200, 320}) {
            if (target < source) continue;
            std::vector<ScaleTap> taps;
            BuildScaleTaps(source, target, taps);
            std::vector<int> share(size_t(source), 0);
            for (const ScaleTap& tap : taps) {
                ASSERT_LT(tap.first + (tap.weight < 256 ? 1 : 0), source);
                share[tap.first] += tap.weight;
                if (tap.weight < 256) share[tap.first + 1] += 256 - tap.weight;
            }
            // Each pixel's share is target / source window pixels, to within rounding.
            double expected = 256.0 * target / source;
            for (int s = 0; s < source; ++s) {
                EXPECT_NEAR(share[size_t(s)], expected, 2.0)
                    << source << " to " << target << " at " << s;
            }
        }
    }
}

TEST(SharpScale, WindowPixelsAreOneSourcePixelExceptOnEdges) {
    std::vector<ScaleTap> taps;
    BuildScaleTaps(200, 720, taps);  // 3.6 window rows a source row
    int mixed = 0;
    for (const ScaleTap& tap : taps) mixed += tap.weight < 256;
    // One edge a source row, less the ones that fall between window rows (every fifth).
    EXPECT_EQ(mixed, 160);
    BuildScaleTaps(200, 1200, taps);  // exactly 6
    for (const ScaleTap& tap : taps) EXPECT_EQ(tap.weight, 256);
}

TEST(SharpScale, PictureFitsTheWindow) {
    struct Case {
        int w, h;
        ScaleMode mode;
        PictureRect want;
    };
    const Case cases[] = {
        {960, 720, ScaleMode::kSharp, {0, 0, 960, 720}},
        {1920, 1080, ScaleMode::kSharp, {240, 0, 1440, 1080}},
        {1000, 500, ScaleMode::kSharp, {167, 0, 666, 500}},
        {960, 720, ScaleMode::kInteger, {0, 60, 960, 600}},        // 3 x 3
        {1920, 1080, ScaleMode::kInteger, {160, 40, 1600, 1000}},  // 5 x 5
        {1280, 1024, ScaleMode::kInteger, {0, 12, 1280, 1000}},    // 4 x 5
        {1600, 1200, ScaleMode::kInteger, {0, 0, 1600, 1200}},     // 5 x 6, exactly 4:3
        {300, 200, ScaleMode::kInteger, {17, 0, 266, 200}},        // too small: sharp
    };
    for (const Case& c : cases) {
        PictureRect r = FitPicture(c.w, c.h, c.mode);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
    }
}

TEST(SharpScale, MixKeepsChannelsApartAndEndsOnItsColours) {
    EXPECT_EQ(MixPixels(0x12345678, 0x9ABCDEF0, 256), 0x12345678u);
    EXPECT_EQ(MixPixels(0x12345678, 0x9ABCDEF0, 0), 0x9ABCDEF0u);
    for (uint32_t w : {1u, 64u, 128u, 200u}) {
        uint32_t red = MixPixels(0xFF, 0, w), blue = MixPixels(0, 0xFF, w);
        EXPECT_EQ(MixPixels(0x00FF0000, 0x000000FF, w), (red << 16) | blue) << w;
        EXPECT_LT(red, MixPixels(0xFF, 0, w + 16)) << "rises with the weight " << w;
    }
}

// The window mixes the rows between two source rows at the source's width when its columns are
// whole multiples: the same pixels as mixing the two rows once widened.
TEST(SharpScale, RowsMixedBeforeWideningMatchRowsMixedAfter) {
    uint32_t colour[256];
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 256; ++i) {
        colour[i] = next();  // all four channels: a format may keep alpha in the top one
    }
    static MixPalette palette;
    PrepareMixPalette(colour, palette);
    uint8_t upper[320], lower[320];
    for (int x = 0; x < 320; ++x) {
        upper[x] = static_cast<uint8_t>(next() >> 24);
        // A third of the columns hold one index in both rows, as much of a picture does.
        lower[x] = x % 3 == 0 ? upper[x] : static_cast<uint8_t>(next() >> 24);
    }
    for (int width : {320, 640, 960, 1280, 2240}) {
        std::vector<ScaleTap> taps;
        BuildScaleTaps(320, width, taps);
        ASSERT_TRUE(TapsAreWhole(taps)) << width;
        uint32_t a[320], b[320], mixed[320];
        for (int x = 0; x < 320; ++x) {
            a[x] = colour[upper[x]];
            b[x] = colour[lower[x]];
        }
        const size_t n = static_cast<size_t>(width);
        std::vector<uint32_t> wide_a(n), wide_b(n), got(n);
        ScaleRow(a, taps, wide_a.data());
        ScaleRow(b, taps, wide_b.data());
        WidenRow(a, width / 320, got.data());
        ASSERT_EQ(got, wide_a) << "widened " << width;
        for (uint32_t weight : {1u, 51u, 128u, 205u, 255u}) {
            MixIndexRows(upper, lower, weight, palette, mixed);
            ScaleRow(mixed, taps, got.data());
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(got[size_t(x)], MixPixels(wide_a[size_t(x)], wide_b[size_t(x)], weight))
                    << width << " wide, weight " << weight << ", column " << x;
            }
        }
    }
}

// Where the columns are not whole, each source row is scaled across from its indices and the rows
// between are mixed from the indices and the scaled rows: the same pixels as scaling the colours
// and mixing every window pixel of the two scaled rows.
TEST(SharpScale, RowsScaledFromIndicesMatchRowsScaledFromColours) {
    uint32_t colour[256];
    uint32_t seed = 54321;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 256; ++i) colour[i] = next();
    colour[0] = 0;
    static MixPalette palette;
    PrepareMixPalette(colour, palette);
    uint8_t upper[320], lower[320];
    for (int x = 0; x < 320; ++x) {
        // Runs of one index along a row and down a column, as a picture has, and single pixels.
        upper[x] = x % 7 < 3 ? static_cast<uint8_t>(x / 7) : static_cast<uint8_t>(next() >> 24);
        lower[x] = x % 3 == 0 ? upper[x] : static_cast<uint8_t>(next() >> 24);
    }
    // The first edge between columns joins black to black on both rows.
    upper[0] = upper[1] = lower[0] = lower[1] = 0;
    uint32_t a[320], b[320];
    for (int x = 0; x < 320; ++x) {
        a[x] = colour[upper[x]];
        b[x] = colour[lower[x]];
    }
    for (int width : {321, 333, 641, 800, 1066, 1440, 1800, 3843}) {
        std::vector<ScaleTap> taps;
        BuildScaleTaps(320, width, taps);
        ASSERT_FALSE(TapsAreWhole(taps)) << width;
        const size_t n = static_cast<size_t>(width);
        // Each call writes over a sentinel, so that a pixel the runs leave out shows.
        std::vector<uint32_t> wide_a(n), wide_b(n), got(n, 0x01020304);
        ScaleRow(a, taps, wide_a.data());
        ScaleRow(b, taps, wide_b.data());
        std::vector<TapRun> runs;
        BuildTapRuns(taps, runs);
        ScaleIndexRow(upper, runs, width, colour, palette, got.data());
        ASSERT_EQ(got, wide_a) << width << " wide";
        std::fill(got.begin(), got.end(), 0x01020304);
        ScaleIndexRow(lower, runs, width, colour, palette, got.data());
        ASSERT_EQ(got, wide_b) << width << " wide";
        for (uint32_t weight : {1u, 51u, 128u, 205u, 255u}) {
            std::fill(got.begin(), got.end(), 0x01020304);
            MixScaledRows(upper, lower, wide_a.data(), wide_b.data(), runs, width, weight, palette,
                          got.data());
            for (size_t x = 0; x < n; ++x) {
                ASSERT_EQ(got[x], MixPixels(wide_a[x], wide_b[x], weight))
                    << width << " wide, weight " << weight << ", column " << x;
            }
        }
    }
}

// The scaled stripes, as the screenshot writes them, give every source row and column the same
// light.
TEST(SharpScale, StripesGiveEqualLight) {
    uint8_t dac[768] = {};
    dac[3] = dac[4] = dac[5] = 63;
    for (auto [w, h] : {std::pair{960, 720}, std::pair{1120, 840}, std::pair{1280, 960}}) {
        for (bool columns : {false, true}) {
            std::vector<double> values, linear;
            for (int parity : {0, 1}) {
                std::vector<uint8_t> memory = StripePattern(columns, parity);
                std::vector<uint32_t> picture(64000), window(size_t(w) * h);
                VgaToXrgb(memory.data(), dac, picture.data());
                ScalePicture(picture.data(), w, h, window.data(), w);
                std::vector<uint8_t> rgb(window.size() * 3);
                for (size_t i = 0; i < window.size(); ++i) {
                    rgb[i * 3] = uint8_t(window[i] >> 16);
                    rgb[i * 3 + 1] = uint8_t(window[i] >> 8);
                    rgb[i * 3 + 2] = uint8_t(window[i]);
                }
                AddStripeLight(rgb.data(), w, h, columns, parity, values, linear);
            }
            Spread s = SpreadOf(values, linear);
            EXPECT_LT(s.values, 0.05) << w << "x" << h << (columns ? " columns" : " rows");
            EXPECT_LT(s.linear, 0.05) << w << "x" << h << (columns ? " columns" : " rows");
        }
    }
}

}  // namespace
