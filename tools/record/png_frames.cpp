/*
 * Saves one 320 x 200 RGB frame through WritePng at PngEffort::kFast.
 */
#include "record/png_frames.h"

#include "shared/png_writer.h"

bool WritePngFrame(const std::string& path, const uint8_t* rgb, std::string& error) {
    return WritePng(path, 320, 200, rgb, error, PngEffort::kFast);
}
