// One world step of the soak scenario's movers: the planes and the object
// system with 100 movers that touch, link and steer.
#include "support/soak_scenario.h"

#include <benchmark/benchmark.h>

namespace {

void BM_WorldStepOf100Movers(benchmark::State& state)
{
    worldtest::FixtureWorld fixture;
    for (auto _ : state) {
        state.PauseTiming();
        worldtest::TopUpSoakMovers(fixture, 100);
        state.ResumeTiming();
        fixture.Step();
    }
}
BENCHMARK(BM_WorldStepOf100Movers);

} // namespace
