/*
 * Builds a small show on disk and records a scene playing from it. WriteFixtureShow lays out both
 * volumes in a scratch folder, and RunSceneFrom takes such a folder as the machine's file
 * directory. The frame callback and the program share one flag, so only refreshes during the
 * scene's own call are kept.
 */
#include "support/fixture_show.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "runtime/clock.h"
#include "runtime/player.h"
#include "runtime/volume.h"
#include "scenes/scene_buffers.h"
#include "show/sequence.h"
#include "support/files.h"

namespace {

void WriteBytes(const std::string& path, const Bytes& bytes) {
    // ASSERT_TRUE returns from this function alone: after a failed write the caller goes on and
    // still returns its folder.
    ASSERT_TRUE(WriteFileBytes(path, bytes)) << "cannot write " << path;
}

}  // namespace

Bytes SolidPicture(int width, int height, uint8_t colour) {
    Bytes p(4 + width * height, colour);
    // Both sizes are stored low byte first: 256 x 200 gives 0, 1, 200, 0.
    p[0] = static_cast<uint8_t>(width);
    p[1] = static_cast<uint8_t>(width >> 8);
    p[2] = static_cast<uint8_t>(height);
    p[3] = static_cast<uint8_t>(height >> 8);
    return p;
}

std::string WriteFixtureShow(const char* tag, const std::function<Bytes(int n)>& fill) {
    const std::string dir = MakeScratchDir((std::string("scenes-") + tag).c_str());
    if (dir.empty()) {
        ADD_FAILURE() << "cannot make a scratch folder under /tmp";
        return {};
    }
    Bytes main;
    for (int n = 1; n <= kMainVolumeEntries; ++n) {
        Bytes entry = fill(n);
        // Each entry takes exactly its directory size, so a short, empty or long fill cannot shift
        // the entries behind it.
        entry.resize(MainVolumeDirectory[n - 1].size, 0);
        main.insert(main.end(), entry.begin(), entry.end());
    }
    WriteBytes(std::string(dir) + "/morkanth.vol", main);
    Bytes textures;
    for (int k = 0; k < kTextureVolumeEntries; ++k) {
        const Bytes page = SolidPicture(256, 200, 0);
        textures.insert(textures.end(), page.begin(), page.end());
    }
    WriteBytes(std::string(dir) + "/virtual.vol", textures);
    return dir;
}

SceneRun RunSceneFrom(const std::string& dir, void (*scene)(), int32_t start_at, int keep) {
    SceneRun run;
    bool running = false;
    VirtualConfig config;
    config.file_dir = dir;
    config.on_frame = [&](const VirtualFrame& f) {
        if (!running) return;
        SceneFrame& kept = run.frames.emplace_back();
        kept.clock = f.clock;
        kept.dac.assign(f.dac, f.dac + 768);
        if (keep & kKeepMemory) kept.memory.assign(f.memory, f.memory + 64000);
        if (keep & kKeepSpare) kept.spare.assign(SpareScreen, SpareScreen + 64000);
    };
    run.result = RunOnVirtualMachine(config, [&] {
        // When start-up fails the scene is not called, and frames and spare_after stay empty.
        if (!StartShow()) return;
        WaitClock(start_at);
        running = true;
        scene();
        running = false;
        run.spare_after.assign(SpareScreen, SpareScreen + 64000);
    });
    return run;
}
