// Scenes 1, 2, 4 and 5 run alone from a late clock, over small volumes whose pictures are solid
// colours chosen so that each fault shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/caption.h"
#include "scenes/scenes.h"
#include "support/fixture_show.h"

namespace {

Bytes Palette(uint8_t level) {
    return Bytes(768, level);
}

// Counts the pixels of a screen that are not colour 0 and the box around them.
struct Ink {
    int count = 0;
    int x0 = 320, y0 = 200, x1 = -1, y1 = -1;
};
Ink InkOf(const Bytes& screen) {
    Ink ink;
    for (int i = 0; i < 64000; ++i) {
        if (screen[i] == 0) continue;
        ++ink.count;
        ink.x0 = std::min(ink.x0, i % 320);
        ink.y0 = std::min(ink.y0, i / 320);
        ink.x1 = std::max(ink.x1, i % 320 + 1);
        ink.y1 = std::max(ink.y1, i / 320 + 1);
    }
    return ink;
}

TEST(EarlyScenesAlone, Scene1StartedPastTheSpinKeepsItsOneSpeckFrameAsBackground) {
    const std::string dir = WriteFixtureShow("late1", [](int n) -> Bytes {
        switch (n) {
            case 1:
                return SolidPicture(256, 200, 9);  // the spinning picture
            case 2:
                return Palette(20);
            case 3:
                return SolidPicture(8, 8, 3);
            case 4:
                return Palette(40);
            default:
                return {};
        }
    });
    const SceneRun run = RunSceneFrom(dir, RunScene1, 340, kKeepNothing);
    EXPECT_EQ(run.result.exit_status, -1);  // returned, did not exit
    // The clock was past 330, so the spin drew its row 0 once: a speck about the middle.
    const Ink ink = InkOf(run.spare_after);
    EXPECT_GT(ink.count, 0);
    EXPECT_GE(ink.x0, 156);
    EXPECT_LE(ink.x1, 163);
    EXPECT_GE(ink.y0, 96);
    EXPECT_LE(ink.y1, 103);
    EXPECT_EQ(std::count(run.spare_after.begin(), run.spare_after.end(), 9), ink.count);
    ASSERT_FALSE(run.frames.empty());
    EXPECT_GE(run.frames.back().clock, SceneEnds(1));
}

TEST(EarlyScenesAlone, Scene2StartedPastItsWordsShowsAllFourAtOnce) {
    const std::string dir = WriteFixtureShow("late2", [](int n) -> Bytes {
        if (n == 5) return SolidPicture(320, 200, 7);
        if (n == 6) return Palette(30);
        return {};
    });
    const SceneRun run = RunSceneFrom(dir, RunScene2, 1500, kKeepMemory);
    Bytes scene = Palette(30);
    scene[765] = 20;
    scene[766] = 40;
    scene[767] = 40;
    // The first refresh after the fade-in shows the four words together.
    const auto first = std::find_if(run.frames.begin(), run.frames.end(),
                                    [&](const SceneFrame& f) { return f.dac == scene; });
    ASSERT_NE(first, run.frames.end());
    EXPECT_GE(first->clock, 1500);
    for (int y : {30, 65, 100, 135}) {
        const auto rows = first->memory.begin() + (y - 2) * 320;
        EXPECT_GT(std::count(rows, rows + 35 * 320, 255), 0) << "word at row " << y;
    }
}

TEST(EarlyScenesAlone, Scene4SegmentsAlreadyOverShowOneFrameEach) {
    const std::string dir = WriteFixtureShow("late4", [](int n) -> Bytes {
        if (n == 7) return Palette(10);
        if (n >= 8 && n <= 11) return SolidPicture(320, 200, static_cast<uint8_t>(n - 7));
        return {};
    });
    const SceneRun run = RunSceneFrom(dir, RunScene4, 2600, kKeepMemory);
    Bytes scene = Palette(10);
    scene[765] = scene[766] = scene[767] = 60;
    // Frames by picture: rows 1..149 hold the picture's colour whatever the row shifts.
    int shown[5] = {};
    for (const SceneFrame& f : run.frames) {
        if (f.dac != scene) continue;
        const uint8_t colour = f.memory[320];
        if (colour >= 1 && colour <= 4 &&
            std::all_of(f.memory.begin() + 320, f.memory.begin() + 150 * 320,
                        [&](uint8_t p) { return p == colour; })) {
            ++shown[colour];
        }
    }
    EXPECT_EQ(shown[1], 1);  // 2300 had passed
    EXPECT_EQ(shown[2], 1);  // 2550 had passed
    EXPECT_GT(shown[3], 250);
    EXPECT_GT(shown[4], 300);
    // Under the closing white the screen is colour 0.
    ASSERT_FALSE(run.frames.empty());
    EXPECT_GE(run.frames.back().clock, SceneEnds(4));
}

TEST(EarlyScenesAlone, Scene5DecaysColours1To127ByOneAFrameAndNeverTouches128Up) {
    // Every stamp is one row ending in 1, 2, 127, 128, 255: 40 wide, so that those five pixels
    // land on the screen wherever the stamp goes (x from -32 on).
    const std::string dir = WriteFixtureShow("decay5", [](int n) -> Bytes {
        if (n >= 13 && n <= 20) {
            Bytes p = SolidPicture(40, 1, 0);
            const uint8_t row[5] = {1, 2, 127, 128, 255};
            std::copy(row, row + 5, p.begin() + 4 + 35);
            return p;
        }
        if (n == 21) return Palette(5);
        if (n == 22) return SolidPicture(4, 4, 200);
        return {};
    });
    const SceneRun run = RunSceneFrom(dir, RunScene5, SceneEnds(4), kKeepSpare);
    ASSERT_GT(run.frames.size(), 40u);
    // Refresh 0 is the set-up's palette load; the collage of refresh i is that of frame i.
    const int32_t start = run.frames[0].clock;
    size_t first = 1;
    while (first < run.frames.size() &&
           std::all_of(run.frames[first].spare.begin(), run.frames[first].spare.end(),
                       [](uint8_t p) { return p == 0; })) {
        ++first;
    }
    ASSERT_LT(first + 30, run.frames.size());
    EXPECT_GE(run.frames[first].clock, start + 24);  // no stamp in the first 25 units
    EXPECT_LE(run.frames[first].clock, start + 26);
    const Bytes& stamped = run.frames[first].spare;
    const int at =
        static_cast<int>(std::find(stamped.begin(), stamped.end(), 255) - stamped.begin());
    ASSERT_LT(at, 64000);
    // Decayed once in the frame it was stamped, then once more in every frame.
    for (size_t k = 0; k < 20; ++k) {
        const Bytes& c = run.frames[first + k].spare;
        const int age = static_cast<int>(k) + 1;
        EXPECT_EQ(c[at - 4], 0) << "frame " << k;                     // was 1
        EXPECT_EQ(c[at - 3], std::max(0, 2 - age)) << "frame " << k;  // was 2
        EXPECT_EQ(c[at - 2], 127 - age) << "frame " << k;             // was 127
        EXPECT_EQ(c[at - 1], 128) << "frame " << k;
        EXPECT_EQ(c[at], 255) << "frame " << k;
    }
}

}  // namespace
