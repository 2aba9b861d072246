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

void RadixSortKeys() {
    uint32_t* const list = SortList.entries;
    const uint32_t n = SortList.count;
    for (uint32_t shift = 0; shift < 16; shift += 4) {
        uint32_t* const* start = SortBuckets.start;
        uint32_t* count = SortBuckets.count;
        std::memset(count, 0, sizeof SortBuckets.count);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t e = list[i];
            const uint32_t b = (e >> shift) & 15;
            start[b][count[b]++] = e;
        }
        uint32_t* out = list;
        for (uint32_t b = 0; b < 16; ++b) {
            std::memcpy(out, start[b], count[b] * sizeof(uint32_t));
            out += count[b];
        }
    }
}
