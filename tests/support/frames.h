// What a viewer can tell from frames of the virtual screen, and the volume data to hold them
// against: files, entries, palettes and fades. Shared by the tests of every scene.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

using Palette = std::array<uint8_t, 768>;

// A file of the built show directory.
Bytes ReadShowFile(const char* name);

// Entry n (1-based) of a main volume held in memory; zeros when the volume is too short.
Bytes MainEntry(const Bytes& volume, int n);
// The 64000 pixels of a full-screen picture entry, without its header.
Bytes ScreenPixels(const Bytes& picture);

Palette ToPalette(const uint8_t* dac);
// The first 768 bytes of entry n as a palette.
Palette EntryPalette(const Bytes& volume, int n);
// palette with entry `index` set to (r, g, b).
Palette WithEntry(Palette palette, int index, uint8_t r, uint8_t g, uint8_t b);
// The palette that the k-th fade step (from 1) loads on the way from `from` to `to` in `steps`.
Palette FadeStepPalette(const Palette& from, const Palette& to, int32_t steps, int k);
Palette Black();
Palette White();

bool AllZero(const Bytes& bytes);
bool AllZero(const uint8_t* memory);  // 64000 pixels
