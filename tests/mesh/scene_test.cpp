// Scenes 3 and 7 on the virtual machine at their places in the show: what their frames show and
// in which palette, and where they leave the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mesh/mesh.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/clock.h"
#include "runtime/player.h"
#include "runtime/volume.h"
#include "scenes/scenes.h"
#include "show/sequence.h"

namespace {

struct Shown {
    int32_t clock;
    std::vector<uint8_t> memory, dac;
};

struct SceneRun {
    std::vector<Shown> frames;
    int32_t clock_at_return = 0;
};

SceneRun RunScene(void (*scene)(), int32_t start) {
    SceneRun run;
    bool in_scene = false;
    VirtualConfig config;
    config.file_dir = SHOW_DIR;
    config.on_frame = [&](const VirtualFrame& f) {
        if (!in_scene) return;
        run.frames.push_back({f.clock, std::vector<uint8_t>(f.memory, f.memory + 64000),
                              std::vector<uint8_t>(f.dac, f.dac + 768)});
    };
    RunOnVirtualMachine(config, [&] {
        if (!StartShow()) return;
        WaitClock(start);
        in_scene = true;
        scene();
        in_scene = false;
        run.clock_at_return = ClockNow();
    });
    return run;
}

bool AllBlack(const std::vector<uint8_t>& dac) {
    for (uint8_t c : dac) {
        if (c != 0) return false;
    }
    return true;
}

bool IsMeshPalette(const std::vector<uint8_t>& dac) {
    return std::memcmp(dac.data(), MeshPalette, 768) == 0;
}

TEST(Scene3, FadesInFliesFadesOutAndHoldsTheLastFrameFaintly) {
    const SceneRun run = RunScene(RunScene3, 1517);
    ASSERT_GT(run.frames.size(), 600u);
    EXPECT_GE(run.clock_at_return, SceneEnds(3));
    // Black first; then the fade, each step brighter, towards the mesh palette.
    EXPECT_TRUE(AllBlack(run.frames[0].dac));
    size_t i = 1;
    while (i < run.frames.size() && !IsMeshPalette(run.frames[i].dac)) ++i;
    ASSERT_LT(i, run.frames.size());
    EXPECT_GE(i, 10u);
    EXPECT_LE(i, 12u);
    // The flight shows the mesh in its palette until 1950.
    int flying = 0;
    for (const Shown& f : run.frames) flying += f.clock < 1950 && IsMeshPalette(f.dac);
    EXPECT_GT(flying, 550);
    // At the end: the last frame, under a tenth of the palette.
    const Shown& last = run.frames.back();
    int lit = 0;
    for (int c = 0; c < 768; ++c) {
        EXPECT_LE(last.dac[c], (MeshPalette[c] + 9) / 10) << c;
        lit += last.dac[c] != 0;
    }
    EXPECT_GT(lit, 100);
    int painted = 0;
    for (uint8_t p : last.memory) painted += p != 0;
    EXPECT_GT(painted, 30000);
}

TEST(Scene7, StartsInTheMeshPaletteAndFollowsTheClock) {
    const SceneRun run = RunScene(RunScene7, SceneEnds(6));
    ASSERT_GT(run.frames.size(), 3900u);
    EXPECT_GE(run.clock_at_return, SceneEnds(7));
    // The cleared screen is shown while the palette load waits for its retrace; from the next
    // frame on everything is in the mesh palette.
    for (uint8_t p : run.frames[1].memory) ASSERT_EQ(p, 0);
    // The pose follows the clock, not the frames: with 70 frames a second and 50 clock units,
    // the picture changes at most once per clock unit.
    int changes = 0;
    for (size_t i = 2; i < run.frames.size(); ++i) {
        const Shown& f = run.frames[i];
        ASSERT_TRUE(IsMeshPalette(f.dac)) << i;
        changes += i > 2 && f.memory != run.frames[i - 1].memory;
    }
    const int32_t units = run.frames.back().clock - run.frames[2].clock;
    EXPECT_LE(changes, units + 1);
    EXPECT_GT(changes, units * 9 / 10);
}

}  // namespace
