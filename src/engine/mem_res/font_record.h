// Fonts in memory: the shared record of type SharedFont.
#pragma once

#include "engine/mem_res/shared_data.h"

#include <cstdint>

// The record keeps the font resource's memory as it was read. The glyph
// table is the resource's own table of u32 glyph offsets (little-endian, from
// the start of the resource). A glyph is a u8 width, a u8 spacing, then
// width x lineHeight pixel bytes, row by row, 0 transparent. A glyph is
// checked to lie inside the resource when it is used (drawn or measured): a
// broken glyph is the fatal error naming the font, one never used is no error.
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
    char name[32] = {};            // the resource's name, for its fatal errors

    static constexpr uint32_t kSpaceCode = 32;

    uint32_t GlyphOffset(uint32_t glyph) const
    {
        const uint8_t* p = resource + glyphTableOffset + glyph * 4;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    // Glyph bytes (width, spacing, pixels) of a glyph below glyphCount; a
    // glyph lying outside the resource is the fatal error
    // "Shared Font: broken glyph <n> of font <name>".
    const uint8_t* Glyph(uint32_t glyph) const;
    // The glyph a character code draws with: codes at or above the glyph
    // count draw with the space glyph; null when the font has none.
    const uint8_t* GlyphForCode(uint8_t code) const
    {
        uint32_t g = code < glyphCount ? code : kSpaceCode;
        return g < glyphCount ? Glyph(g) : nullptr;
    }
    const uint8_t* DataArea() const { return resource + dataAreaOffset; }
};
