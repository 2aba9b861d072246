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
// The first frame already shows this record.
constexpr int32_t kFirstRecord = 10;

// An angle as the sine and cosine tables take it: whole degrees 0 to 359.
int16_t WrapAngle(int16_t angle) {
    int32_t a = angle % 360;
    return static_cast<int16_t>(a < 0 ? a + 360 : a);
}

// The path comes from a file: its angles are held to what the renderer can look up, so that a
// damaged entry shows a wrong flight rather than reading past the tables.
void WrapPathAngles(uint8_t* path) {
    for (int32_t i = 0; i < kPathRecords; ++i) {
        MeshPose pose;
        std::memcpy(&pose, path + i * sizeof(MeshPose), sizeof pose);
        pose.angle1 = WrapAngle(pose.angle1);
        pose.angle2 = WrapAngle(pose.angle2);
        pose.angle3 = WrapAngle(pose.angle3);
        std::memcpy(path + i * sizeof(MeshPose), &pose, sizeof pose);
    }
}

}  // namespace

void RunScene7() {
    ArenaMark();
    uint8_t* path = ArenaAlloc(kPathBlock);
    LoadEntry(kFlightPath, path);
    WrapPathAngles(path);
    ClearBackBuffer();
    PresentFrame();
    const int32_t start = ClockNow();
    SetPalette(MeshPalette);
    do {
        const int32_t i = kFirstRecord + TableRow(ClockSince(start), kPathRecords - kFirstRecord);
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
