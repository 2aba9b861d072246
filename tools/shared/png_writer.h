// PNG files of 8-bit RGB pictures, for every tool that writes one.
#pragma once

#include <cstdint>
#include <string>

enum class PngEffort {
    kSmall,  // libpng's default compression and row filters
    kFast,   // the fastest settings: flat pictures of few colours still compress well
};

// Writes width x height pixels of 3 bytes each, rows from the top, to path. False with the
// reason in error, and no file left behind, when it cannot.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgb,
              std::string& error, PngEffort effort = PngEffort::kSmall);
