/*
 * Reports how far the clock has come through its range and guesses the time left from the time
 * spent. StartProgress sets the range, UpdateProgress may be called for every frame and prints
 * only when a report is due, and FinishProgress closes the report.
 */
#include "record/progress.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/monotonic_clock.h"

namespace {

// m:ss
void FormatSeconds(double seconds, char* out, size_t size) {
    // Rounded before the split, so 59.6 gives 1:00.
    long s = static_cast<long>(seconds + 0.5);
    std::snprintf(out, size, "%ld:%02ld", s / 60, s % 60);
}

}  // namespace

void StartProgress(Progress& p, int32_t from, int32_t to) {
    p = Progress{};
    p.on_terminal = isatty(2) != 0;
    p.from = from;
    // At least one clock long, as UpdateProgress divides by the length.
    p.to = std::max(to, from + 1);
    p.started_ns = MonotonicNs();
}

void UpdateProgress(Progress& p, int scene, int32_t clock) {
    double done = std::clamp(static_cast<double>(clock - p.from) / (p.to - p.from), 0.0, 1.0);
    int64_t now = MonotonicNs();
    int step = static_cast<int>(done * 20);
    if (p.on_terminal ? now - p.shown_ns < 500000000 : step <= p.shown_step) return;
    p.shown_ns = now;
    p.shown_step = step;
    double elapsed = static_cast<double>(now - p.started_ns) * 1e-9;
    char left[32] = "?";
    // At a quarter done after 30 s, 30 x 0.75 / 0.25 = 90 s are left; near 0 the guess would swing
    // too much to show.
    if (done > 0.01) FormatSeconds(elapsed * (1 - done) / done, left, sizeof left);
    if (p.on_terminal) {
        std::fprintf(stderr, "\r  %3d %%  scene %2d  clock %5d  %s left  ",
                     static_cast<int>(done * 100), scene, clock, left);
    } else {
        std::fprintf(stderr, "morkanth-record: %d %% done (scene %d, clock %d), %s left\n",
                     step * 5, scene, clock, left);
    }
    p.shown = true;
}

void FinishProgress(Progress& p) {
    if (p.on_terminal && p.shown) std::fprintf(stderr, "\r%60s\r", "");
    // A run that stops at the end of its range ends on its last step.
    if (!p.on_terminal && p.shown_step < 20) {
        std::fprintf(stderr, "morkanth-record: 100 %% done, 0:00 left\n");
    }
    p.shown = false;
}
