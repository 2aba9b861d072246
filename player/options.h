// The player's option file: eight text lines written by setup, each ended by CR LF (LF alone is
// taken too).
//
//   1  /d:SILENCE, /d:DMA-SB-MONO, /d:DMA-SB-STEREO or /d:GUS
//   2  /f:RATE (4000..48000), or empty (only with /d:SILENCE)
//   3  /port:$HEX     read and not used
//   4  /irq:N         read and not used
//   5  /dma:N or empty, read and not used
//   6  /nobf          read and not used
//   7  /v:PERCENT     0..100
//   8  MODULE /sh:PROGRAM
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class SoundDriver { kSilence, kSbMono, kSbStereo, kGus };

struct PlayerOptions {
    SoundDriver driver = SoundDriver::kSilence;
    uint32_t rate = 0;      // 0 when line 2 is empty
    uint32_t volume = 100;  // percent
    std::string module;
    std::string program;
};

// Line 0 stands for the file as a whole.
struct OptionError {
    int line = 0;
    std::string reason;
};

// The line on which the module and the program are named, for messages about either.
constexpr int kProgramLine = 8;

bool ParsePlayerOptions(std::string_view text, PlayerOptions& options, OptionError& error);

// "FILE:LINE: REASON", or "FILE: REASON" for line 0.
std::string DescribeOptionError(const std::string& file, const OptionError& error);
