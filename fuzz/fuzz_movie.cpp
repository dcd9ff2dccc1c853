// Plays the input as a movie resource into a buffer of its size: a broken
// movie may only end in its fatal error, never read or write outside.
#include "engine/vss/movie_player.h"
#include "fuzz_common.h"
#include "fuzz_resources.h"

#include <cstdint>
#include <vector>

namespace {

vorn::fuzz::InputArchive* g_archive = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    g_archive = new vorn::fuzz::InputArchive();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_archive->Open("FUZZ.Movie", data, size);
    vorn::fuzz::Guarded([&] {
        CompleteMovie movie("FUZZ.Movie", nullptr);
        uint32_t w = 0, h = 0;
        movie.GetSize(&w, &h);
        // Pictures are unpacked over the whole target: keep it small.
        if (uint64_t{w} * h > (1u << 18)) return;
        std::vector<uint8_t> target(std::max<size_t>(size_t{w} * h, 1));
        movie.SetTarget(target.data());
        movie.NextFrameRestartSound();
        for (uint32_t i = 1; i < 64 && i < movie.GetFrameCount(); ++i) movie.NextFrame();
    });
    g_archive->Close();
    return 0;
}
