#include "record/video_scale.h"

#include <cstddef>

#include "platform/vga.h"

namespace {

// Mixes two pixels as their stored values: the encoder's own error on fine detail is of the
// size of what mixing at another gamma would win, so the rows keep the same sum of values.
uint32_t MixValues(uint32_t a, uint32_t b, uint32_t weight) {
    uint32_t rest = 256 - weight;
    uint32_t low = (((a & 0x00FF00FFu) * weight + (b & 0x00FF00FFu) * rest) >> 8) & 0x00FF00FFu;
    uint32_t high =
        (((a >> 8) & 0x00FF00FFu) * weight + ((b >> 8) & 0x00FF00FFu) * rest) & 0xFF00FF00u;
    return low | high;
}

}  // namespace

void InitVideoScaler(VideoScaler& scaler, int rows) {
    scaler.rows = rows;
    BuildScaleTaps(200, rows, scaler.taps);
    scaler.picture.resize(64000);
}

void ScaleVideoFrame(VideoScaler& scaler, const uint8_t* memory, const uint8_t* dac, uint8_t* rgb) {
    VgaToXrgb(memory, dac, scaler.picture.data());
    for (const ScaleTap& tap : scaler.taps) {
        const uint32_t* a = &scaler.picture[std::size_t{tap.first} * 320];
        for (int x = 0; x < 320; ++x) {
            uint32_t p = tap.weight == 256 ? a[x] : MixValues(a[x], a[x + 320], tap.weight);
            *rgb++ = static_cast<uint8_t>(p >> 16);
            *rgb++ = static_cast<uint8_t>(p >> 8);
            *rgb++ = static_cast<uint8_t>(p);
        }
    }
}
