/*
 * Turns a run of the show into one labelled picture. ParseSheetOptions fills the SheetOptions that
 * steer the later steps. CollectSheetFrames plays the show and copies screen memory and palette
 * out of the per-frame callback, so the frames outlive the run. ComposeSheet then converts them to
 * RGB, enlarges them, sets them in a grid and draws the labels, and WriteSheetPng hands the
 * finished image to the PNG writer.
 */
#include "sheet.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/vga.h"
#include "shared/png_writer.h"

const char kSheetUsage[] =
    "usage: morkanth-sheet OUT.png [--from U] [--to U] [--scenes A[-B]] [--every FRAMES]\n"
    "                              [--scale N] [--columns C] [--dir SHOWDIR]\n"
    "Plays the show on the virtual machine and writes a PNG contact sheet: one frame of every\n"
    "FRAMES (default 70, about a second of show time) whose clock lies in [U, U) and whose scene\n"
    "lies in A..B (1..11, 12 = the wait after the show; default all), each frame N times its\n"
    "320 x 200 size (default 1), C frames a row (default 8), labelled with scene, clock and\n"
    "frame number. The volumes are read from SHOWDIR (default the current directory).\n"
    "  --help, --version\n";

const ProgramUsage kSheetProgram = {"morkanth-sheet", kSheetUsage};

CommandLine ParseSheetOptions(int argc, char** argv, SheetOptions& options) {
    auto scenes = [&](const char* value) -> std::string {
        // "3-5" splits into "3" and "5"; a lone "3" has no dash, so both ends become 3 and one
        // scene is chosen. The messages of WholeNumber are only tested for being empty, since one
        // message for the whole range replaces them.
        const std::string range = value;
        const size_t dash = range.find('-');
        const std::string a = range.substr(0, dash);
        const std::string b = dash == std::string::npos ? a : range.substr(dash + 1);
        if (!WholeNumber("", a.c_str(), 1, 12, options.first_scene).empty() ||
            !WholeNumber("", b.c_str(), 1, 12, options.last_scene).empty() ||
            options.last_scene < options.first_scene) {
            return "--scenes takes a scene A or a range A-B within 1..12, not \"" + range + "\"";
        }
        return {};
    };
    CommandLine line =
        ParseCommandLine(argc, argv,
                         {{"from", true},
                          {"to", true},
                          {"every", true},
                          {"scale", true},
                          {"columns", true},
                          {"scenes", true},
                          {"dir", true}},
                         [&](std::string_view name, const char* value) -> std::string {
                             const std::string option = "--" + std::string(name);
                             if (name == "from")
                                 return WholeNumber(option, value, 0, INT32_MAX, options.from);
                             if (name == "to")
                                 return WholeNumber(option, value, 0, INT32_MAX, options.to);
                             if (name == "every")
                                 return WholeNumber(option, value, 1, 100000, options.every);
                             if (name == "scale")
                                 return WholeNumber(option, value, 1, 8, options.scale);
                             if (name == "columns")
                                 return WholeNumber(option, value, 1, 100000, options.columns);
                             if (name == "scenes") return scenes(value);
                             // The branches above return for each of the other names in the list,
                             // so only "dir" gets here. A new option needs its own branch before
                             // this line, or its value would land in the directory.
                             options.dir = value;
                             return {};
                         });
    // Returns before the operands are checked, so --help and --version work without an output
    // file.
    if (!line.error.empty() || line.help || line.version) return line;
    if (line.operands.size() > 1) {
        line.error = "more than one output file: " + line.operands[0] + " and " + line.operands[1];
    } else if (line.operands.empty()) {
        // The range is compared after the whole command line is read, so --from and --to may come
        // in either order. Equal ends count as empty because the upper end is excluded.
        line.error = "no output file named";
    } else if (options.to <= options.from) {
        line.error = "the clock range --from " + std::to_string(options.from) + " --to " +
                     std::to_string(options.to) + " is empty";
    } else {
        options.out = line.operands[0];
    }
    return line;
}

bool SheetWants(const SheetOptions& options, int scene, int32_t clock) {
    return scene >= options.first_scene && scene <= options.last_scene && clock >= options.from &&
           clock < options.to;
}

std::vector<SheetFrame> CollectSheetFrames(const SheetOptions& options, VirtualResult& result) {
    std::vector<SheetFrame> frames;
    // Counts the frames inside the range, not the frames of the whole show. With every = 70 the
    // candidates 0, 70, 140 are kept, so the first frame in range is always on the sheet.
    uint64_t candidates = 0;
    VirtualConfig config;
    config.file_dir = options.dir;
    // The viewer's Esc one second after the show; earlier when the range ends before that.
    config.esc_after_show = kTicksPerSecond;
    // The callbacks hold references to locals of this function, which is sound because they are
    // used during RunVirtualDemo below.
    config.on_scene = [&](int scene, int64_t) {
        if (scene > options.last_scene) VirtualSetEsc(true);
    };
    config.on_frame = [&](const VirtualFrame& frame) {
        // The clock can end the run only once a scene from 1 up is playing. The test stands before
        // the filter because a frame at or past the end is not wanted and would return before
        // reaching it.
        if (frame.scene >= 1 && frame.clock >= options.to) VirtualSetEsc(true);
        if (!SheetWants(options, frame.scene, frame.clock)) return;
        if (candidates++ % static_cast<uint64_t>(options.every) != 0) return;
        SheetFrame& kept = frames.emplace_back();
        // Both sizes come from the arrays in SheetFrame, 64000 and 768 bytes, so each kept frame
        // costs about 65 KB.
        std::memcpy(kept.memory, frame.memory, sizeof kept.memory);
        std::memcpy(kept.dac, frame.dac, sizeof kept.dac);
        kept.index = frame.index;
        kept.clock = frame.clock;
        kept.scene = frame.scene;
    };
    result = RunVirtualDemo(config);
    return frames;
}

namespace {

// A 3 x 5 font for the labels: digits and the few capitals the labels use, one row of three
// bits a byte, top row first.
struct LabelGlyph {
    char c;
    uint8_t rows[5];
};
// Holds the digits and the letters of SCENE, CLOCK and FRAME. A label with another letter shows a
// gap there until its glyph is added.
const LabelGlyph kLabelFont[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'C', {7, 4, 4, 4, 7}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {7, 5, 5, 5, 7}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {7, 4, 7, 1, 7}}, {'-', {0, 0, 7, 0, 0}},
};

const uint8_t* LabelRows(char c) {
    for (const LabelGlyph& g : kLabelFont) {
        if (g.c == c) return g.rows;
    }
    return nullptr;  // drawn as a space
}

// Drops pixels outside the image, so a label that runs past the edge is cut off instead of writing
// beyond the buffer.
void PutPixel(SheetImage& image, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

// Draws each set bit as a block of size x size pixels. A character advances 4 * size: three
// columns of glyph and one blank.
void DrawLabel(SheetImage& image, int x, int y, int size, const std::string& text) {
    for (char c : text) {
        if (const uint8_t* rows = LabelRows(c)) {
            for (int ry = 0; ry < 5; ++ry) {
                for (int rx = 0; rx < 3; ++rx) {
                    // Bit 4 is the left column, 2 the middle and 1 the right: a row of 6 paints
                    // the left two.
                    if (!(rows[ry] & (4 >> rx))) continue;
                    for (int dy = 0; dy < size; ++dy) {
                        for (int dx = 0; dx < size; ++dx) {
                            PutPixel(image, x + rx * size + dx, y + ry * size + dy, 230, 230, 230);
                        }
                    }
                }
            }
        }
        x += 4 * size;
    }
}

constexpr int kGap = 4;

}  // namespace

// Places frames left to right, then down. Ten frames at scale 1 in 8 columns give 2 rows and an
// image of 4 + 8 * 324 = 2596 by 4 + 2 * 218 = 440 pixels. The column count must be at least 1, as
// it is a divisor.
SheetImage ComposeSheet(const std::vector<SheetFrame>& frames, int scale, int columns) {
    const int count = static_cast<int>(frames.size());
    // Fewer frames than columns narrow the sheet, so no empty cells are left on the right of a
    // single row.
    const int cols = count < columns ? count : columns;
    const int rows = (count + columns - 1) / columns;
    const int glyph = 2 * scale;
    const int cell_w = 320 * scale;
    // The label strip is seven glyph pixels high: five for the letters and one of margin above and
    // below.
    const int cell_h = 200 * scale + 7 * glyph;
    SheetImage image;
    image.width = kGap + cols * (cell_w + kGap);
    image.height = kGap + rows * (cell_h + kGap);
    image.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 40);
    // One 320 x 200 RGB picture, reused for each frame in turn.
    std::vector<uint8_t> rgb(64000 * 3);
    for (int i = 0; i < count; ++i) {
        const SheetFrame& f = frames[i];
        const int left = kGap + (i % columns) * (cell_w + kGap);
        const int top = kGap + (i / columns) * (cell_h + kGap);
        VgaToRgb(f.memory, f.dac, rgb.data());
        for (int y = 0; y < 200 * scale; ++y) {
            uint8_t* row = &image.rgb[(static_cast<size_t>(top + y) * image.width + left) * 3];
            // Integer division repeats each source row and pixel scale times, which keeps the
            // pixels sharp: at scale 2, rows 0 and 1 both come from source row 0.
            const uint8_t* src = &rgb[static_cast<size_t>(y / scale) * 320 * 3];
            for (int x = 0; x < 320 * scale; ++x)
                std::memcpy(row + x * 3, src + (x / scale) * 3, 3);
        }
        const std::string label = "SCENE " + std::to_string(f.scene) + "  CLOCK " +
                                  std::to_string(f.clock) + "  FRAME " + std::to_string(f.index);
        DrawLabel(image, left + glyph, top + 200 * scale + glyph, glyph, label);
    }
    return image;
}

bool WriteSheetPng(const std::string& path, const SheetImage& image, std::string& error) {
    return WritePng(path, image.width, image.height, image.rgb.data(), error);
}
