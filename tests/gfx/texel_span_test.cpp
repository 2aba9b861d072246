#include "gfx/texel_span.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr uint8_t kUntouched = 0xEE;
constexpr int kGuard = 8;

using SpanMapper = void (*)(uint8_t*, int32_t, uint64_t, uint64_t, const uint8_t*);

struct Mapper {
    const char* name;
    SpanMapper map;
};
// Each form of the run this processor can take.
std::vector<Mapper> Mappers() {
    std::vector<Mapper> m = {{"MapSpan", MapSpan}, {"MapSpanBlocks", MapSpanBlocks}};
#if defined(MORKANTH_CARRIED_TEXEL_RUN)
    m.push_back({"MapSpanCarried", MapSpanCarried});
    if (ProcessorHasPext()) m.push_back({"MapSpanExtracted", MapSpanExtracted});
#endif
    return m;
}
const std::vector<Mapper> kMappers = Mappers();

std::vector<uint8_t> RandomPage() {
    std::vector<uint8_t> page(65536);
    std::mt19937 rng(7);
    for (uint8_t& b : page) b = static_cast<uint8_t>(rng());
    return page;
}

// Every mapper draws what the plain loop draws for n = 0..n_max, and nothing outside the span.
void ExpectLikePlain(uint64_t t, uint64_t step, int32_t n_max, const std::vector<uint8_t>& page) {
    for (int32_t n = 0; n <= n_max; ++n) {
        std::vector<uint8_t> want(n + 2 * kGuard, kUntouched);
        MapSpanPlain(want.data() + kGuard, n, t, step, page.data());
        for (const Mapper& m : kMappers) {
            std::vector<uint8_t> got(n + 2 * kGuard, kUntouched);
            m.map(got.data() + kGuard, n, t, step, page.data());
            ASSERT_EQ(got, want) << m.name << " n=" << n << std::hex << " t=" << t
                                 << " step=" << step;
        }
    }
}

// The fields of the word, from the bottom: u's integer part, v's fraction, v's integer part,
// u's fraction.
TEST(MapSpan, MatchesThePlainLoopOnEdgeWords) {
    const std::vector<uint8_t> page = RandomPage();
    struct Case {
        uint64_t t, step;
    };
    const Case cases[] = {
        {0, 0},                                    // zero that stays zero
        {~uint64_t{0}, 0},                         // the other zero
        {~uint64_t{0}, 1},                         // carry round on the first add
        {~uint64_t{0} - 1, 1},                     // all ones without a carry, then one
        {0, ~uint64_t{0}},                         // adding the other zero
        {0x123456789ABCDEF0, ~uint64_t{0}},        // ... to a word that is not zero
        {0x000000000000FFFF, 1},                   // u's integer part into v's fraction
        {0x00000000FFFF0000, uint64_t{1} << 16},   // v's fraction into its integer part
        {0x0000FFFF00000000, uint64_t{1} << 32},   // v's integer part into u's fraction
        {0xFFFF000000000000, uint64_t{1} << 48},   // u's fraction round, a pixel late
        {0xFFFFFFFFFFFF0000, 0x0001000000010001},  // carries through every field at once
        {0x7FFF80007FFF8000, 0x8000800080008000},  // a carry out of each field every pixel
        {PackUV(0x7F8000, 0x10000), PackUV(-0x8000, -0x18000)},  // stepping backwards
        {PackUV(-1, -1), PackUV(0x10000, 0x10000)},              // from just below zero
    };
    for (const Case& c : cases) ExpectLikePlain(c.t, c.step, 40, page);
    ExpectLikePlain(0xFFFFFFFFFFFF0000, 0x0001000000010001, 320, page);
}

TEST(MapSpan, MatchesThePlainLoopOnRandomWords) {
    const std::vector<uint8_t> page = RandomPage();
    std::mt19937_64 rng(11);
    for (int i = 0; i < 400; ++i) {
        // Whole random words, and the words a face gives: texel coordinates of a page with
        // steps below a few texels a pixel either way.
        ExpectLikePlain(rng(), rng(), 24, page);
        const int32_t u = static_cast<int32_t>(rng() % (256 << 16));
        const int32_t v = static_cast<int32_t>(rng() % (256 << 16));
        const int32_t du = static_cast<int32_t>(rng() % (8 << 16)) - (4 << 16);
        const int32_t dv = static_cast<int32_t>(rng() % (8 << 16)) - (4 << 16);
        ExpectLikePlain(PackUV(u, v), PackUV(du, dv), 24, page);
    }
}

}  // namespace
