// Small shows written by the tests: a main volume whose entries a test fills, a blank texture
// volume for start-up, and a run of one scene on the virtual machine from a chosen clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/virtual/virtual_machine.h"
#include "support/frames.h"

// A picture entry: the 4-byte header, then width x height pixels of one colour.
Bytes SolidPicture(int width, int height, uint8_t colour);

// A fresh folder with morkanth.vol and virtual.vol. Entry n of the main volume is fill(n) when
// that gives bytes (padded or cut to the directory's size), zeros otherwise.
std::string WriteFixtureShow(const char* tag, const std::function<Bytes(int n)>& fill);

struct SceneFrame {
    int32_t clock;
    Bytes dac;
    Bytes memory;
    Bytes spare;  // SpareScreen at that refresh
};

struct SceneRun {
    std::vector<SceneFrame> frames;  // the refreshes from the scene's start to its return
    VirtualResult result;
    Bytes spare_after;  // SpareScreen when the scene has returned
};

// What each refresh keeps besides its clock and DAC.
enum Keep { kKeepNothing = 0, kKeepMemory = 1, kKeepSpare = 2 };

// Start-up, the player and its clock as the main flow sets them up, then the scene once the
// clock has reached start_at.
SceneRun RunSceneFrom(const std::string& dir, void (*scene)(), int32_t start_at, int keep);
