// Takes the input as a palette resource and fades and copies through it: any
// length must give a source table, never reach outside it.
#include "engine/vss/palette_system.h"
#include "fuzz_common.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vorn::fuzz::Guarded([&] {
        PaletteSystem palette;
        palette.LoadBytes(data, size);
        palette.CopyRange(0, 0, 255);
        palette.CopyRange(200, 10, 255);
        palette.Fade(128, 0);
        palette.Fade(256, 16);
        palette.FadeRange(64, 250, 0, 20);
        palette.Black();
        palette.Apply();
    });
    return 0;
}
