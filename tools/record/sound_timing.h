// Where the sound lies against the picture in what the recorder writes.
#pragma once

#include <cstdint>

#include "platform/player_block.h"
#include "platform/virtual/virtual_machine.h"
#include "record/soundtrack.h"

// The picture of a clock position reaches the screen two or three refreshes after the clock has
// passed it: the frame is drawn, the scene waits for a retrace and presents, and the screen is
// sampled at the start of the refresh after. The sound of that tick is delayed by as much, less
// the copy's millisecond, so that it never comes before its picture and at most one refresh
// after.
constexpr int64_t kSoundDelayTicks = 3 * kRetraceTicks - kPresentTicks;
// The live player's counter runs as far ahead of the music heard.
static_assert(kSoundDelayTicks * 1000 / 1007 == kCounterLeadNs);

// The module's sample frame that sample frame 0 of the soundtrack holds, when the first frame
// written began at first_frame and the music started at music_start (both virtual ticks).
inline int64_t SoundFirstSample(int64_t first_frame, int64_t music_start) {
    return (first_frame - music_start - kSoundDelayTicks) * kSoundRate / kTicksPerSecond;
}
