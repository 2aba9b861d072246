// The two mesh flights of the show on the virtual machine, measured frame by frame: scene 3
// from the end of scene 2's fade (clock 1517) and scene 7 from clock 4600, with the clock at 50
// units and the display at 70.086 refreshes a second.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/virtual/virtual_machine.h"

// Pixels painted by faces in the frame being shown: every pixel that a face's texture or shade
// reached in the last RenderMesh, out of 64000.
uint32_t PaintedPixels();

struct FlightFrame {
    int scene;  // 3 or 7
    int32_t clock;
    uint32_t painted;
};

// Runs both flights with the volumes of `dir` and calls `each` for every frame of their flying
// phases (scene 3 until clock 1950, all of scene 7). False with the reason when the run fails.
bool RunFlights(const std::string& dir,
                const std::function<void(const VirtualFrame&, const FlightFrame&)>& each,
                std::string& error);

struct CoverageFigure {
    uint32_t frames = 0;
    double average = 0;            // share of the screen painted, over all frames
    double lowest = 1;             // the least painted frame's share
    uint32_t longest_low_run = 0;  // most frames in a row below a fifth of the screen
};

CoverageFigure MeasureCoverage(const std::vector<FlightFrame>& frames);
