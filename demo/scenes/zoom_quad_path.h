// The path of scene 1's spinning picture: where its four corners stand t clock units after the
// spin began. Rows 0..200 turn and grow the picture about the middle of the screen; rows 200..240
// are all the upright full screen.
#pragma once

#include <cstdint>

// Screen corners of the picture's top-left, top-right, bottom-left and bottom-right.
struct ZoomQuadRow {
    int16_t x0, y0;
    int16_t x1, y1;
    int16_t x2, y2;
    int16_t x3, y3;
    friend bool operator==(const ZoomQuadRow&, const ZoomQuadRow&) = default;
};
static_assert(sizeof(ZoomQuadRow) == 16);

constexpr int kZoomQuadRows = 241;
extern const ZoomQuadRow ZoomQuadPath[kZoomQuadRows];
