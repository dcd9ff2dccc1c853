// Builds font resources (format 7): a 48-byte header, the glyph offset table,
// an optional data area, then the glyphs (u8 width, u8 spacing, width x line
// height pixels).
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::test {

struct FontGlyphDesc {
    uint8_t width = 0;
    uint8_t spacing = 0;
    std::vector<uint8_t> pixels; // width x line height, row by row; padded with 0
};

struct FontDesc {
    int16_t format = 7;
    uint16_t headerWord20 = 0;
    uint16_t lineHeight = 8;
    uint8_t lineGap = 1;
    std::vector<FontGlyphDesc> glyphs;
    std::vector<uint8_t> dataArea;
};

// Where the glyphs went.
struct FontImage {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> glyphOffsets;
    uint32_t dataAreaOffset = 0;
    static constexpr uint32_t kGlyphTable = 48;
};

FontImage BuildFont(const FontDesc& desc);
std::vector<uint8_t> BuildFontResource(const FontDesc& desc);

// A font of `count` glyphs where glyph c is (c % 5) + 1 pixels wide, spacing
// 1, every pixel of colour c (0 counts as 1 so every glyph shows).
FontDesc MakeBlockFont(uint16_t count, uint16_t lineHeight);

} // namespace vorn::test
