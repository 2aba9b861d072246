// Output frames at a fixed rate from the show's frames at 70.086 a second: each output frame is
// the show frame on screen at the output frame's instant.
#pragma once

#include <cstdint>

#include "platform/virtual/virtual_machine.h"

struct FrameRate {
    int64_t num = 125875, den = 1796;  // frames a second as num / den: the show's own rate
};

struct RateConverter {
    FrameRate rate;
    uint64_t emitted = 0;  // output frames handed out so far
};

// The output frames whose instants fall before ticks (counted from the first show frame) and
// have not been handed out yet; counts them as handed out. A show frame that arrives at ticks
// ends the one before it: that one fills the frames returned.
inline uint64_t FramesDue(RateConverter& c, int64_t ticks) {
    // Output frame k lies at k x den / num seconds: before ticks when k x den x second < ticks x
    // num, so ceil(ticks x num / (den x second)) of them do.
    int64_t per = c.rate.den * kTicksPerSecond;
    uint64_t before = ticks <= 0 ? 0 : static_cast<uint64_t>((ticks * c.rate.num + per - 1) / per);
    uint64_t due = before > c.emitted ? before - c.emitted : 0;
    c.emitted += due;
    return due;
}
