// Entries 8-11, four pictures on one palette (entry 7): two faces about to kiss in a red haze
// (8), a ramp that breaks off over a stormy sea of fog (9), a tunnel of poisoned colours (10)
// and a bottle and glass on a bar at night (11). Each leaves the lower right dark enough for the
// near-white word that the scene writes there; colour 255 is the word's.
#include <cstdlib>

#include "forge/art/artwork.h"
#include "forge/art/paint.h"
#include "runtime/volume_entries.h"

namespace {

constexpr int kW = 320, kH = 200;

// The front edge of a face seen from the side, looking right: x in 1/256 pixels at row y,
// through the brow, nose, lips and chin, smoothed by a Catmull-Rom curve through the points.
int32_t Profile(int y) {
    static const int kPoints[][2] = {{0, 100},   {25, 120},  {45, 130},  {62, 135},  {72, 128},
                                     {82, 134},  {98, 150},  {104, 146}, {108, 137}, {116, 146},
                                     {121, 140}, {127, 147}, {136, 132}, {146, 141}, {156, 127},
                                     {162, 112}, {200, 108}, {220, 108}};
    const int n = sizeof kPoints / sizeof kPoints[0];
    int i = 1;
    while (i < n - 3 && kPoints[i + 1][0] <= y) ++i;
    int y1 = kPoints[i][0], y2 = kPoints[i + 1][0];
    int64_t t = Clamp(static_cast<int32_t>(int64_t{y - y1} * kOne / (y2 - y1)), 0, kOne);
    int64_t p0 = kPoints[i - 1][1] * 256, p1 = kPoints[i][1] * 256, p2 = kPoints[i + 1][1] * 256,
            p3 = kPoints[i + 2][1] * 256;
    int64_t t2 = t * t >> 16, t3 = t2 * t >> 16;
    int64_t v = (2 * p1 * kOne + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                 (3 * p1 - p0 - 3 * p2 + p3) * t3) /
                (2 * kOne);
    return static_cast<int32_t>(120 * 256 + (v - 120 * 256) * 3 / 2);  // features made bolder
}

// Two faces in profile about to kiss, black against a red haze, their edges burning.
Canvas PaintLovers() {
    Canvas c = MakeCanvas(kW, kH, true);
    const int shift = -7 * 256;  // leaves the noses a few pixels apart
    for (int y = 0; y < kH; ++y) {
        int32_t left_edge = Profile(y) + shift;
        int32_t right_edge = kW * 256 - Profile(y + 4) - shift + 2 * 256;  // a little lower
        for (int x = 0; x < kW; ++x) {
            int64_t dx = (x - 160) * 5 / 6, dy = y - 112;
            int32_t glow =
                Clamp(static_cast<int32_t>(kOne - ISqrt(dx * dx + dy * dy) * kOne / 150), 0, kOne);
            int32_t smoke = Fbm(int64_t{x} * kOne / 60, int64_t{y} * kOne / 40, 5, 57);
            Rgb p =
                Mix(Mix({20, 6, 36}, {8, 0, 4}, Smooth(0, kH, y)), {200, 30, 40}, Mul(glow, glow));
            p = Mix(p, {255, 120, 90}, Mul(Mul(glow, glow), Smooth(kOne / 2, kOne, smoke)) / 2);
            p = Scale(p, kOne * 7 / 10 + smoke * 3 / 10 / 1);
            int32_t px = x * 256 + 128;
            int32_t in_left = left_edge - px, in_right = px - right_edge;  // > 0 inside
            int32_t inside = std::max(in_left, in_right);
            if (inside > -256) {
                // The silhouettes: near black, hair darker still, a hot rim where the light
                // from between them grazes their edges.
                int32_t depth = inside / 256;
                int32_t rim = Clamp(kOne - depth * kOne / 5, 0, kOne);
                rim = Mul(rim, Clamp(glow * 2, 0, kOne));
                int32_t hair =
                    y < 60 ? Fbm(int64_t{x} * kOne / 3, int64_t{y} * kOne / 18, 3, 58) / 5 : 0;
                Rgb body = Mix({16, 2, 8}, {40, 6, 14}, hair + Mul(glow, kOne / 4));
                body = Mix(body, {255, 150, 110}, Mul(rim, kOne * 85 / 100));
                p = Mix(p, body, Cover(-inside));
            }
            At(c, x, y) = p;
        }
    }
    Vignette(c, kOne * 7 / 10);
    Grain(c, 3, 8);
    return c;
}

// A jagged bolt from (x0, y0) down to (x1, y1), split again and again at displaced midpoints.
void Bolt(Canvas& c, int x0, int y0, int x1, int y1, int depth, uint32_t seed) {
    if (depth == 0) {
        int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i) {
            int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
            Glow(c, x, y, 5, {30, 40, 70});
            Blend(c, x, y, {230, 240, 255}, kOne);
        }
        return;
    }
    int span = std::abs(y1 - y0) + std::abs(x1 - x0);
    int mx = (x0 + x1) / 2 + static_cast<int>(Hash(depth, x0, seed) % (span / 3 + 1)) - span / 6;
    int my = (y0 + y1) / 2;
    Bolt(c, x0, y0, mx, my, depth - 1, seed + 1);
    Bolt(c, mx, my, x1, y1, depth - 1, seed + 2);
}

Canvas PaintRamp() {
    Canvas c = MakeCanvas(kW, kH, true);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            int32_t n = Fbm(int64_t{x} * kOne / 70, int64_t{y} * kOne / 30, 6, 51);
            Rgb sky = Mix({4, 8, 16}, {34, 52, 74}, Clamp(y * kOne / 130, 0, kOne));
            // Storm clouds, their edges lit by the lightning behind them.
            int32_t cloud = Smooth(kOne * 40 / 100, kOne * 70 / 100, n);
            int64_t dx = x - 262, dy = y - 30;
            int32_t near =
                Clamp(static_cast<int32_t>(kOne - ISqrt(dx * dx * 2 + dy * dy * 3) * kOne / 190), 0,
                      kOne);
            Rgb cloud_colour =
                Mix({10, 14, 24}, {110, 140, 170}, Mul(Mul(near, near), kOne - cloud / 2));
            Rgb p = Mix(sky, cloud_colour, cloud);
            // A sea of fog far below.
            int32_t fog =
                Smooth(120, 190,
                       y +
                           static_cast<int32_t>(
                               Fbm(int64_t{x} * kOne / 40, int64_t{y} * kOne / 12, 4, 52) >> 11) -
                           16);
            p = Mix(p, {64, 86, 108}, Mul(fog, kOne * 8 / 10));
            At(c, x, y) = p;
        }
    }
    Bolt(c, 268, 0, 282, 78, 6, 9);
    Bolt(c, 276, 40, 304, 70, 4, 19);
    // The ramp: a curved deck rising from the lower left, broken off in mid air, on thin legs.
    auto deck = [](int x) { return 196 - (x * x) / 760 - x / 5; };
    const int end = 226;
    for (int x = 0; x <= end; ++x) {
        int top = deck(x);
        int broken = x > end - 8 ? static_cast<int>(Hash(x, 0, 3) % 6) : 0;
        for (int y = top + broken; y < top + 20 && y < kH; ++y) {
            if (y < 0) continue;
            int32_t grain = Fbm(int64_t{x} * kOne / 6, int64_t{y} * kOne / 2, 3, 55);
            Rgb p = Mix({14, 18, 26}, {40, 48, 60}, grain);
            if (y <= top + broken + 1) p = Mix({150, 180, 210}, {220, 235, 250}, grain);  // lit rim
            At(c, x, y) = p;
        }
        // Stripes painted along the deck.
        if ((x / 10) % 3 == 0 && top + 3 >= 0) Blend(c, x, top + 3, {200, 200, 160}, kOne / 2);
        if (x % 40 == 20) {
            for (int y = top + 20; y < kH; ++y) {
                for (int k = -2; k <= 2; ++k)
                    Blend(c, x + k, y, {10, 14, 20},
                          Mul(kOne - Smooth(140, 199, y), kOne * 9 / 10));
            }
        }
    }
    Vignette(c, kOne * 65 / 100);
    Grain(c, 3, 9);
    return c;
}

Canvas PaintPoison() {
    Canvas c = MakeCanvas(kW, kH, true);
    const int cx = 150, cy = 92;
    const Stop acid[] = {{0, {40, 0, 60}},
                         {kOne * 22 / 100, {180, 20, 150}},
                         {kOne * 42 / 100, {250, 210, 40}},
                         {kOne * 60 / 100, {60, 230, 60}},
                         {kOne * 80 / 100, {10, 90, 120}},
                         {kOne, {40, 0, 60}}};
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Warp the plane with noise, then look down a tunnel: depth grows as 1 / radius.
            int64_t wx = x * kOne +
                         (Fbm(int64_t{x} * kOne / 60, int64_t{y} * kOne / 60, 4, 61) - 32768) * 40;
            int64_t wy = y * kOne +
                         (Fbm(int64_t{x} * kOne / 60, int64_t{y} * kOne / 60, 4, 62) - 32768) * 40;
            int64_t dx = (wx - int64_t{cx} * kOne) * 5 / 6, dy = wy - int64_t{cy} * kOne;
            int64_t r = ISqrt((dx >> 8) * (dx >> 8) + (dy >> 8) * (dy >> 8)) + 1;  // 1/256 pixels
            int32_t angle = AtanTurn(dx >> 8, dy >> 8);
            int64_t depth = (int64_t{1} << 30) / r;  // 16.16, ten units at a radius of 25 pixels
            int32_t spiral = static_cast<int32_t>((int64_t{angle} * 3 + depth * 2) & 0xffff);
            int32_t wave = SinTurn(static_cast<int32_t>(depth / 3) + angle * 5) / 8;
            Rgb p = Ramp(acid, Clamp((spiral + wave) & 0xffff, 0, kOne));
            // The tunnel's far end is dark; bright rings pulse along it.
            int32_t ring = (SinTurn(static_cast<int32_t>(depth * 3)) + kOne) / 2;
            p = Scale(p, kOne / 2 + Mul(ring, ring) / 2);
            int32_t far = Smooth(0, 40 * 256, static_cast<int32_t>(std::min<int64_t>(r, 1 << 30)));
            p = Scale(p, far);
            At(c, x, y) = p;
        }
    }
    Glow(c, cx, cy, 18, {120, 255, 120});
    Vignette(c, kOne * 8 / 10);
    Grain(c, 2, 10);
    return c;
}

// Half the width of the bottle at row y, in 1/256 pixels (0 above its mouth).
int32_t BottleHalfWidth(int y) {
    if (y < 14) return 0;
    if (y < 18) return 7 * 256;                                     // lip
    if (y < 60) return 5 * 256 + (y - 18) * 20;                     // neck, widening a little
    if (y < 92) return 6 * 256 + Mul(Smooth(60, 92, y), 17 * 256);  // shoulders
    if (y < 150) return 23 * 256;
    return 0;
}

Canvas PaintBar() {
    Canvas c = MakeCanvas(kW, kH, true);
    const int table = 150;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Rgb p;
            if (y < table) {
                int32_t n = Fbm(int64_t{x} * kOne / 90, int64_t{y} * kOne / 90, 4, 71);
                p = Mix({10, 5, 2}, {44, 22, 8}, n);
            } else {
                // The counter: dark polished wood, its grain running away from us.
                int32_t grain = Fbm(int64_t{x} * kOne / 80, int64_t{y} * kOne / 3, 5, 72);
                p = Mix({14, 6, 2}, {56, 26, 10}, grain);
                p = Scale(p, kOne - Mul(Smooth(table, kH, y), kOne / 2));
            }
            At(c, x, y) = p;
        }
    }
    // Lamps of the bar far behind, out of focus.
    for (int i = 0; i < 14; ++i) {
        uint32_t h = Hash(i, 1, 73);
        int x = static_cast<int>(h % 320), y = 10 + static_cast<int>((h >> 9) % 110);
        int r = 5 + static_cast<int>((h >> 20) % 12);
        Glow(c, x, y, r * 3, {36, 18, 4});
        Disc(c, x * 256, y * 256, r * 256,
             Mix({70, 36, 10}, {150, 96, 30}, static_cast<int32_t>(h >> 16)));
    }
    // The bottle: dark amber glass, whisky up to its shoulders, a pale label, two highlights.
    const int bx = 88;
    for (int y = 0; y < table; ++y) {
        int32_t hw = BottleHalfWidth(y);
        if (hw == 0) continue;
        for (int x = bx - hw / 256 - 1; x <= bx + hw / 256 + 1; ++x) {
            int32_t d = (x - bx) * 256 + 128;
            int32_t cover = Cover(std::abs(d) - hw);
            if (cover == 0) continue;
            int32_t across = Clamp(static_cast<int32_t>(int64_t{d} * kOne / hw), -kOne, kOne);
            int32_t edge = Mul(across, across);
            bool liquid = y > 64;
            Rgb glass = liquid ? Mix({200, 110, 20}, {70, 26, 4}, edge)
                               : Mix({40, 30, 16}, {14, 10, 6}, edge);
            if (liquid) glass = Mix(glass, {255, 190, 80}, Mul(kOne - edge, kOne / 3));
            int32_t shine = Clamp(kOne - std::abs(across + kOne * 45 / 100) * 9, 0, kOne);
            glass = Mix(glass, {255, 240, 210}, Mul(shine, kOne * 8 / 10));
            int32_t rim = Clamp(kOne - std::abs(across - kOne * 80 / 100) * 12, 0, kOne);
            glass = Mix(glass, {180, 110, 50}, rim / 2);
            if (y >= 100 && y < 132 && std::abs(d) < hw - 2 * 256) {
                Rgb paper = Mix({214, 196, 150}, {120, 100, 70}, edge);
                bool ink = (y == 108 || y == 109 || y == 118 || (y >= 122 && y <= 124)) &&
                           ((x * 7 + y) % 5 != 0);
                glass = ink ? Scale(paper, kOne / 3) : paper;
            }
            Blend(c, x, y, glass, cover);
        }
    }
    // The glass: a tumbler with a finger of whisky and two cubes of ice.
    const int gl = 160, gr = 204, gt = 96, gb = 148;
    for (int y = gt; y <= gb; ++y) {
        int inset = (gb - y) / 12;
        for (int x = gl - inset; x <= gr + inset; ++x) {
            Rgb& p = At(c, x, y);
            bool wall = x <= gl - inset + 1 || x >= gr + inset - 1 || y >= gb - 3;
            if (wall) {
                p = Mix(p, {230, 200, 150}, kOne * 6 / 10);
            } else if (y > 122) {
                int32_t depth = Clamp((y - 122) * kOne / 26, 0, kOne);
                p = Mix(Mix({230, 140, 30}, {120, 50, 8}, depth), p, kOne / 5);
            } else {
                p = Mix(p, {90, 70, 50}, kOne / 6);
            }
        }
    }
    const int ice[][2] = {{170, 112}, {186, 117}};
    for (const auto& cube : ice) {
        for (int y = cube[1]; y < cube[1] + 13; ++y) {
            for (int x = cube[0]; x < cube[0] + 14; ++x) {
                int32_t facet = (x - cube[0] + y - cube[1]) * kOne / 27;
                Blend(c, x, y, Mix({240, 230, 210}, {170, 110, 50}, facet), kOne * 7 / 10);
            }
        }
    }
    // Reflections in the counter.
    for (int y = table; y < kH; ++y) {
        int src = 2 * table - y - 1;
        for (int x = 0; x < kW; ++x) {
            Rgb r = At(c, x, src);
            Blend(c, x, y, r, Mul(kOne * 30 / 100, kOne - Smooth(table, table + 40, y)));
        }
    }
    Glow(c, 88, 80, 60, {30, 14, 2});
    Vignette(c, kOne * 7 / 10);
    Grain(c, 3, 11);
    return c;
}

}  // namespace

void PaintAppetites(EntryTable& entry) {
    Canvas skin = PaintLovers(), ramp = PaintRamp(), poison = PaintPoison(), bar = PaintBar();
    uint8_t palette[768] = {};
    std::vector<int> slots =
        ChooseSharedColours({&skin, &ramp, &poison, &bar}, Slots(1, 254), 56, palette);
    SetColour(palette, 255, 60, 60, 60);  // the words
    entry[kAppetitesPalette] = Bytes(palette, palette + 768);
    entry[kSkinPicture] = PictureBytes(kW, kH, Quantize(skin, palette, slots, 5));
    entry[kRampPicture] = PictureBytes(kW, kH, Quantize(ramp, palette, slots, 5));
    entry[kPoisonPicture] = PictureBytes(kW, kH, Quantize(poison, palette, slots, 5));
    entry[kBarPicture] = PictureBytes(kW, kH, Quantize(bar, palette, slots, 5));
}
