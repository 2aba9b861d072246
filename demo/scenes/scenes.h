// The eleven scenes of the show, in the order the sequence runs them. Each begins with
// ArenaMark, ends with ArenaRelease, and returns when its last clock position has passed.
#pragma once

#include <cstdint>

void RunScene1();
void RunScene2();
void RunScene3();
void RunScene4();
void RunScene5();
void RunScene6();
void RunScene7();
void RunScene8();
void RunScene9();
void RunScene10();
void RunScene11();

// One scene of the table: the sequence runs the scenes in its order, each scene takes its end
// from it, and the tests hold the show to it.
struct SceneRecord {
    void (*run)();
    const char* name;  // one word, fit for a test's name
    // The clock position at which the scene's last phase ends.
    int32_t ends;
    // Refreshes of a fade that the scene still shows after that position, counted in frames
    // rather than clock units; 0 for the scenes that return at the position itself.
    int32_t fade_frames;
};

constexpr int kSceneCount = 11;
inline constexpr SceneRecord SceneTable[kSceneCount] = {
    {RunScene1, "Opening", 1300, 0},      {RunScene2, "Reality", 1490, 38},
    {RunScene3, "FirstFlight", 2020, 0},  {RunScene4, "Appetites", 3075, 0},
    {RunScene5, "Collage", 3585, 0},      {RunScene6, "Captions", 4600, 0},
    {RunScene7, "SecondFlight", 7420, 0}, {RunScene8, "NightPictures", 8420, 0},
    {RunScene9, "Swarm", 8960, 0},        {RunScene10, "Mosaic", 9930, 0},
    {RunScene11, "Credits", 10188, 31},
};

// The end clock of scene n (1..11).
constexpr int32_t SceneEnds(int n) {
    return SceneTable[n - 1].ends;
}
