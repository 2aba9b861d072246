// The first flight through the interior, along the pose path the program carries: a fade in from
// black, the flight until clock 1950, a fade out over ten frames and a hold until its end clock.
#include "mesh/mesh.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/video.h"
#include "scenes/scenes.h"

namespace {

int32_t start;

// The record for the clock units since the scene began. A clock that has jumped past the end of
// the path holds its last record.
void MeshFrame() {
    SetMeshPose(PosePath[TableRow(ClockSince(start), kPosePathRecords)]);
    ClearBackBuffer();
    RenderMesh();
}

}  // namespace

void RunScene3() {
    ArenaMark();
    ClearBackBuffer();
    PresentFrame();
    start = ClockNow();
    SetPalette(BlackPalette);

    // Fade in over ten frames; the tenth shows nine tenths of the way.
    FadeBegin(BlackPalette, MeshPalette, 10);
    for (int i = 0; i < 10; ++i) {
        MeshFrame();
        FadeStep();
        PresentFrame();
    }
    SetPalette(MeshPalette);

    do {
        MeshFrame();
        WaitRetrace();
        PresentFrame();
    } while (ClockNow() < 1950);

    // Fade out, still flying; the last frame stays faintly visible through the hold.
    FadeBegin(MeshPalette, BlackPalette, 10);
    for (int i = 0; i < 10; ++i) {
        MeshFrame();
        FadeStep();
        PresentFrame();
    }
    WaitClock(SceneEnds(3));
    ArenaRelease();
}
