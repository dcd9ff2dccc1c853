/*
 * Turns a font description into resource bytes in two passes: the first works out where each glyph
 * will lie, the second writes everything in that same order. The two must agree on every size, or
 * the offset table points to the wrong bytes.
 */
#include "support/font_writer.h"

#include "common/byte_io.h"

namespace vorn::test {

FontImage BuildFont(const FontDesc& desc)
{
    FontImage img;
    const uint32_t n = static_cast<uint32_t>(desc.glyphs.size());
    // Two glyphs 3 and 5 wide at line height 8, with no data area: the table ends at 48 + 8 = 56,
    // glyph 0 starts there and takes 2 + 24 bytes, glyph 1 starts at 82.
    uint32_t at = FontImage::kGlyphTable + 4 * n;
    img.dataAreaOffset = at;
    at += static_cast<uint32_t>(desc.dataArea.size());
    for (const FontGlyphDesc& g : desc.glyphs) {
        img.glyphOffsets.push_back(at);
        at += 2 + uint32_t{g.width} * desc.lineHeight;
    }

    ByteWriter w;
    w.fixedString("vorn test font", 16);
    w.i16(desc.format);
    w.u16(static_cast<uint16_t>(n));
    w.u16(desc.headerWord20);
    w.u16(desc.lineHeight);
    w.u32(img.dataAreaOffset);
    w.u32(0);
    w.u8(desc.lineGap);
    // Fills the header up to kGlyphTable: 33 bytes so far and 15 more make 48.
    w.zeros(15);
    for (uint32_t o : img.glyphOffsets) w.u32(o);
    w.bytes(desc.dataArea.data(), desc.dataArea.size());
    for (const FontGlyphDesc& g : desc.glyphs) {
        w.u8(g.width);
        w.u8(g.spacing);
        size_t pixels = size_t{g.width} * desc.lineHeight;
        // Missing pixels become 0 and surplus ones are dropped, so a glyph takes exactly the room
        // counted above.
        for (size_t i = 0; i < pixels; ++i) w.u8(i < g.pixels.size() ? g.pixels[i] : 0);
    }
    img.bytes = w.take();
    return img;
}

std::vector<uint8_t> BuildFontResource(const FontDesc& desc) { return BuildFont(desc).bytes; }

FontDesc MakeBlockFont(uint16_t count, uint16_t lineHeight)
{
    FontDesc desc;
    desc.lineHeight = lineHeight;
    for (uint16_t c = 0; c < count; ++c) {
        FontGlyphDesc g;
        g.width = static_cast<uint8_t>(c % 5 + 1);
        g.spacing = 1;
        g.pixels.assign(size_t{g.width} * lineHeight, static_cast<uint8_t>(c ? c : 1));
        desc.glyphs.push_back(std::move(g));
    }
    return desc;
}

} // namespace vorn::test
