#include "gfx/gouraud.h"

GouraudVertex GouraudVertices[3];

// Not built yet.
void DrawGouraudTriangle(uint8_t*) {}
void DrawGouraudSpan(uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
