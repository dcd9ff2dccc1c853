// The pool against the C heap on a mixed workload: a window of live blocks
// from 16 bytes to 128 KB (sizes spread evenly over the powers of two), each
// step freeing one block at random and allocating a new one in its place.
#include "engine/mem_res/mem_pool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr size_t kLive = 512;

std::vector<size_t> MixedSizes(size_t count)
{
    std::mt19937 rng(42);
    std::vector<size_t> sizes(count);
    for (size_t& s : sizes) {
        int shift = 4 + static_cast<int>(rng() % 14); // 16 B .. 128 KB
        size_t low = size_t{1} << shift;
        s = low + rng() % low;
        if (s > 0x20000) s = 0x20000;
    }
    return sizes;
}

template <class Alloc, class Free>
void Run(benchmark::State& state, Alloc alloc, Free release)
{
    const std::vector<size_t> sizes = MixedSizes(1 << 16);
    std::vector<std::pair<size_t, size_t>> picks; // (slot, size index)
    std::mt19937 rng(7);
    for (size_t i = 0; i < (1 << 16); ++i) picks.push_back({rng() % kLive, i});

    std::vector<void*> live(kLive);
    for (size_t i = 0; i < kLive; ++i) live[i] = alloc(sizes[i]);
    size_t n = 0;
    for (auto _ : state) {
        auto [slot, si] = picks[n++ & 0xFFFF];
        release(live[slot]);
        live[slot] = alloc(sizes[si]);
        static_cast<char*>(live[slot])[0] = 1;
        benchmark::DoNotOptimize(live[slot]);
    }
    for (void* p : live) release(p);
    state.SetItemsProcessed(state.iterations());
}

void BM_MemPool(benchmark::State& state)
{
    ResetMemPool();
    SetMemPoolSwitch(true);
    Run(state, MemAlloc, MemFree);
    ResetMemPool();
}

void BM_Malloc(benchmark::State& state)
{
    Run(state, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

// Small requests only (16 to 256 bytes), where the pool's pages matter most.
void BM_MemPoolSmall(benchmark::State& state)
{
    ResetMemPool();
    SetMemPoolSwitch(true);
    Run(state, [](size_t n) { return MemAlloc(n & 0xFF); }, MemFree);
    ResetMemPool();
}

void BM_MallocSmall(benchmark::State& state)
{
    Run(state, [](size_t n) { return std::malloc((n & 0xFF) + 1); }, [](void* p) { std::free(p); });
}

BENCHMARK(BM_MemPool);
BENCHMARK(BM_Malloc);
BENCHMARK(BM_MemPoolSmall);
BENCHMARK(BM_MallocSmall);

} // namespace
