// Entries 23-25 lie in the volume without being shown; they hold a picture of their own all the
// same, so that nothing in the volume is filler: an aurora over a frozen lake, full screen (25)
// and as a small study (23, 175 x 89), both in palette 24.
#include "forge/art/artwork.h"
#include "forge/art/paint.h"
#include "runtime/volume_entries.h"

namespace {

Canvas PaintAurora(int w, int h) {
    Canvas c = MakeCanvas(w, h, true);
    const int horizon = h * 66 / 100;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int64_t u = int64_t{x} * 320 / w;  // as if 320 x 200
            int sy = y;
            int64_t sv = int64_t{sy} * 200 / h;
            Rgb p = Mix({2, 4, 14}, {16, 30, 48},
                        Clamp(static_cast<int32_t>(sv * kOne / 132), 0, kOne));
            // Curtains: bright where a wavering line crosses, hanging down from it.
            int32_t wave = Fbm(u * kOne / 80, 0, 4, 101) - 32768;
            int64_t line = 50 + wave / 600 + u / 8;
            int64_t below = sv - line;
            int32_t curtain = below > 0
                                  ? Clamp(static_cast<int32_t>(kOne - below * kOne / 40), 0, kOne)
                                  : Clamp(static_cast<int32_t>(kOne + below * kOne / 6), 0, kOne);
            int32_t streak = Noise(u * kOne / 3 + wave * 4, sv * kOne / 60, 102);
            curtain = Mul(curtain, streak);
            p = Add(p, Scale(Mix({40, 255, 150}, {150, 60, 200},
                                 Clamp(static_cast<int32_t>(-below * kOne / 40), 0, kOne)),
                             curtain * 7 / 10));
            uint32_t star = Hash(x, sy, 103);
            if (star % 131 == 0) p = Add(p, {120, 120, 130});
            At(c, x, y) = p;
        }
    }
    // Snow mountains along the horizon, lit green by the sky.
    for (int x = 0; x < w; ++x) {
        int64_t u = int64_t{x} * 320 / w;
        int32_t ridge = Ridged(u * kOne / 70, 0, 5, 105);
        int top = horizon - h / 14 - static_cast<int>((Mul(ridge, ridge) * int64_t{h} / 3) >> 16);
        for (int y = top; y < horizon; ++y) {
            int32_t snow = kOne - Smooth(top, top + h / 8, y);
            int32_t rock = Ridged(u * kOne / 8, int64_t{y} * 200 / h * kOne / 6, 3, 106);
            Rgb p = Mix({10, 16, 26}, {120, 170, 170}, Mul(snow, kOne * 7 / 10) + rock / 6);
            At(c, x, y) = p;
        }
    }
    // The still lake mirrors everything above it, darker and broken by faint ripples.
    for (int y = horizon; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int32_t ripple =
                Noise(int64_t{x} * 320 / w * kOne / 20, int64_t{y} * 200 / h * kOne, 104);
            int sx = Clamp(x + (ripple >> 14) - 2, 0, w - 1);
            At(c, x, y) = Scale(At(c, sx, 2 * horizon - y - 1), kOne / 3 + ripple / 4);
        }
    }
    return c;
}

}  // namespace

void PaintSpares(EntryTable& entry) {
    Canvas large = PaintAurora(320, 200), small = PaintAurora(175, 89);
    uint8_t palette[768] = {};
    std::vector<int> slots = ChooseColours({&large, &small}, Slots(1, 255), palette);
    entry[kSparePalette] = Bytes(palette, palette + 768);
    entry[kSpareLargePicture] = PictureBytes(320, 200, Quantize(large, palette, slots, 4));
    entry[kSpareSmallPicture] = PictureBytes(175, 89, Quantize(small, palette, slots, 4));
}
