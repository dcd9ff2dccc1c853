// Word wrap of a page of text in the body font into a 400-pixel column.
#include "engine/vss/font.h"
#include "frontend/text_layout.h"
#include "support/resource_fixture.h"
#include "support/test_fonts.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Wraps the same page once per iteration into line and character storage allocated beforehand, so
// the loop itself sets up no new buffers.
void BM_WrapTextPage(benchmark::State& state)
{
    vorn::test::ResourceEngine engine;
    vorn::test::ArchiveWriter archive;
    archive.Add("BODY", vorn::test::BuildFontResource(testsupport::MakeBodyFont()));
    engine.Open(archive);
    Font font;
    font.Load("BODY");
    Font* fonts[] = {&font};
    const std::string page = testsupport::PageOfText(60);
    std::vector<TextLine> lines(256);
    // Room for the whole page, one more character for each of the 256 lines, and one spare.
    std::vector<char> pool(page.size() + lines.size() + 1);
    const TextBlock block{20, 20, 400, 0, 0, 0};
    int count = 0;
    for (auto _ : state) {
        // Fresh pointers each time, so every wrap starts at the front of the same storage.
        TextPool p{pool.data(), pool.data() + pool.size()};
        count = WrapText(lines, p, block, page.c_str(), fonts);
        benchmark::DoNotOptimize(count);
    }
    state.counters["lines"] = count;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
    font.Release();
}
BENCHMARK(BM_WrapTextPage);

} // namespace
