// The pose path of the first flight, built at compile time from its moves.
//
// Each value is a 16.16 accumulator that starts at record 0's pose; record r is stored first and
// then the steps of every move that covers r are added, so record r + 1 is the first to show
// them. Fractional steps are truncated to 16.16 (0.6 is 39321 / 65536), and a stored value is
// the accumulator's floor: that is why record 190 reads 553, not 554. The turn to 265 degrees
// starts one record before the sideways drift, so record 100 already reads 309. The second angle
// counts down through 1 and goes on from 359.
#include "mesh/mesh.h"

namespace {

struct PoseMove {
    int first;  // steps are added after records first .. last - 1
    int last;
    int32_t tx, ty, tz, angle2;  // 16.16 per record
};

constexpr int32_t Fix(int whole) {
    return whole * 65536;
}

constexpr PoseMove kMoves[] = {
    {0, 100, Fix(5), 0, Fix(4), 0},            // out across the floor
    {99, 189, 0, 0, 0, -32768},                // turning half a degree a record
    {100, 190, 39321, 0, 0, 0},                // drifting sideways, 0.6 a record
    {190, 219, 19660, 0, 0, 0},                // 0.3 a record
    {219, 309, Fix(-2), Fix(-1), 0, Fix(-1)},  // rising and turning back
    {309, 349, 0, 0, Fix(-4), 0},              // forward
    {349, 469, 0, 0, Fix(-5), -98304},         // turning round, 1.5 degrees a record
    {469, 499, 0, 0, Fix(-4), 0},              // backing away, then still
};

struct PosePathTable {
    MeshPose records[kPosePathRecords];
};

constexpr int16_t Floor16(int32_t fixed) {
    return static_cast<int16_t>(fixed >> 16);
}

constexpr PosePathTable MakePosePath() {
    PosePathTable t{};
    int32_t tx = 0, ty = Fix(-30), tz = 0, angle2 = Fix(310);
    for (int r = 0; r < kPosePathRecords; ++r) {
        int a = Floor16(angle2);
        if (a < 0) a += 360;
        t.records[r] = {Floor16(tx), Floor16(ty), Floor16(tz), 0, static_cast<int16_t>(a), 0};
        for (const PoseMove& m : kMoves) {
            if (r < m.first || r >= m.last) continue;
            tx += m.tx;
            ty += m.ty;
            tz += m.tz;
            angle2 += m.angle2;
        }
    }
    return t;
}

constexpr PosePathTable kPosePath = MakePosePath();

}  // namespace

const MeshPose (&PosePath)[kPosePathRecords] = kPosePath.records;
