// Reads the input as a described movie's description and runs its blocks
// for the first frames, with no palette installed: a broken description may
// only end in its fatal error.
#include "frontend/menus/described_movie.h"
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
        MovieDescription description("FUZZ.Data", std::vector<uint8_t>(data, data + size));
        for (int32_t frame = 0; frame < 64; ++frame) {
            description.RunTokens(frame, nullptr);
            description.StepFade();
        }
    });
    return 0;
}
