// The two flights through the built-in interior: where their paths go, how smoothly, how much of
// the screen their frames fill, and what the scenes do when the clock runs past a path's end.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "flights.h"
#include "interior_layout.h"
#include "mesh/mesh.h"
#include "mesh_fixture.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/clock.h"
#include "runtime/player.h"
#include "runtime/volume.h"
#include "scenes/scenes.h"
#include "show/sequence.h"

namespace {

using Vec = std::array<double, 3>;

Vec Sub(Vec a, Vec b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(Vec a, Vec b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(Vec a, Vec b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Whether the segment from p to q passes through triangle (a, b, c).
bool Crosses(Vec p, Vec q, Vec a, Vec b, Vec c) {
    const Vec d = Sub(q, p), e1 = Sub(b, a), e2 = Sub(c, a);
    const Vec h = Cross(d, e2);
    const double det = Dot(e1, h);
    if (std::fabs(det) < 1e-9) return false;
    const Vec s = Sub(p, a);
    const double u = Dot(s, h) / det;
    if (u < 0 || u > 1) return false;
    const Vec qv = Cross(s, e1);
    const double v = Dot(d, qv) / det;
    if (v < 0 || u + v > 1) return false;
    const double t = Dot(e2, qv) / det;
    return t >= 0 && t <= 1;
}

Vec Corner(uint32_t i) {
    const MeshVertex& v = BuiltInVertices[i];
    return {double(v.x), double(v.y), double(v.z)};
}

// The viewer stands at minus the pose's translation.
Vec Viewer(const MeshPose& p) {
    return {-double(p.tx), -double(p.ty), -double(p.tz)};
}

// Checks that the viewer stays in the hall, clear of its floors and of the bridge, and never
// passes through a face between two records.
void ExpectInside(const std::vector<MeshPose>& path, int first) {
    using namespace interior;
    for (size_t r = first; r < path.size(); ++r) {
        const Vec at = Viewer(path[r]);
        const int32_t x = int32_t(at[0]), y = int32_t(at[1]), z = int32_t(at[2]);
        SCOPED_TRACE(r);
        ASSERT_TRUE(x > kLeftWall + 100 && x < kRightWall - 100) << x;
        ASSERT_TRUE(z > kNorthWall + 100 && z < kSouthWall - 100) << z;
        ASSERT_GT(y, FloorAt(x, z) + 80);
        ASSERT_LT(y, kWallTop - 100);
        if (z < kBridgeEdge) {
            ASSERT_TRUE(y > kBridgeFloor + 80 || y < kBridgeFloor - 80) << y;
        }
        if (r == size_t(first)) continue;
        const Vec from = Viewer(path[r - 1]);
        for (uint32_t f = 0; f < kBuiltInFaceCount; ++f) {
            const MeshFace& face = BuiltInFaces[f];
            const Vec a = Corner(face.corner0), b = Corner(face.corner1);
            const Vec c = Corner(face.corner2), d = Corner(face.corner3);
            ASSERT_FALSE(Crosses(from, at, a, b, c) || Crosses(from, at, a, c, d)) << "face " << f;
        }
    }
}

TEST(Flights, TheFirstPathStaysInsideTheHall) {
    // The scene shows at most the records up to about 470 (it starts at the end of scene 2 or later
    // and flies until 1950); the rest of the path holds still.
    ExpectInside(std::vector<MeshPose>(PosePath, PosePath + kPosePathRecords), 0);
}

TEST(Flights, TheSecondPathStaysInsideTheHallAndFliesSmoothly) {
    const std::vector<MeshPose> path = LoadFlightPath();
    ASSERT_EQ(path.size(), 2970u);
    ExpectInside(path, 10);
    int biggest_step = 0, biggest_turn = 0;
    for (size_t r = 0; r < path.size(); ++r) {
        const MeshPose& p = path[r];
        ASSERT_TRUE(p.angle1 == 0 && p.angle3 == 0 && p.angle2 >= 0 && p.angle2 <= 359) << r;
        if (r == 0) continue;
        const MeshPose& q = path[r - 1];
        biggest_step = std::max(
            {biggest_step, std::abs(p.tx - q.tx), std::abs(p.ty - q.ty), std::abs(p.tz - q.tz)});
        const int turn = std::abs(p.angle2 - q.angle2);
        biggest_turn = std::max(biggest_turn, std::min(turn, 360 - turn));
    }
    // At 50 records a second: at most 300 units and 100 degrees a second.
    EXPECT_LE(biggest_step, 6);
    EXPECT_LE(biggest_turn, 2);
}

TEST(Flights, FillMostOfTheScreen) {
    std::vector<FlightFrame> frames;
    std::string error;
    ASSERT_TRUE(RunFlights(
        SHOW_DIR, [&](const VirtualFrame&, const FlightFrame& f) { frames.push_back(f); }, error))
        << error;
    const CoverageFigure figure = MeasureCoverage(frames);
    EXPECT_GT(figure.frames, 4000u);  // about 6 s of scene 3 and 56 s of scene 7 at 70 a second
    EXPECT_GE(figure.average, 0.60);
    EXPECT_LE(figure.longest_low_run, 35u);
}

// Runs a flight scene from `start` on the virtual machine; the pose it leaves is the last drawn.
MeshPose PoseAfterScene(void (*scene)(), int32_t start) {
    MeshPose last{};
    VirtualConfig config;
    config.file_dir = SHOW_DIR;
    RunOnVirtualMachine(config, [&] {
        if (!StartShow()) return;
        WaitClock(start);
        scene();
        const int32_t* p = MeshRenderer.pose;
        last = {int16_t(p[0]), int16_t(p[1]), int16_t(p[2]),
                int16_t(p[3]), int16_t(p[4]), int16_t(p[5])};
    });
    return last;
}

void ExpectSamePose(const MeshPose& a, const MeshPose& b) {
    EXPECT_EQ(a.tx, b.tx);
    EXPECT_EQ(a.ty, b.ty);
    EXPECT_EQ(a.tz, b.tz);
    EXPECT_EQ(a.angle1, b.angle1);
    EXPECT_EQ(a.angle2, b.angle2);
    EXPECT_EQ(a.angle3, b.angle3);
}

// Started too early (scene 3 at the end of scene 1, scene 7 at 4300), the scenes run past the ends
// of their paths and hold the last record.
TEST(Flights, AClockPastThePathsEndHoldsItsLastRecord) {
    ExpectSamePose(PoseAfterScene(RunScene3, SceneEnds(1)), PosePath[kPosePathRecords - 1]);
    const std::vector<MeshPose> path = LoadFlightPath();
    ASSERT_FALSE(path.empty());
    ExpectSamePose(PoseAfterScene(RunScene7, 4300), path.back());
}

}  // namespace
