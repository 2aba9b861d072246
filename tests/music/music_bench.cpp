// How long the forge takes to synthesise the instruments and write the whole module.
#include <benchmark/benchmark.h>

#include "forge/music/module.h"
#include "forge/music/synth.h"

static void BM_MakeModule(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MakeModule());
}
BENCHMARK(BM_MakeModule)->Unit(benchmark::kMillisecond);

static void BM_MakePad(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MakePad());
}
BENCHMARK(BM_MakePad)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
