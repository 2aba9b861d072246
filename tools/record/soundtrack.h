// The soundtrack as the virtual player played it, rendered with libopenmpt.
#pragma once

#include <cstdint>
#include <string>

constexpr int kSoundRate = 48000;

// Writes a 16-bit stereo 48 kHz WAV of samples sample frames. Sample frame 0 of the file is module
// sample frame first_sample (negative: that many frames of silence come before the music).
// The module plays once; after its end the file holds silence. The file is written beside its
// target and put in place whole (OutputFile).
bool RenderSoundtrack(const std::string& module_path, const std::string& wav_path,
                      int64_t first_sample, int64_t samples, std::string& error);

// Reads the module and tries it as libopenmpt would play it, so that a module that cannot be
// played is found before the show runs.
bool CheckModule(const std::string& module_path, std::string& error);
