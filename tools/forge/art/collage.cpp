// Entries 13-22 for the collage that burns itself out. Colours 1-127 of the palette (entry 21)
// are one ramp from ember-dark to white heat, because the scene lowers every such pixel by one
// index each frame: a stamp glows, cools through red and violet and sinks to black, its
// brightest parts last. The eight stamps (13-20) are painted in that ramp alone; the capsule
// that jumps over them (22) uses 128-254, which never change. 255 is left to the words.
#include <cstdlib>

#include "forge/art/artwork.h"
#include "forge/art/paint.h"
#include "runtime/volume_entries.h"

namespace {

// Every stamp shares this height, and Local scales both axes by it, so a shape keeps its
// proportions on the wide and the narrow stamps.
constexpr int kStampH = 80;
constexpr int kWideW = 131, kNarrowW = 127;  // entries 13, 15, 17, 19 and 14, 16, 18, 20
constexpr int kPillW = 39, kPillH = 38;

const Stop kEmber[] = {{0, {3, 0, 6}},
                       {kOne * 22 / 100, {34, 4, 52}},
                       {kOne * 48 / 100, {150, 16, 40}},
                       {kOne * 72 / 100, {236, 104, 20}},
                       {kOne * 90 / 100, {255, 214, 110}},
                       {kOne, {255, 250, 232}}};

// A stamp is painted as brightness 0..kOne per pixel inside a torn-paper outline.
struct Stamp {
    int w, h;
    // Row by row, w * h values. It is filled for the whole rectangle, outside the outline too, so
    // painters need not test the outline.
    std::vector<int32_t> light;
    // 1 where the paper remains. Only StampBytes reads it, so the tear cuts through whatever a
    // painter drew.
    std::vector<uint8_t> inside;
};

// Must run before a painter, because the ground it lays down is the floor that Lift builds on. The
// same size and seed give the same stamp again.
Stamp MakeStamp(int w, int h, uint32_t seed) {
    Stamp s{w, h, std::vector<int32_t>(w * h, 0), std::vector<uint8_t>(w * h, 0)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each axis is divided by its own size, so the outline is an ellipse that fits the
            // rectangle rather than a circle. The + 1 makes the range symmetric: with w = 131, x =
            // 0 and x = 130 give -130/131 and +130/131 of kOne.
            int64_t dx = int64_t{2 * x - w + 1} * kOne / w, dy = int64_t{2 * y - h + 1} * kOne / h;
            int64_t r = ISqrt(((dx * dx + dy * dy) >> 16) << 16);
            int32_t tear = Fbm(int64_t{x} * kOne / 9, int64_t{y} * kOne / 9, 4, seed) - 32768;
            // Subtracting half of kOne from the noise lets it push the edge both outwards and
            // inwards around 92% of the radius.
            if (r + tear / 3 < kOne * 92 / 100) s.inside[y * w + x] = 1;
            // A faint textured ground that cools first.
            s.light[y * w + x] =
                kOne / 10 + Fbm(int64_t{x} * kOne / 14, int64_t{y} * kOne / 14, 4, seed + 1) / 6;
        }
    }
    return s;
}

// Pixels can only get brighter: overlapping strokes give the same result in any order, and a value
// darker than the ground leaves the ground showing. Coordinates off the stamp are ignored, so
// callers may draw across the edge.
void Lift(Stamp& s, int x, int y, int32_t v) {
    if (x < 0 || y < 0 || x >= s.w || y >= s.h) return;
    int32_t& p = s.light[y * s.w + x];
    p = std::max(p, v);
}

// Normalised position of a pixel within the stamp, -kOne..kOne, x corrected for the screen's
// tall pixels so that round things are round.
void Local(const Stamp& s, int x, int y, int64_t& u, int64_t& v) {
    // One unit of u is 48 pixels and one unit of v is 40, the 6:5 ratio of the pixel shape. As the
    // stamps are wider than they are high, u goes beyond kOne: on a 131-pixel stamp it reaches
    // 130/96, about 1.35 kOne, while v stops at 79/80.
    u = int64_t{2 * x - s.w + 1} * kOne / (s.h * 6 / 5);
    v = int64_t{2 * y - s.h + 1} * kOne / s.h;
}

void PaintEyeStamp(Stamp& s) {
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            int64_t u, v;
            Local(s, x, y, u, v);
            // An almond: between two arcs.
            int64_t lid = kOne * 55 / 100 - (u * u >> 16) * 55 / 100;
            // The lid height falls to zero at u = kOne either way and is negative further out, so
            // this test also ends the eye at its corners.
            if (std::abs(v) > lid) continue;
            int64_t r = ISqrt(u * u + v * v);
            // A bright ring that peaks at radius 0.24 and fades to nothing a sixth of kOne to
            // either side.
            int32_t iris =
                Clamp(static_cast<int32_t>(kOne - std::abs(r - kOne * 24 / 100) * 6), 0, kOne);
            int32_t val =
                kOne * 45 / 100 +
                Mul(static_cast<int32_t>(kOne - std::abs(v) * kOne / std::max<int64_t>(lid, 1)),
                    kOne / 3);
            // Many steps along the angle and few along the radius stretch the noise into fibres
            // that run out from the pupil.
            if (r < kOne * 34 / 100)
                val = kOne * 55 / 100 + Noise(AtanTurn(u, v) * 30, r * 10, 4) / 3;
            if (r < kOne * 14 / 100) val = kOne / 12;
            // The ring still reaches into the pupil: at radius 0.14 it gives 1 - 0.10 * 6 = 0.4 of
            // kOne, and it is gone only below about 0.07, where the dark centre remains.
            val = std::max(val, iris);
            Lift(s, x, y, val);
        }
    }
}

void PaintSkullStamp(Stamp& s) {
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            int64_t u, v;
            Local(s, x, y, u, v);
            // Squared distance from a point a sixth of a unit above the middle, so the limit of
            // 0.42 below means a radius of about 0.65.
            int64_t cranium = (u * u + (v + kOne / 6) * (v + kOne / 6)) >> 16;
            // The jaw is 0.40 wide to each side down to v = 0.5, then narrows one for one, to 0.05
            // at v = 0.85.
            bool jaw = std::abs(u) < kOne * 40 / 100 - (v > kOne / 2 ? (v - kOne / 2) : 0) &&
                       v > 0 && v < kOne * 85 / 100;
            if (cranium > kOne * 42 / 100 && !jaw) continue;
            int32_t val =
                kOne * 70 / 100 - static_cast<int32_t>(cranium) / 2 + static_cast<int32_t>(-v / 6);
            // Tests whether the pixel lies in an ellipse with centre hx, hy and half-axes rx, ry,
            // which must not be zero. It serves the two sockets and the nose.
            auto hole = [&](int64_t hx, int64_t hy, int64_t rx, int64_t ry) {
                int64_t a = (u - hx) * kOne / rx, b = (v - hy) * kOne / ry;
                return ((a * a + b * b) >> 16) < kOne;
            };
            if (hole(-kOne * 30 / 100, kOne / 10, kOne * 20 / 100, kOne * 17 / 100) ||
                hole(kOne * 30 / 100, kOne / 10, kOne * 20 / 100, kOne * 17 / 100))
                val = kOne / 16;
            if (hole(0, kOne * 40 / 100, kOne * 8 / 100, kOne * 12 / 100)) val = kOne / 12;
            // Teeth: dark and light columns alternate every three pixels. They count x and not u,
            // so their width is the same whole number of pixels throughout.
            if (v > kOne * 62 / 100 && v < kOne * 80 / 100 && ((x / 3) % 2 == 0)) val = kOne / 8;
            Lift(s, x, y, Clamp(val + Fbm(u * 8, v * 8, 3, 2) / 8, 0, kOne));
        }
    }
}

void PaintHeartStamp(Stamp& s) {
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            int64_t u, v;
            Local(s, x, y, u, v);
            // (x^2 + y^2 - 1)^3 - x^2 y^3 < 0, with y up, scaled to fit.
            int64_t a = u * 13 / 10, b = -(v * 13 / 10) + kOne / 5;
            int64_t a2 = a * a >> 16, b2 = b * b >> 16;
            int64_t q = a2 + b2 - kOne;
            // Each product is shifted back by 16 bits before the next, which keeps the terms in
            // units of kOne and the intermediate values well inside 64 bits.
            int64_t f = (((q * q >> 16) * q) >> 16) - ((a2 * ((b2 * b) >> 16)) >> 16);
            if (f >= 0) continue;
            int32_t depth = Clamp(static_cast<int32_t>(-f * 4), 0, kOne);
            // A crack down the middle.
            int64_t crack = std::abs(u - (SinTurn(static_cast<int32_t>(v * 3 / 2)) / 9));
            // The square root makes the light rise steeply just inside the edge and flatten
            // towards the middle. For f = -1/16 the depth is 1/4, its root 1/2, and the brightness
            // 0.40 + 0.55 / 2 = 0.675 of kOne.
            int32_t val =
                kOne * 40 / 100 + Mul(ISqrt(int64_t{depth} << 16) > 0
                                          ? static_cast<int32_t>(ISqrt(int64_t{depth} << 16))
                                          : 0,
                                      kOne * 55 / 100);
            if (crack < kOne / 40) val = kOne / 10;
            Lift(s, x, y, val);
        }
    }
}

void PaintSpiralStamp(Stamp& s) {
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            int64_t u, v;
            Local(s, x, y, u, v);
            int64_t r = ISqrt(u * u + v * v);
            if (r > kOne) continue;
            int32_t a = AtanTurn(u, v);
            // Three periods around the centre give three arms, and a whole number of them is
            // needed for the pattern to close without a seam. The radius term shifts the phase and
            // so bends the arms.
            int32_t arm = SinTurn(a * 3 + static_cast<int32_t>(r * 5 / 2));
            int32_t val = Mul(Clamp(arm + kOne / 5, 0, kOne), kOne - static_cast<int32_t>(r) / 2);
            // A hot core, brightest at the centre and gone at a fifth of the radius.
            val = val + Clamp(static_cast<int32_t>(kOne - r * 5), 0, kOne);
            Lift(s, x, y, Clamp(val, 0, kOne));
        }
    }
}

void PaintFlameStamp(Stamp& s) {
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            int64_t u, v;
            Local(s, x, y, u, v);
            int32_t n = Fbm(u * 3, v * 2 + int64_t{y} * kOne / 8, 5, 7);
            int64_t width = (kOne - v) * 80 / 100;  // wider below
            // Noise moves the flame's centre line sideways, and d is the distance from it as a
            // share of the width, so the light reaches zero where d equals kOne.
            int64_t d = std::abs(u + (n - 32768) / 2) * kOne / std::max<int64_t>(width, 1);
            int32_t val = Clamp(static_cast<int32_t>(kOne - d), 0, kOne);
            // Before the noise is added, this factor falls from about kOne at the bottom to a
            // third of it at the top.
            val = Mul(val, Clamp(static_cast<int32_t>(kOne - (-v + kOne) / 3 + n / 3), 0, kOne));
            Lift(s, x, y, val);
        }
    }
}

void StampLine(Stamp& s, int x0, int y0, int x1, int y1, int width, int32_t v) {
    // The extra step keeps the divisor above zero when both ends coincide. No step moves more than
    // one pixel along either axis, so the line has no gaps.
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int i = 0; i <= steps; ++i) {
        int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
        // The width is a radius: 3 gives a stroke seven pixels thick, and 0 still draws a single
        // pixel.
        for (int dy = -width; dy <= width; ++dy)
            for (int dx = -width; dx <= width; ++dx)
                if (dx * dx + dy * dy <= width * width) Lift(s, x + dx, y + dy, v);
    }
}

// Draws one branch, then two shorter and thinner ones from its tip until depth reaches 0. Angle 0
// points straight up. Brightness goes with depth, from 100% of kOne at depth 6 to 58% at the
// twigs, so the twigs burn out before the trunk.
void StampTree(Stamp& s, int x, int y, int32_t angle, int length, int width, int depth) {
    int x1 = x + Mul(SinTurn(angle), length * kOne) / kOne,
        y1 = y - Mul(CosTurn(angle), length * kOne) / kOne;
    StampLine(s, x, y, x1, y1, width, kOne * (58 + depth * 7) / 100);
    if (depth == 0) return;
    // The spread, 5000 to 7999, depends only on where the branch ends, so the tree looks irregular
    // but comes out the same on each run.
    uint32_t h = Hash(x1, y1, 61);
    int spread = 5000 + static_cast<int>(h % 3000);
    StampTree(s, x1, y1, angle - spread, length * 7 / 10, std::max(0, width - 1), depth - 1);
    StampTree(s, x1, y1, angle + spread, length * 65 / 100, std::max(0, width - 1), depth - 1);
}

void PaintTreeStamp(Stamp& s) {
    // A depth of 6 makes 127 branches. The longest chain is 20 + 14 + 9 + 6 + 4 + 2 + 1 = 56
    // pixels, which from row 72 leaves the top of the stamp free.
    StampTree(s, s.w / 2, s.h - 8, 0, 20, 3, 6);
}

void PaintMoonStamp(Stamp& s) {
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            int64_t u, v;
            Local(s, x, y, u, v);
            int64_t r2 = (u * u + v * v) >> 16;
            int64_t cu = u - kOne * 38 / 100, cv = v + kOne / 10;
            int64_t c2 = (cu * cu + cv * cv) >> 16;
            // What is left of a disc of radius about 0.85 after a second disc, of radius about
            // 0.74 and set to the right, is cut out: a crescent open to the right.
            if (r2 > kOne * 72 / 100 || c2 < kOne * 55 / 100) continue;
            int32_t crater = Fbm(u * 6, v * 6, 4, 8);
            int32_t val = kOne * 60 / 100 +
                          Mul(static_cast<int32_t>(c2 - kOne * 55 / 100) * 2, kOne / 3) -
                          crater / 4;
            Lift(s, x, y, Clamp(val, 0, kOne));
        }
    }
}

void PaintCracksStamp(Stamp& s) {
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            int32_t r = Ridged(int64_t{x} * kOne / 30, int64_t{y} * kOne / 30, 5, 9);
            // Noise below 55% gives zero, so the plain ground shows between the cracks.
            int32_t val = Smooth(kOne * 55 / 100, kOne * 90 / 100, r);
            Lift(s, x, y, val);
        }
    }
}

// Turns brightness into indices 1..127 with a 4 x 4 ordered dither, leaving 0 outside the torn
// outline.
Bytes StampBytes(const Stamp& s) {
    static const int kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    std::vector<uint8_t> px(s.w * s.h, 0);
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            if (!s.inside[y * s.w + x]) continue;
            int32_t v = Clamp(s.light[y * s.w + x], 0, kOne);
            // The threshold adds 0 to 15 sixteenths of an index before rounding down. At a tenth
            // of kOne the value is 12.6, so nine of every sixteen pixels get index 14 and the
            // others 13. Full brightness gives 1 + 126 and never passes 127, where the capsule's
            // colours begin.
            int idx = 1 + static_cast<int>(
                              (int64_t{v} * 126 * 16 + kBayer[(y & 3) * 4 + (x & 3)] * kOne) /
                              (int64_t{kOne} * 16));
            px[y * s.w + x] = static_cast<uint8_t>(Clamp(idx, 1, 127));
        }
    }
    return PictureBytes(s.w, s.h, px);
}

Canvas PaintCapsule() {
    // The axis ends and the radius are in 1/256 pixel. The axis spans 21 by 20 pixels, a length of
    // exactly 29.
    Canvas c = MakeCanvas(kPillW, kPillH, false);
    // A capsule lying from lower left to upper right; half of it bone white, half poison blue.
    const int64_t ax = 9 * 256, ay = 29 * 256, bx = 30 * 256, by = 9 * 256, radius = 9 * 256;
    for (int y = 0; y < kPillH; ++y) {
        for (int x = 0; x < kPillW; ++x) {
            int64_t px = x * 256 + 128, py = y * 256 + 128;
            int64_t dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            // Position of the nearest point along the axis. Clamping it to the two ends is what
            // rounds off the capsule.
            int64_t t = Clamp(static_cast<int32_t>(((px - ax) * dx + (py - ay) * dy) * kOne / len2),
                              0, kOne);
            int64_t qx = ax + dx * t / kOne, qy = ay + dy * t / kOne;
            int64_t ex = (px - qx) * 5 / 6, ey = py - qy;
            int64_t d = ISqrt(ex * ex + ey * ey);
            if (d >= radius) continue;
            c.opaque[y * kPillW + x] = 1;
            // Cylinder shading across the capsule, lit from above left.
            int64_t side = ((px - qx) * -dy + (py - qy) * dx) / ISqrt(len2);  // signed, 1/256 px
            // The clamp is needed because side is measured without the 5/6 correction that d has,
            // so near the edge it can exceed the radius.
            int32_t across = Clamp(static_cast<int32_t>(side * kOne / radius), -kOne, kOne);
            int32_t light = kOne * 35 / 100 +
                            Mul(kOne - Mul(across - kOne / 3, across - kOne / 3), kOne * 65 / 100);
            Rgb base = t < kOne / 2 ? Rgb{236, 230, 214} : Rgb{40, 150, 230};
            // A thirtieth of 29 pixels to each side makes the seam about two pixels wide.
            if (std::abs(t - kOne / 2) < kOne / 30) base = {20, 30, 60};
            Rgb p = Scale(base, Clamp(light, 0, kOne));
            int32_t highlight = Clamp(kOne - std::abs(across + kOne / 2) * 5, 0, kOne);
            p = Mix(p, {255, 255, 255}, Mul(highlight, kOne * 7 / 10));
            if (d > radius - 256) p = Scale(p, kOne / 2);
            At(c, x, y) = p;
        }
    }
    return c;
}

}  // namespace

void PaintCollage(EntryTable& entry) {
    uint8_t palette[768] = {};
    for (int i = 1; i <= 127; ++i) {
        // Dividing by 126 puts index 1 at the start of the ramp and 127 exactly at its end,
        // matching StampBytes. The shifts reduce 8-bit colour to the palette's 0..63 range.
        Rgb e = Ramp(kEmber, (i - 1) * kOne / 126);
        SetColour(palette, i, e.r >> 2, e.g >> 2, e.b >> 2);
    }
    Canvas pill = PaintCapsule();
    std::vector<int> slots = ChooseColours({&pill}, Slots(128, 254), palette);
    SetColour(palette, 255, 60, 60, 60);  // the words
    // The palette is copied here, so every colour must be set before this line. Quantize likewise
    // needs the slots that ChooseColours returned.
    entry[kCollagePalette] = Bytes(palette, palette + 768);
    entry[kCapsuleSprite] = PictureBytes(kPillW, kPillH, Quantize(pill, palette, slots, 3));

    // The position in this table decides both the entry number and the width: even positions are
    // wide, odd ones narrow.
    void (*const painters[8])(Stamp&) = {PaintEyeStamp,    PaintSkullStamp, PaintHeartStamp,
                                         PaintSpiralStamp, PaintFlameStamp, PaintTreeStamp,
                                         PaintMoonStamp,   PaintCracksStamp};
    for (int k = 0; k < 8; ++k) {
        Stamp s = MakeStamp(k % 2 == 0 ? kWideW : kNarrowW, kStampH, 100 + k);
        painters[k](s);
        entry[kFirstStamp + k] = StampBytes(s);
    }
}
