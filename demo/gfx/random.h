// The program's one random-number generator: an additive generator over a ring of 64 words with
// a fixed initial state that is never reseeded, so the order of calls fixes every picture.
#pragma once

#include <cstdint>

struct RandomStateRecord {
    uint32_t w[64];
    uint32_t j;  // the index read, 0..63
    uint32_t k;  // the index read and rewritten, 0..63, always 34 places ahead of j
};
extern RandomStateRecord RandomState;

// W[k] += W[j]; returns the new W[k]; then both indices advance. Inline: the mosaic and the row
// jitter draw thousands of values a frame.
inline uint32_t NextRandom() {
    RandomStateRecord& s = RandomState;
    const uint32_t value = s.w[s.k] + s.w[s.j];
    s.w[s.k] = value;
    s.j = (s.j + 1) & 63;
    s.k = (s.k + 1) & 63;
    return value;
}

// Puts the fixed initial state back, as at load.
void RestoreRandomState();
