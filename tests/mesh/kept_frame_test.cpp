// The kept frame: a render that hands back the last frame must leave exactly what a full render
// leaves, whatever happened in between.
#include "mesh/kept_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "gfx/fixed.h"
#include "gfx/gouraud.h"
#include "gfx/picture.h"
#include "gfx/quad.h"
#include "gfx/sort.h"
#include "mesh/mesh.h"
#include "mesh_fixture.h"
#include "runtime/video.h"

namespace {

// Everything a render leaves that others can see.
struct Left {
    std::vector<uint8_t> picture, shade;
    std::vector<uint32_t> sort;
    RotationAngleSet angles;
    QuadCorner corners[4];
    TexOrigin origin;
    TextureExtentRecord extent;
    GouraudVertex gouraud[3];
    TexEdgeTableRecord edges;
};

Left Capture() {
    Left l;
    l.picture.assign(BackBuffer, BackBuffer + 64000);
    l.shade.assign(ShadeFrame, ShadeFrame + 64000);
    l.sort.assign(SortList.entries, SortList.entries + SortList.count);
    l.angles = RotationAngles;
    std::memcpy(l.corners, QuadCorners, sizeof l.corners);
    l.origin = QuadTexOrigin;
    l.extent = TextureExtent;
    std::memcpy(l.gouraud, GouraudVertices, sizeof l.gouraud);
    l.edges = TexEdgeTable;
    return l;
}

void ExpectSame(const Left& a, const Left& b) {
    EXPECT_EQ(a.picture, b.picture);
    EXPECT_EQ(a.shade, b.shade);
    EXPECT_EQ(a.sort, b.sort);
    EXPECT_EQ(0, std::memcmp(&a.angles, &b.angles, sizeof a.angles));
    EXPECT_EQ(0, std::memcmp(a.corners, b.corners, sizeof a.corners));
    EXPECT_EQ(0, std::memcmp(&a.origin, &b.origin, sizeof a.origin));
    EXPECT_EQ(0, std::memcmp(&a.extent, &b.extent, sizeof a.extent));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.gouraud[i].x, b.gouraud[i].x);
        EXPECT_EQ(a.gouraud[i].y, b.gouraud[i].y);
        EXPECT_EQ(a.gouraud[i].value, b.gouraud[i].value);
    }
    EXPECT_EQ(0, std::memcmp(&a.edges, &b.edges, sizeof a.edges));
}

void Render(const MeshPose& pose) {
    SetMeshPose(pose);
    ClearBackBuffer();
    RenderMesh();
}

struct Between {
    const char* what;
    std::function<void()> act;  // after the first render, before the second one's clear
    bool clear;                 // the second render gets a cleared back buffer
    bool kept;                  // and so hands back the kept frame
};

const MeshPose kPose = PosePath[120];

const Between kBetween[] = {
    {"nothing", [] {}, true, true},
    {"a render of that pose already handed back", [] { Render(kPose); }, true, true},
    {"another pose", [] { Render(PosePath[300]); }, true, false},
    {"toolkit state written by others",
     [] {
         RotationAngles = {1, 2, 3};
         QuadCorners[0] = {7, 7};
         QuadTexOrigin = {5, 5};
         TextureExtent = {3, 3};
         GouraudVertices[0] = {1, 1, 1};
         SortList.entries[0] = 0;
         SortList.count = 1;
     },
     true, true},
    {"a quad drawn elsewhere with the mapper",
     [] {
         static uint8_t spare[64000];
         const int corners[8] = {10, 10, 90, 20, 5, 150, 100, 190};
         for (int i = 0; i < 4; ++i) QuadCorners[i] = {corners[2 * i], corners[2 * i + 1]};
         QuadTexOrigin = {0, 0};
         TextureExtent = {64, 64};
         DrawTexturedQuad(MeshRenderer.pages[2], spare);
     },
     true, false},
    {"a back buffer that was not cleared", [] {}, false, false},
};

TEST(KeptFrame, LeavesWhatAFullRenderLeaves) {
    for (const Between& b : kBetween) {
        SCOPED_TRACE(b.what);
        Left got, want;
        for (const bool forget : {false, true}) {
            ASSERT_TRUE(WithRenderer([&] {
                Render(kPose);
                b.act();
                SetMeshPose(kPose);
                if (b.clear) ClearBackBuffer();
                if (forget) {
                    ForgetKeptFrame();
                    RenderMesh();
                    want = Capture();
                    return;
                }
                const bool kept = RepeatKeptFrame();
                EXPECT_EQ(kept, b.kept);
                if (!kept) RenderMesh();
                got = Capture();
            }));
        }
        ExpectSame(got, want);
    }
}

// One byte left anywhere in the back buffer, in any of the blocks read side by side, is enough:
// the frame is not handed back, and a render drawn over it is not kept.
TEST(KeptFrame, NeedsTheWholeBackBufferClear) {
    for (const uint32_t at : {0u, 17u, 38u, 63u, 31999u, 63999u}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(WithRenderer([&] {
            Render(kPose);
            ClearBackBuffer();
            BackBuffer[at] = 1;
            EXPECT_FALSE(RepeatKeptFrame());
            RenderMesh();
            ClearBackBuffer();
            EXPECT_FALSE(RepeatKeptFrame());
        }));
    }
}

// Only the built-in model is constant: a model of the caller's own may change under the renderer.
TEST(KeptFrame, IsNotHandedBackForAModelOfTheCallersOwn) {
    ASSERT_TRUE(WithRenderer([] {
        TestModel model;
        model.Quad({-100, -100, -400}, {100, -100, -400}, {100, 100, -400}, {-100, 100, -400});
        model.Use();
        Render(MeshPose{0, 0, 0, 0, 0, 0});
        const std::vector<uint8_t> before(BackBuffer, BackBuffer + 64000);
        model.vertices[0].x = -150;
        Render(MeshPose{0, 0, 0, 0, 0, 0});
        EXPECT_NE(std::vector<uint8_t>(BackBuffer, BackBuffer + 64000), before);
    }));
}

}  // namespace
