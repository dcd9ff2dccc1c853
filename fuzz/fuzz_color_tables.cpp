// Takes the input as a colour-table resource and blends blocks with it at
// several levels: any table bytes must give pixels, never reach outside.
#include "engine/vss/blitters.h"
#include "engine/vss/color_tables.h"
#include "fuzz_common.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    InitColorTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vorn::fuzz::Guarded([&] {
        LoadColorTablesBytes("FUZZ", data, size);
        constexpr int32_t kSide = 130; // large enough for a blend table of its level
        std::vector<uint8_t> src(kSide * kSide), dst(kSide * kSide);
        for (size_t i = 0; i < src.size(); ++i) {
            src[i] = static_cast<uint8_t>(i * 7 % 251);
            dst[i] = static_cast<uint8_t>(i * 13 % 256);
        }
        // One level through its blend table, every level directly.
        BlitTranslucent(src.data(), kSide, dst.data(), kSide, kSide, kSide, data[size - 1]);
        for (uint8_t level : {0, 1, 64, 128, 200, 253, 254, 255}) {
            BlitTranslucent(src.data(), kSide, dst.data(), kSide, 9, 7, level);
            BlitTranslucentShadow(src.data(), kSide, dst.data(), kSide, 33, 20, level);
            FillTranslucent(dst.data(), kSide, 17, 5, static_cast<uint8_t>(level ^ 0x5A), level);
            (void)Blend(static_cast<uint8_t>(level + 3), dst[level], level);
        }
    });
    return 0;
}
