// The scenes end where the timeline says: 50 clock units a second, 70.086 refreshes a
// second, and the fades that follow scenes 2 and 11 counted in refreshes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Scene, the clock at which it ends, and the refreshes of fade that follow that clock.
struct SceneEnd {
    int scene;
    int clock;
    int fade_frames;
};
const SceneEnd kTimeline[] = {
    {1, 1300, 0}, {2, 1490, 38}, {3, 2020, 0}, {4, 3075, 0},  {5, 3585, 0},    {6, 4600, 0},
    {7, 7420, 0}, {8, 8420, 0},  {9, 8960, 0}, {10, 9930, 0}, {11, 10188, 31},
};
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
    for (const SceneEnd& end : kTimeline) {
        shown += frames[end.scene];
        double expected = end.clock * kFramesPerUnit + end.fade_frames;
        // A phase ends on the first frame whose clock reading has reached its position, and a
        // closing step such as a flash takes one refresh more: a scene ends up to two refreshes
        // after its position, and the first scene starts up to one refresh late.
        EXPECT_LE(std::fabs(shown - expected), 2.0)
            << "scene " << end.scene << " ends after " << shown << " frames, the timeline says "
            << expected;
    }
}

}  // namespace
