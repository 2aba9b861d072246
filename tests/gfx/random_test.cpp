/*
 * Checks an additive generator whose state is the global RandomState, so each test restores it
 * before drawing.
 */
#include "gfx/random.h"

#include <gtest/gtest.h>

namespace {

TEST(NextRandom, FirstValuesAndIndicesFromTheInitialState) {
    RestoreRandomState();
    const uint32_t first[] = {0x53e4e4d0, 0x33568192, 0x404367bd,
                              0x6306531e, 0x477127ea, 0x1bdcdc04};
    EXPECT_EQ(NextRandom(), first[0]);
    EXPECT_EQ(RandomState.j, 30u);
    EXPECT_EQ(RandomState.k, 0u);  // k wraps round from 63
    for (int i = 1; i < 6; ++i) EXPECT_EQ(NextRandom(), first[i]) << i;
    // Six values are already drawn; these 58 make 64, one full turn, which brings both indices
    // back to their start.
    for (int i = 6; i < 64; ++i) NextRandom();
    EXPECT_EQ(RandomState.j, 29u);
    EXPECT_EQ(RandomState.k, 63u);
}

TEST(NextRandom, EachValueIsTheSumOfTheTwoWordsModulo2To32) {
    RestoreRandomState();
    for (int i = 0; i < 500; ++i) {
        // Copied first, because the call overwrites w[k] with the sum and moves both indices.
        const RandomStateRecord before = RandomState;
        const uint32_t value = NextRandom();
        EXPECT_EQ(value, before.w[before.k] + before.w[before.j]);
        EXPECT_EQ(RandomState.w[before.k], value);
        // The mask undoes the wrap: k = 0 and j = 30 give -30 & 63 = 34.
        EXPECT_EQ((RandomState.k - RandomState.j) & 63, 34u);
    }
}

TEST(NextRandom, RestoreRandomStateRepeatsTheSequence) {
    RestoreRandomState();
    uint32_t a[100];
    for (uint32_t& v : a) v = NextRandom();
    RestoreRandomState();
    for (uint32_t v : a) EXPECT_EQ(NextRandom(), v);
    RestoreRandomState();
}

}  // namespace
