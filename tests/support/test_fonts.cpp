/*
 * Builds small fonts with known metrics and colours, and a page of text to lay out with them.
 * Glyphs are indexed by character code, so the number pushed sets which codes a font covers.
 */
#include "support/test_fonts.h"

namespace testsupport {

using vorn::test::FontDesc;
using vorn::test::FontGlyphDesc;

namespace {

FontGlyphDesc Glyph(uint8_t width, uint8_t spacing, int lineHeight, uint8_t colour)
{
    return {width, spacing, std::vector<uint8_t>(size_t(width) * lineHeight, colour)};
}

} // namespace

FontDesc MakeTestFont()
{
    FontDesc d;
    d.lineHeight = 5;
    d.lineGap = 2;
    for (int c = 0; c < 128; ++c) d.glyphs.push_back(Glyph(2, 1, 5, 7));
    d.glyphs['A'] = Glyph(4, 1, 5, 10);
    // Row 1, column 1 of a glyph 4 wide: one hole in a solid block.
    d.glyphs['A'].pixels[1 * 4 + 1] = 0;
    d.glyphs['B'] = Glyph(6, 2, 5, 11);
    d.glyphs['C'] = Glyph(3, 1, 5, 12);
    // No width and so no pixels, but a spacing of 3.
    d.glyphs['Z'] = Glyph(0, 3, 5, 0);
    d.glyphs[' '] = Glyph(3, 1, 5, 5);
    return d;
}

FontDesc MakeTinyFont()
{
    FontDesc d;
    d.lineHeight = 3;
    d.lineGap = 1;
    for (int c = 0; c < 20; ++c) d.glyphs.push_back(Glyph(1, 1, 3, uint8_t(c + 1)));
    return d;
}

FontDesc MakeBodyFont()
{
    FontDesc d;
    d.lineHeight = 12;
    d.lineGap = 2;
    for (int c = 0; c < 256; ++c) {
        // Widths run from 3 to 7; 'A' is 65, so it gets 3.
        uint8_t w = uint8_t(3 + c % 5);
        FontGlyphDesc g{w, 1, std::vector<uint8_t>(size_t(w) * 12)};
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < w; ++x) g.pixels[y * w + x] = ((x + y + c) % 4 == 0) ? 0 : uint8_t(100 + (y + c) % 50);
        d.glyphs.push_back(std::move(g));
    }
    // Blanks the space but keeps its width of 5.
    d.glyphs[' '].pixels.assign(d.glyphs[' '].pixels.size(), 0);
    return d;
}

std::string PageOfText(int lines)
{
    static const char* kWords[] = {"mission", "rotor", "base", "convoy", "radar", "bridge", "armour", "day"};
    std::string text;
    for (int l = 0; l < lines; ++l) {
        if (l) text += '\n';
        if (l % 5 == 0) text += '\t';
        for (int w = 0; w < 9; ++w) {
            if (w) text += ' ';
            text += kWords[(l * 3 + w) % 8];
            if (w == 4) {
                text += '\x01';
                text += char(6 + l % 10);
            }
        }
    }
    return text;
}

} // namespace testsupport
