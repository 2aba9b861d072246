// Where the captions of the last scenes stand in a frame: ink per column and row, and where a
// caption's ink ends.
#pragma once

#include <array>
#include <cstdint>

#include "support/frames.h"

// Per screen column, how many pixels of that column have the given colour.
using ColumnProfile = std::array<int, 320>;
ColumnProfile ColourColumns(const uint8_t* memory, uint8_t colour);
// The profile that a caption's ink has when drawn with its pen starting at column x. The
// letters dance only up and down, so this does not depend on the caption jitter.
void AddCaptionColumns(ColumnProfile& profile, const char* text, int32_t x);
// Top-most row holding the colour, or -1.
int TopRowOf(const uint8_t* memory, uint8_t colour);
// Rightmost column of the caption's ink with its pen at x.
int32_t CaptionRightEnd(const char* text, int32_t x);
