/*
 * Exercises the arena and the low pool on the virtual machine, each test starting from InitMemory.
 */
#include "runtime/arena.h"

#include <gtest/gtest.h>

#include "platform/virtual/virtual_machine.h"

namespace {

TEST(Arena, ReleaseGivesBackEverythingSinceTheMark) {
    RunOnVirtualMachine({}, [] {
        InitMemory();
        ArenaAlloc(100);
        ArenaMark();
        uint8_t* first = ArenaAlloc(4000);
        ArenaAlloc(65536);
        ArenaAlloc(8);
        ArenaRelease();
        // The release drops all three blocks taken since the mark, so the next one starts where
        // the first of them did.
        EXPECT_EQ(ArenaAlloc(12), first);
        // A second mark replaces the first: the slot is not a stack.
        ArenaMark();
        uint8_t* second = ArenaAlloc(4);
        ArenaMark();
        ArenaAlloc(4);
        ArenaRelease();
        // The release goes back to the later mark, so the first 4 bytes stay allocated and the new
        // block follows them.
        EXPECT_EQ(ArenaAlloc(4), second + 4);
    });
}

TEST(Arena, ExactFitSucceedsAndOneByteMoreFails) {
    RunOnVirtualMachine({}, [] {
        InitMemory();
        uint32_t left = static_cast<uint32_t>(Arena.end - Arena.top);
        ArenaAlloc(left);
        EXPECT_FALSE(AllocFailed);
        EXPECT_EQ(Arena.top, Arena.end);

        InitMemory();
        uint8_t* top = Arena.top;
        ArenaAlloc(left + 1);
        EXPECT_TRUE(AllocFailed);
        EXPECT_EQ(Arena.top, top);
        // A size near 2^32 must not wrap the top round to a small address.
        ArenaAlloc(0xFFFFFFFCu);
        EXPECT_TRUE(AllocFailed);
        EXPECT_EQ(Arena.top, top);
        // A failure does not stick: the next request that fits clears the flag.
        ArenaAlloc(4);
        EXPECT_FALSE(AllocFailed);
    });
}

TEST(Arena, LowPoolIsSeparateAndHoldsTheStagingBuffer) {
    RunOnVirtualMachine({}, [] {
        InitMemory();
        uint8_t* staging = LowMemAlloc(65536);
        EXPECT_FALSE(AllocFailed);
        // The staging block must lie wholly outside the arena's free range, which runs from top to
        // end.
        EXPECT_TRUE(staging + 65536 <= Arena.top || staging >= Arena.end);
        LowMemAlloc(65536);
        EXPECT_TRUE(AllocFailed);
    });
}

}  // namespace
