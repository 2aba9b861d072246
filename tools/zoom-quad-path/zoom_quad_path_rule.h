// The rule that the spinning picture's corner path of scene 1 is made by, in floating point. The
// table itself is checked in (demo/scenes/zoom_quad_path.cpp) so that the demo carries no
// floating point; make-zoom-quad-path prints it again from this rule.
#pragma once

#include <cmath>
#include <cstdint>

#include "scenes/zoom_quad_path.h"

// Row t: t clock units after the spin began. Until t = 200 the picture turns back from 10
// radians clockwise and grows from e^-4.04 of its size; from 200 on it stands upright, full size.
inline ZoomQuadRow ZoomQuadRowByRule(int t) {
    const double u = t < 200 ? 200 - t : 0;
    const double s = std::exp(-0.0202 * u);
    const double a = 0.05 * u;
    const double corners[4][2] = {{-159.5, -99.5}, {159.5, -99.5}, {-159.5, 99.5}, {159.5, 99.5}};
    int16_t xy[8];
    for (int c = 0; c < 4; ++c) {
        const double cx = corners[c][0];
        const double cy = corners[c][1];
        // Truncated toward zero, as the table was built.
        xy[2 * c] =
            static_cast<int16_t>(std::trunc(s * (cx * std::cos(a) - cy * std::sin(a)) + 159.5));
        xy[2 * c + 1] =
            static_cast<int16_t>(std::trunc(s * (cx * std::sin(a) + cy * std::cos(a)) + 99.5));
    }
    return ZoomQuadRow{xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], xy[6], xy[7]};
}
