// fontgen: paints the caption font and writes it as constant data of the program.
//
//   fontgen demo/gfx/caption_font.cpp           write the font source
//   fontgen --check demo/gfx/caption_font.cpp   exit 1 when the file differs from what it paints
//
// Every letter is painted by the brush (brush.cpp) from its strokes (letters.cpp) and then fitted
// so that its ink covers exactly its width and its rows, from column 0 and row 0.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "brush.h"
#include "common/command_line.h"
#include "shared/generated_source.h"

namespace {

constexpr int kRows = 28, kColumns = 25, kGlyphBytes = kRows * kColumns;
constexpr int kCanvasPixels = 40;

struct Fitted {
    std::vector<uint8_t> mask;  // 28 x 25
    bool ok;
};

struct InkBox {
    int x0, y0, x1, y1;  // inclusive; x0 > x1 when there is no ink
};

InkBox BoxOf(const std::vector<uint8_t>& pixels) {
    InkBox b{kCanvasPixels, kCanvasPixels, -1, -1};
    for (int y = 0; y < kCanvasPixels; ++y)
        for (int x = 0; x < kCanvasPixels; ++x)
            if (pixels[y * kCanvasPixels + x] != 0) {
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            }
    return b;
}

std::vector<uint8_t> Paint(const LetterDesign& d, int w, int h, int radius) {
    return ReduceCanvas(PaintLetter(d, 7 * 256, 6 * 256, w, h, radius), kCanvasPixels,
                        kCanvasPixels);
}

// Finds the stroke box (in pixels scaled by 256) whose ink spans exactly the letter's width and
// rows: first across with the height fixed, then down, until both hold.
Fitted Fit(const LetterDesign& d) {
    // A finer brush for the narrow and the short letters, so their counters stay open.
    const int radius = d.brush != 0 ? d.brush : d.width <= 12 || d.height <= 13 ? 320 : 430;
    int w = d.width * 256 - 2 * radius, h = d.height * 256 - 2 * radius;
    for (int round = 0; round < 4; ++round) {
        bool changed = false;
        for (int axis = 0; axis < 2; ++axis) {
            int& size = axis == 0 ? w : h;
            const int want = axis == 0 ? d.width : d.height;
            const int start = size;
            for (int k = 0; k < 160; ++k) {
                // 0, +1, -1, +2, -2, ... steps of 1/16 pixel around the present size.
                const int step = (k + 1) / 2 * (k % 2 ? 16 : -16);
                size = start + step;
                if (size < 256) continue;
                const InkBox b = BoxOf(Paint(d, w, h, radius));
                const int got = axis == 0 ? b.x1 - b.x0 + 1 : b.y1 - b.y0 + 1;
                if (got == want) break;
            }
            changed |= size != start;
        }
        if (!changed) break;
    }
    const std::vector<uint8_t> pixels = Paint(d, w, h, radius);
    const InkBox b = BoxOf(pixels);
    Fitted f{std::vector<uint8_t>(kGlyphBytes), false};
    f.ok = b.x1 - b.x0 + 1 == d.width && b.y1 - b.y0 + 1 == d.height;
    for (int y = b.y0; y <= b.y1 && y - b.y0 < kRows; ++y)
        for (int x = b.x0; x <= b.x1 && x - b.x0 < kColumns; ++x)
            f.mask[(y - b.y0) * kColumns + x - b.x0] = pixels[y * kCanvasPixels + x];
    return f;
}

std::string FontSource(bool& ok) {
    std::ostringstream s;
    s << "// The caption font: the space and the 26 capitals as masks of 28 rows of 25 bytes\n"
         "// (X = 255, ink; o = 0, transparent), with the mask offset and the ink width of every\n"
         "// character code.\n"
         "//\n"
         "// Made by tools/fontgen, which paints the letters with its brush; do not edit by hand.\n"
         "// To remake it after changing the brush or the letters:\n"
         "//     build/tools/fontgen/fontgen demo/gfx/caption_font.cpp\n"
         "// and to look at it:\n"
         "//     build/tools/fontgen/fontsheet font.png\n"
         "#include \"gfx/caption.h\"\n\n"
         "// clang-format off\n"
         "#define X 255\n"
         "#define o 0\n\n"
         "const uint8_t CaptionFont[kGlyphCount * kGlyphBytes] = {\n";
    std::vector<std::vector<uint8_t>> masks(1, std::vector<uint8_t>(kGlyphBytes));
    for (const LetterDesign& d : LetterDesigns()) {
        Fitted f = Fit(d);
        if (!f.ok) {
            std::fprintf(stderr, "fontgen: letter %c cannot be fitted to %d x %d\n", d.letter,
                         d.width, d.height);
            ok = false;
        }
        masks.push_back(f.mask);
    }
    for (size_t g = 0; g < masks.size(); ++g) {
        s << "    // "
          << (g == 0 ? std::string("space") : std::string(1, static_cast<char>('A' + g - 1)))
          << "\n";
        for (int r = 0; r < kRows; ++r) {
            s << "    ";
            for (int c = 0; c < kColumns; ++c) s << (masks[g][r * kColumns + c] ? "X," : "o,");
            s << "\n";
        }
    }
    s << "};\n\n#undef X\n#undef o\n\n";
    s << "const uint16_t GlyphOffsets[256] = {\n";
    for (int code = 0; code < 256; ++code) {
        const int offset = code >= 'A' && code <= 'Z' ? (code - 64) * kGlyphBytes : 0;
        s << (code % 16 == 0 ? "    " : " ") << offset << ",";
        if (code % 16 == 15) s << "\n";
    }
    s << "};\n\nconst uint8_t GlyphWidths[256] = {\n";
    for (int code = 0; code < 256; ++code) {
        int width = 0;
        if (code == ' ') width = 14;
        if (code >= 'A' && code <= 'Z') width = LetterDesigns()[code - 'A'].width;
        s << (code % 16 == 0 ? "    " : " ") << width << ",";
        if (code % 16 == 15) s << "\n";
    }
    s << "};\n// clang-format on\n";
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    const ProgramUsage program = {
        "fontgen",
        "usage: fontgen [--check] FONT.cpp\n"
        "paints the caption font and writes it as C++ source into FONT.cpp; with --check it\n"
        "writes nothing and fails when FONT.cpp is not what it paints\n"
        "  --help, --version\n"};
    bool check = false;
    const std::string path = ReadGeneratorCommandLine(argc, argv, program, check);
    bool ok = true;
    const std::string source = FontSource(ok);
    if (!ok) return 1;
    return WriteOrCheckSource("fontgen", path, source, check);
}
