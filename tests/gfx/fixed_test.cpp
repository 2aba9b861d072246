#include "gfx/fixed.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FixedTables, EveryEntryIsTheRoundedSineAndCosine) {
    for (int d = 0; d < 360; ++d) {
        const double radians = d * M_PI / 180.0;
        EXPECT_EQ(SineTable[d], std::lround(std::sin(radians) * 65536.0)) << d;
        EXPECT_EQ(CosineTable[d], std::lround(std::cos(radians) * 65536.0)) << d;
    }
}

TEST(FixedTables, TellingRows) {
    struct Row {
        uint16_t degree;
        int32_t sine, cosine;
    };
    const Row rows[] = {
        {0, 0, 65536},      {1, 1144, 65526},    {30, 32768, 56756}, {45, 46341, 46341},
        {60, 56756, 32768}, {89, 65526, 1144},   {90, 65536, 0},     {180, 0, -65536},
        {270, -65536, 0},   {359, -1144, 65526},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(SineOf(r.degree), r.sine) << r.degree;
        EXPECT_EQ(CosineOf(r.degree), r.cosine) << r.degree;
    }
}

TEST(FixedHelpers, RoundingAndTruncation) {
    EXPECT_EQ(Asr16(-1), -1);  // toward minus infinity
    EXPECT_EQ(Asr16(65535), 0);
    EXPECT_EQ(Nearest(0x8000), 1);   // halves go up
    EXPECT_EQ(Nearest(-0x8000), 0);  // also below zero
    EXPECT_EQ(Nearest(-0x8001), -1);
    EXPECT_EQ(Nearest(0x17FFF), 1);
    EXPECT_EQ(DivTrunc(-7, 2), -3);  // toward zero
    EXPECT_EQ(DivTrunc(7, -2), -3);
    EXPECT_EQ(ToFixed(-3), -3 * 65536);
    EXPECT_EQ(WrapAdd(INT32_MAX, 1), INT32_MIN);
}

TEST(RotatePointXYZ, Cases) {
    struct Case {
        RotationAngleSet angles;
        RotationPoint in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {123, -456, 789}, {123, -456, 789}},  // zero angles change nothing
        {{0, 0, 90}, {100, 0, 0}, {0, 100, 0}},
        {{0, 90, 0}, {100, 0, 0}, {0, 0, -100}},
        {{90, 0, 0}, {0, 100, 0}, {0, 0, 100}},
        {{0, 0, 45}, {1, 0, 0}, {0, 0, 0}},     // 46341 >> 16 is 0
        {{0, 0, 45}, {-1, 0, 0}, {-1, -1, 0}},  // the shift rounds toward minus infinity
        // X first, then Y from the new z, then Z from the new y: a quarter turn about each
        // axis in turn carries (0, 100, 0) to z, then to x, then to y.
        {{90, 90, 90}, {0, 100, 0}, {0, 100, 0}},
        {{90, 90, 0}, {0, 100, 0}, {100, 0, 0}},
        // A stage whose exact result leaves the 16-bit range wraps.
        {{0, 0, 45}, {32767, 32767, 0}, {0, -19197, 0}},
    };
    for (const Case& c : cases) {
        RotationAngles = c.angles;
        RotationPoint p = c.in;
        RotatePointXYZ(p);
        EXPECT_EQ(p.x, c.out.x) << c.angles.x << " " << c.angles.y << " " << c.angles.z;
        EXPECT_EQ(p.y, c.out.y) << c.angles.x << " " << c.angles.y << " " << c.angles.z;
        EXPECT_EQ(p.z, c.out.z) << c.angles.x << " " << c.angles.y << " " << c.angles.z;
    }
    RotationAngles = {};
}

TEST(RotatePointXYZ, RepeatedRotationShrinksThePoint) {
    RotationAngles = {0, 0, 1};
    RotationPoint p = {1000, 0, 0};
    for (int i = 0; i < 360; ++i) RotatePointXYZ(p);
    EXPECT_LT(p.x * p.x + p.y * p.y, 1000 * 1000);
    RotationAngles = {};
}

}  // namespace
