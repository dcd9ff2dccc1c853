// Runs the input as a slide-movie script for its first frames, with no
// palette, sound, fonts or sprite system: a broken script may only end in
// its fatal error, and every frame ends.
#include "frontend/shows/slide_movie.h"
#include "fuzz_common.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vorn::fuzz::Guarded([&] {
        StartMovieScript(MovieScript("FUZZ.Data", std::vector<uint8_t>(data, data + size)));
        for (int32_t frame = 0; frame < 48; ++frame) RunMovieScript(frame);
    });
    ClearMovieItems();
    return 0;
}
