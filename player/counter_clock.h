// The counter's clock: where the counter's units fall in monotonic time, as the readings of the
// sound heard give them. A device plays at its own pace, which may differ from the monotonic
// clock by a few hundredths (SDL's disk driver sleeps whole milliseconds) or by a few millionths
// (a sound card); the clock follows that pace, so that the units, and the demo's retraces that are
// timed from them, keep their phase against the music.
#pragma once

#include <cstddef>
#include <cstdint>

struct CounterClock {
    // The instants at which the music began as the recent readings give them, each taken as if
    // the device kept the monotonic pace.
    struct Start {
        int64_t at, start;
    };
    static constexpr size_t kStarts = 1024;
    Start starts[kStarts] = {};
    size_t start_count = 0;
    // The device's pace follows from how the start has moved over the last few seconds: once a
    // second, the latest start of the readings of that second, with its reading's instant. The
    // latest of a second is within a millisecond of the true start, whatever the pace.
    static constexpr size_t kPaceSamples = 16;
    Start pace_samples[kPaceSamples] = {};
    size_t pace_count = 0;
    int64_t second_began = 0;
    Start second_latest = {};
    double rate = 1.0;  // music heard per monotonic nanosecond
    bool pace_known = false;
    // As last given: the instant at which the counter read 0 when its units keep the present
    // pace, and the length of a unit in monotonic picoseconds. zero_ns is 0 until given.
    int64_t zero_ns = 0;
    int64_t unit_ps = 0;
};

// Forgets every reading: the music starts again from its beginning.
void ResetCounterClock(CounterClock& clock);

// Takes a reading of the sound heard at `now` (both in nanoseconds); units_before is the number of
// units that had been heard when the counter was last set to 0. Gives the zero and the unit anew,
// and returns true, when the units as given have strayed from the music by more than a quarter of
// a millisecond.
bool TakeHeardReading(CounterClock& clock, int64_t now, uint64_t heard_ns, uint32_t units_before);

// The units of music heard by `now` by the clock as given, the units before the counter's 0
// included.
uint64_t UnitsHeardBy(const CounterClock& clock, int64_t now, uint32_t units_before);

// When the counter, now at `counter`, reaches its next unit.
int64_t NextUnitNs(const CounterClock& clock, uint32_t counter);
