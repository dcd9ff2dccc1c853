// A font made in memory for the targets that lay out or draw texts.
#pragma once

#include "common/byte_io.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/shared_managers.h"
#include "engine/vss/font.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vorn::fuzz {

// 128 glyphs, glyph c (c % 5) + 1 pixels wide with spacing 1, line height
// 6: some wider than a narrow block. Kept for the whole run.
inline Font* MakeFuzzFont()
{
    constexpr uint16_t kGlyphs = 128, kLineHeight = 6;
    vorn::ByteWriter w;
    w.fixedString("fuzz font", 16);
    w.i16(7);
    w.u16(kGlyphs);
    w.u16(0);
    w.u16(kLineHeight);
    const uint32_t glyphTable = 48;
    w.u32(glyphTable + 4 * kGlyphs);  // the data area, empty
    w.u32(0);
    w.u8(1);  // line gap
    w.zeros(15);
    uint32_t at = glyphTable + 4 * kGlyphs;
    for (uint16_t c = 0; c < kGlyphs; ++c) {
        w.u32(at);
        at += 2 + uint32_t(c % 5 + 1) * kLineHeight;
    }
    for (uint16_t c = 0; c < kGlyphs; ++c) {
        const uint8_t width = static_cast<uint8_t>(c % 5 + 1);
        w.u8(width);
        w.u8(1);
        for (int i = 0; i < width * kLineHeight; ++i) w.u8(static_cast<uint8_t>(c | 1));
    }
    const std::vector<uint8_t>& bytes = w.data();
    auto* block = static_cast<uint8_t*>(MemAlloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    auto* record = new FontRecord();
    BuildFontRecord(*record, block, static_cast<uint32_t>(bytes.size()), "FUZZ");
    auto* font = new Font();
    font->record = record;
    font->extraLineGap = record->lineGap;
    return font;
}

} // namespace vorn::fuzz
