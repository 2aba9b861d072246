#include "counter_clock.h"

#include <algorithm>
#include <cmath>

#include "platform/player_block.h"

namespace {

// How far the units as given may stray from the music before they are given again.
constexpr int64_t kZeroDeadbandNs = 250000;
// How long the readings are kept to take the latest start among them: a short time until the
// device's pace is known, since a start taken at the wrong pace goes stale as it ages; then long
// enough for many buffers, so that the latest start sits still.
constexpr int64_t kStartWindowNs = 64000000;
constexpr int64_t kPacedWindowNs = 250000000;
// The start is sampled this often to measure the device's pace; the pace is known from the
// third sample on.
constexpr int64_t kPaceSampleNs = 1000000000;
constexpr int64_t kUnitPs = kPlayerUnitNs * 1000;

// (a x b) / c rounded down, without overflow for a counter's worth of unit lengths.
int64_t MulDivFloor(int64_t a, int64_t b, int64_t c) {
    const __int128 p = static_cast<__int128>(a) * b;
    __int128 q = p / c;
    if ((p % c != 0) && ((p < 0) != (c < 0))) --q;
    return static_cast<int64_t>(q);
}

}  // namespace

void ResetCounterClock(CounterClock& clock) {
    clock = CounterClock{};
}

bool TakeHeardReading(CounterClock& clock, int64_t now, uint64_t heard_ns, uint32_t units_before) {
    // A reading of the sound heard is never behind the speaker but runs ahead of it by up to a
    // device buffer between callbacks (a device may take two buffers at once), so the latest
    // start that the recent readings give is the truest. Each is carried to now at the pace
    // measured: a device that plays fast makes the start seem to come earlier as time goes on.
    const int64_t start_now = now - static_cast<int64_t>(heard_ns);
    clock.starts[clock.start_count % CounterClock::kStarts] = {now, start_now};
    ++clock.start_count;
    const double drift = 1.0 - clock.rate;
    const int64_t window = clock.pace_known ? kPacedWindowNs : kStartWindowNs;
    int64_t latest = start_now;
    const size_t kept = std::min<size_t>(clock.start_count, CounterClock::kStarts);
    for (size_t k = 0; k < kept; ++k) {
        const CounterClock::Start& s = clock.starts[k];
        if (now - s.at > window) continue;
        latest = std::max<int64_t>(latest,
                                   s.start + std::llround(drift * static_cast<double>(now - s.at)));
    }

    // The pace, from how far the start has moved over the seconds kept.
    if (clock.start_count == 1 || start_now > clock.second_latest.start) {
        clock.second_latest = {now, start_now};
    }
    if (clock.start_count == 1) clock.second_began = now;
    if (now - clock.second_began >= kPaceSampleNs) {
        clock.pace_samples[clock.pace_count % CounterClock::kPaceSamples] = clock.second_latest;
        ++clock.pace_count;
        clock.second_began = now;
        clock.second_latest = {now, start_now};
        if (clock.pace_count >= 3) {
            const size_t n = std::min(clock.pace_count, CounterClock::kPaceSamples);
            const CounterClock::Start& newest =
                clock.pace_samples[(clock.pace_count - 1) % CounterClock::kPaceSamples];
            const CounterClock::Start& oldest =
                clock.pace_samples[(clock.pace_count - n) % CounterClock::kPaceSamples];
            const double moved = static_cast<double>(newest.start - oldest.start);
            clock.rate =
                std::clamp(1.0 - moved / static_cast<double>(newest.at - oldest.at), 0.5, 2.0);
            clock.pace_known = true;
        }
    }

    // The counter's place now, in units, and the zero and unit that give it at this pace.
    const double units_now =
        static_cast<double>(now - latest) / static_cast<double>(kPlayerUnitNs) - units_before;
    const double unit_ps = static_cast<double>(kUnitPs) / clock.rate;
    const int64_t zero = now - std::llround(units_now * unit_ps / 1000.0);
    if (clock.zero_ns != 0) {
        const double given_units =
            static_cast<double>(now - clock.zero_ns) * 1000.0 / static_cast<double>(clock.unit_ps);
        const double stray_ns = std::fabs(given_units - units_now) * unit_ps / 1000.0;
        if (stray_ns <= kZeroDeadbandNs) return false;
    }
    clock.zero_ns = zero;
    clock.unit_ps = std::llround(unit_ps);
    return true;
}

uint64_t UnitsHeardBy(const CounterClock& clock, int64_t now, uint32_t units_before) {
    if (clock.zero_ns == 0) return units_before;
    const int64_t units = CounterUnitsAt(clock.zero_ns, clock.unit_ps, now) + units_before;
    return units > 0 ? static_cast<uint64_t>(units) : 0;
}

int64_t NextUnitNs(const CounterClock& clock, uint32_t counter) {
    return clock.zero_ns + MulDivFloor(int64_t{counter} + 1, clock.unit_ps, 1000);
}
