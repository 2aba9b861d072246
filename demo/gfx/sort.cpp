#include "gfx/sort.h"

#include <cstring>

#include "runtime/arena.h"

SortListRecord SortList;
SortBucketsRecord SortBuckets;

void InitSortWorkspace(uint32_t capacity) {
    uint32_t* block = reinterpret_cast<uint32_t*>(ArenaAlloc(capacity * 64 + 4096));
    SortList.entries = reinterpret_cast<uint32_t*>(ArenaAlloc(capacity * 4));
    SortList.count = 0;
    SortBuckets.capacity = capacity;
    for (uint32_t b = 0; b < 16; ++b) {
        SortBuckets.start[b] = block + b * capacity;
        SortBuckets.count[b] = 0;
    }
}

namespace {

// Calls f(q, i) for every entry i of the four quarters that begin at begin[0..3] (begin[4] is the
// end), the quarters side by side: they differ in length by at most one entry, so up to the
// shortest one entry of each in turn, then each quarter's last entry on its own.
template <typename PerEntry>
inline void QuartersSideBySide(const uint32_t (&begin)[5], PerEntry f) {
    const uint32_t shortest = begin[1] - begin[0];
    for (uint32_t j = 0; j < shortest; ++j) {
        f(0, begin[0] + j);
        f(1, begin[1] + j);
        f(2, begin[2] + j);
        f(3, begin[3] + j);
    }
    for (uint32_t q = 0; q < 4; ++q) {
        if (begin[q] + shortest < begin[q + 1]) f(q, begin[q] + shortest);
    }
}

// One stable distribution of n entries from `from` to `to` by the byte at `shift`; the counts of
// each byte value are left in `count`.
//
// The keys of one frame crowd into few byte values, so a single running place per value would
// chain every entry to the one before it through memory. The list is taken as four quarters
// instead, each with places of its own (a quarter's entries of one value go after those of the
// quarters before it, so the order stays stable), and the quarters are walked side by side.
void DistributeByByte(const uint32_t* from, uint32_t* to, uint32_t n, uint32_t shift,
                      uint32_t (&count)[256]) {
    const uint32_t begin[5] = {0, n / 4, n / 2, n * 3 / 4, n};
    uint32_t place[4][256] = {};
    QuartersSideBySide(begin,
                       [&](uint32_t q, uint32_t i) { ++place[q][(from[i] >> shift) & 0xFF]; });
    uint32_t sum = 0;
    for (uint32_t b = 0; b < 256; ++b) {
        count[b] = place[0][b] + place[1][b] + place[2][b] + place[3][b];
        for (uint32_t q = 0; q < 4; ++q) {
            const uint32_t here = place[q][b];
            place[q][b] = sum;
            sum += here;
        }
    }
    QuartersSideBySide(begin, [&](uint32_t q, uint32_t i) {
        const uint32_t e = from[i];
        to[place[q][(e >> shift) & 0xFF]++] = e;
    });
}

}  // namespace

// Four stable passes on 4-bit digits, lowest first, give the same list as two stable passes on
// bytes, lowest first: both end sorted by the whole key with equal keys in their first order, and
// the bytes take half the passes. The first bucket holds the list between the two (it has room
// for the full capacity), and the bucket counts end as the four-bit passes leave them: the
// entries of each value of the key's top digit.
void RadixSortKeys() {
    uint32_t* const list = SortList.entries;
    uint32_t* const between = SortBuckets.start[0];
    const uint32_t n = SortList.count;
    uint32_t count[256];
    DistributeByByte(list, between, n, 0, count);
    DistributeByByte(between, list, n, 8, count);
    for (uint32_t d = 0; d < 16; ++d) {
        uint32_t sum = 0;
        for (uint32_t b = d * 16; b < d * 16 + 16; ++b) sum += count[b];
        SortBuckets.count[d] = sum;
    }
}
