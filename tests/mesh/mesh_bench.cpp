// RenderMesh per frame over the poses of both flights: the records scene 3 shows (0..470) and
// those of scene 7 (10..2850), each drawn once per pass. Reports the median and the worst frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "mesh/mesh.h"
#include "mesh_fixture.h"
#include "runtime/video.h"
#include "show/virtual_show.h"

namespace {

// Filled by main before the benchmark starts, with 471 records of the first path and 2841 of the
// second, 3312 in all. It must not be empty, since the median and worst figures index into the
// times taken.
std::vector<MeshPose> poses;

void RenderMeshOverBothFlights(benchmark::State& state) {
    std::vector<double> micros;
    micros.reserve(poses.size() * 4);
    for (auto _ : state) {
        for (const MeshPose& pose : poses) {
            SetMeshPose(pose);
            ClearBackBuffer();
            // Only RenderMesh lies inside the timed span; setting the pose and clearing the back
            // buffer are done before the clock is read.
            const auto t0 = std::chrono::steady_clock::now();
            RenderMesh();
            const auto t1 = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        benchmark::DoNotOptimize(BackBuffer[32160]);
    }
    std::sort(micros.begin(), micros.end());
    state.counters["frames"] = static_cast<double>(poses.size());
    // The times of all passes in this run are pooled, so with an even count this is the upper of
    // the two middle values.
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["worst_us"] = micros.back();
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
}
BENCHMARK(RenderMeshOverBothFlights)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    LoadShowOnVirtualMachine();
    const std::vector<MeshPose> second = LoadFlightPath();
    // The slice below stops before index 2851, so record 2850 is the last one used.
    if (second.size() < 2851) {
        std::fprintf(stderr, "mesh_bench: cannot read entry 26 of %s/morkanth.vol\n", SHOW_DIR);
        return 1;
    }
    poses.assign(PosePath, PosePath + 471);
    poses.insert(poses.end(), second.begin() + 10, second.begin() + 2851);
    // Stays 1 unless the body runs to its end.
    int status = 1;
    const bool ran = WithRenderer([&] {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        status = 0;
    });
    if (!ran)
        std::fprintf(stderr, "mesh_bench: start-up failed (is %s/virtual.vol there?)\n", SHOW_DIR);
    return status;
}
