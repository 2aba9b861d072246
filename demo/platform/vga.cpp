/*
 * Turns palette indices into pixels, widening the 6-bit palette once per picture so that each
 * pixel is only a lookup.
 */
#include "platform/vga.h"

void VgaToRgb(const uint8_t* memory, const uint8_t* dac, uint8_t* rgb) {
    uint8_t wide[768];
    for (int i = 0; i < 768; ++i) wide[i] = WidenComponent(dac[i]);
    for (int p = 0; p < 64000; ++p) {
        const uint8_t* c = wide + memory[p] * 3;
        rgb[p * 3 + 0] = c[0];
        rgb[p * 3 + 1] = c[1];
        rgb[p * 3 + 2] = c[2];
    }
}

void VgaToXrgb(const uint8_t* memory, const uint8_t* dac, uint32_t* pixels) {
    uint32_t colour[256];
    for (int i = 0; i < 256; ++i) {
        // An entry of 63, 0, 32 widens to 255, 0, 130 and packs as 0x00FF0082.
        colour[i] = (uint32_t{WidenComponent(dac[i * 3])} << 16) |
                    (uint32_t{WidenComponent(dac[i * 3 + 1])} << 8) |
                    WidenComponent(dac[i * 3 + 2]);
    }
    for (int p = 0; p < 64000; ++p) pixels[p] = colour[memory[p]];
}

void VgaLoadDac(VirtualVga& vga, uint8_t first, int count, const uint8_t* rgb) {
    // Eight bits wide, so it wraps: first 255 with count 2 writes entries 255 and 0.
    uint8_t index = first;
    for (int e = 0; e < count; ++e, ++index) {
        for (int c = 0; c < 3; ++c) vga.dac[index * 3 + c] = rgb[e * 3 + c] & 63;
    }
}
