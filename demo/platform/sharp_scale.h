// How the 320 x 200 picture is laid into a window of any size so that every source pixel looks
// the same size: each window pixel takes the source pixels under it in proportion to the area
// each covers. A window pixel on the edge between two source pixels mixes the two; every other
// window pixel is one source pixel. Scaling up, that is an integer pre-scale followed by a linear
// step for what remains, and every source row and column gets the same total light.
#pragma once

#include <cstdint>
#include <vector>

// How the picture fills the window: sharp (the largest 4:3 rectangle, mixed edges), or whole
// multiples only (each source pixel exactly a x b window pixels, black borders around).
enum class ScaleMode { kSharp, kInteger };

struct PictureRect {
    int x, y, w, h;
};

// Where the picture goes in a window of w x h pixels.
PictureRect FitPicture(int w, int h, ScaleMode mode);

// One window row (or column): source pixel first with weight/256, the next one with the rest.
struct ScaleTap {
    uint16_t first;
    uint16_t weight;  // 1..256
};

// The taps for target window pixels showing source pixels along one axis.
void BuildScaleTaps(int source, int target, std::vector<ScaleTap>& taps);

// Mixes two pixels of four 8-bit channels, a with weight/256 and b with the rest. Mixed as the
// stored values, an edge pixel looks too dark; mixed as light, it adds too much to the values.
// Mixing at a gamma of 1.5, between the two, keeps both the values and the light that each
// source pixel gives within a few percent of its share.
uint32_t MixPixels(uint32_t a, uint32_t b, uint32_t weight);

// Scales one row of 320 pixels to taps.size() pixels.
void ScaleRow(const uint32_t* in, const std::vector<ScaleTap>& taps, uint32_t* out);

// Each of the 320 pixels of in `factor` times over (at least 1): ScaleRow for a width that is a
// whole multiple of the picture's, without a tap for each window pixel.
void WidenRow(const uint32_t* in, int factor, uint32_t* out);

// Whether every tap is one whole source pixel, as along an axis that is a whole multiple of the
// picture's.
bool TapsAreWhole(const std::vector<ScaleTap>& taps);

// A palette made ready for MixIndexRows: each colour's four channels raised to 1.5 as
// MixPixels raises them, two to a 64-bit word 32 bits apart, so that one multiplication weighs
// two channels; and each colour mixed with itself, which is the same at every weight.
struct MixPalette {
    uint64_t even[256];  // channels 0 and 2 (bits 0..7 and 16..23 of the pixel)
    uint64_t odd[256];   // channels 1 and 3
    uint32_t self[256];
};
void PrepareMixPalette(const uint32_t* colour, MixPalette& palette);

// The 320 pixels of source rows a and b (palette indices) mixed, a with weight/256 (1..255), as
// MixPixels mixes the palette's pixels. Where the columns' taps are whole, these scaled across
// give the window row that mixing the two rows scaled would, with one mix for each source column
// instead of each window column, and none where both rows hold the same index.
void MixIndexRows(const uint8_t* a, const uint8_t* b, uint32_t weight, const MixPalette& palette,
                  uint32_t* out);

// The taps of a row as runs of equal taps, in the window's order: a source column shown whole
// over `count` window columns, or the mix of a column and the next on the edge between them.
struct TapRun {
    uint16_t first, weight;  // as in ScaleTap
    uint16_t at, count;      // the window column the run starts on, and how many it covers
};
void BuildTapRuns(const std::vector<ScaleTap>& taps, std::vector<TapRun>& runs);

// ScaleRow on the row of 320 palette indices `in` in the palette's colours (colour[], from which
// palette was made), width = the taps' count: each run is made once, with no mix on an edge
// between two source pixels of one index.
void ScaleIndexRow(const uint8_t* in, const std::vector<TapRun>& runs, int width,
                   const uint32_t* colour, const MixPalette& palette, uint32_t* out);

// MixPixels on each window pixel of scaled_a and scaled_b, the rows of palette indices a and b
// scaled across by ScaleIndexRow with runs, a with weight/256 (1..255), once for each run. A
// source column shown whole is mixed from the two indices; only the edges between columns are
// mixed from the scaled rows.
void MixScaledRows(const uint8_t* a, const uint8_t* b, const uint32_t* scaled_a,
                   const uint32_t* scaled_b, const std::vector<TapRun>& runs, int width,
                   uint32_t weight, const MixPalette& palette, uint32_t* out);

// Scales a whole 320 x 200 picture into a w x h block of pixels (pitch in pixels): a picture
// for a file, not for every frame.
void ScalePicture(const uint32_t* picture, int w, int h, uint32_t* out, int pitch);
