// The soundtrack's instruments, synthesised with integer arithmetic only, so every run and every
// machine makes the same samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One instrument sample as the module stores it: 8-bit signed PCM, an optional forward loop
// [loop_begin, loop_end), the default volume (0..64) and the rate at which note C-4 plays it.
struct SynthSample {
    std::string name;
    std::vector<int8_t> pcm;
    uint32_t loop_begin = 0;
    uint32_t loop_end = 0;  // 0: no loop
    uint8_t volume = 64;
    uint32_t c4_rate = 8363;
};

// Sine of a phase in 1/65536 turns, amplitude 32767, from a table built by a fixed-point series.
int32_t SineOfPhase(uint32_t phase16);

// A small deterministic noise source (xorshift, fixed seed per instrument).
struct Noise {
    uint32_t state;
};
int32_t NextNoise(Noise& noise);  // -32768 .. 32767

// The instruments of the piece, one maker each.
SynthSample MakeKick();
SynthSample MakeSnare();
SynthSample MakeClosedHat();
SynthSample MakeOpenHat();
SynthSample MakeBass();
SynthSample MakePad();
SynthSample MakeLead();
SynthSample MakePluck();
SynthSample MakeBell();
SynthSample MakeImpact();
SynthSample MakeRiser();
SynthSample MakeChoir();
SynthSample MakeCrash();
SynthSample MakeBlip();
SynthSample MakeFlute();
SynthSample MakeSquare();
SynthSample MakeWind();

// Middle C (MIDI 60) in Hz times 10000: the tuning every melodic instrument plays C-4 at.
constexpr int64_t kMiddleC10000 = 2616256;

// The same sample starting `frames` frames of silence later: an accent placed on a tick can so
// sound a fraction of a tick after it.
SynthSample StartingLater(SynthSample sample, uint32_t frames);
