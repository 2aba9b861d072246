// The piece: its sections along the show's timeline, rendered into S3M patterns.
#pragma once

#include <cstdint>
#include <vector>

#include "forge/music/s3m_writer.h"

// Player ticks at tempo 125: 50 a second. The show's clock 0 falls this many ticks into the
// module, and the module's sections are placed by clock position plus this offset.
constexpr int32_t kClockOffsetTicks = 25;

// The tick at which the last note has faded and the module ends.
constexpr int32_t kModuleEndTick = 10400;

// The keys of the main theme, note by note, as the lead plays it.
std::vector<int> MainThemeKeys();

// The whole song, patterns and order list filled in; samples left to the caller.
S3mSong ComposeSong();
