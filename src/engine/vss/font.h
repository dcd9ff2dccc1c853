// A handle on a shared bitmap font, with the text metrics and the text
// renderer. Texts are bytes ended by 0 with three control codes:
//   10     new line;
//   9      as the first byte of the text or right after a 10: the line that
//          follows is centred within the text's width (the 9 takes no room);
//          anywhere else an ordinary character;
//   1, n   a gap: the position moves right by n pixels (n from 1 to 255; a
//          0 there ends the text).
// A glyph advances by its width plus its spacing; the spacing columns are
// not drawn. A code at or above the glyph count draws as the space (32); a
// font without a space glyph draws nothing for it and does not advance.
#pragma once

#include "engine/mem_res/font_record.h"

#include <cstdint>

class Font {
public:
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    virtual ~Font();

    // Gives back a font held before and takes the named one from shared data.
    void Load(const char* name);
    void Release();

    // Width: the widest line; height: line height + (line height + extra line
    // gap) x number of new lines. A missing or empty text measures 0 wide and
    // one line high. Without a font everything measures 0.
    void MeasureText(int32_t* width, int32_t* height, const char* text) const;
    int32_t TextWidth(const char* text) const;
    int32_t TextHeight(const char* text) const;
    // The advances up to the end or the first 10, gaps included; a leading 9
    // counts as a character here.
    int32_t LineWidth(const char* text) const;

    // Draws the text with its top-left at dst: glyphs copied opaquely (gaps
    // filled with colour 0) or, with transparent set, leaving colour 0 out
    // (gaps untouched). The destination must hold the text's measured size.
    void DrawText(uint8_t* dst, int32_t pitch, const char* text, int transparent) const;

    int32_t LineHeight() const { return record ? static_cast<int32_t>(record->lineHeight) : 0; }

    const FontRecord* record = nullptr;
    int32_t extraLineGap = 1;
    SharedKey key = 0;
};
