// The per-frame pipeline: projection, keys and their order, which faces are painted, the shade
// pass, and the tables the renderer is built on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "gfx/fixed.h"
#include "gfx/sort.h"
#include "mesh/mesh.h"
#include "mesh_fixture.h"
#include "runtime/video.h"

namespace {

constexpr uint8_t kUnset = 0xEE;

struct ProjectionCase {
    MeshVertex view;
    bool near_fail;  // nothing written: the values of the frame before stay
    int32_t sx, sy;
    uint8_t shade, visible;
};

// With a zero pose the view vertex is the model vertex.
const ProjectionCase kProjections[] = {
    {{0, 0, -164}, false, 160, 100, 1, 1},    // the nearest visible depth, screen centre
    {{0, 0, -163}, true, 0, 0, 0, 0},         // fails the near test
    {{0, 0, -8191}, false, 160, 100, 63, 1},  // the farthest visible depth
    {{0, 0, -8192}, false, 160, 100, 63, 0},  // far limit: shade 63, not visible
    {{100, 0, -400}, false, 120, 100, 3, 1},  // larger x lands further left
    {{-300, -30, -1000}, false, 209, 104, 7, 1},
    {{1000, 0, -400}, false, -249, 100, 3, 0},  // off the left edge: a negative column fails
    {{0, 0, 5000}, true, 0, 0, 0, 0},           // behind the viewer
    {{0, 2000, -400}, false, 160, -719, 3, 0},  // above the top row
    {{0, 0, -32768}, true, 0, 0, 0, 0},         // the one depth whose 32-bit divisor wraps negative
};

TEST(RenderMesh, ProjectsEachVertexAsTheTableSays) {
    ASSERT_TRUE(WithRenderer([] {
        TestModel model;
        for (const ProjectionCase& c : kProjections) model.vertices.push_back(c.view);
        model.faces.push_back({0, 0, 0, 0, 0, 1, 0, 0});
        model.Use();
        const ProjectedVertexArrays& p = MeshRenderer.projected;
        for (size_t i = 0; i < model.vertices.size(); ++i) {
            p.sx[i] = p.sy[i] = kUnset;
            p.shade[i] = kUnset;
        }
        SetPose(0, 0, 0);
        RenderMesh();
        for (size_t i = 0; i < std::size(kProjections); ++i) {
            const ProjectionCase& c = kProjections[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(p.visible[i], c.near_fail ? 0 : c.visible);
            EXPECT_EQ(p.sx[i], c.near_fail ? kUnset : c.sx);
            EXPECT_EQ(p.sy[i], c.near_fail ? kUnset : c.sy);
            EXPECT_EQ(p.shade[i], c.near_fail ? kUnset : c.shade);
        }
    }));
}

TEST(RenderMesh, TheTranslationMovesTheWorldBeforeTheTurn) {
    ASSERT_TRUE(WithRenderer([] {
        TestModel model;
        model.vertices.push_back({400, 0, 100});
        model.faces.push_back({0, 0, 0, 0, 0, 1, 0, 0});
        model.Use();
        // Moved to (0, 0, 400), then turned 90 degrees about y: x2 = z sin = 400, z2 = z cos = 0.
        // Moved to (0, 0, -400) instead and not turned: straight ahead.
        SetPose(-400, 0, -500);
        RenderMesh();
        EXPECT_EQ(MeshRenderer.view[0].x, 0);
        EXPECT_EQ(MeshRenderer.view[0].z, -400);
        EXPECT_EQ(MeshRenderer.projected.sx[0], 160);
        SetPose(-400, 0, 300, 0, 90, 0);
        RenderMesh();
        EXPECT_EQ(MeshRenderer.view[0].x, 400);
        EXPECT_EQ(MeshRenderer.view[0].z, 0);
    }));
}

// Every vertex turns as RotatePointXYZ turns it alone, whatever its place among the others: the
// coordinates and the translation run over the whole 32-bit range, so the cut to 16 bits wraps.
TEST(RenderMesh, EveryVertexTurnsAsOnePointDoes) {
    ASSERT_TRUE(WithRenderer([] {
        std::mt19937 rng(11);
        TestModel model;
        for (int i = 0; i < 4 * 25 + 3; ++i) {
            model.vertices.push_back({static_cast<int32_t>(rng()), static_cast<int32_t>(rng()),
                                      static_cast<int32_t>(rng())});
        }
        model.faces.push_back({0, 1, 2, 3, 0, 1, 0, 0});
        model.Use();
        for (int pose = 0; pose < 20; ++pose) {
            const auto coordinate = [&] { return static_cast<int16_t>(rng()); };
            const auto angle = [&] { return static_cast<int16_t>(rng() % 360); };
            SetPose(coordinate(), coordinate(), coordinate(), angle(), angle(), angle());
            RenderMesh();
            for (size_t i = 0; i < model.vertices.size(); ++i) {
                const MeshVertex& v = model.vertices[i];
                const int32_t* t = MeshRenderer.pose;
                RotationPoint p{static_cast<int16_t>(WrapAdd(v.x, t[0])),
                                static_cast<int16_t>(WrapAdd(v.y, t[1])),
                                static_cast<int16_t>(WrapAdd(v.z, t[2]))};
                RotatePointXYZ(p);
                const MeshVertex& w = MeshRenderer.view[i];
                ASSERT_EQ(w.x, p.x) << pose << " " << i;
                ASSERT_EQ(w.y, p.y) << pose << " " << i;
                ASSERT_EQ(w.z, p.z) << pose << " " << i;
            }
        }
    }));
}

// Four corners of a square facing the viewer at depth z, between (x0, y0) and (x1, y1).
void Facing(TestModel& m, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z,
            uint32_t patch = 1) {
    m.Quad({x1, y1, z}, {x0, y1, z}, {x0, y0, z}, {x1, y0, z}, patch);
}

TEST(RenderMesh, KeysAreTheMeanDepthAndSortFarToNearKeepingFaceOrder) {
    ASSERT_TRUE(WithRenderer([] {
        TestModel model;
        Facing(model, -10, -10, 10, 10, -500);   // 0: key 65036
        Facing(model, -10, -10, 10, 10, -300);   // 1: nearer, key 65236
        Facing(model, -10, -10, 10, 10, -500);   // 2: same key as face 0, comes after it
        Facing(model, -10, -10, 10, 10, 200);    // 3: behind the viewer, a small key, first
        Facing(model, -10, -10, 10, 10, -2000);  // 4: the farthest face in front
        model.Use();
        SetPose(0, 0, 0);
        ClearBackBuffer();
        RenderMesh();
        const uint32_t expected[][2] = {{200, 3}, {63536, 4}, {65036, 0}, {65036, 2}, {65236, 1}};
        ASSERT_EQ(SortList.count, 5u);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(SortList.entries[i] & 0xFFFF, expected[i][0]);
            EXPECT_EQ(SortList.entries[i] >> 16, expected[i][1]);
        }
    }));
}

TEST(RenderMesh, OfEqualKeysTheLaterFaceEndsOnTop) {
    ASSERT_TRUE(WithRenderer([] {
        std::vector<uint8_t> alone(64000), both(64000);
        TestModel later;
        Facing(later, -200, -200, 200, 200, -500, 32);
        later.Use();
        SetPose(0, 0, 0);
        ClearBackBuffer();
        RenderMesh();
        std::memcpy(alone.data(), BackBuffer, 64000);

        TestModel pair;
        Facing(pair, -200, -200, 200, 200, -500, 5);
        Facing(pair, -200, -200, 200, 200, -500, 32);
        pair.Use();
        ClearBackBuffer();
        RenderMesh();
        std::memcpy(both.data(), BackBuffer, 64000);
        EXPECT_EQ(both, alone);
    }));
}

// A floor tile under the viewer whose corners all lie off the screen, though it would cover
// the lower half of it.
TEST(RenderMesh, AFaceWithEveryCornerOffScreenIsNotDrawn) {
    ASSERT_TRUE(WithRenderer([] {
        TestModel model;
        model.Quad({-3000, -100, -170}, {3000, -100, -170}, {3000, -100, -2000},
                   {-3000, -100, -2000});
        model.Use();
        SetPose(0, 0, 0);
        ClearBackBuffer();
        RenderMesh();
        EXPECT_EQ(MeshRenderer.work_faces[0].visibility, 0u);
        for (uint32_t i = 0; i < 64000; ++i) {
            ASSERT_EQ(BackBuffer[i], 0) << i;
            ASSERT_EQ(ShadeFrame[i], 0) << i;
        }
    }));
}

TEST(RenderMesh, AFaceWithAHiddenCornerIsDrawnWhereThatCornerWasLastSeen) {
    ASSERT_TRUE(WithRenderer([] {
        TestModel model;
        Facing(model, -100, -100, 100, 100, -400);
        model.Use();
        SetPose(0, 0, 0);
        ClearBackBuffer();
        RenderMesh();
        std::vector<uint8_t> before(BackBuffer, BackBuffer + 64000);
        const int32_t kept_x = MeshRenderer.projected.sx[3], kept_y = MeshRenderer.projected.sy[3];

        // Corner 3 moves behind the viewer: the face is still painted, with its last position.
        model.vertices[3].z = 100;
        ClearBackBuffer();
        RenderMesh();
        EXPECT_EQ(MeshRenderer.work_faces[0].visibility, 0x01010100u);
        EXPECT_EQ(MeshRenderer.projected.sx[3], kept_x);
        EXPECT_EQ(MeshRenderer.projected.sy[3], kept_y);
        // The texture lands where it did; only the key has changed.
        EXPECT_EQ(std::vector<uint8_t>(BackBuffer, BackBuffer + 64000), before);
    }));
}

TEST(RenderMesh, WithNoFaceVisibleTheBackBufferIsUntouched) {
    ASSERT_TRUE(WithRenderer([] {
        TestModel model;
        Facing(model, -100, -100, 100, 100, 300);    // behind
        Facing(model, 5000, -100, 5200, 100, -400);  // far to the left
        Facing(model, -100, -100, 100, 100, -9000);  // beyond the far limit
        model.Use();
        SetPose(0, 0, 0);
        for (uint32_t i = 0; i < 64000; ++i) BackBuffer[i] = static_cast<uint8_t>(i * 7);
        std::memset(ShadeFrame, 9, 64000);
        RenderMesh();
        for (uint32_t i = 0; i < 64000; ++i) {
            ASSERT_EQ(BackBuffer[i], static_cast<uint8_t>(i * 7)) << i;
            ASSERT_EQ(ShadeFrame[i], 0) << i;
        }
    }));
}

// Every painted pixel is its texel darkened through the shade its face left there: at depth
// 1200 the aisle tile's greys come out nine places down their ramp.
TEST(RenderMesh, ThePictureIsDarkenedByTheShadeFrame) {
    ASSERT_TRUE(WithRenderer([] {
        const TexturePatch& tile = TexturePatches[27];
        int lowest = 31, highest = 0;
        for (int v = tile.v; v < tile.v + tile.h; ++v) {
            for (int u = tile.u; u < tile.u + tile.w; ++u) {
                const uint8_t t = MeshRenderer.pages[tile.page][v * 256 + u];
                ASSERT_EQ(t & 0xE0, 128);
                lowest = std::min(lowest, t & 31);
                highest = std::max(highest, t & 31);
            }
        }
        ASSERT_GT(highest, 9);
        TestModel model;
        Facing(model, -300, -300, 300, 300, -1200, 27);
        model.Use();
        SetPose(0, 0, 0);
        ClearBackBuffer();
        RenderMesh();
        int painted = 0, brightest = 0;
        for (uint32_t i = 0; i < 64000; ++i) {
            if (ShadeFrame[i] == 0) {
                ASSERT_EQ(BackBuffer[i], 0) << i;
                continue;
            }
            ++painted;
            ASSERT_EQ(ShadeFrame[i], 9) << i;
            if (BackBuffer[i] == 0) continue;  // a texel darker than 9 went black
            ASSERT_EQ(BackBuffer[i] & 0xE0, 128) << i;
            ASSERT_GE(BackBuffer[i] & 31, lowest - 9) << i;
            brightest = std::max(brightest, BackBuffer[i] & 31);
        }
        EXPECT_GT(painted, 5000);
        EXPECT_LE(brightest, highest - 9);
        EXPECT_GE(brightest, highest - 12);
    }));
}

TEST(RenderMesh, AFaceThatNamesAVertexTwiceIsStillDrawn) {
    ASSERT_TRUE(WithRenderer([] {
        TestModel model;
        model.vertices = {{100, 100, -400}, {-100, 100, -400}, {0, -100, -400}};
        model.faces.push_back({0, 1, 2, 2, 0, 1, 0, 0});
        model.Use();
        SetPose(0, 0, 0);
        ClearBackBuffer();
        RenderMesh();
        int painted = 0;
        for (uint32_t i = 0; i < 64000; ++i) painted += ShadeFrame[i] != 0;
        EXPECT_GT(painted, 2000);
    }));
}

// The textures are drawn for the depth shading: inside every patch the faces use, half the texels
// or more sit in the bright half of their ramp, so a face fades out only far down the hall.
TEST(TexturePages, ThePatchesInUseAreBright) {
    ASSERT_TRUE(WithRenderer([] {
        std::vector<bool> used(kTexturePatches, false);
        for (const MeshFace& f : BuiltInFaces) used[f.patch] = true;
        for (int n = 0; n < kTexturePatches; ++n) {
            if (!used[n]) continue;
            const TexturePatch& p = TexturePatches[n];
            int bright = 0;
            for (int v = p.v; v < p.v + p.h; ++v) {
                for (int u = p.u; u < p.u + p.w; ++u) {
                    bright += (MeshRenderer.pages[p.page][v * 256 + u] & 31) >= 16;
                }
            }
            EXPECT_GE(bright * 2, p.w * p.h) << "patch " << n;
        }
    }));
}

struct ShadeCase {
    int shade, colour, expected;
};
const ShadeCase kShades[] = {
    {1, 33, 32},  // one place down the ramp
    {1, 32, 0},   // the ramp's first entry goes to black, not to the ramp's darkest
    {31, 31, 0},   {31, 255, 224},
    {5, 100, 0},   // 100 is place 4 of ramp 96: five places down leaves the ramp
    {4, 100, 96},  // exactly to the ramp's first entry
    {3, 200, 197},
};

TEST(DepthShadeTable, RowsMoveColoursDownTheirOwnRamp) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(DepthShadeTable[0][c], c);
        EXPECT_EQ(DepthShadeTable[63][c], 0);
    }
    for (const ShadeCase& s : kShades) {
        EXPECT_EQ(int{DepthShadeTable[s.shade][s.colour]}, s.expected)
            << s.shade << " " << s.colour;
    }
}

TEST(TexturePatches, ReachTheLastColumnButNotBelowRow191) {
    EXPECT_EQ(TexturePatches[3].u + TexturePatches[3].w - 1, 255);
    for (const TexturePatch& p : TexturePatches) {
        EXPECT_LE(p.u + p.w, 256);
        EXPECT_LE(p.v + p.h, 192);
        EXPECT_LT(p.page, kMeshPages);
    }
}

}  // namespace
