// Entry 5: a door standing alone on an endless floor of squares at sunset, with a daylight sky
// inside it, and mirror spheres that reflect a world that is not there. Entry 6 colours it;
// colour 255 is left to the captions, which the scene writes down the darker left side.
#include <cstdlib>

#include "forge/art/artwork.h"
#include "forge/art/paint.h"
#include "runtime/volume_entries.h"

namespace {

constexpr int kW = 320, kH = 200, kHorizon = 118;

const Stop kSky[] = {{0, {8, 5, 22}},
                     {kOne * 45 / 100, {50, 14, 52}},
                     {kOne * 78 / 100, {150, 40, 46}},
                     {kOne, {240, 140, 70}}};

// The floor colour seen at screen (x256, y256) in 1/256 pixels, below the horizon.
Rgb Floor(int32_t x256, int32_t y256) {
    int64_t dy = y256 - kHorizon * 256;
    if (dy <= 0) return kSky[3].colour;
    int64_t z = (int64_t{1} << 30) / dy;               // depth, grows towards the horizon
    int64_t wx = (x256 - 160 * 256) * z / (51 * 256);  // floor coordinate across
    int64_t tile = 40000;
    bool dark = (((wx >= 0 ? wx : wx - tile + 1) / tile) + (z / tile)) & 1;
    // Lit by the low sun on the right, dusk on the left.
    int32_t across = Clamp(x256 * 256 / kW, 0, kOne);
    int32_t light = kOne / 10 + Mul(Mul(across, across), kOne * 85 / 100);
    Rgb lit = Scale({200, 166, 134}, light);
    Rgb p = dark ? Rgb{26, 12, 20} : lit;
    // Haze swallows the squares towards the horizon.
    int32_t haze = Clamp(static_cast<int32_t>(kOne - dy * kOne / (44 * 256)), 0, kOne);
    return Mix(p, {200, 96, 70}, Mul(haze, haze));
}

Rgb SkyAt(int y) {
    return Ramp(kSky, Clamp(y * kOne / kHorizon, 0, kOne));
}

void MirrorSphere(Canvas& c, int cx, int cy, int ry) {
    int rx = ry * 6 / 5;
    for (int y = cy - ry; y <= cy + ry; ++y) {
        for (int x = cx - rx; x <= cx + rx; ++x) {
            int64_t nx = int64_t{x - cx} * kOne / rx, ny = int64_t{y - cy} * kOne / ry;
            int64_t r2 = (nx * nx + ny * ny) >> 16;
            if (r2 >= kOne || x < 0 || x >= kW || y < 0 || y >= kH) continue;
            int64_t nz = ISqrt((kOne - r2) << 16);
            // The reflection: sky above the sphere's equator, a dim floor below.
            Rgb p;
            if (ny < kOne / 8) {
                p = SkyAt(static_cast<int>((ny + kOne) * kHorizon / (kOne + kOne / 8)));
            } else {
                p = Scale(Floor(static_cast<int32_t>(160 * 256 + nx * 256 * 160 / kOne),
                                static_cast<int32_t>(kHorizon * 256 +
                                                     (ny - kOne / 8) * 256 * 60 / kOne + 256)),
                          kOne * 6 / 10);
            }
            p = Scale(p, kOne / 3 + static_cast<int32_t>(nz * 2 / 3));
            int64_t hx = nx - kOne * 35 / 100, hy = ny + kOne * 35 / 100;
            int32_t highlight =
                Clamp(static_cast<int32_t>(kOne - ((hx * hx + hy * hy) >> 16) * 40), 0, kOne);
            p = Mix(p, {255, 240, 220}, highlight);
            int32_t edge = Cover(static_cast<int32_t>((ISqrt(r2 << 16) - kOne) * ry * 256 / kOne));
            Blend(c, x, y, p, edge);
        }
    }
}

}  // namespace

void PaintDoorInTheDesert(EntryTable& entry) {
    Canvas c = MakeCanvas(kW, kH, true);
    const int sun_x = 262, sun_y = 110, sun_r = 30;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Rgb p;
            if (y < kHorizon) {
                p = SkyAt(y);
                // Long bands of cloud, dark against the glow, lit along their lower edges.
                int32_t n = Fbm(int64_t{x} * kOne / 120, int64_t{y} * kOne / 9, 5, 41);
                int32_t band = Smooth(kOne * 50 / 100, kOne * 66 / 100, n);
                int32_t under = Smooth(kOne * 50 / 100, kOne * 56 / 100, n) - band;
                p = Mix(p, {30, 10, 30}, Mul(band, kOne * 7 / 10));
                p = Add(p, Scale({120, 50, 30}, Clamp(under, 0, kOne) / 2));
            } else {
                // Four samples a pixel keep the far squares from crawling.
                int32_t r = 0, g = 0, b = 0;
                for (int s = 0; s < 4; ++s) {
                    Rgb f = Floor(x * 256 + 64 + (s & 1) * 128, y * 256 + 64 + (s >> 1) * 128);
                    r += f.r, g += f.g, b += f.b;
                }
                p = {r / 4, g / 4, b / 4};
            }
            At(c, x, y) = p;
        }
    }
    // The sun sits on the horizon, cut by thin bars of haze.
    for (int y = sun_y - sun_r; y < kHorizon; ++y) {
        for (int x = sun_x - sun_r * 6 / 5 - 1; x <= sun_x + sun_r * 6 / 5 + 1; ++x) {
            int64_t dx = int64_t{x - sun_x} * 256 * 5 / 6, dy = int64_t{y - sun_y} * 256;
            int32_t d = static_cast<int32_t>(ISqrt(dx * dx + dy * dy)) - sun_r * 256;
            int32_t bar =
                y > sun_y - 8 && ((y - (sun_y - 8)) % 6) < 1 + (y - (sun_y - 8)) / 8 ? 0 : kOne;
            Rgb s = Mix({255, 226, 150}, {244, 100, 60},
                        Clamp((y - (sun_y - sun_r)) * kOne / (2 * sun_r), 0, kOne));
            Blend(c, x, y, s, Mul(Cover(d), bar));
        }
    }
    Glow(c, sun_x, sun_y, 90, {70, 26, 14});
    // The sun's path across the floor.
    for (int y = kHorizon; y < kH; ++y) {
        for (int x = 200; x < kW; ++x) {
            int32_t d = std::abs(x - sun_x) * kOne / (8 + (y - kHorizon) / 2);
            int32_t a = Mul(Clamp(kOne - d, 0, kOne), kOne - Smooth(kHorizon, kH, y));
            Blend(c, x, y, {255, 170, 100}, a / 2);
        }
    }
    // The door: its long shadow towards the viewer, the light it throws, then the frame.
    const int door_l = 176, door_r = 212, door_t = 84, door_b = 166;
    for (int y = door_b; y < kH; ++y) {
        int t = y - door_b;
        for (int x = door_l - t * 3; x <= door_r - t * 2; ++x) {
            Blend(c, x, y, {12, 6, 14}, kOne * 55 / 100);
        }
        for (int x = door_l + 3 - t / 3; x <= door_r - 3 + t / 3; ++x) {
            Blend(c, x, y, {150, 190, 230}, Mul(kOne * 35 / 100, kOne - Smooth(0, 34, t)));
        }
    }
    for (int y = door_t; y <= door_b; ++y) {
        for (int x = door_l; x <= door_r; ++x) {
            bool frame = x < door_l + 4 || x > door_r - 4 || y < door_t + 4;
            Rgb p;
            if (frame) {
                int32_t grain = Fbm(int64_t{x} * kOne / 2, int64_t{y} * kOne / 14, 3, 7);
                p = Mix({30, 14, 12}, {80, 40, 26}, grain);
                if (x > door_r - 2) p = Mix(p, {230, 140, 80}, kOne * 6 / 10);  // sunlit edge
            } else {
                // Another sky: daylight blue with white clouds.
                int32_t cloud = Smooth(kOne * 48 / 100, kOne * 68 / 100,
                                       Fbm(int64_t{x} * kOne / 16, int64_t{y} * kOne / 10, 5, 99));
                Rgb sky =
                    Mix({40, 90, 200}, {140, 190, 250}, (y - door_t) * kOne / (door_b - door_t));
                p = Mix(sky, {245, 245, 250}, cloud);
            }
            At(c, x, y) = p;
        }
    }
    MirrorSphere(c, 286, 160, 17);
    MirrorSphere(c, 236, 52, 9);
    MirrorSphere(c, 152, 72, 5);
    Vignette(c, kOne * 6 / 10);
    Grain(c, 3, 5);

    uint8_t palette[768] = {};
    std::vector<int> slots = ChooseColours({&c}, Slots(1, 254), palette);
    SetColour(palette, 255, 20, 40, 40);  // the captions' colour
    entry[kDoorPicture] = PictureBytes(kW, kH, Quantize(c, palette, slots, 5));
    entry[kDoorPalette] = Bytes(palette, palette + 768);
}
