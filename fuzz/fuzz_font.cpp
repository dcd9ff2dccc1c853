// Loads the input as a font resource and touches every glyph it reports.
#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/shared_managers.h"
#include "fuzz_common.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t* block = static_cast<uint8_t*>(MemAlloc(size));
    if (size) std::memcpy(block, data, size);
    FontRecord font;
    bool loaded = false;
    vorn::fuzz::Guarded([&] {
        BuildFontRecord(font, block, static_cast<uint32_t>(size), "FUZZ");
        loaded = true;
    });
    if (loaded) {
        volatile uint32_t sum = 0;
        // A glyph handed out lies inside the resource; a broken one is refused
        // when asked for.
        for (uint32_t g = 0; g < font.glyphCount; ++g) {
            vorn::fuzz::Guarded([&] {
                const uint8_t* glyph = font.Glyph(g);
                uint32_t pixels = uint32_t{glyph[0]} * font.lineHeight;
                for (uint32_t i = 0; i < pixels + 2; ++i) sum = sum + glyph[i];
            });
        }
        for (int c = 0; c < 256; ++c) {
            vorn::fuzz::Guarded([&] {
                if (const uint8_t* glyph = font.GlyphForCode(static_cast<uint8_t>(c))) sum = sum + glyph[1];
            });
        }
        vorn::fuzz::Check(font.dataAreaOffset <= size);
    }
    MemFree(block);
    return 0;
}
