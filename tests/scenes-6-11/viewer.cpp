/*
 * Moves volume files to and from disk, and computes the palettes, column counts and ink positions
 * that frames are checked against. Expected ink comes from walking the caption font's masks and
 * widths, observed ink from scanning the 320 x 200 bytes of screen memory, one colour index per
 * pixel.
 */
#include "viewer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gfx/caption.h"
#include "runtime/volume_directory.h"

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string MakeScratchDir(const char* tag) {
    std::string pattern = std::string("/tmp/morkanth-") + tag + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp overwrites the X's in place, so it needs a writable buffer that ends in a null.
    name.push_back('\0');
    const char* made = mkdtemp(name.data());
    return made ? made : "";
}

Bytes MainEntry(const Bytes& volume, int n) {
    const VolumeEntry& e = MainVolumeDirectory[n - 1];
    // A volume too short for the entry, such as the empty one a failed read gives, yields zeros of
    // the full entry size, so callers can still index it.
    if (volume.size() < e.offset + e.size) return Bytes(e.size, 0);
    return Bytes(volume.begin() + e.offset, volume.begin() + e.offset + e.size);
}

Palette ToPalette(const uint8_t* dac) {
    Palette p;
    for (int i = 0; i < 768; ++i) p[i] = dac[i];
    return p;
}

Palette WithEntry(Palette palette, int index, uint8_t r, uint8_t g, uint8_t b) {
    palette[index * 3] = r;
    palette[index * 3 + 1] = g;
    palette[index * 3 + 2] = b;
    return palette;
}

Palette FadeStepPalette(const Palette& from, const Palette& to, int32_t steps, int k) {
    Palette p;
    for (int i = 0; i < 768; ++i) {
        // 16.16 fixed point, with step 1 still at the starting palette: 60 to 0 in 30 steps has an
        // increment of -131072, so k = 2 gives 58 and k = 31 gives 0.
        int64_t increment = (static_cast<int64_t>(to[i]) - from[i]) * 65536 / steps;
        int64_t value = static_cast<int64_t>(from[i]) * 65536 + (k - 1) * increment;
        p[i] = static_cast<uint8_t>(value >> 16);
    }
    return p;
}

ColumnProfile ColourColumns(const uint8_t* memory, uint8_t colour) {
    ColumnProfile profile{};
    for (int i = 0; i < 64000; ++i) {
        if (memory[i] == colour) ++profile[i % 320];
    }
    return profile;
}

void AddCaptionColumns(ColumnProfile& profile, const char* text, int32_t x) {
    int32_t pen = x;
    for (const char* c = text; *c; ++c) {
        uint8_t code = static_cast<uint8_t>(*c);
        const uint8_t* mask = CaptionFont + GlyphOffsets[code];
        for (int row = 0; row < kGlyphRows; ++row) {
            for (int col = 0; col < kGlyphColumns; ++col) {
                // Only columns are clipped: ink pushed below the screen still counts here, the
                // shortfall that RecognisedCaption's below parameter allows for.
                if (mask[row * kGlyphColumns + col] && pen + col >= 0 && pen + col < 320) {
                    ++profile[pen + col];
                }
            }
        }
        pen += GlyphWidths[code] + 1;
    }
}

int TopRowOf(const uint8_t* memory, uint8_t colour) {
    for (int i = 0; i < 64000; ++i) {
        if (memory[i] == colour) return i / 320;
    }
    return -1;
}

int32_t CaptionRightEnd(const char* text, int32_t x) {
    int32_t pen = x;
    int32_t right = x - 1;
    for (const char* c = text; *c; ++c) {
        uint8_t code = static_cast<uint8_t>(*c);
        // Spaces move the pen but leave right alone, so text without any letters returns x - 1.
        if (GlyphWidths[code] > 0 && code != ' ') right = pen + GlyphWidths[code] - 1;
        pen += GlyphWidths[code] + 1;
    }
    return right;
}
