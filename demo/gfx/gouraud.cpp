#include "gfx/gouraud.h"

#include <utility>

#include "gfx/fixed.h"
#include "gfx/quad.h"

GouraudVertex GouraudVertices[3];

namespace {

// Exchanges whole corners when `a` is not strictly above `b`, so corners on one row swap too:
// that decides which of them counts as the middle corner.
void OrderByRow(GouraudVertex& a, GouraudVertex& b) {
    if (!(a.y < b.y)) std::swap(a, b);
}

void OrderByColumn(GouraudVertex& a, GouraudVertex& b) {
    if (!(a.x < b.x)) {
        std::swap(a.x, b.x);
        std::swap(a.value, b.value);
    }
}

// Per-row step of a 16.16 quantity along an edge of `height` rows; 0 on a flat edge.
int32_t EdgeStep(int32_t difference, int32_t height) {
    return height == 0 ? 0 : DivTrunc(ToFixed(difference), height);
}

}  // namespace

void DrawGouraudSpan(uint8_t* target, int32_t row, int32_t x1, int32_t x2, int32_t c1, int32_t c2) {
    uint8_t* line = target + RowOffsets[row];
    if (x1 == x2) {
        if (x1 >= 0 && x1 <= 319) line[x1] = static_cast<uint8_t>(c1);
        return;
    }
    // Afterwards x1 is the right end and x2 the left end.
    if (!(x2 < x1)) {
        std::swap(x1, x2);
        std::swap(c1, c2);
    }
    if (x1 < 0 || x2 > 319) return;
    const int32_t n = x1 - x2;
    const int32_t dc = DivTrunc(ToFixed(WrapSub(c1, c2)), n);
    int32_t c = ToFixed(c2);
    // Columns left of the image are stepped over in one go: k steps of dc, modulo 2^32.
    int32_t x = x2;
    if (x < 0) {
        c = WrapAdd(c, WrapMul(dc, -x));
        x = 0;
    }
    const int32_t end = x1 < 319 ? x1 : 319;
    for (; x <= end; ++x) {
        line[x] = static_cast<uint8_t>(c >> 16);
        c = WrapAdd(c, dc);
    }
}

void DrawGouraudTriangle(uint8_t* target) {
    GouraudVertex* v = GouraudVertices;
    OrderByRow(v[0], v[1]);
    OrderByRow(v[0], v[2]);
    OrderByRow(v[1], v[2]);
    const int32_t y0 = v[0].y, y1 = v[1].y, y2 = v[2].y;
    if (y0 > 199 || y2 < 0) return;

    if (y0 == y2) {
        // All three on one row: the span runs from the rightmost corner to the leftmost, and the
        // middle corner's value plays no part.
        OrderByColumn(v[0], v[1]);
        OrderByColumn(v[0], v[2]);
        OrderByColumn(v[1], v[2]);
        DrawGouraudSpan(target, y0, v[2].x, v[0].x, v[2].value, v[0].value);
        return;
    }

    const int32_t x0 = v[0].x, x1 = v[1].x, x2 = v[2].x;
    const int32_t c0 = v[0].value, c1 = v[1].value, c2 = v[2].value;
    const int32_t dxA = EdgeStep(x1 - x0, y1 - y0), dcA = EdgeStep(c1 - c0, y1 - y0);
    const int32_t dxB = EdgeStep(x2 - x1, y2 - y1), dcB = EdgeStep(c2 - c1, y2 - y1);
    const int32_t dxL = EdgeStep(x2 - x0, y2 - y0), dcL = EdgeStep(c2 - c0, y2 - y0);

    // (xS, cS) follow the short edges A and then B, (xL, cL) the long edge.
    int32_t xS = ToFixed(x0), xL = xS;
    int32_t cS = ToFixed(c0), cL = cS;
    int32_t y = y0;
    for (; y != y1; ++y) {
        if (y > 199) return;
        if (y >= 0) DrawGouraudSpan(target, y, Nearest(xS), Nearest(xL), Nearest(cS), Nearest(cL));
        xS = WrapAdd(xS, dxA);
        xL = WrapAdd(xL, dxL);
        cS = WrapAdd(cS, dcA);
        cL = WrapAdd(cL, dcL);
    }
    // Edge B starts exactly at corner 1, without the rounding that edge A has gathered.
    xS = ToFixed(x1);
    cS = ToFixed(c1);
    do {
        if (y > 199) return;
        if (y >= 0) DrawGouraudSpan(target, y, Nearest(xS), Nearest(xL), Nearest(cS), Nearest(cL));
        xS = WrapAdd(xS, dxB);
        xL = WrapAdd(xL, dxL);
        cS = WrapAdd(cS, dcB);
        cL = WrapAdd(cL, dcL);
        ++y;
    } while (y <= y2);
}
