// Frames as PNG files: 320 x 200, 8-bit RGB.
#pragma once

#include <cstdint>
#include <string>

// Writes rgb (192000 bytes) to path; false with the reason in error.
bool WritePngFrame(const std::string& path, const uint8_t* rgb, std::string& error);
