/*
 * Converts video memory and DAC to 320 x 200 pixels, scales those onto a black canvas of the
 * window's size, and writes both as PNG files under one number.
 */
#include "platform/sdl/screenshot.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/vga.h"
#include "shared/png_writer.h"

namespace {

// Pixels of 0x00RRGGBB as 3 bytes each, into a file.
bool WritePixels(const char* path, const std::vector<uint32_t>& pixels, int w, int h) {
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The casts keep the low 8 bits: 0x00123456 becomes 0x12, 0x34, 0x56.
        rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
    }
    std::string error;
    return WritePng(path, w, h, rgb.data(), error);
}

}  // namespace

void SaveScreenshot(const uint8_t* memory, const uint8_t* dac, int w, int h, PictureRect at) {
    std::vector<uint32_t> picture(64000);
    VgaToXrgb(memory, dac, picture.data());
    std::vector<uint32_t> window(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // With an empty rectangle the canvas stays black.
    if (at.w > 0 && at.h > 0) {
        ScalePicture(picture.data(), at.w, at.h, &window[size_t(at.y) * w + size_t(at.x)], w);
    }
    for (int n = 1; n < 10000; ++n) {
        char small[32], large[64];
        std::snprintf(small, sizeof small, "morkanth-%03d.png", n);
        std::snprintf(large, sizeof large, "morkanth-%03d-%dx%d.png", n, w, h);
        // Either name taken skips the number; with 1 to 9999 all taken, nothing is written.
        if (access(small, F_OK) == 0 || access(large, F_OK) == 0) continue;
        // The large file is tried only once the small one is written; a failure tries no further
        // number.
        if (WritePixels(small, picture, 320, 200)) WritePixels(large, window, w, h);
        return;
    }
}
