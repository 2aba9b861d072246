// The counter's clock against a simulated sound device: the device plays at its own pace and
// its position is read in whole buffers, up to a buffer ahead of what the speaker has played.
#include "counter_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kUnitNs = 20 * kMs;
constexpr int64_t kStartNs = 5000 * kMs;  // a monotonic instant far from 0

struct Device {
    double pace;        // music played per monotonic nanosecond
    int64_t buffer_ns;  // the music in one buffer
    // The music the speaker has played by t, and what a reading of the device then says: the
    // buffers taken so far, the one playing included.
    double PlayedNs(int64_t t) const { return pace * static_cast<double>(t - kStartNs); }
    uint64_t ReadNs(int64_t t) const {
        const double buffers = std::floor(PlayedNs(t) / static_cast<double>(buffer_ns)) + 1;
        return static_cast<uint64_t>(buffers * static_cast<double>(buffer_ns));
    }
};

// Reads the device every millisecond for `seconds`, and from `settle` seconds on returns the
// largest error of the clock as given: how far a unit's start as the clock gives it lies from
// the instant the speaker reaches it, in nanoseconds.
int64_t WorstUnitError(const Device& d, int seconds, int settle, uint32_t units_before = 0) {
    CounterClock clock;
    int64_t worst = 0;
    for (int64_t t = kStartNs; t < kStartNs + seconds * 1000 * kMs; t += kMs) {
        TakeHeardReading(clock, t, d.ReadNs(t), units_before);
        if (t < kStartNs + settle * 1000 * kMs) continue;
        // The next unit as the clock gives it, against the instant the speaker reaches it.
        const uint64_t units = UnitsHeardBy(clock, t, units_before);
        const int64_t given = NextUnitNs(clock, static_cast<uint32_t>(units - units_before));
        const double reached =
            static_cast<double>(kStartNs) + static_cast<double>((units + 1) * kUnitNs) / d.pace;
        worst = std::max<int64_t>(worst, std::llabs(given - std::llround(reached)));
    }
    return worst;
}

TEST(CounterClock, UnitsFallWhereTheSpeakerReachesThemAtTheDevicesPace) {
    struct Case {
        const char* what;
        Device device;
    };
    const Case cases[] = {
        {"a sound card, a few millionths slow", {0.999995, 512 * 1000000000LL / 44100}},
        {"a disk driver four hundredths fast", {1.043, 512 * 1000000000LL / 44100}},
        {"large buffers", {1.0, 2048 * 1000000000LL / 44100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Within the quarter millisecond the clock may stray and a little more for the reading
        // that finds it has.
        EXPECT_LE(WorstUnitError(c.device, 40, 5), 400000);
    }
}

TEST(CounterClock, UnitsBeforeTheCountersZeroMoveItsZeroByWholeUnits) {
    const Device d{1.043, 512 * 1000000000LL / 44100};
    CounterClock a, b;
    const int64_t t = kStartNs + 3000 * kMs;
    for (int64_t s = kStartNs; s <= t; s += kMs) {
        TakeHeardReading(a, s, d.ReadNs(s), 0);
        TakeHeardReading(b, s, d.ReadNs(s), 7);
    }
    // The same music, the counter set back by 7 units: the same units, counted from later.
    EXPECT_EQ(UnitsHeardBy(a, t, 0), UnitsHeardBy(b, t, 7));
    EXPECT_NEAR(static_cast<double>(b.zero_ns - a.zero_ns),
                7.0 * static_cast<double>(b.unit_ps) / 1000, 300000.0);
}

TEST(CounterClock, ResetForgetsThePace) {
    const Device fast{1.043, 512 * 1000000000LL / 44100};
    CounterClock clock;
    for (int64_t t = kStartNs; t < kStartNs + 4000 * kMs; t += kMs) {
        TakeHeardReading(clock, t, fast.ReadNs(t), 0);
    }
    EXPECT_NEAR(static_cast<double>(clock.unit_ps), 20e9 / 1.043, 20e9 * 0.001);
    ResetCounterClock(clock);
    EXPECT_EQ(clock.zero_ns, 0);
    EXPECT_EQ(clock.rate, 1.0);
}

}  // namespace
