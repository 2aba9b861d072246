// The contact sheet: the show run on the virtual machine, every so many of its frames kept and
// laid out in a grid, each with a label naming its scene, clock and frame number.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "platform/virtual/virtual_machine.h"

struct SheetOptions {
    std::string out;        // the PNG to write
    std::string dir = ".";  // where the volumes are: the show directory
    int32_t from = 0;       // clock range [from, to)
    int32_t to = std::numeric_limits<int32_t>::max();
    int first_scene = 1;  // scene range, both ends included; 12 is the wait after the show
    int last_scene = 12;
    int every = 70;  // keep one frame of every this many: 70 is about a second of show time
    int scale = 1;
    int columns = 8;
};

extern const ProgramUsage kSheetProgram;

// The options of a command line into options; what is wrong with it in the result's error.
CommandLine ParseSheetOptions(int argc, char** argv, SheetOptions& options);

struct SheetFrame {
    uint8_t memory[64000];
    uint8_t dac[768];
    uint64_t index;
    int32_t clock;
    int scene;
};

// Whether a frame is in the range the options choose (before thinning by `every`).
bool SheetWants(const SheetOptions& options, int scene, int32_t clock);

// Runs the show from its start and keeps the chosen frames. The run is cut short with Esc once
// it is past the range.
std::vector<SheetFrame> CollectSheetFrames(const SheetOptions& options, VirtualResult& result);

struct SheetImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 8-bit red, green, blue, row by row
};

// The frames in rows of `columns`, each `scale` times its size with its label strip below.
SheetImage ComposeSheet(const std::vector<SheetFrame>& frames, int scale, int columns);

// False with the reason when the file cannot be written.
bool WriteSheetPng(const std::string& path, const SheetImage& image, std::string& error);
