// What a viewer can tell from one frame of the virtual screen, and the volume data to hold it
// against. Shared by the tests of the last scenes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
using Palette = std::array<uint8_t, 768>;

// Whole file; an empty vector when it cannot be read.
Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
// A fresh empty folder under the system's temporary folder.
std::string MakeScratchDir(const char* tag);
// Entry n (1-based) of a main volume held in memory.
Bytes MainEntry(const Bytes& volume, int n);

Palette ToPalette(const uint8_t* dac);
// palette with entry `index` set to (r, g, b).
Palette WithEntry(Palette palette, int index, uint8_t r, uint8_t g, uint8_t b);
// The palette that the k-th fade step (from 1) loads on the way from `from` to `to` in `steps`.
Palette FadeStepPalette(const Palette& from, const Palette& to, int32_t steps, int k);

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
