// The brush that paints the caption letters: strokes through a few design points, laid down by
// a flat-nibbed brush of a handful of bristles that press in, wobble and run dry towards the end
// of each stroke. Integer arithmetic throughout and a seeded generator, so every run paints the
// same letters.
#pragma once

#include <cstdint>
#include <vector>

// A design point: x and y in 0..100 across and down the letter's box.
struct DesignPoint {
    int x;
    int y;
};

struct Stroke {
    std::vector<DesignPoint> points;
    bool smooth;  // a curve through the points, or straight segments with sharp corners
};

struct LetterDesign {
    char letter;
    int width;   // ink columns
    int height;  // ink rows
    std::vector<Stroke> strokes;
    int brush = 0;  // brush radius in pixels scaled by 256; 0 for the one its size suggests
};

// The 26 letters in alphabetical order.
const std::vector<LetterDesign>& LetterDesigns();

// Supersampling of the brush canvas: a glyph pixel is kSub x kSub canvas cells.
constexpr int kSub = 4;

// A painted canvas of ink cells.
struct Canvas {
    int width;   // cells
    int height;  // cells
    std::vector<uint8_t> ink;
};

// Paints the letter with its stroke box (in glyph pixels, scaled by 256) at the given place and
// size.
Canvas PaintLetter(const LetterDesign& design, int box_x, int box_y, int box_w, int box_h,
                   int brush_radius);

// Reduces a canvas to glyph pixels of 0 or 255: a pixel is ink when enough of its cells are.
std::vector<uint8_t> ReduceCanvas(const Canvas& canvas, int pixel_width, int pixel_height);
