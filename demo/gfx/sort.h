// The depth-key radix sort: a stable least-significant-digit sort on the low 16 bits of each
// entry; the high 16 bits ride along unchanged.
#pragma once

#include <cstdint>

struct SortListRecord {
    uint32_t* entries;  // capacity entries: key in the low 16 bits, payload in the high 16
    uint32_t count;     // set by the caller before each sort, 1..capacity
};
extern SortListRecord SortList;

struct SortBucketsRecord {
    uint32_t* start[16];  // bucket b begins b x capacity entries into one block
    uint32_t count[16];   // after a sort: the entries of each value of the key's top four bits
    uint32_t capacity;
};
extern SortBucketsRecord SortBuckets;

// Takes the bucket block (capacity x 64 + 4096 bytes) and then SortList (capacity x 4 bytes)
// from the arena.
void InitSortWorkspace(uint32_t capacity);

// Sorts SortList's count entries by key, ascending and stable.
void RadixSortKeys();
