// LZHUF decoding speed (output bytes per second) on the reference blocks and
// on our encoder's output, and name lookups over the resource archives.
#include "engine/mem_res/lzhuf.h"
#include "engine/mem_res/resource_archive.h"
#include "support/archive_writer.h"
#include "support/lzhuf_encoder.h"
#include "support/resource_fixture.h"
#include "support/test_data.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// DecodeBlock decodes one block repeatedly into a buffer allocated once, and both kinds of LZHUF
// benchmark end in it. The reference runs read the block and its plain data from disk, and use the
// plain data only for its size. The text run compresses its own input before timing starts. The
// archive lookup is separate: it opens its archives once and counts names instead of bytes.
void DecodeBlock(benchmark::State& state, const std::vector<uint8_t>& block, size_t size)
{
    std::vector<uint8_t> out(size);
    for (auto _ : state) {
        LzhufDecode(block.data(), block.size(), out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_LzhufReference(benchmark::State& state, const std::string& name)
{
    std::string dir = vorn::test::SharedTestDataDir();
    // Without the data folder the run is reported as an error, and it must return before entering
    // the timing loop.
    if (dir.empty()) {
        state.SkipWithError("reference vectors not found (set VORN_TESTDATA)");
        return;
    }
    std::vector<uint8_t> block = vorn::test::ReadFileBytes(dir + "/lzhuf/" + name + ".lzh");
    std::vector<uint8_t> data = vorn::test::ReadFileBytes(dir + "/lzhuf/" + name + ".bin");
    DecodeBlock(state, block, data.size());
}

void BM_LzhufOwnText(benchmark::State& state)
{
    std::vector<uint8_t> data;
    const std::string line = "GAME.ObjectsPars SFX.MenuOn INTRO.Logo.Pal EOM1_Door2.O ";
    while (data.size() < (1u << 20)) data.insert(data.end(), line.begin(), line.end());
    // Overwrites every 97th byte so that the text is not one endless repeat of the same line. Byte
    // 97 becomes 12 and byte 194 becomes 24; the cast keeps the low eight bits, so byte 2134
    // becomes 10.
    for (size_t i = 0; i < data.size(); i += 97) data[i] = static_cast<uint8_t>(i >> 3);
    DecodeBlock(state, vorn::test::LzhufEncode(data), data.size());
}

// Four archives of 500 entries each; the name is in the last one or nowhere.
void BM_ArchiveLookup(benchmark::State& state)
{
    vorn::test::ResourceEngine engine;
    for (int a = 0; a < 4; ++a) {
        vorn::test::ArchiveWriter w;
        for (int e = 0; e < 500; ++e) w.AddText("GROUP" + std::to_string(a) + ".Entry" + std::to_string(e), "x");
        engine.Open(w, "a" + std::to_string(a) + ".rta");
    }
    // Entries count from 0, so Entry499 of GROUP3 is the last name added to the last archive. The
    // string is built here, outside the timed loop.
    const std::string name = state.range(0) ? "GROUP3.Entry499" : "GROUP9.Missing";
    for (auto _ : state) benchmark::DoNotOptimize(ResourceExists(engine.fs(), name.c_str()));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// The middle argument only labels the case in the report. The string is the file stem, used for
// both the .lzh block and the .bin data.
BENCHMARK_CAPTURE(BM_LzhufReference, text_12k, std::string("text_12k"));
BENCHMARK_CAPTURE(BM_LzhufReference, random_64k, std::string("random_64k"));
BENCHMARK_CAPTURE(BM_LzhufReference, directory_700, std::string("directory_700"));
BENCHMARK(BM_LzhufOwnText);
BENCHMARK(BM_ArchiveLookup)->Arg(1)->Arg(0);
