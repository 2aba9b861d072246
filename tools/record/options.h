// The recorder's command line.
#pragma once

#include <cstdint>
#include <string>

struct RecordOptions {
    std::string video;         // MP4 file, empty for none
    std::string frames;        // folder of PNG frames, empty for none
    std::string wav;           // soundtrack file, empty for none
    std::string gif;           // animated GIF of the clock range, empty for none
    int scale = 4;             // video width is scale x 320, height scale x 240
    int fps = 0;               // video frames a second; 0: the show's own 70.086
    int32_t from = INT32_MIN;  // clock range of the frames written
    int32_t to = INT32_MAX;
    int32_t esc_at = -1;  // press Esc at this clock, -1: one second after the show
    bool hash = false;
    bool bench = false;
};

// The options of the command line; --help, --version and a wrong command line end the program.
RecordOptions ReadRecordOptions(int argc, char** argv);
