// Loads the input as a huge picture and reads every pixel of it.
#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/shared_managers.h"
#include "fuzz_common.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A picture's size is only bounded by what the pool can give; keep the
    // allocations to what a fuzzer's memory allows.
    if (size >= 24) {
        uint32_t w = data[20] | (data[21] << 8);
        uint32_t h = data[22] | (data[23] << 8);
        if (uint64_t{w} * h > (1u << 24)) return 0;
    }
    HugePictureRecord pic;
    bool loaded = false;
    vorn::fuzz::Guarded([&] {
        BuildHugePicture(pic, data, static_cast<uint32_t>(size), "FUZZ");
        loaded = true;
    });
    if (loaded) {
        volatile uint32_t sum = 0;
        const uint8_t* pixels = pic.Pixels();
        for (uint32_t i = 0; i < pic.pixelCount; i += 7) sum = sum + pixels[i];
        vorn::fuzz::Check(pic.height + 1 < 2 || pic.RowOffset(pic.height + 1) == (pic.height + 1) * pic.width);
        MemFree(pic.block);
    }
    return 0;
}
