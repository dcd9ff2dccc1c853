// Turning and scaling a 64 x 64 run-time picture: one render at each of the
// 256 angles per iteration, at the view scales 1.0 and 0.5 (the high
// resolution's closest zoom, four times the pixels).
#include "engine/vss/runtime_p_pattern.h"
#include "support/archive_writer.h"
#include "support/rtimep_fixture.h"
#include "support/runtime_picture_writer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_RuntimePicture256Angles(benchmark::State& state)
{
    vorn::test::RTimePEngine engine;
    vorn::test::RuntimePictureDesc desc;
    desc.width = desc.height = 64;
    desc.frames.push_back(vorn::test::MakeRuntimeFrame(64, 64, 3));
    engine.Open(vorn::test::ArchiveWriter().Add("RTP.Bench", vorn::test::BuildRuntimePictureResource(desc)));
    const Fixed scale = static_cast<Fixed>(state.range(0));
    engine.manager().SetScale(scale, scale);

    Runtime_P_Pattern pattern;
    pattern.Open("RTP.Bench");
    std::vector<uint8_t> target(512 * 512);
    int64_t pixels = 0;
    for (auto _ : state) {
        for (uint32_t a = 0; a < 256; ++a) {
            pattern.SetAngle(a);
            int32_t w = 0, h = 0;
            pattern.GetSize(&w, &h);
            pattern.Draw({0, 0, w, h}, target.data(), 512);
            pixels += int64_t{w} * h;
        }
        benchmark::DoNotOptimize(target.data());
    }
    pattern.Close();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 256);
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RuntimePicture256Angles)->Arg(0x10000)->Arg(0x8000)->Unit(benchmark::kMicrosecond);

} // namespace
