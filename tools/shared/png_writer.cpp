/*
 * Writes a picture through libpng, whose errors come back by a long jump instead of a return
 * value. WritePng owns the file and the libpng structs, and WriteRows does the calls that may
 * jump. One PngWrite joins them: libpng holds its address as the error pointer, so the handler can
 * leave its message there.
 */
#include "shared/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    std::string message;
};

// Must not return to libpng, so it stores the message and jumps to the setjmp in WriteRows, which
// then returns false.
void PngError(png_structp png, png_const_charp message) {
    static_cast<PngWrite*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Kept apart from the caller so that nothing with a destructor lives across the setjmp.
bool WriteRows(PngWrite& w, int width, int height, const uint8_t* rgb, PngEffort effort) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, w.file);
    if (effort == PngEffort::kFast) {
        png_set_compression_level(w.png, 1);
        png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_set_IHDR(w.png, w.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    for (int y = 0; y < height; ++y) {
        // The cast widens the product before it can overflow an int: row 20000 at width 40000
        // starts at byte 2400000000.
        png_write_row(w.png, rgb + static_cast<size_t>(y) * width * 3);
    }
    png_write_end(w.png, w.info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgb,
              std::string& error, PngEffort effort) {
    PngWrite w;
    w.file = std::fopen(path.c_str(), "wb");
    if (w.file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, PngError, PngWarning);
    if (w.png != nullptr) w.info = png_create_info_struct(w.png);
    // Cleared so that a nonzero value afterwards comes from this write and not from an earlier
    // call.
    errno = 0;
    bool ok = w.png != nullptr && w.info != nullptr && WriteRows(w, width, height, rgb, effort);
    // libpng stops on a failed write (errno says why) or on a fault of its own (its message).
    if (!ok) {
        error = errno != 0          ? std::strerror(errno)
                : w.message.empty() ? "libpng could not write the picture"
                                    : w.message;
    }
    png_destroy_write_struct(&w.png, &w.info);
    // fclose runs in either case, but its error is kept only if no earlier reason stands.
    if (std::fclose(w.file) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) std::remove(path.c_str());
    return ok;
}
