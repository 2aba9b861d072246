// Entries 27, 28, 12 and 29, four cold night pictures on one palette (entry 30): a figure
// under a street lamp in the rain (27), a city under a swollen moon (28), a corridor with a
// light at its end (12) and a hill of graves under a dead tree (29). The scene writes dark red
// captions over their lower halves, so nothing in them is red; colour 255 is the captions'.
#include <cstdlib>

#include "forge/art/artwork.h"
#include "forge/art/paint.h"
#include "runtime/volume_entries.h"

namespace {

constexpr int kW = 320, kH = 200;

// Stamps soft discs along the segment at half-pixel steps. Ends are whole pixels, but width256 is
// a radius in 1/256 pixel, so 256 gives a stroke about two pixels wide. The + 1 keeps steps above
// zero, so a line whose ends coincide still draws and does not divide by zero.
void Line(Canvas& c, int x0, int y0, int x1, int y1, int width256, Rgb colour, int32_t alpha) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * 2 + 1;
    for (int i = 0; i <= steps; ++i) {
        int x = (x0 * (steps - i) + x1 * i) * 256 / steps,
            y = (y0 * (steps - i) + y1 * i) * 256 / steps;
        // The box is a pixel wider than the disc on each side, leaving room for the soft edge that
        // Cover gives.
        for (int py = (y - width256) / 256 - 1; py <= (y + width256) / 256 + 1; ++py) {
            for (int px = (x - width256) / 256 - 1; px <= (x + width256) / 256 + 1; ++px) {
                int64_t dx = px * 256 + 128 - x, dy = py * 256 + 128 - y;
                int32_t d = static_cast<int32_t>(ISqrt(dx * dx + dy * dy)) - width256;
                int32_t cover = Mul(Cover(d), alpha);
                // Strokes may run off the canvas, so this test has to come before At takes a
                // reference to the pixel.
                if (px < 0 || py < 0 || px >= c.w || py >= c.h) continue;
                Rgb& p = At(c, px, py);
                // Overlapping steps of one line must not darken each other twice.
                Rgb want = Mix(p, colour, cover);
                // A dark stroke leaves a pixel alone if blending would raise its r + g + b sum.
                // Colours summing to more than 300 skip that test and may lighten.
                if (want.r + want.g + want.b < p.r + p.g + p.b ||
                    colour.r + colour.g + colour.b > 300)
                    p = want;
            }
        }
    }
}

// Sky gradient over the full canvas height, not down to a horizon: row 0 is top, and row 199 falls
// just short of bottom.
Rgb Night(int y, Rgb top, Rgb bottom) {
    return Mix(top, bottom, Clamp(y * kOne / kH, 0, kOne));
}

// r is in rows and must be above zero, as the crater hash is taken modulo 2 * r. The glow goes
// down first so that the disc covers its centre.
void Moon(Canvas& c, int cx, int cy, int r, Rgb light) {
    Glow(c, cx, cy, r * 4, Scale(light, kOne / 5));
    for (int y = cy - r - 1; y <= cy + r + 1; ++y) {
        // Pixels are taken as 5/6 as wide as they are tall, so a round disc needs 6/5 as many
        // columns as rows: r = 44 spans 52 columns either side. The distance below undoes this
        // with 5/6.
        for (int x = cx - r * 6 / 5 - 1; x <= cx + r * 6 / 5 + 1; ++x) {
            int64_t dx = int64_t{x - cx} * 256 * 5 / 6, dy = int64_t{y - cy} * 256;
            int32_t d = static_cast<int32_t>(ISqrt(dx * dx + dy * dy));
            // The patches are keyed to screen position, so moving the moon changes its face. Cells
            // of 18 columns by 15 rows look square at this pixel shape.
            int32_t maria = Fbm(int64_t{x} * kOne / 18, int64_t{y} * kOne / 15, 5, 17);
            Rgb m = Mix(light, Scale(light, kOne * 72 / 100),
                        Smooth(kOne * 42 / 100, kOne * 75 / 100, maria));
            // Craters: darker floors with a bright lip on the side facing the light.
            for (int k = 0; k < 18; ++k) {
                // Craters depend on k and r but not on the centre, so they travel with the moon
                // and change when its radius does.
                uint32_t h = Hash(k, r, 18);
                // Centres fall in a square around the moon, so some craters lie partly or wholly
                // outside it; the final Cover trims them. For r = 44 crater radii run from 1 to 8.
                int kx = cx + static_cast<int>(h % (2 * r)) - r;
                int ky = cy + static_cast<int>((h >> 10) % (2 * r)) - r;
                int kr = 1 + static_cast<int>((h >> 20) % (r / 6 + 1));
                int64_t ex = int64_t{x - kx} * 5 / 6, ey = y - ky;
                int64_t e2 = ex * ex + ey * ey;
                // Overlapping craters darken the surface again. The lip is a ring one unit wide
                // just outside the floor, kept where ex + ey > 0, which is the lower right.
                if (e2 < int64_t{kr} * kr)
                    m = Scale(m, kOne * 86 / 100);
                else if (e2 < int64_t{kr + 1} * (kr + 1) && ex + ey > 0)
                    m = Mix(m, {255, 255, 250}, kOne / 4);
            }
            // Shades the ball towards its rim, where the surface is down to 65 percent of its
            // brightness.
            m = Scale(m, kOne - Mul(Smooth(0, r * 256, d), kOne * 35 / 100));
            Blend(c, x, y, m, Cover(d - r * 256));
        }
    }
}

// Painted back to front, and the order matters: the post and figure cover the lamplight, the
// reflection reads back the finished figure, and the rain falls over everything before it.
Canvas PaintStreetLamp() {
    Canvas c = MakeCanvas(kW, kH, true);
    const int street = 146, lamp_x = 96, lamp_y = 34;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Rgb p;
            if (y < street) {
                // A wall of dark bricks with a few dim windows.
                int row = y / 6, col = (x + (row & 1) * 7) / 14;
                int32_t n = Fbm(int64_t{x} * kOne / 30, int64_t{y} * kOne / 30, 4, 21);
                p = Mix({8, 12, 18}, {30, 38, 46}, n);
                if (y % 6 == 0 || (x + (row & 1) * 7) % 14 == 0) p = Scale(p, kOne * 6 / 10);
                // Hashing col and row gives a whole brick one tone. The shifted hash is at most
                // 4095, about 6 percent of kOne, so bricks range from 85 to 91 percent.
                p = Scale(p, kOne * 85 / 100 + static_cast<int32_t>(Hash(col, row, 22) >> 20) / 1);
            } else {
                int32_t n = Fbm(int64_t{x} * kOne / 50, int64_t{y} * kOne / 6, 5, 23);
                p = Mix({6, 8, 12}, {26, 32, 40}, n);
            }
            At(c, x, y) = p;
        }
    }
    // Left, top, width and height of the windows; the glazing bars cross at half the width and
    // half the height.
    const int windows[][4] = {
        {200, 40, 30, 40}, {250, 40, 30, 40}, {200, 96, 30, 34}, {16, 60, 26, 44}};
    for (const auto& w : windows) {
        for (int y = w[1]; y < w[1] + w[3]; ++y) {
            for (int x = w[0]; x < w[0] + w[2]; ++x) {
                bool bar = x == w[0] + w[2] / 2 || y == w[1] + w[3] / 2;
                Rgb glass = Mix({20, 40, 50}, {60, 90, 96}, (y - w[1]) * kOne / w[3]);
                At(c, x, y) = bar ? Rgb{6, 8, 10} : glass;
            }
        }
    }
    // The cone of cold light, and its pool on the wet street.
    for (int y = lamp_y; y < kH; ++y) {
        // The cone gains 5 columns of half width per 8 rows. The + 3 keeps half above zero at the
        // lamp itself, where the next line divides by it.
        int half = (y - lamp_y) * 5 / 8 + 3;
        for (int x = lamp_x - half; x <= lamp_x + half; ++x) {
            int32_t across = Clamp(kOne - std::abs(x - lamp_x) * kOne / half, 0, kOne);
            // The fade ends 30 rows below the picture, so some light is left on the bottom row.
            int32_t fall = kOne - Smooth(lamp_y, kH + 30, y);
            Rgb& p = At(c, std::max(0, std::min(kW - 1, x)), y);
            p = Add(p, Scale({70, 96, 90}, Mul(Mul(across, fall), kOne * 7 / 10)));
        }
    }
    for (int y = street; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The weights make a flat ellipse: with a limit of 170 it reaches 85 columns to either
            // side of the lamp but only 24 rows above and below row 168.
            int64_t dx = (x - lamp_x) * 2, dy = (y - 168) * 7;
            int32_t pool =
                Clamp(static_cast<int32_t>(kOne - ISqrt(dx * dx + dy * dy) * kOne / 170), 0, kOne);
            int32_t ripple = Fbm(int64_t{x} * kOne / 30, int64_t{y} * kOne / 3, 4, 24);
            At(c, x, y) = Add(At(c, x, y), Scale({120, 160, 150}, Mul(Mul(pool, pool), ripple)));
        }
    }
    // The lamp post and its head.
    Line(c, lamp_x - 14, lamp_y - 4, lamp_x - 14, street + 6, 2 * 256, {6, 8, 10}, kOne);
    Line(c, lamp_x - 14, lamp_y - 4, lamp_x, lamp_y - 4, 256 + 128, {6, 8, 10}, kOne);
    Glow(c, lamp_x, lamp_y, 40, {60, 80, 76});
    Disc(c, lamp_x * 256, lamp_y * 256, 4 * 256, {235, 250, 240});
    // The figure: a hat, a long coat flaring to the knees, two legs; rim-lit from the lamp above
    // and to its left.
    const int fx = 118, feet = 152;
    const Rgb dark = {5, 6, 8}, rim = {96, 128, 118};
    for (int y = feet - 44; y <= feet; ++y) {
        for (int x = fx - 10; x <= fx + 10; ++x) {
            // t counts rows down from the top of the hat: crown 0 to 3, brim 4, head 5 to 9, coat
            // 10 to 35, legs from 36 to the feet at 44.
            int t = y - (feet - 44), dx = x - fx;
            bool crown = t < 4 && dx >= -2 && dx <= 3;
            bool brim = t == 4 && dx >= -6 && dx <= 6;
            bool head = t > 4 && t < 10 && dx * dx * 4 + (t - 7) * (t - 7) * 3 < 40;
            // Using dx * 2 - 1 centres the coat between two columns, giving it an even width: 6
            // columns at t = 10, where the 3 is taken off for the shoulders, 10 at t = 13 and 18
            // at t = 35.
            bool coat =
                t >= 10 && t < 36 && std::abs(dx * 2 - 1) <= 9 + (t - 10) / 3 - (t < 13 ? 3 : 0);
            bool legs = t >= 36 && (dx == -3 || dx == -2 || dx == 2 || dx == 3);
            if (!(crown || brim || head || coat || legs)) continue;
            // The coat's limit here is one less than its outline, which picks out a single column,
            // and dx < 0 keeps it on the lamp's side.
            bool edge =
                (coat && std::abs(dx * 2 - 1) >= 8 + (t - 10) / 3 - (t < 13 ? 3 : 0) && dx < 0) ||
                (crown && t == 0) || (brim && dx < 0) || (head && dx == -2);
            At(c, x, y) = edge ? rim : dark;
        }
    }
    // Its reflection in the water.
    for (int y = feet + 1; y < kH; ++y) {
        for (int x = fx - 8; x <= fx + 8; ++x) {
            // Row feet + 1 copies row feet - 1, and so on upwards. Sources lie above the feet, so
            // the loop does not read rows it has written. The strip takes the wall around the
            // figure along with it, and fades out by feet + 40.
            Rgb mirrored = At(c, x, 2 * feet - y);
            Blend(c, x, y, mirrored, Mul(kOne / 2, kOne - Smooth(feet, feet + 40, y)));
        }
    }
    // Rain, slanting, bright where it crosses the light.
    for (int i = 0; i < 700; ++i) {
        uint32_t h = Hash(i, 7, 25);
        // Drops may start up to 10 pixels outside the left and top edges, so streaks also enter
        // from there; the test inside the loop clips them pixel by pixel.
        int x = static_cast<int>(h % 340) - 10, y = static_cast<int>((h >> 10) % 210) - 10;
        int len = 4 + static_cast<int>((h >> 24) % 6);
        for (int k = 0; k < len; ++k) {
            // One column to the right for three rows down gives the slant.
            int px = x + k / 3, py = y + k;
            if (px < 0 || py < 0 || px >= kW || py >= kH) continue;
            Rgb& p = At(c, px, py);
            p = Add(p, {14, 18, 20});
        }
    }
    Vignette(c, kOne * 6 / 10);
    Grain(c, 3, 26);
    return c;
}

Canvas PaintCity() {
    Canvas c = MakeCanvas(kW, kH, true);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Rgb p = Night(y, {4, 6, 14}, {40, 50, 66});
            int32_t n = Fbm(int64_t{x} * kOne / 100, int64_t{y} * kOne / 18, 5, 31);
            p = Mix(p, {60, 70, 90}, Mul(Smooth(kOne * 55 / 100, kOne * 75 / 100, n), kOne / 2));
            At(c, x, y) = p;
        }
    }
    Moon(c, 224, 62, 44, {226, 232, 222});
    // Three rows of towers, far to near, the near ones dark with lit windows.
    const Rgb bodies[] = {{34, 42, 58}, {18, 24, 34}, {6, 8, 14}};
    for (int layer = 0; layer < 3; ++layer) {
        // Starts up to 19 columns left of the picture, so that a row need not begin with a tower
        // flush against the edge.
        int x = -static_cast<int>(Hash(layer, 0, 32) % 20);
        int i = 0;
        while (x < kW) {
            uint32_t h = Hash(layer, i++, 33);
            int w = 14 + static_cast<int>(h % (18 + layer * 8));
            // Tower tops fall in rows 70 to 119 for the far layer, 96 to 145 for the middle and
            // 102 to 151 for the near one, which the 20 lifts.
            int top = 70 + layer * 26 + static_cast<int>((h >> 8) % 50) - (layer == 2 ? 20 : 0);
            for (int y = std::max(0, top); y < kH; ++y) {
                for (int px = std::max(0, x); px < std::min(kW, x + w); ++px) {
                    Rgb p = bodies[layer];
                    if (px == x + w - 1) p = Add(p, {16, 18, 20});  // moonlit edge
                    int wx = (px - x) % 5, wy = (y - top) % 7;
                    // The hash takes the window cell, not the pixel, so a window is lit or dark as
                    // a whole. A cell column is at most 9, below the factor 31, so towers of one
                    // layer do not share values.
                    uint32_t lit = Hash((px - x) / 5 + x * 31, (y - top) / 7, 34 + layer);
                    if (layer > 0 && wx >= 1 && wx <= 2 && wy >= 2 && wy <= 4 && lit % 7 == 0)
                        p = layer == 2 ? Rgb{150, 190, 200} : Rgb{70, 90, 100};
                    At(c, px, y) = p;
                }
            }
            if (h % 5 == 0) {  // an antenna
                for (int y = top - 12; y < top; ++y)
                    if (y >= 0 && x + w / 2 < kW && x + w / 2 >= 0)
                        At(c, x + w / 2, y) = bodies[layer];
            }
            x += w + static_cast<int>((h >> 16) % 4);
        }
        // Mist between the rows.
        for (int y = 0; y < kH; ++y) {
            // Laid after each layer, so the far towers end up under three coats of mist and the
            // near ones under one. It starts at row 60, 90 or 120 and nears 20 percent at the
            // bottom.
            int32_t a = Mul(Smooth(60 + layer * 30, 200, y), kOne / 5);
            for (int px = 0; px < kW; ++px) Blend(c, px, y, {50, 62, 80}, a);
        }
    }
    Vignette(c, kOne * 6 / 10);
    Grain(c, 3, 35);
    return c;
}

Canvas PaintCorridor() {
    Canvas c = MakeCanvas(kW, kH, true);
    const int vx = 160, vy = 88;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            int64_t dx = (x - vx) * 256 * 5 / 6, dy = (y - vy) * 256;
            // Distance down the corridor: walls at |x| = 1, floor and ceiling at |y| = 0.75.
            int64_t ax = std::abs(dx), ay = std::abs(dy) * 4 / 3;
            // The surface hit first is the one with the larger scaled offset. The 4/3 on ay allows
            // for the floor and ceiling being nearer than the walls.
            bool wall = ax > ay;
            int64_t across = wall ? ax : ay;
            // Keeps the vanishing point from dividing by zero and caps the depth at 60 metres.
            if (across < 256) across = 256;
            // At x = 40 on the middle row dx is -25600, so depth is 60 * 256 / 25600 = 0.6 metres,
            // or about 39321 in 16.16.
            int64_t depth = (int64_t{60} << 16) * 256 / across;  // 16.16 metres
            int64_t u = (wall ? dy : dx) * depth / (256 * 60);   // along the surface, across
            // Depth in sixteenths of a metre, modulo 8: panel 0 is a seam a sixteenth wide at
            // every half metre.
            int32_t panel = static_cast<int32_t>((depth >> 12) % 8);
            int32_t n = Fbm(u * 3, depth / 2, 4, wall ? 41 : 42);
            Rgb p = wall ? Mix({30, 40, 38}, {70, 84, 80}, n) : Mix({20, 26, 26}, {56, 64, 62}, n);
            if (panel == 0) p = Scale(p, kOne / 2);  // seams between the panels
            if (!wall && (std::abs(u) >> 15) % 2 == 0 && dy > 0) p = Scale(p, kOne * 8 / 10);
            // Light from the far end, falling off with depth, and a few dead lamps.
            int32_t light = Clamp(static_cast<int32_t>(depth / 12), 0, kOne);
            p = Scale(Mix(Scale(p, kOne / 3), p, light), kOne * 14 / 10);
            // Lamps along the ceiling, every other one dead.
            if (!wall && dy < 0 && std::abs(u) < kOne / 4 && (depth >> 13) % 8 == 3 &&
                (depth >> 16) % 2 == 0)
                p = Mix(p, {190, 214, 200}, kOne - light / 2);
            At(c, x, y) = p;
        }
    }
    // The open door of light at the end, and the light it pours into the corridor.
    for (int y = vy - 14; y <= vy + 9; ++y) {
        for (int x = vx - 7; x <= vx + 7; ++x) At(c, x, y) = {236, 250, 244};
    }
    Glow(c, vx, vy, 80, {40, 54, 50});
    Glow(c, vx, vy, 26, {120, 140, 130});
    // A small figure walking towards it.
    for (int y = vy + 2; y <= vy + 16; ++y) {
        int half = y < vy + 5 ? 1 : 2;
        for (int x = vx - 3 - half; x <= vx - 3 + half; ++x) At(c, x, y) = {8, 10, 10};
    }
    Vignette(c, kOne * 75 / 100);
    Grain(c, 3, 43);
    return c;
}

// Draws one limb, then grows two or three shorter, thinner ones from its end. Angle 0 points up
// and positive angles lean right. Positions stay in 1/256 pixel between calls, so rounding for
// Line does not build up along a bough.
void Branch(Canvas& c, int x256, int y256, int32_t angle, int length, int width256, int depth,
            uint32_t seed) {
    int x1 = x256 + Mul(SinTurn(angle), length * 256),
        y1 = y256 - Mul(CosTurn(angle), length * 256);
    Line(c, x256 / 256, y256 / 256, x1 / 256, y1 / 256, width256, {4, 5, 8}, kOne);
    // Tested after drawing, so the twigs at the tips still appear. From 40 the longest chain runs
    // 28, 19, 13, 9, 6, 4, 2 and stops by length with depth at 1.
    if (depth == 0 || length < 3) return;
    // x1 feeds the hash, so moving the tree sideways also changes its shape.
    uint32_t h = Hash(depth, x1, seed);
    int spread = 4200 + static_cast<int>(h % 3200);
    // The bend stays within 1200 and the spread is at least 4200, so the first child always turns
    // left of its parent and the second right.
    int bend = static_cast<int>((h >> 12) % 2400) - 1200;
    Branch(c, x1, y1, angle - spread + bend, length * 7 / 10, width256 * 68 / 100, depth - 1,
           seed * 3 + 1);
    Branch(c, x1, y1, angle + spread + bend, length * 6 / 10, width256 * 62 / 100, depth - 1,
           seed * 5 + 2);
    // This limb uses up two levels, so depth can step from 1 to -1 past the zero test; the
    // shrinking length ends the recursion there.
    if (h % 3 == 0)
        Branch(c, x1, y1, angle + bend, length * 5 / 10, width256 / 2, depth - 2, seed * 7 + 3);
}

Canvas PaintGraves() {
    Canvas c = MakeCanvas(kW, kH, true);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Rgb p = Night(y, {6, 8, 16}, {52, 64, 74});
            int32_t n = Fbm(int64_t{x} * kOne / 80, int64_t{y} * kOne / 20, 5, 51);
            p = Mix(p, {24, 30, 40},
                    Mul(Smooth(kOne * 45 / 100, kOne * 70 / 100, n), kOne * 7 / 10));
            At(c, x, y) = p;
        }
    }
    Moon(c, 108, 58, 30, {214, 224, 210});
    // The hill.
    auto hill = [](int x) {
        // The crest is near column 120; at column 300 the ground is 36 rows lower before noise.
        // The result depends on x alone, so the hill, graves and tree agree on where the ground
        // is.
        return 132 + (x - 120) * (x - 120) / 900 +
               static_cast<int>(Fbm(int64_t{x} * kOne / 30, 0, 3, 52) >> 12);
    };
    for (int x = 0; x < kW; ++x) {
        for (int y = hill(x); y < kH; ++y) {
            int32_t n = Fbm(int64_t{x} * kOne / 12, int64_t{y} * kOne / 6, 4, 53);
            At(c, x, y) =
                Mix({6, 8, 10}, {22, 28, 30}, Mul(n, kOne - Smooth(hill(x), hill(x) + 40, y)));
        }
    }
    // Graves: slabs with round tops and crosses, leaning a little.
    const int graves[][3] = {{30, 14, 0},  {64, 10, 1}, {150, 12, 0}, {186, 9, 1},
                             {216, 13, 0}, {246, 8, 1}, {292, 11, 0}};
    for (const auto& g : graves) {
        // Entries are column, size and kind, 0 for a slab and 1 for a cross. Height is twice the
        // size, and the base sits 4 rows below the ground line.
        int gx = g[0], base = hill(gx) + 4, hgt = g[1] * 2;
        uint32_t h = Hash(gx, 0, 54);
        int lean = static_cast<int>(h % 5) - 2;
        if (g[2] == 0) {
            for (int y = base - hgt; y <= base; ++y) {
                // The shift is zero at the base and the full lean at the top: with lean 2 and
                // height 28, rows from 14 up move by 1 and the top row by 2.
                int t = y - (base - hgt), shift = lean * (base - y) / hgt;
                int half = g[1] / 2;
                // Insets the first rows to follow a half circle: for half = 7 the inset is 7 at t
                // = 0, 4 at t = 1 and 0 from t = 7.
                int top_round =
                    t < half ? half - static_cast<int>(ISqrt(half * half - (half - t) * (half - t)))
                             : 0;
                for (int x = gx - half + top_round; x <= gx + half - top_round; ++x) {
                    Rgb p = x == gx - half + top_round ? Rgb{70, 84, 88} : Rgb{12, 14, 18};
                    if (x + shift >= 0 && x + shift < kW) At(c, x + shift, y) = p;
                }
            }
        } else {
            Line(c, gx, base, gx + lean, base - hgt, 256 + 64, {10, 12, 16}, kOne);
            // The arm is at 70 percent of the height and takes half the lean, to stay near the
            // tilted upright.
            Line(c, gx - g[1] / 2 + lean / 2, base - hgt * 7 / 10, gx + g[1] / 2 + lean / 2,
                 base - hgt * 7 / 10, 256, {10, 12, 16}, kOne);
        }
    }
    // The dead tree on the left, black against the moon.
    Branch(c, 84 * 256, (hill(84) + 6) * 256, 600, 40, 5 * 256, 8, 7);
    // Low fog over the graves.
    for (int y = 110; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            int32_t n = Fbm(int64_t{x} * kOne / 60, int64_t{y} * kOne / 10, 4, 55);
            // Fog thins out from row 150 to the bottom. Being drawn last, it also veils the stones
            // and the foot of the tree, by 45 percent at most.
            int32_t a =
                Mul(Smooth(kOne * 40 / 100, kOne * 80 / 100, n), kOne - Smooth(150, 200, y));
            Blend(c, x, y, {90, 108, 112}, Mul(a, kOne * 45 / 100));
        }
    }
    Vignette(c, kOne * 6 / 10);
    Grain(c, 3, 56);
    return c;
}

}  // namespace

// The four canvases must exist before colours are chosen, since the palette is picked for them
// together; a change to one picture can therefore shift the colours of the others. Slots 1 to 254
// are offered, which keeps 0 and 255 out of the pictures' choice.
void PaintNightPictures(EntryTable& entry) {
    Canvas lamp = PaintStreetLamp(), city = PaintCity(), corridor = PaintCorridor(),
           graves = PaintGraves();
    uint8_t palette[768] = {};
    std::vector<int> slots =
        ChooseSharedColours({&lamp, &city, &corridor, &graves}, Slots(1, 254), 60, palette);
    SetColour(palette, 255, 60, 10, 10);  // the captions' dark red
    entry[kNightPalette] = Bytes(palette, palette + 768);
    entry[kLampPicture] = PictureBytes(kW, kH, Quantize(lamp, palette, slots, 5));
    entry[kCityPicture] = PictureBytes(kW, kH, Quantize(city, palette, slots, 5));
    entry[kCorridorPicture] = PictureBytes(kW, kH, Quantize(corridor, palette, slots, 5));
    entry[kGravesPicture] = PictureBytes(kW, kH, Quantize(graves, palette, slots, 5));
}
