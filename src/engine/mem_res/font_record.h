// Fonts in memory: the shared record of type SharedFont.
#pragma once

#include "engine/mem_res/shared_data.h"

#include <cstdint>

// The record keeps the font resource's memory as it was read. The glyph
// table is the resource's own table of u32 glyph offsets (little-endian, from
// the start of the resource). A glyph is a u8 width, a u8 spacing, then
// width x lineHeight pixel bytes, row by row, 0 transparent. Every glyph was
// checked at load to lie inside the resource.
struct FontRecord {
    SharedKey key = 0;             // the SharedKey of the font's name
    uint32_t glyphCount = 0;
    uint32_t headerWord20 = 0;     // the u16 at offset 20 of the resource
    uint8_t* resource = nullptr;   // the resource's bytes; null once freed
    uint32_t dataAreaOffset = 0;   // from the start of the resource
    uint32_t glyphTableOffset = 0; // 48
    uint32_t lineHeight = 0;
    uint32_t size = 0;             // of the resource, also its charge
    uint8_t lineGap = 1;           // a gap of 0 in the resource reads as 1

    static constexpr uint32_t kSpaceCode = 32;

    uint32_t GlyphOffset(uint32_t glyph) const
    {
        const uint8_t* p = resource + glyphTableOffset + glyph * 4;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    // Glyph bytes (width, spacing, pixels) of a glyph below glyphCount.
    const uint8_t* Glyph(uint32_t glyph) const { return resource + GlyphOffset(glyph); }
    // The glyph a character code draws with: codes at or above the glyph
    // count draw with the space glyph; null when the font has none.
    const uint8_t* GlyphForCode(uint8_t code) const
    {
        uint32_t g = code < glyphCount ? code : kSpaceCode;
        return g < glyphCount ? Glyph(g) : nullptr;
    }
    const uint8_t* DataArea() const { return resource + dataAreaOffset; }
};
