// The recorder's sound against its picture at every accent of the show.
#pragma once

#include <cstdint>
#include <vector>

#include "sync_accents.h"

// The first frame of the recording that shows an accent.
struct RecordedAccentFrame {
    int32_t clock;
    uint64_t hash;      // of its pixels (PictureHash)
    double after_zero;  // when it showed, in seconds after the counter read 0
    double offset_ms;   // its sound less its picture
    int extent;         // columns from the first to the last pixel of its words (-1: a flash)
};

// Runs the whole show on the virtual machine (already loaded with the show), renders the
// accents' sound as the recorder places it, and prints and returns each accent's offset; and
// the frame that shows each accent found, when asked.
AccentOffsets MeasureRecorderSync(std::vector<RecordedAccentFrame>* accent_frames = nullptr);
