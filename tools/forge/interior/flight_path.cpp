// The second flight: 2970 poses, one per clock unit, about a minute through the whole hall. It
// runs up the nave over the mosaics, slips into the right aisle between the pillars and the
// wall, climbs the ramp onto the bridge, crosses the bridge looking west, turns and comes down the
// left ramp, skims low over the nave floor to the south and turns to look back north.
//
// The route is a list of viewer positions and headings at given records, joined by straight
// lines and then smoothed twice with a moving average, all in integers (1/256 units), so that
// speed and turns change gently. A heading of 0 looks north (towards -z), 90 east (+x), 180
// south, 270 west; the pose stores minus the viewer's position and the heading as its second
// angle, wrapped into 0..359.
#include "forge/interior/flight_path.h"

#include <array>
#include <vector>

namespace {

constexpr int kRecords = 2970;
constexpr int kSmoothing = 30;  // each average runs over 2 x 30 + 1 records

struct Waypoint {
    int record;
    int32_t x, y, z;
    int32_t heading;  // whole degrees, unwrapped: the flight turns from one to the next
};

// Eye heights: about 210 above the floor below, as in the first flight; lower over the nave
// floor at the end.
constexpr Waypoint kRoute[] = {
    {0, -400, 30, 1350, 0},          // the south end of the nave, looking north
    {500, -400, 30, 100, 0},         // up the nave over the mosaics
    {750, -150, 60, -500, 20},       // drifting right, towards the aisle
    {900, 230, 70, -850, 0},         // in the right aisle, between the pillars and the wall
    {1150, 230, 70, -1900, 0},       // past the pillars to the foot of the ramp
    {1300, 230, 270, -2500, 0},      // up the ramp onto the bridge
    {1400, 150, 270, -2620, -60},    // turning left on the bridge
    {1700, -820, 270, -2620, -90},   // across the bridge, looking west
    {1850, -850, 270, -2460, -180},  // turning south at the head of the left ramp
    {2000, -850, 70, -2000, -180},   // down the left ramp
    {2100, -600, 20, -1650, -200},   // out into the nave
    {2400, -500, -60, -400, -180},   // low over the floor, southwards
    {2600, -300, -40, 500, -180},    // towards the south wall
    {2750, -250, 40, 900, -270},     // turning to look east across the pillars
    {2969, -400, 60, 300, -360},     // and back north along the nave
};

// The route at every record, joined by straight lines, in 1/256 units.
std::vector<std::array<int64_t, 4>> Lines() {
    std::vector<std::array<int64_t, 4>> out(kRecords);
    for (size_t w = 0; w + 1 < std::size(kRoute); ++w) {
        const Waypoint& a = kRoute[w];
        const Waypoint& b = kRoute[w + 1];
        const int64_t span = b.record - a.record;
        const int32_t av[4] = {a.x, a.y, a.z, a.heading}, bv[4] = {b.x, b.y, b.z, b.heading};
        for (int r = a.record; r <= b.record; ++r) {
            for (int c = 0; c < 4; ++c) {
                out[r][c] =
                    int64_t{av[c]} * 256 + (int64_t{bv[c]} - av[c]) * 256 * (r - a.record) / span;
            }
        }
    }
    return out;
}

// A moving average over 2 k + 1 records; beyond the ends the first and last records repeat.
std::vector<std::array<int64_t, 4>> Smooth(const std::vector<std::array<int64_t, 4>>& in, int k) {
    std::vector<std::array<int64_t, 4>> out(in.size());
    const int n = static_cast<int>(in.size());
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < 4; ++c) {
            int64_t sum = 0;
            for (int i = r - k; i <= r + k; ++i) sum += in[i < 0 ? 0 : i >= n ? n - 1 : i][c];
            out[r][c] = sum / (2 * k + 1);
        }
    }
    return out;
}

// floor(v / 256 + 1/2): to the nearest whole unit, halves up, also below zero.
int32_t Whole(int64_t v) {
    return static_cast<int32_t>((v + 128) >> 8);
}

void PutInt16(Bytes& out, int32_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
}

}  // namespace

Bytes MakeFlightPathEntry() {
    const auto path = Smooth(Smooth(Lines(), kSmoothing), kSmoothing);
    Bytes out;
    out.reserve(kRecords * 12);
    for (const auto& p : path) {
        int32_t heading = Whole(p[3]) % 360;
        if (heading < 0) heading += 360;
        PutInt16(out, -Whole(p[0]));
        PutInt16(out, -Whole(p[1]));
        PutInt16(out, -Whole(p[2]));
        PutInt16(out, 0);
        PutInt16(out, heading);
        PutInt16(out, 0);
    }
    return out;
}
