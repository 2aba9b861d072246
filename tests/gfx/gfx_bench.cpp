// The toolkit's hot paths: the quad mapper's pixels, Gouraud spans, the row jitter, the sprite
// blitter, the caption renderer and the per-frame sort of a mesh's faces.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "gfx/caption.h"
#include "gfx/fixed.h"
#include "gfx/gouraud.h"
#include "gfx/picture.h"
#include "gfx/quad.h"
#include "gfx/random.h"
#include "gfx/sort.h"
#include "gfx/texel_span.h"

namespace {

struct Frame {
    std::vector<uint8_t> block = std::vector<uint8_t>(84000);
    uint8_t* image() { return block.data() + 10000; }
};

std::vector<uint8_t> NoisePage() {
    std::vector<uint8_t> page(65536);
    std::mt19937 rng(1);
    for (uint8_t& b : page) b = static_cast<uint8_t>(rng());
    return page;
}

// A picture turned a little and filling most of the screen, as the spinning picture shows it.
void BM_TexturedQuadFullScreen(benchmark::State& state) {
    const std::vector<uint8_t> page = NoisePage();
    Frame f;
    QuadCorners[0] = {20, 4};
    QuadCorners[1] = {310, 20};
    QuadCorners[2] = {4, 180};
    QuadCorners[3] = {296, 196};
    TextureExtent = {256, 200};
    QuadTexOrigin = {0, 0};
    int64_t pixels = 0;
    for (auto _ : state) {
        DrawTexturedQuad(page.data(), f.image());
        benchmark::ClobberMemory();
        pixels += 290 * 176;  // about the area covered
    }
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TexturedQuadFullScreen);

// Small faces of 8 to 24 pixels across, as the mesh renderer draws them by the thousand.
void BM_TexturedQuadMeshFaces(benchmark::State& state) {
    const std::vector<uint8_t> page = NoisePage();
    Frame f;
    std::mt19937 rng(2);
    struct Face {
        QuadCorner c[4];
    };
    std::vector<Face> faces(1024);
    for (Face& face : faces) {
        const int x = static_cast<int>(rng() % 290), y = static_cast<int>(rng() % 175);
        const int s = 8 + static_cast<int>(rng() % 17);
        face = {{{x, y}, {x + s, y + 1}, {x - 1, y + s}, {x + s, y + s + 1}}};
    }
    TextureExtent = {32, 32};
    QuadTexOrigin = {64, 32};
    size_t i = 0;
    for (auto _ : state) {
        const Face& face = faces[i++ & 1023];
        for (int k = 0; k < 4; ++k) QuadCorners[k] = face.c[k];
        DrawTexturedQuad(page.data(), f.image());
    }
    state.SetItemsProcessed(state.iterations());
    QuadTexOrigin = {0, 0};
}
BENCHMARK(BM_TexturedQuadMeshFaces);

// Texel runs of the lengths a mesh frame draws (most a few pixels, a mean of about nine) from
// words a face gives, through the run the mapper calls (0) and through the blocks of four (1).
void BM_TexelRuns(benchmark::State& state) {
    const std::vector<uint8_t> page = NoisePage();
    Frame f;
    struct Run {
        int32_t x, n;
        uint64_t t, step;
    };
    std::vector<Run> runs(4096);
    std::mt19937 rng(3);
    std::geometric_distribution<int32_t> extra(1.0 / 9);
    int64_t pixels = 0;
    for (Run& r : runs) {
        r.n = std::min(1 + extra(rng), 320);
        r.x = static_cast<int32_t>(rng() % static_cast<uint32_t>(321 - r.n)) + 320 * (rng() % 200);
        r.t = PackUV(static_cast<int32_t>(rng() % (256 << 16)),
                     static_cast<int32_t>(rng() % (256 << 16)));
        r.step = PackUV(static_cast<int32_t>(rng() % (4 << 16)) - (2 << 16),
                        static_cast<int32_t>(rng() % (4 << 16)) - (2 << 16));
        pixels += r.n;
    }
    const auto map = state.range(0) == 0 ? MapSpan : MapSpanBlocks;
    for (auto _ : state) {
        for (const Run& r : runs) map(f.image() + r.x, r.n, r.t, r.step, page.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(
        static_cast<double>(pixels * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TexelRuns)->Arg(0)->Arg(1);

// Small triangles of 8 to 24 pixels across; with range 1 all three corners carry one value, as
// most of a mesh's shade triangles do, otherwise each corner takes any value below the range.
void BM_GouraudTriangle(benchmark::State& state) {
    Frame f;
    std::mt19937 rng(3);
    const uint32_t range = static_cast<uint32_t>(state.range(0));
    std::vector<GouraudVertex> corners(3 * 1024);
    for (size_t i = 0; i < corners.size(); i += 3) {
        const int x = static_cast<int>(rng() % 290), y = static_cast<int>(rng() % 175);
        const int s = 8 + static_cast<int>(rng() % 17);
        const uint8_t base = range == 1 ? static_cast<uint8_t>(rng() & 63) : 0;
        auto value = [&] { return static_cast<uint8_t>(range == 1 ? base : rng() % range); };
        corners[i] = {x, y, value()};
        corners[i + 1] = {x + s, y + 2, value()};
        corners[i + 2] = {x + 1, y + s, value()};
    }
    size_t i = 0;
    for (auto _ : state) {
        const size_t t = 3 * (i++ & 1023);
        GouraudVertices[0] = corners[t];
        GouraudVertices[1] = corners[t + 1];
        GouraudVertices[2] = corners[t + 2];
        DrawGouraudTriangle(f.image());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GouraudTriangle)->Arg(64)->Arg(1);

void BM_GouraudSpan(benchmark::State& state) {
    Frame f;
    int32_t row = 0;
    for (auto _ : state) {
        DrawGouraudSpan(f.image(), row, 300, 20, 3, 60);
        row = row == 199 ? 0 : row + 1;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 281,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GouraudSpan);

void BM_JitterRows(benchmark::State& state) {
    Frame f;
    for (size_t i = 0; i < f.block.size(); ++i) f.block[i] = static_cast<uint8_t>(i);
    for (auto _ : state) {
        JitterRows(1, f.image());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());  // frames
    RestoreRandomState();
}
BENCHMARK(BM_JitterRows);

// A sprite of the scattered swarm's size, a round blob in a transparent square, thrown at the
// places the swarm uses: some wholly on the screen, some clipped.
void BM_BlitSprite(benchmark::State& state) {
    constexpr int kW = 138, kH = 132;
    std::vector<uint8_t> sprite(4 + kW * kH);
    SetPictureSize(sprite.data(), kW, kH);
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c) {
            const int dx = c - kW / 2, dy = r - kH / 2;
            sprite[4 + r * kW + c] = dx * dx + dy * dy < 66 * 66 ? static_cast<uint8_t>(1 + c) : 0;
        }
    Frame f;
    const int32_t places[4][2] = {{20, 30}, {-60, -20}, {195, 100}, {90, 235 - kH}};
    int i = 0;
    for (auto _ : state) {
        SpriteX = places[i & 3][0];
        SpriteY = places[i & 3][1];
        ++i;
        BlitSprite(sprite.data(), f.image());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlitSprite);

void BM_DrawCaption(benchmark::State& state) {
    Frame f;
    CaptionColour = 255;
    for (auto _ : state) {
        DrawCaption("DONT BE AFRAID", 20, 80, f.image());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawCaption);

// One frame's sort of a mesh of 1239 visible faces.
void BM_RadixSortKeys1239(benchmark::State& state) {
    constexpr uint32_t kCapacity = 2038, kFaces = 1239;
    std::vector<uint32_t> buckets(16 * kCapacity + 1024), list(kCapacity), keys(kFaces);
    SortList = {list.data(), kFaces};
    SortBuckets.capacity = kCapacity;
    for (uint32_t b = 0; b < 16; ++b) SortBuckets.start[b] = buckets.data() + b * kCapacity;
    std::mt19937 rng(4);
    for (uint32_t i = 0; i < kFaces; ++i) keys[i] = (i << 16) | (rng() & 0xFFFF);
    for (auto _ : state) {
        std::copy(keys.begin(), keys.end(), list.begin());
        RadixSortKeys();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
    SortList = {};
    SortBuckets = {};
}
BENCHMARK(BM_RadixSortKeys1239);

void BM_RotatePointXYZ(benchmark::State& state) {
    RotationAngles = {33, 271, 140};
    RotationPoint p = {1200, -800, 333};
    for (auto _ : state) {
        RotationPoint q = p;
        RotatePointXYZ(q);
        benchmark::DoNotOptimize(q);
    }
    state.SetItemsProcessed(state.iterations());
    RotationAngles = {};
}
BENCHMARK(BM_RotatePointXYZ);

}  // namespace

BENCHMARK_MAIN();
