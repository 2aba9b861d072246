#include "platform/sdl/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/vga.h"

namespace {

// Writes w x h pixels of 0x00RRGGBB into a new file; never overwrites one.
bool WritePng(const std::string& path, const uint32_t* pixels, int w, int h) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        std::fclose(f);
        unlink(path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = pixels + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = static_cast<uint8_t>(in[x] >> 16);
            row[size_t(x) * 3 + 1] = static_cast<uint8_t>(in[x] >> 8);
            row[size_t(x) * 3 + 2] = static_cast<uint8_t>(in[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        unlink(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

void SaveScreenshot(const uint8_t* memory, const uint8_t* dac, int w, int h, PictureRect at) {
    std::vector<uint32_t> picture(64000);
    VgaToXrgb(memory, dac, picture.data());
    std::vector<uint32_t> window(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    if (at.w > 0 && at.h > 0) {
        ScalePicture(picture.data(), at.w, at.h, &window[size_t(at.y) * w + size_t(at.x)], w);
    }
    for (int n = 1; n < 10000; ++n) {
        char small[32], large[64];
        std::snprintf(small, sizeof small, "morkanth-%03d.png", n);
        std::snprintf(large, sizeof large, "morkanth-%03d-%dx%d.png", n, w, h);
        if (access(small, F_OK) == 0 || access(large, F_OK) == 0) continue;
        if (WritePng(small, picture.data(), 320, 200)) WritePng(large, window.data(), w, h);
        return;
    }
}
