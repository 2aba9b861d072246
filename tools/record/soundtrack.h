// The soundtrack as the virtual player played it, rendered with libopenmpt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kSoundRate = 48000;

// Writes a 16-bit stereo 48 kHz WAV of samples sample frames. Sample frame 0 of the file is module
// sample frame first_sample (negative: that many frames of silence come before the music).
// The module plays once; after its end the file holds silence. The last fade sample frames fade
// out to nothing. With only_samples, every sample (instrument) of the module whose name is not
// listed is muted. The file is written beside its target and put in place whole (OutputFile).
bool RenderSoundtrack(const std::string& module_path, const std::string& wav_path,
                      int64_t first_sample, int64_t samples, std::string& error, int64_t fade = 0,
                      const std::vector<std::string>* only_samples = nullptr);

// The module's length in sample frames at 48 kHz, played once; 0 with the reason when it cannot
// be read.
int64_t ModuleSamples(const std::string& module_path, std::string& error);

// Reads the module and tries it as libopenmpt would play it, so that a module that cannot be
// played is found before the show runs.
bool CheckModule(const std::string& module_path, std::string& error);

// The same sound rendered on a thread of its own while the show runs, as raw 16-bit stereo
// 48 kHz into fd (an encoder's pipe), so that encoding the sound overlaps encoding the video. The
// thread renders as far as it is allowed: where the sound starts and how long it is become known
// only as the frames are written.
struct SoundStream;
std::unique_ptr<SoundStream, void (*)(SoundStream*)> StartSoundStream(
    const std::string& module_path, int fd, std::string& error);
// Sample frame 0 of the output is module sample frame first_sample; nothing is rendered before.
void SetSoundStart(SoundStream& stream, int64_t first_sample);
// The output may run to this many sample frames (a count that only grows).
void AllowSoundUpTo(SoundStream& stream, int64_t samples);
// Renders the rest to exactly samples sample frames (all silence if the start was never set),
// the last fade of them fading out, and waits for the thread; fd stays open. False with the
// reason when the module or a write failed.
bool FinishSoundStream(SoundStream& stream, int64_t samples, std::string& error, int64_t fade = 0);
