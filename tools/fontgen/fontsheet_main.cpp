// fontsheet: writes a PNG sheet of the caption font as the program has it: every glyph enlarged
// on a grid with its ink box marked, and a few captions drawn by the caption renderer itself.
//
//   fontsheet SHEET.png
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "gfx/caption.h"
#include "gfx/random.h"
#include "shared/png_writer.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

struct Sheet {
    int width, height;
    std::vector<Rgb> pixels;
    void Set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = c;
    }
};

constexpr Rgb kPaper = {24, 22, 30};
constexpr Rgb kCell = {40, 38, 50};
constexpr Rgb kBox = {90, 60, 60};
constexpr Rgb kInk = {240, 232, 210};

// A glyph enlarged `scale` times, its 25 x 28 cell shaded and its ink box outlined.
void DrawGlyphCell(Sheet& s, int x0, int y0, int glyph, int scale) {
    const int width = glyph == 0 ? GlyphWidths[int{' '}] : GlyphWidths[int{'A'} + glyph - 1];
    int rows = 0;
    for (int r = 0; r < kGlyphRows; ++r)
        for (int c = 0; c < kGlyphColumns; ++c)
            if (CaptionFont[glyph * kGlyphBytes + r * kGlyphColumns + c]) rows = r + 1;
    for (int r = 0; r < kGlyphRows * scale; ++r)
        for (int c = 0; c < kGlyphColumns * scale; ++c) {
            const bool ink =
                CaptionFont[glyph * kGlyphBytes + (r / scale) * kGlyphColumns + c / scale];
            const bool edge = (c == width * scale || r == rows * scale) && c <= width * scale &&
                              r <= rows * scale;
            s.Set(x0 + c, y0 + r, ink ? kInk : edge ? kBox : kCell);
        }
}

bool WriteSheet(const char* path, const Sheet& s) {
    static_assert(sizeof(Rgb) == 3);
    std::string error;
    if (!WritePng(path, s.width, s.height, reinterpret_cast<const uint8_t*>(s.pixels.data()),
                  error)) {
        std::fprintf(stderr, "fontsheet: cannot write %s: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const ProgramUsage program = {
        "fontsheet",
        "usage: fontsheet SHEET.png\n"
        "draws every glyph of the caption font enlarged, and captions of the show, into SHEET.png\n"
        "  --help, --version\n"};
    std::vector<std::string> operands = ReadCommandLine(argc, argv, program, {}, nullptr);
    if (operands.size() != 1) UsageError(program, "wants one output file");
    const char* path = operands[0].c_str();
    constexpr int kScale = 4, kPerRow = 9, kGap = 8;
    constexpr int kCellW = kGlyphColumns * kScale + kGap, kCellH = kGlyphRows * kScale + kGap;
    // Lines of captions of the show; the longer ones are broken as the screen's width needs.
    const char* captions[] = {"BE CAREFUL",     "WHERE IS YOUR", "REALITY",
                              "DONT BE AFRAID", "ABCDEFGHIJKLM", "NOPQRSTUVWXYZ"};
    constexpr int kCaptionScale = 3, kCaptionRowH = 36;
    const int ncaptions = static_cast<int>(sizeof captions / sizeof captions[0]);
    Sheet s;
    s.width = kGap + kPerRow * kCellW;
    const int glyph_h = kGap + 3 * kCellH;
    s.height = glyph_h + ncaptions * kCaptionRowH * kCaptionScale + kGap;
    s.pixels.assign(static_cast<size_t>(s.width) * s.height, kPaper);
    for (int g = 0; g < kGlyphCount; ++g)
        DrawGlyphCell(s, kGap + (g % kPerRow) * kCellW, kGap + (g / kPerRow) * kCellH, g, kScale);

    // The captions go through the caption renderer into a 320-wide frame with margins, with the
    // letters dancing as they do in the show.
    std::vector<uint8_t> block(320 * (kCaptionRowH * ncaptions + 40));
    uint8_t* frame = block.data() + 320 * 20;
    CaptionColour = 1;
    for (int i = 0; i < ncaptions; ++i) {
        ShuffleCaptionJitter();
        DrawCaption(captions[i], 8, 4 + i * kCaptionRowH, frame);
    }
    for (int y = 0; y < kCaptionRowH * ncaptions; ++y)
        for (int x = 0; x < 320; ++x) {
            const Rgb c = frame[y * 320 + x] ? kInk : kCell;
            for (int dy = 0; dy < kCaptionScale; ++dy)
                for (int dx = 0; dx < kCaptionScale; ++dx)
                    s.Set(kGap + x * kCaptionScale + dx, glyph_h + y * kCaptionScale + dy, c);
        }
    if (!WriteSheet(path, s)) return 1;
    std::printf("fontsheet: wrote %s\n", path);
    return 0;
}
