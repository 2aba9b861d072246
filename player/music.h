// The music: the module rendered by libopenmpt into an SDL2 audio device, or, without sound, a
// monotonic clock that stands in for it. Either way the music is held at its start until
// PlayMusic, and MusicNsPlayed says how far it has been heard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"

// Takes the module (the file's bytes); false with a reason when libopenmpt cannot read it.
bool LoadMusic(const std::vector<uint8_t>& module, std::string& reason);

// Opens the sound device as the options ask. False with a reason when there is no device; the
// caller may then go on with StartSilentMusic.
bool StartSoundMusic(const PlayerOptions& options, std::string& reason);
void StartSilentMusic();
void StopMusic();

// Back to the start of the module and held there.
void RewindMusic();
// Starts the held music; does nothing when it already plays.
void PlayMusic();
bool MusicHeld();

// Nanoseconds of music heard since the music last started to play, the silence before the
// module included (kCounterLeadNs, which the demo's picture of a clock position takes to reach
// the screen). Never goes down between rewinds.
uint64_t MusicNsPlayed();
// The same in sample frames at the device rate, and that rate; the silent clock counts
// nanoseconds at a rate of 10^9.
uint64_t MusicFramesPlayed();
uint32_t MusicFrameRate();
