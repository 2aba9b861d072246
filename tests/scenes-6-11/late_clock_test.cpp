// Scenes that begin with the clock already past some of their phase ends, as after a long
// stall: every phase still shows its frame, in order, and the passed ones flash by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/player.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "scene_captions.h"
#include "scenes/scenes.h"
#include "show/sequence.h"

namespace {

// Runs one scene of the show with the show directory's volumes, the clock set to `clock` as it
// begins, and notes the caption that each refresh shows in `colour`; a refresh after the scene
// returns shows its last frame.
std::vector<int> CaptionsSeen(void (*scene)(), int32_t clock, uint8_t colour,
                              const std::vector<ColumnProfile>& sets, bool* blank_last = nullptr) {
    std::vector<int> seen;
    bool in_scene = false;
    bool last_blank = true;
    VirtualConfig config;
    config.file_dir = SHOW_DIR;
    config.on_frame = [&](const VirtualFrame& f) {
        if (!in_scene) return;
        seen.push_back(RecognisedCaption(f.memory, colour, sets));
        last_blank = std::all_of(f.memory, f.memory + 64000, [](uint8_t v) { return v == 0; });
    };
    RunOnVirtualMachine(config, [&] {
        if (!StartShow()) return;
        PlatformWriteCounter(static_cast<uint32_t>(clock));
        in_scene = true;
        scene();
        WaitRetrace();
    });
    if (blank_last) *blank_last = last_blank;
    return seen;
}

// Consecutive refreshes that show the same caption, captionless ones left out.
std::vector<std::pair<int, int>> Runs(const std::vector<int>& seen) {
    std::vector<std::pair<int, int>> runs;
    int previous = -1;
    for (int id : seen) {
        if (id != -1 && id == previous) {
            ++runs.back().second;
        } else if (id != -1) {
            runs.push_back({id, 1});
        }
        previous = id;
    }
    return runs;
}

struct LateStart {
    const char* name;
    void (*scene)();
    int32_t clock;
    uint8_t colour;
    std::vector<CaptionSet> (*captions)();
    int passed;            // phases whose end lies before the start
    int refreshes_passed;  // how long each of them stays on screen
};

TEST(LateClock, PassedPhasesFlashByOneFrameEachAndTheRestPlayOn) {
    const LateStart kCases[] = {
        // The frame of a passed phase stays up one refresh, until the next phase's frame.
        {"scene 6 at 4200", RunScene6, 4200, 250, Scene6Captions, 2, 1},
        // Here it stays up a second refresh, while the next part's flash waits for its palette.
        {"scene 8 at 8000", RunScene8, 8000, 255, Scene8Captions, 2, 2},
        // Three messages and four greetings have passed.
        {"scene 10 at 9600", RunScene10, 9600, 250, Scene10Captions, 7, 1},
    };
    for (const LateStart& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<CaptionSet> sets = c.captions();
        auto runs = Runs(CaptionsSeen(c.scene, c.clock, c.colour, Profiles(sets)));
        ASSERT_EQ(runs.size(), sets.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first, static_cast<int>(i)) << "run " << i;
            if (static_cast<int>(i) < c.passed) {
                EXPECT_EQ(runs[i].second, c.refreshes_passed) << "phase " << i;
            } else {
                EXPECT_GT(runs[i].second, 30) << "phase " << i;
            }
        }
    }
}

TEST(LateClock, Scene9PastItsEndStillShowsOneFrameOfSprites) {
    bool blank_last = true;
    std::vector<int> seen = CaptionsSeen(RunScene9, 9000, 250, {}, &blank_last);
    // The set-up's black frame, the palette load's refresh, then the one frame of sprites.
    EXPECT_FALSE(blank_last);
    EXPECT_LE(seen.size(), 3u);
}

}  // namespace
