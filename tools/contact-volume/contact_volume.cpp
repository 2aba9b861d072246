// contact-volume [--entries N,N,...] [--scale K] [VOLUME] OUT.png: draws every entry of the main
// volume (or the listed ones) on one sheet, pictures through the palette the show gives them,
// palettes as 16 x 16 swatches, the flight path as a plan seen from above, each tile labelled
// with its entry number; --scale K enlarges the whole sheet K times.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "runtime/volume_directory.h"
#include "shared/png_writer.h"

namespace {

// The palette entry through which each picture entry is shown (0: not a picture).
constexpr int kPaletteOf[kMainVolumeEntries + 1] = {0,  2,  0,  2,  0,  6,  0,  0,  7,  7, 7,  7,
                                                    30, 21, 21, 21, 21, 21, 21, 21, 21, 0, 21, 24,
                                                    0,  24, 0,  30, 30, 30, 0,  33, 33, 0};

// The label strip is 14 rows high, which leaves 4 rows free below the 10 of a glyph drawn at
// double size.
constexpr int kTileW = 320, kTileH = 200, kLabelH = 14, kGap = 8, kColumns = 6;

struct Sheet {
    int w, h;
    std::vector<uint8_t> rgb;
    // Ignores points outside the sheet, so the drawing code below needs no clipping of its own at
    // the edges.
    void Put(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    }
};

// 3 x 5 glyphs for the labels, one string of 15 cells per character.
const char* Glyph(char c) {
    // Covers the digits and the "x" and "p" of the picture labels. Other characters, the space
    // among them, come out blank but still take up their width.
    switch (c) {
        case '0':
            return "###"
                   "#.#"
                   "#.#"
                   "#.#"
                   "###";
        case '1':
            return ".#."
                   "##."
                   ".#."
                   ".#."
                   "###";
        case '2':
            return "###"
                   "..#"
                   "###"
                   "#.."
                   "###";
        case '3':
            return "###"
                   "..#"
                   ".##"
                   "..#"
                   "###";
        case '4':
            return "#.#"
                   "#.#"
                   "###"
                   "..#"
                   "..#";
        case '5':
            return "###"
                   "#.."
                   "###"
                   "..#"
                   "###";
        case '6':
            return "###"
                   "#.."
                   "###"
                   "#.#"
                   "###";
        case '7':
            return "###"
                   "..#"
                   ".#."
                   ".#."
                   ".#.";
        case '8':
            return "###"
                   "#.#"
                   "###"
                   "#.#"
                   "###";
        case '9':
            return "###"
                   "#.#"
                   "###"
                   "..#"
                   "###";
        case 'x':
            return "..."
                   "#.#"
                   ".#."
                   "#.#"
                   "...";
        case 'p':
            return "##."
                   "#.#"
                   "##."
                   "#.."
                   "#..";
        default:
            return "..."
                   "..."
                   "..."
                   "..."
                   "...";
    }
}

// Draws each cell as 2 x 2 pixels, so a glyph is 6 wide and 10 high, and the step of 8 leaves 2
// blank columns between characters.
void Label(Sheet& s, int x, int y, const std::string& text) {
    for (char c : text) {
        const char* g = Glyph(c);
        for (int r = 0; r < 5; ++r) {
            for (int k = 0; k < 3; ++k) {
                if (g[r * 3 + k] != '#') continue;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx)
                        s.Put(x + k * 2 + dx, y + r * 2 + dy, 220, 220, 220);
                }
            }
        }
        x += 8;
    }
}

// Spreads a 6-bit colour level over 8 bits by repeating its top bits at the bottom: 63 becomes 252
// + 3 = 255, 32 becomes 128 + 2 = 130, and 0 stays 0. The input must lie in 0..63, since higher
// bits are lost in the cast.
uint8_t Widen(uint8_t v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

bool WriteSheet(const char* path, const Sheet& s) {
    std::string error;
    if (!WritePng(path, s.w, s.h, s.rgb.data(), error)) {
        std::fprintf(stderr, "contact-volume: cannot write %s: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

}  // namespace

const ProgramUsage kProgram = {
    "contact-volume",
    "usage: contact-volume [--entries N,N,...] [--scale K] [VOLUME] OUT.png\n"
    "draws the entries of VOLUME (default morkanth.vol) on one PNG sheet, K times their size\n"
    "(1 to 8, default 1)\n"
    "  --help, --version\n"};

int main(int argc, char** argv) {
    std::vector<int> chosen;
    int scale = 1;
    std::vector<std::string> operands = ReadCommandLine(
        argc, argv, kProgram, {{"entries", true}, {"scale", true}},
        [&](std::string_view name, const char* value) -> std::string {
            if (name == "scale") return WholeNumber("--scale", value, 1, 8, scale);
            std::string list = value;
            // Walks the comma-separated list. For "5,12" the first item ends at 1, the second at
            // 4, the length of the text, and p = 5 then ends the loop. The test is <= so that the
            // empty item after a trailing comma is also put to WholeNumber instead of being
            // skipped.
            for (size_t p = 0; p <= list.size();) {
                size_t q = std::min(list.find(',', p), list.size());
                std::string item = list.substr(p, q - p);
                int n = 0;
                if (!WholeNumber("", item.c_str(), 1, kMainVolumeEntries, n).empty()) {
                    return "--entries: no entry " + item + " in the main volume (1 to " +
                           std::to_string(kMainVolumeEntries) + ")";
                }
                // Entries keep the order in which they were typed, and a repeated number gets a
                // tile each time. A second --entries adds to the first.
                chosen.push_back(n);
                p = q + 1;
            }
            return {};
        });
    if (operands.empty() || operands.size() > 2) UsageError(kProgram, "wants [VOLUME] OUT.png");
    if (chosen.empty()) {
        for (int n = 1; n <= kMainVolumeEntries; ++n) chosen.push_back(n);
    }
    // These pointers refer to the strings in operands, which must stay unchanged until the sheet
    // is written.
    std::vector<const char*> paths;
    for (const std::string& operand : operands) paths.push_back(operand.c_str());
    // With a single operand that operand is the output, and the volume is looked for in the
    // current directory.
    const char* volume_path = paths.size() == 2 ? paths[0] : "morkanth.vol";
    const char* out_path = paths.back();
    FILE* f = std::fopen(volume_path, "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "contact-volume: cannot open %s: %s\n", volume_path,
                     std::strerror(errno));
        return 1;
    }
    std::vector<uint8_t> volume;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        volume.insert(volume.end(), chunk, chunk + got);
    std::fclose(f);
    const uint32_t length = VolumeLength(MainVolumeDirectory, kMainVolumeEntries);
    // The entries are read below at the offsets of the directory, without further bounds checks. A
    // file of another length must therefore be turned away here.
    if (volume.size() != length) {
        std::fprintf(stderr, "contact-volume: %s is %zu bytes, the main volume is %u\n",
                     volume_path, volume.size(), length);
        return 1;
    }
    // Entry numbers start at 1, the directory array at 0. The result points into volume, which
    // must not grow from here on.
    auto entry = [&](int n) { return &volume[MainVolumeDirectory[n - 1].offset]; };

    const int count = static_cast<int>(chosen.size());
    // The list is never empty here, so columns is at least 1 and can be a divisor. Eight entries
    // give 6 columns and (8 + 5) / 6 = 2 rows.
    const int columns = std::min(count, kColumns), rows = (count + columns - 1) / columns;
    // Each tile brings one gap with it and the extra gap closes the far edge: 8 entries make a
    // sheet of 6 * 328 + 8 = 1976 by 2 * 222 + 8 = 452 pixels.
    Sheet s{columns * (kTileW + kGap) + kGap, rows * (kTileH + kLabelH + kGap) + kGap, {}};
    s.rgb.assign(static_cast<size_t>(s.w) * s.h * 3, 24);
    for (int k = 0; k < count; ++k) {
        const int n = chosen[k];
        int tx = kGap + (k % columns) * (kTileW + kGap);
        int ty = kGap + (k / columns) * (kTileH + kLabelH + kGap);
        const uint8_t* e = entry(n);
        const uint32_t size = MainVolumeDirectory[n - 1].size;
        std::string label = std::to_string(n);
        // 768 bytes are 256 colours of three components, and the size alone marks a palette.
        // Colour 35 lands in column 3, row 2 of the swatches, 36 pixels right and 24 down; the
        // whole block is 192 pixels square and fits the tile.
        if (size == 768) {
            for (int i = 0; i < 256; ++i) {
                for (int y = 0; y < 12; ++y) {
                    for (int x = 0; x < 12; ++x) {
                        s.Put(tx + (i % 16) * 12 + x, ty + kLabelH + (i / 16) * 12 + y,
                              Widen(e[3 * i]), Widen(e[3 * i + 1]), Widen(e[3 * i + 2]));
                    }
                }
            }
        } else if (kPaletteOf[n] != 0) {
            // A picture starts with its width and height, 16 bits each, low byte first: the bytes
            // 64, 1 give 64 + 256 = 320.
            int w = e[0] | e[1] << 8, h = e[2] | e[3] << 8;
            const uint8_t* pal = entry(kPaletteOf[n]);
            label += " " + std::to_string(w) + "x" + std::to_string(h) + " p" +
                     std::to_string(kPaletteOf[n]);
            // Pixels are read only when header and size agree, 64004 bytes for 320 x 200, which
            // keeps the reads inside the entry. A picture larger than the tile is cropped to its
            // upper left part.
            if (static_cast<uint32_t>(w) * h + 4 == size) {
                for (int y = 0; y < h && y < kTileH; ++y) {
                    for (int x = 0; x < w && x < kTileW; ++x) {
                        uint8_t i = e[4 + y * w + x];
                        // Colour 0 counts as see-through only in pictures of fewer than 64000
                        // pixels, entry 1 excepted. Elsewhere it is drawn in its palette colour.
                        if (i == 0 && w * h < 64000 && n != 1) {
                            // Squares of 8 x 8 pixels in two greys: x = 0, y = 0 gives 40, and x =
                            // 8, y = 0 gives 56.
                            uint8_t check = ((x >> 3) + (y >> 3)) & 1 ? 56 : 40;  // transparent
                            s.Put(tx + x, ty + kLabelH + y, check, check, check);
                        } else {
                            s.Put(tx + x, ty + kLabelH + y, Widen(pal[3 * i]),
                                  Widen(pal[3 * i + 1]), Widen(pal[3 * i + 2]));
                        }
                    }
                }
            } else {
                label += " x";  // a header that does not match the entry's size
            }
        } else {
            // A pose path: six signed 16-bit values a record; plot x against z from above.
            int records = static_cast<int>(size / 12);
            // The limits start at the opposite ends of the 16-bit range, so the first record
            // replaces all four.
            int minx = 32767, maxx = -32768, minz = 32767, maxz = -32768;
            auto value = [&](int r, int k) {
                // The cast brings back the sign: the bytes 255, 255 join to 65535 and become -1.
                return static_cast<int16_t>(e[r * 12 + k * 2] | e[r * 12 + k * 2 + 1] << 8);
            };
            for (int r = 0; r < records; ++r) {
                minx = std::min<int>(minx, value(r, 0)), maxx = std::max<int>(maxx, value(r, 0));
                minz = std::min<int>(minz, value(r, 2)), maxz = std::max<int>(maxz, value(r, 2));
            }
            for (int r = 0; r < records; ++r) {
                // Maps the extent of the path onto 0..199. With x from -100 to 300, the value 100
                // gives 200 * 199 / 400 = 99. Each axis is stretched on its own, so the plan does
                // not keep the proportions of the path. The max with 1 avoids a division by zero
                // when the path never moves along an axis.
                int x = (value(r, 0) - minx) * (kTileH - 1) / std::max(1, maxx - minx);
                int z = (value(r, 2) - minz) * (kTileH - 1) / std::max(1, maxz - minz);
                // Larger z lies higher in the tile. Green rises with the record number, so the
                // path runs from red at its start to yellow at its end.
                s.Put(tx + x, ty + kLabelH + kTileH - 1 - z, 255,
                      static_cast<uint8_t>(r * 255 / records), 64);
            }
        }
        // Comes after the branches because they add size, palette or a mark to the text.
        Label(s, tx, ty, label);
    }
    // Enlarges the finished sheet, labels included, so the layout above works in unscaled pixels
    // throughout. At scale 3 the columns 0 to 2 all repeat column 0.
    if (scale > 1) {
        Sheet big{s.w * scale, s.h * scale, {}};
        big.rgb.resize(static_cast<size_t>(big.w) * big.h * 3);
        for (int y = 0; y < big.h; ++y) {
            for (int x = 0; x < big.w; ++x) {
                const uint8_t* p = &s.rgb[(static_cast<size_t>(y / scale) * s.w + x / scale) * 3];
                big.Put(x, y, p[0], p[1], p[2]);
            }
        }
        s = std::move(big);
    }
    if (!WriteSheet(out_path, s)) return 1;
    std::printf("contact-volume: wrote %s\n", out_path);
    return 0;
}
