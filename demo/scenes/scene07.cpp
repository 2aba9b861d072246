// The second flight through the interior, on the path of volume entry 26: it starts at once in
// the mesh palette and stops at its end clock.
#include <cstring>

#include "mesh/mesh.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "runtime/volume_entries.h"
#include "scenes/scenes.h"

namespace {

constexpr uint32_t kPathBlock = 100000;
// The entry's records; an index past them holds the last, so nothing beyond the entry is read.
constexpr int32_t kPathRecords = 35640 / 12;
static_assert(MainVolumeDirectory[kFlightPath - 1].size == kPathRecords * sizeof(MeshPose));

}  // namespace

void RunScene7() {
    ArenaMark();
    uint8_t* path = ArenaAlloc(kPathBlock);
    LoadEntry(kFlightPath, path);
    ClearBackBuffer();
    PresentFrame();
    const int32_t start = ClockNow();
    SetPalette(MeshPalette);
    do {
        // The first frame already shows record 10.
        int32_t i = ClockNow() - start + 10;
        if (i >= kPathRecords) i = kPathRecords - 1;
        MeshPose pose;
        std::memcpy(&pose, path + i * sizeof(MeshPose), sizeof pose);
        SetMeshPose(pose);
        ClearBackBuffer();
        RenderMesh();
        WaitRetrace();
        PresentFrame();
    } while (ClockNow() < SceneEnds(7));
    ArenaRelease();
}
