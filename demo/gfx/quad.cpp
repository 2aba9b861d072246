#include "gfx/quad.h"

const uint32_t RowOffsets[200] = {};
QuadCorner QuadCorners[4];
TexOrigin QuadTexOrigin;
TexEdgeTableRecord TexEdgeTable;

// Not built yet.
void DrawTexturedQuad(const uint8_t*, uint8_t*) {}
void DrawTexturedTriangle(const TexVertex&, const TexVertex&, const TexVertex&, const uint8_t*,
                          uint8_t*) {}
