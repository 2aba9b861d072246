#include "model_builder.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "interior_layout.h"

namespace {

using namespace interior;

// Patches of the texture pages, by what they show.
constexpr uint32_t kMosaicPage0 = 0;   // 0..11: page 0 cut into a 4 x 3 grid
constexpr uint32_t kMosaicPage1 = 12;  // 12..23: page 1
constexpr uint32_t kStripFirst = 24;   // 24..26: low strips, for risers
constexpr uint32_t kAisleTile = 27;
constexpr uint32_t kStoneFirst = 28;  // 28..33: stone blocks
constexpr uint32_t kArch = 34;
constexpr uint32_t kNorthMural = 35;  // 35..40: 3 x 2
constexpr uint32_t kSouthMural = 41;  // 41..46
constexpr uint32_t kStepStone = 47;
constexpr uint32_t kPillarUpper = 48;  // 48..50 above, 51..53 below
constexpr uint32_t kPillarCap = 54;    // 54..56

// A small fixed scramble, so that neighbouring stones differ without any randomness.
uint32_t Scramble(int32_t a, int32_t b) {
    uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Mostly the warm stones (28, 29, 32, 33), now and then a grey (30) or a rose one (31).
uint32_t Stone(int32_t a, int32_t b) {
    constexpr uint32_t kMix[10] = {0, 1, 4, 5, 0, 1, 4, 5, 2, 3};
    return kStoneFirst + kMix[Scramble(a, b) % 10];
}

struct Builder {
    BuiltModel& m;

    uint32_t Vertex(int32_t x, int32_t y, int32_t z) {
        m.vertices.push_back({x, y, z});
        return static_cast<uint32_t>(m.vertices.size() - 1);
    }

    // A grid of shared corners: point(i, j) for i = 0..nu, j = 0..nv, stored row by row (j
    // outer). Face (i, j) has corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1) as the patch's
    // top-left, top-right, bottom-right and bottom-left.
    template <class Point, class Patch>
    void Grid(int nu, int nv, Point point, Patch patch) {
        const uint32_t first = static_cast<uint32_t>(m.vertices.size());
        for (int j = 0; j <= nv; ++j) {
            for (int i = 0; i <= nu; ++i) {
                const BuiltVertex v = point(i, j);
                Vertex(v.x, v.y, v.z);
            }
        }
        auto at = [&](int i, int j) { return first + static_cast<uint32_t>(j * (nu + 1) + i); };
        for (int j = 0; j < nv; ++j) {
            for (int i = 0; i < nu; ++i) {
                m.faces.push_back(
                    {{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, patch(i, j)});
            }
        }
    }

    // A quad with corners of its own.
    void Quad(BuiltVertex tl, BuiltVertex tr, BuiltVertex br, BuiltVertex bl, uint32_t patch) {
        const uint32_t a = Vertex(tl.x, tl.y, tl.z), b = Vertex(tr.x, tr.y, tr.z);
        const uint32_t c = Vertex(br.x, br.y, br.z), d = Vertex(bl.x, bl.y, bl.z);
        m.faces.push_back({{a, b, c, d}, patch});
    }
};

// The x of the column boundaries of the aisles and the bridge, left to right.
constexpr int32_t kRightAisleX[] = {0, 100, 200, 300, kRightWall};
constexpr int32_t kLeftAisleX[] = {kNaveLeft, -900, -1000, kLeftWall};
constexpr int32_t kBridgeX[] = {kLeftWall, -1000, -900, -800, -700, -600, -500, -400,
                                -300,      -200,  -100, 0,    100,  200,  300,  kRightWall};

// The nave floor: 8 x 45 tiles at y = -180, in blocks of 4 x 3 tiles that each show one whole
// page, page 0 and page 1 alternating like a chessboard. The first grid begins at the corner
// (0, 100) and runs towards -x and +z.
void NaveFloor(Builder& b) {
    struct Part {
        int32_t x0, z0;
        int rows;
    };
    const Part parts[] = {
        {0, 100, 15}, {-400, 100, 15}, {0, kNorthWall, 30}, {-400, kNorthWall, 30}};
    for (const Part& p : parts) {
        b.Grid(
            4, p.rows,
            [&](int i, int j) {
                return BuiltVertex{p.x0 - 100 * i, kNaveFloor, p.z0 + 100 * j};
            },
            [&](int i, int j) {
                const int block_row = (p.z0 - kNorthWall) / 300 + j / 3;
                const int block_col = p.x0 == 0 ? 0 : 1;
                const uint32_t page =
                    (block_row + block_col) % 2 == 0 ? kMosaicPage0 : kMosaicPage1;
                return page + static_cast<uint32_t>((j % 3) * 4 + i);
            });
    }
}

template <size_t N>
void AisleFloor(Builder& b, const int32_t (&xs)[N], int32_t z0, int32_t z1) {
    b.Grid(
        N - 1, (z1 - z0) / 100,
        [&](int i, int j) {
            return BuiltVertex{xs[i], kAisleFloor, z0 + 100 * j};
        },
        [](int, int) { return kAisleTile; });
}

// A ramp climbs north from the foot (aisle floor) to the bridge edge.
template <size_t N>
void Ramp(Builder& b, const int32_t (&xs)[N]) {
    b.Grid(
        N - 1, (kRampFoot - kBridgeEdge) / 100,
        [&](int i, int j) {
            const int32_t z = kRampFoot - 100 * j;
            return BuiltVertex{xs[i], FloorAt(xs[i], z), z};
        },
        [](int, int) { return kStepStone; });
}

// The step up from the nave to an aisle along x, for z from z0 to z1, in lengths of 200.
void Riser(Builder& b, int32_t x, int32_t z0, int32_t z1) {
    b.Grid((z1 - z0) / 200, 1,
           [&](int i, int j) {
               return BuiltVertex{x, j == 0 ? kAisleFloor : kNaveFloor, z0 + 200 * i};
           },
           [&](int i, int) {
               return kStripFirst + static_cast<uint32_t>((z0 / 100 + i) % 3 + 3) % 3;
           });
}

// The side of a ramp that faces the nave: from the nave floor up to the ramp's surface.
void RampSide(Builder& b, int32_t x) {
    for (int32_t z = kRampFoot; z > kBridgeEdge; z -= 100) {
        b.Quad({x, FloorAt(x, z), z}, {x, FloorAt(x, z - 100), z - 100}, {x, kNaveFloor, z - 100},
               {x, kNaveFloor, z}, Stone(x, z));
    }
}

// An outer wall: a band of stone blocks from the aisle floor to y = 150 (on a sloping plinth
// along the east wall), tall narrow arches above.
void SideWall(Builder& b, int32_t x) {
    constexpr int32_t kBand[] = {kBandTop, 50, -50, kAisleFloor};
    b.Grid((kSouthWall - kNorthWall) / 100, 3,
           [&](int i, int j) {
               // On the east wall the lowest row slopes: its foot stands in from the wall.
               const bool plinth = j == 3 && x == kRightWall;
               return BuiltVertex{plinth ? x - kPlinthBatter : x, kBand[j], kNorthWall + 100 * i};
           },
           [&](int i, int j) { return Stone(x + i, j); });
    b.Grid((kSouthWall - kNorthWall) / 150, 1,
           [&](int i, int j) {
               return BuiltVertex{x, j == 0 ? kWallTop : kBandTop, kNorthWall + 150 * i};
           },
           [](int, int) { return kArch; });
}

// A tall panel of an end wall, three faces high, so that a viewer near it still sees some of
// its corners.
void Panel(Builder& b, int32_t x0, int32_t x1, int32_t z, int32_t top, int32_t bottom) {
    const int32_t rows[] = {top, (2 * top + bottom) / 3 / 10 * 10, (top + 2 * bottom) / 3 / 10 * 10,
                            bottom};
    b.Grid(
        1, 3,
        [&](int i, int j) {
            return BuiltVertex{i == 0 ? x0 : x1, rows[j], z};
        },
        [](int, int) { return kArch; });
}

// A mural of 3 x 2 faces on an end wall, between x = -790 and 110.
void Mural(Builder& b, int32_t z, int32_t top, int32_t bottom, uint32_t first_patch) {
    constexpr int32_t kMuralX[] = {-790, -490, -190, 110};
    const int32_t rows[] = {top, (top + bottom) / 2 / 10 * 10, bottom};
    b.Grid(
        3, 2,
        [&](int i, int j) {
            return BuiltVertex{kMuralX[i], rows[j], z};
        },
        [&](int i, int j) { return first_patch + static_cast<uint32_t>(j * 3 + i); });
}

// The band over a mural, up to the top of the wall.
void Frieze(Builder& b, int32_t z) {
    b.Quad({-790, kWallTop, z}, {110, kWallTop, z}, {110, kMuralTop, z}, {-790, kMuralTop, z},
           kStripFirst);
}

void NorthWall(Builder& b) {
    const int32_t z = kNorthWall;
    // Under the bridge.
    b.Quad({kLeftWall, kBridgeFloor, z}, {kNaveLeft, kBridgeFloor, z}, {kNaveLeft, kAisleFloor, z},
           {kLeftWall, kAisleFloor, z}, Stone(1, z));
    for (int32_t x = kNaveLeft; x < kNaveRight; x += 400) {
        b.Quad({x, kBridgeFloor, z}, {x + 400, kBridgeFloor, z}, {x + 400, kNaveFloor, z},
               {x, kNaveFloor, z}, Stone(x, z));
    }
    b.Quad({kNaveRight, kBridgeFloor, z}, {kRightWall, kBridgeFloor, z},
           {kRightWall, kAisleFloor, z}, {kNaveRight, kAisleFloor, z}, Stone(4, z));
    // Above it, the mural between two tall panels.
    Mural(b, z, kMuralTop, kBridgeFloor, kNorthMural);
    Frieze(b, z);
    Panel(b, kLeftWall, -790, z, kWallTop, kBridgeFloor);
    Panel(b, 110, kRightWall, z, kWallTop, kBridgeFloor);
}

void SouthWall(Builder& b) {
    const int32_t z = kSouthWall;
    constexpr int32_t kMuralBottom = -70;
    Mural(b, z, kMuralTop, kMuralBottom, kSouthMural);
    Frieze(b, z);
    b.Quad({-790, kMuralBottom, z}, {kNaveRight, kMuralBottom, z}, {kNaveRight, kNaveFloor, z},
           {-790, kNaveFloor, z}, Stone(5, z));
    b.Quad({kNaveRight, kMuralBottom, z}, {110, kMuralBottom, z}, {110, kAisleFloor, z},
           {kNaveRight, kAisleFloor, z}, Stone(6, z));
    Panel(b, kLeftWall, -790, z, kWallTop, kNaveFloor);
    Panel(b, 110, kRightWall, z, kWallTop, kAisleFloor);
}

// The back of a ramp's top end, seen from under the bridge.
void RampBack(Builder& b, int32_t x0, int32_t x1) {
    const int32_t z = kBridgeEdge;
    b.Quad({x0, kBridgeFloor, z}, {x1, kBridgeFloor, z}, {x1, kAisleFloor, z}, {x0, kAisleFloor, z},
           Stone(x0, z));
}

// A square pillar from the aisle floor to y = 250, set corner-on to the hall, two faces high on
// each side, with a cap.
void Pillar(Builder& b, int32_t cx, int32_t cz, int n) {
    const int32_t h = kPillarReach;
    constexpr int32_t kLevels[] = {kPillarTop, kBridgeFloor, kAisleFloor};
    // The four sides, each from one edge to the next around the pillar.
    const int32_t corners[5][2] = {
        {cx, cz - h}, {cx + h, cz}, {cx, cz + h}, {cx - h, cz}, {cx, cz - h}};
    for (int s = 0; s < 4; ++s) {
        const int32_t ax = corners[s][0], az = corners[s][1];
        const int32_t bx = corners[s + 1][0], bz = corners[s + 1][1];
        const uint32_t look = static_cast<uint32_t>(n + s) % 3;
        b.Grid(
            1, 2,
            [&](int i, int j) {
                return BuiltVertex{i == 0 ? ax : bx, kLevels[j], i == 0 ? az : bz};
            },
            [&](int, int j) { return (j == 0 ? kPillarUpper : kPillarUpper + 3) + look; });
    }
    b.Quad({cx, kPillarTop, cz - h}, {cx + h, kPillarTop, cz}, {cx, kPillarTop, cz + h},
           {cx - h, kPillarTop, cz}, kPillarCap + static_cast<uint32_t>(n) % 3);
}

// Gives corners of the latest faces copies of their own, one at a time, until the model has
// `count` vertices: a corner shared with another face gets its own vertex at the same place.
bool SplitSharedCorners(BuiltModel& m, uint32_t count, std::string& error) {
    std::vector<uint32_t> uses(m.vertices.size(), 0);
    for (const BuiltFace& f : m.faces) {
        for (uint32_t c : f.corner) ++uses[c];
    }
    for (size_t n = m.faces.size(); n-- > 0 && m.vertices.size() < count;) {
        BuiltFace& f = m.faces[n];
        for (uint32_t& c : f.corner) {
            if (m.vertices.size() >= count) break;
            if (uses[c] < 2) continue;
            --uses[c];
            m.vertices.push_back(m.vertices[c]);
            uses.push_back(1);
            c = static_cast<uint32_t>(m.vertices.size() - 1);
        }
    }
    if (m.vertices.size() != count) {
        error = "the plan gives " + std::to_string(m.vertices.size()) + " vertices, not " +
                std::to_string(count);
        return false;
    }
    return true;
}

}  // namespace

bool BuildInterior(uint32_t vertex_count, uint32_t face_count, BuiltModel& model,
                   std::string& error) {
    model = {};
    Builder b{model};
    NaveFloor(b);
    AisleFloor(b, kRightAisleX, kNorthWall, kBridgeEdge);
    AisleFloor(b, kRightAisleX, kRampFoot, kSouthWall);
    AisleFloor(b, kLeftAisleX, kNorthWall, kBridgeEdge);
    AisleFloor(b, kLeftAisleX, kRampFoot, kSouthWall);
    b.Grid(
        15, 4,
        [](int i, int j) {
            return BuiltVertex{kBridgeX[i], kBridgeFloor, kBridgeEdge - 100 * j};
        },
        [](int, int) { return kStepStone; });
    Ramp(b, kRightAisleX);
    Ramp(b, kLeftAisleX);
    for (int32_t x : {kNaveRight, kNaveLeft}) {
        Riser(b, x, kNorthWall, kBridgeEdge);
        Riser(b, x, kRampFoot, kSouthWall);
        RampSide(b, x);
    }
    RampBack(b, kNaveRight, kRightWall);
    RampBack(b, kLeftWall, kNaveLeft);
    SideWall(b, kRightWall);
    SideWall(b, kLeftWall);
    NorthWall(b);
    SouthWall(b);
    int n = 0;
    for (int32_t z : kPillarZ) {
        Pillar(b, kRightPillarX, z, n++);
        Pillar(b, kLeftPillarX, z, n++);
    }
    if (model.faces.size() != face_count) {
        error = "the plan gives " + std::to_string(model.faces.size()) + " faces, not " +
                std::to_string(face_count);
        return false;
    }
    return SplitSharedCorners(model, vertex_count, error);
}

std::string DescribeModel(const BuiltModel& m) {
    std::map<std::string, int> kinds;
    std::map<uint32_t, int> patches;
    for (const BuiltFace& f : m.faces) {
        const BuiltVertex& a = m.vertices[f.corner[0]];
        bool same_x = true, same_y = true, same_z = true;
        for (uint32_t c : f.corner) {
            same_x = same_x && m.vertices[c].x == a.x;
            same_y = same_y && m.vertices[c].y == a.y;
            same_z = same_z && m.vertices[c].z == a.z;
        }
        if (same_y) {
            kinds["horizontal at y = " + std::to_string(a.y)]++;
        } else if (same_x) {
            kinds["wall of constant x"]++;
        } else if (same_z) {
            kinds["wall of constant z"]++;
        } else {
            kinds["oblique"]++;
        }
        patches[f.patch]++;
    }
    int repeats = 0;
    std::map<std::tuple<int32_t, int32_t, int32_t>, int> positions;
    for (const BuiltVertex& v : m.vertices) {
        if (positions[{v.x, v.y, v.z}]++ > 0) ++repeats;
    }
    std::string out = std::to_string(m.vertices.size()) + " vertices (" + std::to_string(repeats) +
                      " repeat a position), " + std::to_string(m.faces.size()) + " faces\n";
    for (const auto& [kind, count] : kinds) out += "  " + std::to_string(count) + " " + kind + "\n";
    out += "patch uses:";
    for (const auto& [patch, count] : patches) {
        out += " " + std::to_string(patch) + ":" + std::to_string(count);
    }
    return out + "\n";
}

std::string ModelSource(const BuiltModel& m) {
    std::string out =
        "// The built-in interior model. Made by tools/modelgen from its plan; do not edit.\n"
        "// To remake it: build the modelgen target and run\n"
        "//   modelgen demo/mesh/builtin_model.cpp\n"
        "// in the repository root.\n"
        "#include \"mesh/mesh.h\"\n\n"
        "// clang-format off\n"
        "const MeshVertex BuiltInVertices[kBuiltInVertexCount] = {\n";
    char line[64];
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const BuiltVertex& v = m.vertices[i];
        std::snprintf(line, sizeof line, "%s{%d, %d, %d},", i % 4 == 0 ? "    " : " ", v.x, v.y,
                      v.z);
        out += line;
        if (i % 4 == 3 || i + 1 == m.vertices.size()) out += "\n";
    }
    out +=
        "};\n\n// corner0, corner1, corner2, corner3, 0, patch, 0, 0\n"
        "const MeshFace BuiltInFaces[kBuiltInFaceCount] = {\n";
    for (size_t i = 0; i < m.faces.size(); ++i) {
        const BuiltFace& f = m.faces[i];
        std::snprintf(line, sizeof line, "%s{%u, %u, %u, %u, 0, %u, 0, 0},",
                      i % 3 == 0 ? "    " : " ", f.corner[0], f.corner[1], f.corner[2], f.corner[3],
                      f.patch);
        out += line;
        if (i % 3 == 2 || i + 1 == m.faces.size()) out += "\n";
    }
    return out + "};\n// clang-format on\n";
}
