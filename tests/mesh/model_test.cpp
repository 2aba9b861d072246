// The data the renderer carries: the built-in model's form and telling rows, and the first
// flight's pose path against its stored check records.
#include <gtest/gtest.h>

#include "mesh/mesh.h"

namespace {

// The expected rows pin the storage order: five vertices per row, x going from 0 down to -400, so
// vertex 5 starts the next row at z 200.
TEST(BuiltInModel, BeginsWithItsFloorGrid) {
    const MeshVertex vertices[] = {{0, -180, 100},    {-100, -180, 100}, {-200, -180, 100},
                                   {-300, -180, 100}, {-400, -180, 100}, {0, -180, 200}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(BuiltInVertices[i].x, vertices[i].x) << i;
        EXPECT_EQ(BuiltInVertices[i].y, vertices[i].y) << i;
        EXPECT_EQ(BuiltInVertices[i].z, vertices[i].z) << i;
    }
    // Each row holds four corner indexes and the patch. Corners go around the tile: face 0 takes 0
    // and 1, then 6 and 5, which lie five places on in the next row.
    const uint32_t faces[][5] = {
        {0, 1, 6, 5, 0}, {1, 2, 7, 6, 1}, {2, 3, 8, 7, 2}, {3, 4, 9, 8, 3}};
    for (int i = 0; i < 4; ++i) {
        const MeshFace& f = BuiltInFaces[i];
        const uint32_t got[5] = {f.corner0, f.corner1, f.corner2, f.corner3, f.patch};
        for (int k = 0; k < 5; ++k) EXPECT_EQ(got[k], faces[i][k]) << i << " " << k;
    }
}

TEST(BuiltInModel, KeepsToItsBoundsGridAndTables) {
    for (uint32_t i = 0; i < kBuiltInVertexCount; ++i) {
        const MeshVertex& v = BuiltInVertices[i];
        // The remainder of a negative multiple of ten is also 0 in C++, so -180 passes like 180.
        EXPECT_TRUE(v.x % 10 == 0 && v.y % 10 == 0 && v.z % 10 == 0) << i;
        EXPECT_TRUE(v.x >= -1100 && v.x <= 430) << i;
        EXPECT_TRUE(v.y >= -180 && v.y <= 750) << i;
        EXPECT_TRUE(v.z >= -2900 && v.z <= 1600) << i;
    }
    std::vector<int> used(kBuiltInVertexCount, 0);
    for (uint32_t i = 0; i < kBuiltInFaceCount; ++i) {
        const MeshFace& f = BuiltInFaces[i];
        for (uint32_t c : {f.corner0, f.corner1, f.corner2, f.corner3}) {
            // This must be an ASSERT: the next line uses c as an index into used, and an EXPECT
            // would go on to write past its end.
            ASSERT_LT(c, kBuiltInVertexCount) << i;
            used[c]++;
        }
        EXPECT_LT(f.patch, static_cast<uint32_t>(kTexturePatches)) << i;
        // The OR is 0 only when all three fields are 0, so one comparison covers them.
        EXPECT_EQ(f.reserved0 | f.visibility | f.reserved1, 0u) << i;
    }
    // Every stored vertex is some face's corner.
    for (uint32_t i = 0; i < kBuiltInVertexCount; ++i) EXPECT_GT(used[i], 0) << i;
    EXPECT_LE(kBuiltInFaceCount, 2038u);  // the sort workspace
}

struct CheckRecord {
    int record;
    MeshPose pose;
};
// Records 465 and 466 straddle the wrap of angle2: it falls 1.5 degrees a record there, from 1
// past zero to a stored 359.
const CheckRecord kChecks[] = {
    {0, {0, -30, 0, 0, 310, 0}},         {1, {5, -30, 4, 0, 310, 0}},
    {100, {500, -30, 400, 0, 309, 0}},   {190, {553, -30, 400, 0, 265, 0}},
    {219, {562, -30, 400, 0, 265, 0}},   {309, {382, -120, 400, 0, 175, 0}},
    {349, {382, -120, 240, 0, 175, 0}},  {465, {382, -120, -340, 0, 1, 0}},
    {466, {382, -120, -345, 0, 359, 0}}, {469, {382, -120, -360, 0, 355, 0}},
    {499, {382, -120, -480, 0, 355, 0}}, {540, {382, -120, -480, 0, 355, 0}},
};

TEST(PosePath, MatchesItsCheckRecords) {
    for (const CheckRecord& c : kChecks) {
        const MeshPose& p = PosePath[c.record];
        SCOPED_TRACE(c.record);
        EXPECT_EQ(p.tx, c.pose.tx);
        EXPECT_EQ(p.ty, c.pose.ty);
        EXPECT_EQ(p.tz, c.pose.tz);
        EXPECT_EQ(p.angle1, 0);
        EXPECT_EQ(p.angle2, c.pose.angle2);
        EXPECT_EQ(p.angle3, 0);
    }
    // From record 499 on the flight has arrived, and tz must hold still to the last record.
    for (int r = 499; r < kPosePathRecords; ++r) EXPECT_EQ(PosePath[r].tz, -480) << r;
}

// Keyframes and the straight lines between them, whole units; every record lies within one
// unit of its line and keeps its angle in 0..359.
TEST(PosePath, FollowsTheLinesBetweenItsKeyframes) {
    struct Key {
        int record, tx, ty, tz, angle2;
    };
    // The last angles are written -5, not 355, so that the line from 175 falls through zero
    // instead of climbing. Records must rise strictly, since their difference is a divisor below.
    const Key keys[] = {
        {0, 0, -30, 0, 310},        {100, 500, -30, 400, 310},  {190, 554, -30, 400, 265},
        {219, 562, -30, 400, 265},  {309, 382, -120, 400, 175}, {349, 382, -120, 240, 175},
        {469, 382, -120, -360, -5}, {499, 382, -120, -480, -5}, {540, 382, -120, -480, -5}};
    for (size_t k = 0; k + 1 < std::size(keys); ++k) {
        const Key& a = keys[k];
        const Key& b = keys[k + 1];
        for (int r = a.record; r <= b.record; ++r) {
            const double t = double(r - a.record) / (b.record - a.record);
            const MeshPose& p = PosePath[r];
            SCOPED_TRACE(r);
            EXPECT_NEAR(p.tx, a.tx + t * (b.tx - a.tx), 1.0);
            EXPECT_NEAR(p.ty, a.ty + t * (b.ty - a.ty), 1.0);
            EXPECT_NEAR(p.tz, a.tz + t * (b.tz - a.tz), 1.0);
            double angle = a.angle2 + t * (b.angle2 - a.angle2);
            // Brings a wrapped angle back beside its line: at record 466 the line gives -0.5 and
            // the stored 359 becomes -1, half a degree off. In the first stretch 309 stays as it
            // is, because the line is near 310.
            const int stored = p.angle2 > 300 && angle < 60 ? p.angle2 - 360 : p.angle2;
            EXPECT_NEAR(stored, angle, 1.0);
            EXPECT_TRUE(p.angle2 >= 0 && p.angle2 <= 359);
        }
    }
}

}  // namespace
