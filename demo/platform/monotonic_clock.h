// The system's monotonic clock in nanoseconds: for waits and timing that a change of the wall
// clock must not disturb. Used by the window backend, the player and the tests that time them.
#pragma once

#include <time.h>

#include <cstdint>

inline int64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}
