// The Gouraud triangle rasteriser: fills a triangle of a 320 x 200 byte image with a value
// interpolated linearly between its corners, in 16.16 fixed point.
#pragma once

#include <cstdint>

struct GouraudVertex {
    int32_t x;      // column, whole pixels
    int32_t y;      // row, whole pixels
    uint8_t value;  // the byte interpolated
};

// The next triangle's corners; the caller fills all three before every call, and the routine
// sorts them by row in place.
extern GouraudVertex GouraudVertices[3];

void DrawGouraudTriangle(uint8_t* target);

// Fills row `row` of target from x1 to x2, both ends included, with values from c1 to c2 (whole
// numbers); columns outside 0..319 are clipped.
void DrawGouraudSpan(uint8_t* target, int32_t row, int32_t x1, int32_t x2, int32_t c1, int32_t c2);
