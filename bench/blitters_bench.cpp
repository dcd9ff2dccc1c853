// The block routines over a whole 640 x 480 frame, next to memcpy of the
// same bytes.
#include "engine/vss/blitters.h"
#include "engine/vss/color_tables.h"
#include "support/color_table_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Each benchmark builds a Frame, repeats one whole-frame copy over it and reports throughput for
// its 307200 bytes, so the blits can be read against plain memcpy. The generator has a fixed seed,
// so the benchmarks of one build start from the same pixels. The destination is not refilled
// between iterations, so a blit that reads it works on its own earlier output. Only the
// translucent blit needs colour tables, set before its loop and freed after it.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr size_t kBytes = size_t{kWidth} * kHeight;

struct Frame {
    std::vector<uint8_t> src = std::vector<uint8_t>(kBytes);
    std::vector<uint8_t> dst = std::vector<uint8_t>(kBytes);
    Frame()
    {
        // A sprite-like source: about a quarter of the pixels transparent.
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> byte(0, 255);
        // The first draw picks 0 for 64 of 256 values. The second draw can also give 0, so the
        // real share of zero pixels is slightly above a quarter, about 25.3 percent.
        for (auto& v : src) v = byte(rng) < 64 ? 0 : static_cast<uint8_t>(byte(rng));
        for (auto& v : dst) v = static_cast<uint8_t>(byte(rng));
    }
};

void SetFrameBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

void BM_Memcpy(benchmark::State& state)
{
    Frame f;
    for (auto _ : state) {
        std::memcpy(f.dst.data(), f.src.data(), kBytes);
        // Makes the compiler treat the written pixels as observed, so it cannot drop the copy as
        // dead work.
        benchmark::ClobberMemory();
    }
    SetFrameBytes(state);
}

void BM_BlitOpaque(benchmark::State& state)
{
    Frame f;
    for (auto _ : state) {
        BlitOpaque(f.src.data(), kWidth, f.dst.data(), kWidth, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    SetFrameBytes(state);
}

void BM_BlitTransparent(benchmark::State& state)
{
    Frame f;
    for (auto _ : state) {
        BlitTransparent(f.src.data(), kWidth, f.dst.data(), kWidth, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    SetFrameBytes(state);
}

void BM_BlitTranslucent(benchmark::State& state)
{
    std::mt19937 rng(2);
    // The vector stays in scope until after FreeColorTables, so the bytes passed to SetColorTables
    // remain valid for the whole loop.
    std::vector<uint8_t> tables = testsupport::BuildColorTableResource(testsupport::RandomColorTables(rng));
    InitColorTables();
    SetColorTables(tables.data());
    Frame f;
    const uint8_t level = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        BlitTranslucent(f.src.data(), kWidth, f.dst.data(), kWidth, kWidth, kHeight, level);
        benchmark::ClobberMemory();
    }
    SetFrameBytes(state);
    FreeColorTables();
}

} // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BlitOpaque);
BENCHMARK(BM_BlitTransparent);
// Every level that blends, and the two that return early into other blits.
BENCHMARK(BM_BlitTranslucent)->Arg(1)->Arg(64)->Arg(128)->Arg(192)->Arg(253)->Arg(0xFE)->Arg(0xFF);
