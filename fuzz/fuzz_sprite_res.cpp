// Loads the input as a sprite resource and unpacks every frame that passes
// its check, which must then fit its frame buffer.
#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/rle.h"
#include "engine/mem_res/shared_managers.h"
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
    uint8_t* block = static_cast<uint8_t*>(MemAlloc(size));
    if (size) std::memcpy(block, data, size);
    SpriteResRecord res;
    bool loaded = false;
    vorn::fuzz::Guarded([&] {
        ArrangeSpriteResource(res, block, static_cast<uint32_t>(size), "FUZZ");
        loaded = true;
    });
    if (loaded) {
        // A frame that passes its check unpacks within its size; a broken one
        // is refused when it is about to be unpacked.
        for (uint32_t i = 0; i < res.frameCount && i < 256; ++i) {
            vorn::fuzz::Guarded([&] {
                SpriteFrameHeader h = res.CheckedFrame(i);
                if (h.unpackedSize > (1u << 20)) return;
                std::vector<uint8_t> frame(h.unpackedSize);
                vorn::fuzz::Check(UnpackRleFrame(res.FrameData(i), frame.data(), frame.size(), h, 0) == RleResult::Ok);
                vorn::fuzz::Check(uint64_t{h.width} * h.height <= h.unpackedSize);
            });
        }
    }
    MemFree(block);
    return 0;
}
