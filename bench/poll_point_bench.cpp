// PollPoint sits in the innermost drawing loops: with no tick due it must
// cost about one flag test.
#include "engine/system/timers.h"
#include "platform/periodic_timer.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PollPointIdle(benchmark::State& state)
{
    platform::SetHeadless(true);
    InitTimers(9);
    for (auto _ : state) {
        PollPoint();
        benchmark::ClobberMemory();
    }
    ShutdownTimers();
}
BENCHMARK(BM_PollPointIdle);

void BM_PollPointEveryTick(benchmark::State& state)
{
    platform::SetHeadless(true);
    InitTimers(9);
    static int32_t enable = 1;
    AddSoftTimer([](int32_t) {}, &enable, 1);
    for (auto _ : state) {
        platform::FireTimerTicks(1);
        PollPoint();
    }
    ShutdownTimers();
}
BENCHMARK(BM_PollPointEveryTick);

} // namespace
