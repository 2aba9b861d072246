// The plan of the interior that the built-in model is made from, shared by the model generator
// and the flight-path forge so that the flight knows where the walls stand.
//
// A long hall runs along z from its north wall (z = -2900) to its south wall (z = 1600). The
// sunken nave (floor y = -180) lies between x = -800 and x = 0, with a raised aisle (y = -150) on
// each side up to the outer walls at x = -1100 and x = 430. Two ramps in the aisles climb north
// from z = -2000 to a bridge at y = 50 that spans the whole hall from z = -2500 to the north
// wall. Square pillars stand corner-on in the aisles; the walls rise to y = 750, tall lancet arches
// above a band of stone blocks, on a sloping plinth along the east wall; a mural fills the middle
// of each end wall.
#pragma once

#include <cstdint>

namespace interior {

constexpr int32_t kLeftWall = -1100;
constexpr int32_t kNaveLeft = -800;
constexpr int32_t kNaveRight = 0;
constexpr int32_t kRightWall = 430;
constexpr int32_t kNorthWall = -2900;
constexpr int32_t kSouthWall = 1600;

constexpr int32_t kNaveFloor = -180;
constexpr int32_t kAisleFloor = -150;
constexpr int32_t kBridgeFloor = 50;
constexpr int32_t kBandTop = 150;  // top of the stone band; the arches stand on it
constexpr int32_t kMuralTop = 550;
constexpr int32_t kWallTop = 750;
constexpr int32_t kPlinthBatter = 30;  // the foot of the east wall stands this far in

constexpr int32_t kBridgeEdge = -2500;  // the bridge covers z from the north wall to here
constexpr int32_t kRampFoot = -2000;    // the ramps climb from here (aisle floor) to the bridge

constexpr int32_t kPillarReach = 40;  // centre to corner; the pillars stand corner-on
constexpr int32_t kPillarTop = 250;
// Pillar centres: one row in each aisle.
constexpr int32_t kRightPillarX = 60;
constexpr int32_t kLeftPillarX = -860;
constexpr int32_t kPillarZ[] = {-1750, -1000, -250, 500, 1250};

// The floor under a point of the plan: the nave, an aisle, a ramp.
constexpr int32_t FloorAt(int32_t x, int32_t z) {
    if (x > kNaveLeft && x < kNaveRight) return kNaveFloor;
    if (z < kRampFoot && z > kBridgeEdge) return kAisleFloor + (kRampFoot - z) * 2 / 5;
    return kAisleFloor;
}

}  // namespace interior
