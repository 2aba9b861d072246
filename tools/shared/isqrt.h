// The integer square root that the generators paint with: exact, no floating point.
#pragma once

#include <cstdint>

// The largest r with r * r <= v; 0 for v <= 0.
inline int64_t ISqrt(int64_t v) {
    if (v <= 0) return 0;
    int64_t r = 0;
    int64_t bit = int64_t{1} << 62;
    while (bit > v) bit >>= 2;
    while (bit != 0) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return r;
}
