// The scenes end where the timeline says: 50 clock units a second, 70.086 refreshes a
// second, and the fades that follow scenes 2 and 11 counted in refreshes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "scenes/scenes.h"

namespace {

constexpr double kFramesPerUnit = 70.086303 / 50;  // 25.175 MHz / (800 x 449) / 50

std::map<int, int> SceneFrames() {
    FILE* p = popen("cd '" SHOW_DIR "' && '" RECORD_BIN "' --hash", "r");
    std::map<int, int> frames;
    char line[256];
    while (fgets(line, sizeof line, p) != nullptr) {
        int scene = 0, count = 0;
        if (std::sscanf(line, "scene %d frames %d", &scene, &count) == 2) frames[scene] = count;
    }
    EXPECT_EQ(pclose(p), 0);
    return frames;
}

TEST(Timeline, EverySceneEndsWhereItsClockPositionSays) {
    std::map<int, int> frames = SceneFrames();
    // Frames counted from the start of scene 1 to the end of each scene, against the clock
    // position at which it ends and the fade refreshes that follow that position. The next
    // scene's end is a clock position again: a fade does not push the later scenes.
    int shown = 0;
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        const SceneRecord& end = SceneTable[scene - 1];
        shown += frames[scene];
        double expected = end.ends * kFramesPerUnit + end.fade_frames;
        // A phase ends on the first frame whose clock reading has reached its position, and a
        // closing step such as a flash takes one refresh more: a scene ends up to two refreshes
        // after its position, and the first scene starts up to one refresh late.
        EXPECT_LE(std::fabs(shown - expected), 2.0)
            << "scene " << scene << " (" << end.name << ") ends after " << shown
            << " frames, the timeline says " << expected;
    }
}

}  // namespace
