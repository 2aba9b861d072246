// The eight texture pictures of the interior, painted straight in the mesh palette's ramps: a
// texel is a ramp's base plus a brightness 0..31. The depth shading darkens a texel by one step
// of brightness per 128 units of distance, so the textures keep to the bright half of their
// ramps and a face stays readable across most of the hall.
//
// What each page holds follows the renderer's patch table: pages 0 and 1 are the two floor
// mosaics (a 4 x 3 grid of tiles that together make one design), page 2 the wall strips, the
// aisle tile, the arch and the step stone, page 3 the stone blocks, pages 4 and 5 the two murals
// (3 x 2 faces each), page 6 the pillar sides and page 7 the pillar caps.
#include "forge/interior/texture_volume.h"

#include <algorithm>
#include <cstdlib>

#include "forge/art/paint.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 200;

enum RampIndex { kRed = 0, kRose, kSlate, kSea, kGrey, kSteel, kRust, kStone };

struct Page {
    uint8_t px[kHeight][kWidth];
};

void Put(Page& p, int u, int v, int ramp, int k) {
    if (u < 0 || u >= kWidth || v < 0 || v >= kHeight) return;
    p.px[v][u] = static_cast<uint8_t>(ramp * 32 + Clamp(k, 1, 31));
}

// -n..n of grain, fixed by position and seed.
int Grain(int u, int v, uint32_t seed, int n) {
    return static_cast<int>(Hash(u, v, seed) % static_cast<uint32_t>(2 * n + 1)) - n;
}

// Marble: soft clouds with a few dark veins, -4..4.
int Marble(int u, int v, uint32_t seed) {
    const int32_t f = Fbm(int64_t{u} * 4096, int64_t{v} * 4096, 4, seed);
    const int32_t vein = Ridged(int64_t{u} * 2048, int64_t{v} * 3072, 3, seed + 11);
    return (f - 32768) / 6000 - (vein > 60000 ? 4 : 0);
}

// A triangle wave of period `period`: 0 at multiples, period / 2 midway.
int Tri(int x, int period) {
    int m = ((x % period) + period) % period;
    return m < period / 2 ? m : period - m;
}

int64_t Square(int64_t a) {
    return a * a;
}

// Mortar lines around a grid of cells, as on a tiled floor.
bool OnGrout(int u, int v) {
    return (u % 64) < 2 || (v % 64) < 2 || (u % 64) > 61 || (v % 64) > 61;
}

// Page 0: a compass rose inlaid in warm marble, the floor's main mosaic.
void PaintRose(Page& p) {
    for (int v = 0; v < kHeight; ++v) {
        for (int u = 0; u < kWidth; ++u) {
            const int dx = u - 128, dy = v - 96;
            const int64_t r2 = Square(dx) + Square(dy);
            int ramp = kStone, k = 24 + Marble(u, v, 3);
            if (r2 < Square(88)) {
                ramp = kSlate;
                k = 21 + Marble(u, v, 5) / 2;
                if (r2 > Square(80)) ramp = kRed, k = 24;
                // An eight-pointed star: the radius swings between the points and the notches.
                const int32_t turn = AtanTurn(dx, dy);
                const int spoke = Tri(turn, 8192);  // 0 on a point's axis, 4096 between
                const int64_t reach = 74 - spoke * 50 / 4096;
                if (r2 < Square(reach)) {
                    // Each point has a lit half and a shaded half.
                    const bool lit = (turn % 8192) < 4096;
                    ramp = kRed;
                    k = lit ? 29 : 19;
                }
                if (r2 < Square(14)) ramp = kStone, k = 31;
                if (r2 < Square(6)) ramp = kRed, k = 26;
            }
            // Quarter rings in the corners meet those of the neighbouring blocks.
            for (int cy : {0, 192}) {
                for (int cx : {0, 256}) {
                    const int64_t c2 = Square(u - cx) + Square(v - cy);
                    if (c2 < Square(36) && c2 > Square(28)) ramp = kRed, k = 23;
                    if (c2 <= Square(28)) ramp = kSlate, k = 24 + Grain(u, v, 9, 1);
                }
            }
            if (OnGrout(u, v)) ramp = kStone, k = 10;
            Put(p, u, v, ramp, k + Grain(u, v, 1, 1));
        }
    }
}

// Page 1: a lattice of rose diamonds with sea-green hearts on grey marble, framed by a border.
void PaintLattice(Page& p) {
    for (int v = 0; v < kHeight; ++v) {
        for (int u = 0; u < kWidth; ++u) {
            int ramp = kGrey, k = 25 + Marble(u, v, 21);
            const int d = std::abs(((u + 32) % 64) - 32) + std::abs(((v + 32) % 64) - 32);
            if (d < 26) ramp = kRose, k = 26 - d / 6;
            if (d < 12) ramp = kSea, k = 26;
            if (d < 4) ramp = kStone, k = 31;
            // A band with a running wave around the whole design.
            const int edge = std::min(std::min(u, 255 - u), std::min(v, 191 - v));
            if (edge >= 4 && edge < 14) {
                const int along = (u + v) % 24;
                ramp = kRust;
                k = (edge - 4 + along / 3) % 8 < 3 ? 27 : 17;
            }
            if (OnGrout(u, v)) ramp = kGrey, k = 11;
            Put(p, u, v, ramp, k + Grain(u, v, 2, 1));
        }
    }
}

// Page 2: three low strips along the top, the aisle tile, the arch and the step stone.
void PaintWallParts(Page& p) {
    for (int v = 0; v < kHeight; ++v) {
        for (int u = 0; u < kWidth; ++u) Put(p, u, v, kStone, 20 + Marble(u, v, 31));
    }
    for (int v = 0; v < 20; ++v) {
        for (int u = 0; u < 192; ++u) {
            const int cell = u / 64, x = u % 64;
            bool ink = false;
            if (cell == 0) {
                // A key pattern: interlocking hooks of 16 texels.
                const int a = x % 16, b = v - 2;
                ink = (b >= 0 && b < 16) &&
                      (a < 3 || b < 3 || (b > 12 && a < 13) || (a > 9 && b > 5 && b < 13) ||
                       (a > 5 && a < 10 && b > 5 && b < 9));
            } else if (cell == 1) {
                ink = std::abs(Tri(x, 16) * 2 - (v - 2)) < 3;  // zigzag
            } else {
                ink = Square(x % 16 - 8) + Square(v - 10) < 30;  // a row of studs
            }
            const bool border = v < 2 || v > 17;
            Put(p, u, v, kRust, border ? 29 : ink ? 30 : 18 + Grain(u, v, 4, 1));
        }
    }
    // The aisle tile: a bevelled grey slab.
    for (int v = 34; v < 98; ++v) {
        for (int u = 4; u < 68; ++u) {
            const int x = u - 4, y = v - 34;
            int k = 23 + Marble(u, v, 41) / 2;
            if (x < 3 || y < 3) k = 29;
            if (x > 60 || y > 60) k = 13;
            if ((x == 31 || y == 31) && x > 6 && y > 6 && x < 57 && y < 57) k -= 3;
            Put(p, u, v, kGrey, k);
        }
    }
    // The arch: a window of steel-blue glass under a round head, in a stone frame.
    for (int v = 34; v < 108; ++v) {
        for (int u = 72; u < 132; ++u) {
            const int x = u - 102, y = v - 34;
            const int64_t r2 = Square(x) + Square(y - 28);
            const bool inside =
                (y >= 28 && std::abs(x) < 22 && y < 70) || (y < 28 && r2 < Square(22));
            const bool frame =
                (y >= 28 && std::abs(x) < 26 && y < 72) || (y < 28 && r2 < Square(26));
            int ramp = kStone, k = 22 + Marble(u, v, 51) / 2;
            if (frame) k = 28 - (y % 12 == 0 ? 8 : 0);
            if (inside) {
                ramp = kSteel;
                k = 30 - y / 6;
                if (Tri(x + y, 10) == 0 || Tri(x - y, 10) == 0) k = 8;  // the leading
            }
            Put(p, u, v, ramp, k);
        }
    }
    // The step stone: sandstone with a worn, lighter front edge.
    for (int v = 33; v < 95; ++v) {
        for (int u = 135; u < 197; ++u) {
            const int y = v - 33;
            int k = 22 + Marble(u, v, 61) / 2;
            if (y < 6) k = 29;
            if (y == 6) k = 12;
            if (u == 135 || u == 196 || y == 61) k = 12;
            Put(p, u, v, kRust, k);
        }
    }
}

// Page 3: ashlar, six kinds of laid stone in 62 x 62 cells.
void PaintStones(Page& p) {
    for (int v = 0; v < kHeight; ++v) {
        for (int u = 0; u < kWidth; ++u) {
            const int cell = (v / 64) * 4 + u / 64;
            const int x = u % 64, y = v % 64;
            const int course = y / 21;
            const int shift = course % 2 == 0 ? 0 : 16;
            const int block = (x + shift) / 32;
            const bool mortar = y % 21 < 2 || (x + shift) % 32 < 2;
            const int ramp = cell == 2 ? kGrey : cell == 4 ? kRose : kStone;
            int k = 20 + static_cast<int>(Hash(block + cell * 7, course, 71) % 7) +
                    Marble(u, v, 72) / 2;
            if (mortar) k = 9;
            Put(p, u, v, ramp, k);
        }
    }
}

// Page 4: the north mural, a sun rising over hills above the sea.
void PaintSunrise(Page& p) {
    for (int v = 0; v < kHeight; ++v) {
        for (int u = 0; u < kWidth; ++u) {
            const int dx = u - 96, dy = v - 78;
            const int64_t r2 = Square(dx) + Square(dy);
            int ramp = kRust, k = 31 - v / 9;  // the sky, light at the top
            const int32_t turn = AtanTurn(dx, dy);
            if ((turn / 2731) % 2 == 0 && v < 78) ramp = kRed, k = 24 - v / 10;  // rays
            if (r2 < Square(34)) ramp = kRed, k = 31 - static_cast<int>(r2 / 120);
            if (r2 < Square(20)) ramp = kRed, k = 31;
            // Hills, nearer ones lower and darker.
            const int hill1 = 84 - Tri(u + 10, 90) / 2;
            const int hill2 = 98 - Tri(u + 50, 60) / 3;
            if (v > hill1) ramp = kSea, k = 22 + Grain(u, v, 81, 1);
            if (v > hill2) ramp = kSea, k = 17 + Grain(u, v, 82, 1);
            if (v > 108) {
                ramp = kSteel;
                k = 24 - (v - 108) / 4 + ((v + Tri(u, 14) / 3) % 5 == 0 ? 5 : 0);
            }
            if (u < 4 || u > 187 || v < 3 || v > 124) ramp = kStone, k = 27;  // the frame
            Put(p, u, v, ramp, k);
        }
    }
}

// Page 5: the south mural, a round window of red and blue petals around a green heart.
void PaintWindow(Page& p) {
    for (int v = 0; v < kHeight; ++v) {
        for (int u = 0; u < kWidth; ++u) {
            const int dx = u - 96, dy = v - 64;
            const int64_t r2 = Square(dx) + Square(dy);
            int ramp = kStone, k = 22 + Marble(u, v, 91) / 2;
            if (r2 < Square(62)) {
                const int32_t turn = AtanTurn(dx, dy);
                const int petal = turn / 5462;  // twelve petals
                const int across = Tri(turn, 5462);
                const int64_t reach = 56 - (2731 - across) * 24 / 2731;
                ramp = petal % 2 == 0 ? kRed : kSlate;
                k = r2 < Square(reach) ? 28 - static_cast<int>(r2 / 400) : 12;
                if (r2 > Square(56)) ramp = kStone, k = 28;
                if (r2 < Square(18)) ramp = kSea, k = 27 - static_cast<int>(r2 / 60);
            }
            if (u < 4 || u > 187 || v < 3 || v > 124) ramp = kStone, k = 27;
            Put(p, u, v, ramp, k + Grain(u, v, 92, 1));
        }
    }
}

// Page 6: pillar sides, fluted, a capital at the top of the upper cells and a plinth at the
// bottom of the lower ones; three stones, one per column of cells.
void PaintPillars(Page& p) {
    for (int v = 0; v < kHeight; ++v) {
        for (int u = 0; u < kWidth; ++u) {
            const int col = u / 64, x = u % 64, y = v;
            const int ramp = col == 0 ? kSea : col == 1 ? kGrey : kRose;
            int k = 18 + Tri(x, 10) + Marble(u, v, 101) / 3;         // the flutes
            if (y < 14) k = (y / 3) % 2 == 0 ? 30 : 16;              // capital
            if (y > 112 && y < 126) k = (y / 4) % 2 == 0 ? 28 : 15;  // plinth
            Put(p, u, v, ramp, k);
        }
    }
}

// Page 7: pillar caps seen from above, squares within squares.
void PaintCaps(Page& p) {
    for (int v = 0; v < kHeight; ++v) {
        for (int u = 0; u < kWidth; ++u) {
            const int x = (u - 2) % 60, y = (v - 2) % 60;
            const int ring = std::min(std::min(x, 59 - x), std::min(y, 59 - y)) / 6;
            Put(p, u, v, ring % 2 == 0 ? kStone : kGrey, 22 + ring + Grain(u, v, 111, 1));
        }
    }
}

}  // namespace

Bytes MakeTextureEntry(int k) {
    static void (*const kPainters[8])(Page&) = {PaintRose,    PaintLattice, PaintWallParts,
                                                PaintStones,  PaintSunrise, PaintWindow,
                                                PaintPillars, PaintCaps};
    Page page{};
    kPainters[k - 1](page);
    return PictureBytes(kWidth, kHeight,
                        std::vector<uint8_t>(&page.px[0][0], &page.px[0][0] + kWidth * kHeight));
}
