// The closing soak's mission: one world step (inputs included) without
// painting, and one 640 by 480 paint pass of the same world.
#include "support/closing_soak.h"

#include <benchmark/benchmark.h>

namespace {

using namespace worldtest;

void BM_ClosingSoakStep(benchmark::State& state)
{
    ClosingSoakOptions options;
    options.paintEvery = 0;
    options.observe = false;
    ClosingSoak soak(options);
    for (int i = 0; i < 500; ++i) soak.Step();
    for (auto _ : state) soak.Step();
}
// The mission grows (spawners keep building): a fixed stretch of it.
BENCHMARK(BM_ClosingSoakStep)->Iterations(8000);

void BM_ClosingSoakPaint640x480(benchmark::State& state)
{
    ClosingSoakOptions options;
    options.paintEvery = 0;
    options.observe = false;
    options.bigView = true;
    ClosingSoak soak(options);
    for (int i = 0; i < 500; ++i) soak.Step();
    for (auto _ : state) {
        state.PauseTiming();
        soak.Step();
        state.ResumeTiming();
        soak.Paint();
    }
}
BENCHMARK(BM_ClosingSoakPaint640x480)->Iterations(2000);

} // namespace
