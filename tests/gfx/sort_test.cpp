#include "gfx/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/virtual/virtual_machine.h"
#include "runtime/arena.h"

namespace {

uint32_t Entry(uint16_t key, uint16_t payload) {
    return (uint32_t{payload} << 16) | key;
}

// Runs body with the sort workspace taken from a fresh arena.
void WithWorkspace(uint32_t capacity, const std::function<void()>& body) {
    RunOnVirtualMachine(VirtualConfig{}, [&] {
        InitMemory();
        const uint8_t* before = Arena.top;
        InitSortWorkspace(capacity);
        // Bucket block first, then the list, both whole.
        EXPECT_EQ(Arena.top - before, capacity * 64 + 4096 + capacity * 4);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(SortBuckets.start[0]), before);
        EXPECT_EQ(SortBuckets.start[15], SortBuckets.start[0] + 15 * capacity);
        body();
    });
}

TEST(RadixSortKeys, Cases) {
    struct Case {
        std::vector<uint32_t> in, out;
    };
    const Case cases[] = {
        {{Entry(3, 10), Entry(1, 11), Entry(2, 12)}, {Entry(1, 11), Entry(2, 12), Entry(3, 10)}},
        // equal keys keep their order
        {{Entry(5, 1), Entry(5, 2), Entry(4, 3)}, {Entry(4, 3), Entry(5, 1), Entry(5, 2)}},
        // keys compare as unsigned 16-bit numbers
        {{Entry(65535, 1), Entry(32768, 2), Entry(0, 3)},
         {Entry(0, 3), Entry(32768, 2), Entry(65535, 1)}},
        {{Entry(7, 9)}, {Entry(7, 9)}},  // one entry
    };
    WithWorkspace(2038, [&] {
        for (const Case& c : cases) {
            std::copy(c.in.begin(), c.in.end(), SortList.entries);
            SortList.count = static_cast<uint32_t>(c.in.size());
            RadixSortKeys();
            EXPECT_EQ(std::vector<uint32_t>(SortList.entries, SortList.entries + c.in.size()),
                      c.out);
        }
    });
}

TEST(RadixSortKeys, MatchesAStableSortOnRandomLists) {
    WithWorkspace(2038, [&] {
        std::mt19937 rng(7);
        for (int trial = 0; trial < 200; ++trial) {
            const uint32_t n = 1 + rng() % 2038;
            // Few distinct keys in some trials, so stability is tested hard; a full list (all
            // entries in one bucket) in others.
            const uint32_t keys = trial % 3 == 0 ? 8 : 65536;
            std::vector<uint32_t> list(n);
            for (uint32_t i = 0; i < n; ++i) {
                const uint16_t key = trial % 7 == 0 ? 0x1234 : rng() % keys * (65536 / keys);
                list[i] = Entry(key, static_cast<uint16_t>(i));
            }
            std::copy(list.begin(), list.end(), SortList.entries);
            SortList.count = n;
            RadixSortKeys();
            std::stable_sort(list.begin(), list.end(),
                             [](uint32_t a, uint32_t b) { return (a & 0xFFFF) < (b & 0xFFFF); });
            ASSERT_EQ(std::vector<uint32_t>(SortList.entries, SortList.entries + n), list) << n;
            // The counts end as the last digit's pass leaves them: entries per top digit.
            uint32_t top[16] = {};
            for (const uint32_t e : list) ++top[(e >> 12) & 15];
            ASSERT_TRUE(std::equal(top, top + 16, SortBuckets.count)) << n;
        }
    });
}

}  // namespace
