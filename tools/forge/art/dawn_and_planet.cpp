// Entries 31 and 32 and their palette 33. The scene breaks both pictures into flickering 4 x 4
// blocks, so they are built from large shapes and broad gradients that still read as blocks: a
// sun rising out of a dark sea between two islands (31) and a ringed planet over a nebula (32).
// The captions are near-white over the purple band of the sky (31) and over empty space at the
// upper left (32). Colour 0 stays black for the credits that follow on a black screen; 250 is
// the captions'.
#include <cstdlib>

#include "forge/art/artwork.h"
#include "forge/art/paint.h"
#include "runtime/volume_entries.h"

namespace {

constexpr int kW = 320, kH = 200;

Canvas PaintDawn() {
    Canvas c = MakeCanvas(kW, kH, true);
    const int horizon = 150, sun_x = 160, sun_r = 38;
    const Stop sky[] = {{0, {8, 12, 40}},
                        {kOne * 40 / 100, {46, 26, 84}},
                        {kOne * 70 / 100, {170, 60, 80}},
                        {kOne * 88 / 100, {246, 140, 70}},
                        {kOne, {255, 206, 120}}};
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Rgb p;
            if (y < horizon) {
                p = Ramp(sky, y * kOne / horizon);
                // Broad rays from the sun below the horizon.
                int32_t angle = AtanTurn((x - sun_x) * 5 / 6, y - horizon);
                int32_t ray = (SinTurn(angle * 14) + kOne) / 2;
                p = Add(p, Scale({40, 20, 20}, Mul(ray, Smooth(0, horizon, y))));
                // Slow clouds, dark against the dawn.
                int32_t n = Fbm(int64_t{x} * kOne / 110, int64_t{y} * kOne / 20, 4, 81);
                p = Mix(p, {30, 14, 44},
                        Mul(Smooth(kOne * 58 / 100, kOne * 72 / 100, n), kOne * 75 / 100));
            } else {
                // The sea: dark water, a broken road of light under the sun.
                int32_t t = (y - horizon) * kOne / (kH - horizon);
                p = Mix({60, 30, 60}, {6, 8, 24}, Smooth(0, kOne / 2, t));
                int32_t wave =
                    Noise(int64_t{x} * kOne / (6 + (y - horizon) / 2), int64_t{y} * kOne / 2, 82);
                int32_t road =
                    Clamp(kOne - std::abs(x - sun_x) * kOne / (sun_r + (y - horizon)), 0, kOne);
                p = Add(p, Scale({255, 170, 90},
                                 Mul(road, Smooth(kOne * 45 / 100, kOne * 70 / 100, wave))));
            }
            At(c, x, y) = p;
        }
    }
    // The sun, half risen.
    for (int y = horizon - sun_r - 1; y < horizon; ++y) {
        for (int x = sun_x - sun_r * 6 / 5 - 1; x <= sun_x + sun_r * 6 / 5 + 1; ++x) {
            int64_t dx = int64_t{x - sun_x} * 256 * 5 / 6, dy = int64_t{y - horizon} * 256;
            int32_t d = static_cast<int32_t>(ISqrt(dx * dx + dy * dy)) - sun_r * 256;
            Blend(c, x, y,
                  Mix({255, 244, 200}, {255, 150, 70}, Smooth(horizon - sun_r, horizon, y)),
                  Cover(d));
        }
    }
    Glow(c, sun_x, horizon, 120, {60, 30, 20});
    // Two islands, black against the light.
    for (int x = 0; x < kW; ++x) {
        int32_t n = Fbm(int64_t{x} * kOne / 26, 0, 4, 83) >> 11;
        int left = x < 110 ? horizon - (110 - x) * (110 - x) / 260 - n + 4 : kH;
        int right = x > 236 ? horizon - (x - 236) * (x - 236) / 160 - n + 4 : kH;
        for (int y = std::min(left, right); y <= horizon + 2 && y < kH; ++y) {
            if (y >= 0) At(c, x, y) = {10, 6, 18};
        }
    }
    Vignette(c, kOne * 5 / 10);
    return c;
}

Canvas PaintPlanet() {
    Canvas c = MakeCanvas(kW, kH, true);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            int32_t n = Fbm(int64_t{x} * kOne / 90, int64_t{y} * kOne / 70, 5, 91);
            int32_t m = Fbm(int64_t{x} * kOne / 50, int64_t{y} * kOne / 50, 4, 92);
            // Nebula: teal and violet clouds, fading towards the upper left.
            int32_t fade = Clamp((x + y * 2) * kOne / 500, 0, kOne);
            Rgb p = Mix({2, 2, 8}, {20, 70, 90},
                        Mul(Smooth(kOne * 45 / 100, kOne * 80 / 100, n), fade));
            p = Add(p, Scale({80, 20, 90}, Mul(Smooth(kOne * 55 / 100, kOne * 85 / 100, m), fade)));
            uint32_t h = Hash(x, y, 93);
            if (h % 97 == 0) {
                int s = 90 + static_cast<int>(h >> 25);
                p = Add(p, {s, s, s});
            }
            At(c, x, y) = p;
        }
    }
    const int px = 224, py = 128, pr = 58;  // planet centre and radius (rows)
    const int32_t tilt_s = SinTurn(-2400), tilt_c = CosTurn(-2400);  // ring plane tilt
    const Stop bands[] = {{0, {120, 70, 40}},
                          {kOne * 30 / 100, {210, 160, 100}},
                          {kOne * 50 / 100, {150, 90, 60}},
                          {kOne * 70 / 100, {230, 200, 150}},
                          {kOne, {110, 60, 40}}};
    auto ring = [&](int x, int y, bool& front) {
        int64_t dx = int64_t{x - px} * 5 / 6 * kOne, dy = int64_t{y - py} * kOne;
        int64_t u = (dx * tilt_c + dy * tilt_s) >> 16, v = (-dx * tilt_s + dy * tilt_c) >> 16;
        v = v * 5;  // the ring plane is seen nearly edge-on
        int64_t rho = ISqrt((u >> 8) * (u >> 8) + (v >> 8) * (v >> 8)) * 256 / pr;  // 16.16 radii
        front = v > 0;
        if (rho < kOne * 125 / 100 || rho > kOne * 200 / 100) return int32_t{0};
        int32_t band = Noise(rho * 24, 0, 94);
        if (rho > kOne * 160 / 100 && rho < kOne * 166 / 100) band = 0;  // a gap in the ring
        return Mul(band, kOne * 85 / 100);
    };
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            bool front = false;
            int32_t r_density = ring(x, y, front);
            Rgb ring_colour = {196, 180, 150};
            if (!front) Blend(c, x, y, ring_colour, r_density);
            int64_t nx = int64_t{x - px} * kOne * 5 / 6 / pr, ny = int64_t{y - py} * kOne / pr;
            int64_t r2 = (nx * nx + ny * ny) >> 16;
            if (r2 < kOne + kOne / 30) {
                int64_t nz = ISqrt(std::max<int64_t>(0, kOne - r2) << 16);
                int32_t lat = static_cast<int32_t>((-nx * tilt_s + ny * tilt_c) >> 16);
                int32_t turb = Fbm(nx * 3, int64_t{lat} * 12, 4, 95);
                Rgb p = Ramp(bands, Clamp((lat + kOne) / 2 + (turb - 32768) / 4, 0, kOne));
                // Lit from the upper left; the night side holds a faint blue glow of the nebula.
                int32_t light = Clamp(
                    static_cast<int32_t>((-nx * 30000 - ny * 26000 + nz * 46000) >> 16), 0, kOne);
                p = Add(Scale(p, light), {4, 10, 18});
                int32_t edge =
                    Cover(static_cast<int32_t>((ISqrt(r2 << 16) - kOne) * pr * 256 / kOne));
                Blend(c, x, y, p, edge);
            }
            if (front) Blend(c, x, y, ring_colour, r_density);
        }
    }
    // A small moon.
    Disc(c, 70 * 256, 164 * 256, 9 * 256, {110, 120, 130});
    Disc(c, 68 * 256, 162 * 256, 7 * 256, {170, 176, 180});
    return c;
}

}  // namespace

void PaintDawnAndPlanet(EntryTable& entry) {
    Canvas dawn = PaintDawn(), planet = PaintPlanet();
    uint8_t palette[768] = {};
    std::vector<int> slots =
        ChooseSharedColours({&dawn, &planet}, Slots(1, 255, {250}), 96, palette);
    SetColour(palette, 250, 60, 60, 60);  // the captions and the credits
    entry[kDawnPalette] = Bytes(palette, palette + 768);
    entry[kDawnPicture] = PictureBytes(kW, kH, Quantize(dawn, palette, slots, 4));
    entry[kPlanetPicture] = PictureBytes(kW, kH, Quantize(planet, palette, slots, 4));
}
