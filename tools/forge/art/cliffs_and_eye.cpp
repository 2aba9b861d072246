// The opening pictures: a moonlit land of cliffs (entry 1, a 256 x 200 texture that the show
// stretches to the full screen) and a bloodshot eye (entry 3) that later floats alone on black.
// Entry 2 colours both, the land in 1..127 and the eye in 128 and up; entry 4 is entry 2 with
// the land's colours black, so fading from 2 to 4 leaves only the eye.
#include <cstring>

#include "forge/art/artwork.h"
#include "forge/art/paint.h"
#include "runtime/volume_entries.h"

namespace {

constexpr int kLandW = 256, kLandH = 200;
constexpr int kEyeW = 138, kEyeH = 132;

// Height of a mountain ridge above the bottom of the picture at column x.
int32_t Ridge(int x, int base, int amplitude, int period, uint32_t seed) {
    int32_t n = Ridged(int64_t{x} * kOne / period, int64_t{seed} << 16, 5, seed);
    return base + static_cast<int32_t>(int64_t{amplitude} * n >> 16);
}

Canvas PaintCliffs() {
    Canvas c = MakeCanvas(kLandW, kLandH, true);
    const Stop sky[] = {{0, {4, 3, 14}},
                        {kOne * 40 / 100, {18, 12, 42}},
                        {kOne * 70 / 100, {46, 30, 72}},
                        {kOne, {86, 58, 96}}};
    const int moon_x = 194, moon_y = 52, moon_r = 22;
    for (int y = 0; y < kLandH; ++y) {
        for (int x = 0; x < kLandW; ++x) {
            Rgb p = Ramp(sky, y * kOne / 150);
            // Long thin clouds, lit from behind where they pass the moon.
            int32_t n = Fbm(int64_t{x} * kOne / 90, int64_t{y} * kOne / 16, 5, 11);
            int32_t cloud = Smooth(kOne * 52 / 100, kOne * 72 / 100, n);
            int64_t dx = x - moon_x, dy = y - moon_y;
            int32_t near =
                Clamp(static_cast<int32_t>(kOne - ISqrt(dx * dx + dy * dy) * kOne / 110), 0, kOne);
            Rgb cloud_colour = Mix({30, 24, 58}, {170, 160, 190}, Mul(near, near));
            p = Mix(p, cloud_colour, Mul(cloud, kOne * 85 / 100));
            // Sparse stars, hidden by the clouds.
            uint32_t h = Hash(x, y, 77);
            if (y < 110 && h % 173 == 0) {
                int32_t s = 60 + static_cast<int32_t>(h >> 24) / 2;
                p = Add(p, Scale({s, s, s + 20}, kOne - cloud));
            }
            At(c, x, y) = p;
        }
    }
    Glow(c, moon_x, moon_y, 95, {34, 30, 58});
    Glow(c, moon_x, moon_y, 40, {60, 56, 70});
    for (int y = moon_y - moon_r - 1; y <= moon_y + moon_r + 1; ++y) {
        for (int x = moon_x - moon_r - 1; x <= moon_x + moon_r + 1; ++x) {
            int64_t dx = (x - moon_x) * 256, dy = (y - moon_y) * 256;
            int32_t d = static_cast<int32_t>(ISqrt(dx * dx + dy * dy));
            int32_t cover = Cover(d - moon_r * 256);
            if (cover == 0) continue;
            int32_t maria = Fbm(int64_t{x} * kOne / 14, int64_t{y} * kOne / 14, 4, 5);
            int32_t limb = kOne - Mul(Smooth(0, moon_r * 256, d), kOne * 45 / 100);
            Rgb m = Mix({232, 226, 200}, {150, 148, 150},
                        Smooth(kOne * 45 / 100, kOne * 70 / 100, maria));
            Blend(c, x, y, Scale(m, limb), cover);
        }
    }
    // Three ranges of mountains, far to near, each darker and each with mist at its foot.
    struct Range {
        int base, amplitude, period;
        uint32_t seed;
        Rgb body, rim, mist;
    };
    const Range ranges[] = {
        {62, 60, 120, 3, {44, 36, 80}, {110, 100, 150}, {70, 56, 100}},
        {40, 64, 80, 8, {24, 20, 48}, {90, 84, 130}, {52, 42, 80}},
        {18, 54, 60, 21, {11, 9, 24}, {70, 64, 104}, {34, 28, 58}},
    };
    for (const Range& r : ranges) {
        for (int x = 0; x < kLandW; ++x) {
            int32_t top = kLandH - Ridge(x, r.base, r.amplitude, r.period, r.seed);
            int32_t slope = Ridge(x + 3, r.base, r.amplitude, r.period, r.seed) -
                            Ridge(x - 3, r.base, r.amplitude, r.period, r.seed);
            for (int y = 0; y < kLandH; ++y) {
                Rgb& p = At(c, x, y);
                int32_t below = y - top;
                if (below >= 0) {
                    // Rock: the moon (upper right) lights slopes rising to the right.
                    int32_t rock =
                        Fbm(int64_t{x} * kOne / 11, int64_t{y} * kOne / 8, 5, r.seed + 40);
                    // Facets: ridged rock whose faces turned to the right catch the light,
                    // running down and across the slope rather than straight down.
                    auto facet = [&](int fx) {
                        return Ridged(int64_t{fx} * kOne / 13, int64_t{y * 2 + fx} * kOne / 22, 4,
                                      r.seed + 70);
                    };
                    int32_t turn = (facet(x + 1) - facet(x - 1)) * 3;
                    int32_t facing =
                        Clamp(slope * kOne / 14 + turn + (rock - 32768) / 2 + kOne / 4, 0, kOne);
                    int32_t lit = Mul(facing, kOne * 3 / 4) + rock / 6;
                    lit = Mul(lit, kOne - Smooth(0, 44 + (rock >> 11), below));
                    Rgb body = Mix(r.body, r.rim, Clamp(lit, 0, kOne));
                    body = Mix(body, r.mist, Smooth(30, 90, below + (rock >> 12)));
                    p = body;
                    if (below == 0) p = Mix(p, r.rim, kOne / 2);
                } else {
                    // Mist rising behind the range.
                    int32_t mist = Mul(Smooth(-40, 0, below), kOne * 35 / 100);
                    p = Mix(p, r.mist, mist);
                }
            }
        }
    }
    // The near cliff on the right with a lone figure at its edge, above a misty chasm.
    auto cliff_edge = [](int x) {
        return 132 + static_cast<int32_t>(Fbm(int64_t{x} * kOne / 22, 0, 4, 31) >> 12) -
               (x > 170 ? (x - 170) / 6 : 0);
    };
    for (int x = 0; x < kLandW; ++x) {
        int32_t edge = cliff_edge(x);
        for (int y = 0; y < kLandH; ++y) {
            int32_t wall = 150 + static_cast<int32_t>(Fbm(0, int64_t{y} * kOne / 10, 3, 33) >> 13);
            if (y < edge || x < wall) continue;
            int32_t crack = Ridged(int64_t{x} * kOne / 12, int64_t{y} * kOne / 6, 5, 90);
            int32_t rim = kOne - Smooth(0, 10, y - edge);
            int32_t face = kOne - Smooth(0, 6, x - wall);
            Rgb p = Mix({6, 5, 12}, {22, 18, 36}, crack / 2);
            p = Mix(p, {120, 112, 150}, Mul(rim, kOne * 7 / 10));
            p = Mix(p, {60, 54, 92}, Mul(face, kOne / 3));
            At(c, x, y) = p;
        }
    }
    // The figure: a dark upright body and head, 11 pixels tall, rim-lit on its right.
    const int fx = 228, fy = cliff_edge(fx);
    for (int y = fy - 12; y <= fy; ++y) {
        for (int x = fx - 3; x <= fx + 3; ++x) {
            int dy = y - (fy - 12);
            bool head = dy <= 2 && x >= fx - 1 && x <= fx + 1;
            bool body =
                dy > 3 && (x >= fx - 2 + (dy > 9 ? 1 : 0)) && (x <= fx + 2 - (dy > 9 ? 1 : 0));
            if (head || body) At(c, x, y) = x >= fx + 1 ? Rgb{70, 66, 96} : Rgb{4, 3, 8};
        }
    }
    // Mist drifting in the chasm below the cliffs.
    for (int y = 120; y < kLandH; ++y) {
        for (int x = 0; x < kLandW; ++x) {
            int32_t n = Fbm(int64_t{x} * kOne / 50, int64_t{y} * kOne / 14, 4, 61);
            int32_t a = Mul(Smooth(120, 199, y), Smooth(kOne * 35 / 100, kOne * 75 / 100, n));
            Blend(c, x, y, {96, 86, 128}, Mul(a, kOne * 55 / 100));
        }
    }
    Vignette(c, kOne * 55 / 100);
    return c;
}

Canvas PaintEye() {
    Canvas c = MakeCanvas(kEyeW, kEyeH, false);
    const int cx = kEyeW / 2, cy = kEyeH / 2;
    const int rx = 66, ry = 55;  // round on a screen whose pixels are 1.2 times as tall as wide
    // Light from the upper left and in front.
    const int32_t lx = -26000, ly = -30000, lz = 52000;
    const Stop iris[] = {{0, {22, 10, 4}},
                         {kOne * 20 / 100, {196, 150, 50}},
                         {kOne * 55 / 100, {60, 130, 70}},
                         {kOne * 88 / 100, {24, 64, 44}},
                         {kOne, {8, 16, 12}}};
    for (int y = 0; y < kEyeH; ++y) {
        for (int x = 0; x < kEyeW; ++x) {
            int64_t nx = int64_t{x - cx} * kOne / rx, ny = int64_t{y - cy} * kOne / ry;
            int64_t r2 = (nx * nx + ny * ny) >> 16;
            if (r2 >= kOne) continue;
            int64_t nz = ISqrt((kOne - r2) << 16);
            c.opaque[y * kEyeW + x] = 1;
            int32_t diffuse =
                Clamp(static_cast<int32_t>((nx * lx + ny * ly + nz * lz) >> 16), 0, kOne);
            // Sclera, redder towards the rim, with veins crawling in from the edge.
            int32_t rim = Smooth(kOne / 4, kOne, static_cast<int32_t>(r2));
            Rgb p = Mix({204, 168, 150}, {160, 66, 66}, rim);
            int32_t vein = Ridged(nx * 5 + 3 * kOne, ny * 5, 5, 14);
            int32_t vein_mask = Mul(Smooth(kOne * 72 / 100, kOne * 90 / 100, vein),
                                    Smooth(kOne / 6, kOne * 3 / 4, static_cast<int32_t>(r2)));
            p = Mix(p, {150, 16, 26}, vein_mask);
            // The iris looks a little to the left and up, straight at whoever is there.
            int64_t ix = nx + kOne / 12, iy = ny + kOne / 16;
            int32_t di = static_cast<int32_t>(ISqrt(ix * ix + iy * iy));
            const int32_t iris_r = kOne * 40 / 100, pupil_r = kOne * 15 / 100;
            if (di < iris_r + kOne / 60) {
                int32_t angle = AtanTurn(ix, iy);
                int32_t fibre = Noise(int64_t{angle} * 48, int64_t{di} * 6, 3);
                int32_t t =
                    Clamp(static_cast<int32_t>(int64_t{di - pupil_r} * kOne / (iris_r - pupil_r)),
                          0, kOne);
                Rgb ir = Ramp(iris, Clamp(t + (fibre - 32768) / 5, 0, kOne));
                ir = Scale(ir, kOne * 3 / 4 + fibre / 4);
                int32_t in_iris = Clamp((iris_r - di) * 40, 0, kOne);
                p = Mix(p, ir, in_iris);
                int32_t in_pupil = Clamp((pupil_r - di) * 30, 0, kOne);
                p = Mix(p, {5, 3, 4}, in_pupil);
            }
            int32_t light = kOne * 30 / 100 + Mul(diffuse, kOne * 80 / 100);
            p = Scale(p, light);
            // A wet highlight.
            int64_t hx = nx + kOne * 36 / 100, hy = ny + kOne * 40 / 100;
            int64_t hd2 = (hx * hx + hy * hy) >> 16;
            int32_t highlight = Clamp(static_cast<int32_t>(kOne - hd2 * 90), 0, kOne);
            p = Mix(p, {250, 236, 220}, Mul(highlight, kOne * 8 / 10));
            // A dark edge so the eye holds its shape on any ground.
            p = Scale(p, kOne - Mul(Smooth(kOne * 86 / 100, kOne, static_cast<int32_t>(r2)),
                                    kOne * 7 / 10));
            if (p.r < 8 && p.g < 8 && p.b < 8) p = {8, 6, 7};
            At(c, x, y) = p;
        }
    }
    return c;
}

}  // namespace

void PaintCliffsAndEye(EntryTable& entry) {
    Canvas land = PaintCliffs();
    Canvas eye = PaintEye();
    uint8_t palette[768] = {};
    std::vector<int> land_slots = ChooseColours({&land}, Slots(1, 127), palette);
    std::vector<int> eye_slots = ChooseColours({&eye}, Slots(128, 254, {250, 252}), palette);
    SetColour(palette, 250, 60, 60, 60);  // the grey of the captions over the lone eye
    SetColour(palette, 252, 63, 50, 14);  // the warning's amber, unlike anything in the land
    entry[kCliffsPicture] = PictureBytes(kLandW, kLandH, Quantize(land, palette, land_slots, 5));
    entry[kEyeSprite] = PictureBytes(kEyeW, kEyeH, Quantize(eye, palette, eye_slots, 4));
    entry[kCliffsPalette] = Bytes(palette, palette + 768);
    std::memset(palette + 3, 0, 127 * 3);
    entry[kEyePalette] = Bytes(palette, palette + 768);
}
