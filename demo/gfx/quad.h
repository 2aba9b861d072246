// The textured quad mapper: an affine map of a rectangle of a 256 x 256 texture page onto four
// screen corners, drawn as two triangles with the packed carry stepping of the old inner loop.
#pragma once

#include <cstdint>

// y * 320 for each row: the first byte of a row without a multiplication.
extern const uint32_t RowOffsets[200];

struct QuadCorner {
    int32_t x;
    int32_t y;
};
// Screen corners of the texel rectangle's top-left, top-right, bottom-left and bottom-right, in
// that (Z) order.
extern QuadCorner QuadCorners[4];

struct TexOrigin {
    int32_t u;
    int32_t v;
};
// The rectangle's top-left texel; its size is TextureExtent.
extern TexOrigin QuadTexOrigin;

constexpr int32_t kTexRowEmpty = 16000;  // a first-x that marks a row without crossings
constexpr int32_t TexClipTop = 0;
constexpr int32_t TexClipBottom = 199;

// Two edge crossings per screen row, x, u and v in 16.16.
struct TexEdgeTableRecord {
    int32_t first_x[200];
    int32_t second_x[200];
    int32_t first_u[200];
    int32_t first_v[200];
    int32_t second_u[200];
    int32_t second_v[200];
};
extern TexEdgeTableRecord TexEdgeTable;

// A triangle corner: screen x, y and texel u, v, all whole numbers.
struct TexVertex {
    int32_t x;
    int32_t y;
    int32_t u;
    int32_t v;
};

// Draws triangle (0, 1, 2) and then (1, 2, 3) of QuadCorners with the texel rectangle at
// QuadTexOrigin of size TextureExtent.
void DrawTexturedQuad(const uint8_t* page, uint8_t* target);

void DrawTexturedTriangle(const TexVertex& a, const TexVertex& b, const TexVertex& c,
                          const uint8_t* page, uint8_t* target);
