// The corner path of scene 1's spin: the checked-in table against its rule and its check rows.
#include "scenes/zoom_quad_path.h"

#include <gtest/gtest.h>

#include "zoom_quad_path_rule.h"

static std::ostream& operator<<(std::ostream& out, const ZoomQuadRow& r) {
    return out << "(" << r.x0 << ", " << r.y0 << ", " << r.x1 << ", " << r.y1 << ", " << r.x2
               << ", " << r.y2 << ", " << r.x3 << ", " << r.y3 << ")";
}

namespace {

TEST(ZoomQuadPath, CheckRows) {
    struct Check {
        int row;
        ZoomQuadRow corners;
    };
    const Check kChecks[] = {
        {0, {160, 102, 156, 99, 162, 99, 158, 96}},     // a speck turned 10 radians clockwise
        {100, {140, 116, 152, 75, 166, 123, 178, 82}},  // halfway
        {150, {227, 93, 134, 163, 184, 35, 91, 105}},
        {199, {8, -5, 320, 9, -1, 189, 310, 204}},  // corners just off the screen
    };
    for (const Check& c : kChecks) EXPECT_EQ(ZoomQuadPath[c.row], c.corners) << "row " << c.row;
    // From row 200 on the picture stands upright at full size.
    for (int t = 200; t < kZoomQuadRows; ++t) {
        EXPECT_EQ(ZoomQuadPath[t], (ZoomQuadRow{0, 0, 319, 0, 0, 199, 319, 199})) << "row " << t;
    }
}

TEST(ZoomQuadPath, EveryRowFollowsTheRule) {
    for (int t = 0; t < kZoomQuadRows; ++t) {
        EXPECT_EQ(ZoomQuadPath[t], ZoomQuadRowByRule(t)) << "row " << t;
    }
}

}  // namespace
