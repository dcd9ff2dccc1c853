// Arranges the input as a run-time picture and renders every frame at a few
// angles and scales; the loader promises that every frame unpacks within its
// buffer and every sample stays inside the square.
#include "engine/mem_res/mem_pool.h"
#include "engine/vss/runtime_picture.h"
#include "fuzz_common.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    uint8_t* block = static_cast<uint8_t*>(MemAlloc(size ? size : 1));
    if (size) std::memcpy(block, data, size);
    RuntimePicture picture;
    bool loaded = false;
    vorn::fuzz::Guarded([&] {
        ArrangeRuntimePicture(&picture, block, static_cast<uint32_t>(size), "FUZZ", "FUZZ", 0x10000, 0x10000);
        loaded = true;
    });
    if (!loaded) {
        MemFree(block);
        return 0;
    }
    // Small pictures only: the tables and renders of large ones take so long
    // that the fuzzer would try a few inputs a second.
    if (uint64_t{picture.width} * picture.height > (1u << 14)) {
        FreeRuntimePicture(&picture);
        return 0;
    }
    std::vector<uint8_t> out;
    for (Fixed scale : {0x10000, 0x8000}) {
        BuildPictureTables(&picture, EffectiveScale(picture.baseScaleX, scale), EffectiveScale(picture.baseScaleY, scale));
        for (uint32_t frame = 0; frame < picture.frameCount && frame < 4; ++frame) {
            for (uint32_t angle : {0u, 37u, 64u, 200u}) {
                RuntimeBox box = ComputeRuntimeBox(picture.width, picture.height, static_cast<int32_t>(angle),
                                                   EffectiveScale(picture.baseScaleX, scale),
                                                   EffectiveScale(picture.baseScaleY, scale));
                const size_t area = static_cast<size_t>(box.width) * static_cast<size_t>(box.height);
                if (area > (1u << 16)) continue;
                out.assign(area, 0);
                RenderRuntimeFrame(&picture, frame, angle, box, static_cast<Fixed>((picture.width >> 1) << 16),
                                   static_cast<Fixed>((picture.height >> 1) << 16), out.data());
            }
        }
    }
    FreeRuntimePicture(&picture);
    return 0;
}
