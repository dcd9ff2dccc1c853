/*
 * Renders a text into a bitmap when the text or the font changes, and afterwards only copies parts
 * of that bitmap to the destination. Layout measures the text, puts pixels, row table and a copy
 * of the text in one block and renders into it; the Draw methods reach the pixels through Part.
 * SetText and SetFont finish by telling the sprites to take the new size. text and rowTable point
 * into the block, so they must be dropped together with it.
 */
#include "engine/vss/text_pattern.h"

#include "engine/system/fatal.h"
#include "engine/vss/blitters.h"
#include "engine/vss/spr_pattern_part.h"

#include <cstring>
#include <string>

namespace {

const char kModule[] = "r:\\include\\inline\\vss_patt";

// A 5 x 3 text needs 15 bytes and gets 16, a multiple of the four bytes of a row table entry.
size_t PixelBytes(int32_t width, int32_t height)
{
    // Rounded up so that the row table behind the pixels is aligned.
    return (static_cast<size_t>(width) * static_cast<size_t>(height) + 3) & ~static_cast<size_t>(3);
}

} // namespace

TextPattern::~TextPattern()
{
    DropBlock();
}

void TextPattern::DropBlock()
{
    block.reset();
    text = nullptr;
    rowTable = nullptr;
    renderPending = 0;
}

void TextPattern::Init(Font* newFont)
{
    DropBlock();
    width = height = 0;
    font = newFont;
}

void TextPattern::Free()
{
    DropBlock();
    font = nullptr;
}

void TextPattern::Layout(const char* newText, bool keepEmptySize)
{
    DropBlock();
    width = height = 0;
    if (!newText || !font) return;
    int32_t w, h;
    font->MeasureText(&w, &h, newText);
    if (w <= 0 || h <= 0) {
        // Only SetFont asks for this. The block stays null, so Part draws nothing whatever the
        // size says.
        if (keepEmptySize) {
            width = w;
            height = h;
        }
        return;
    }
    const size_t pixels = PixelBytes(w, h);
    const size_t rows = (static_cast<size_t>(h) + 2) * sizeof(int32_t);
    const size_t textBytes = std::strlen(newText) + 2; // terminator and a spare byte
    block = AllocPoolBytes(pixels + rows + textBytes);
    uint8_t* b = block.get();
    std::memset(b, 0, pixels);
    rowTable = reinterpret_cast<int32_t*>(b + pixels);
    // Byte offset of each row: with w = 10, row 3 starts at 30.
    for (int32_t i = 0; i < h + 2; ++i) rowTable[i] = i * w;
    text = reinterpret_cast<char*>(b + pixels + rows);
    std::memcpy(text, newText, textBytes - 1);
    text[textBytes - 1] = 0;
    width = w;
    height = h;
    // Render clears the flag again, so GetSize, fatal while it is set, works once Layout has
    // returned.
    renderPending = 1;
    Render();
}

void TextPattern::SetText(const char* newText)
{
    // The text may be our own copy, which the new layout frees.
    std::string copy = newText ? newText : "";
    Layout(newText ? copy.c_str() : nullptr, false);
    UpdateSprites();
}

void TextPattern::SetFont(Font* newFont)
{
    if (newFont == font) return;
    const bool hadText = text != nullptr;
    // Copied before DropBlock frees the memory that text points to.
    std::string carried = hadText ? text : "";
    DropBlock();
    font = newFont;
    if (!font)
        width = height = 0;
    else
        Layout(hadText ? carried.c_str() : nullptr, true);
    UpdateSprites();
}

void TextPattern::Render()
{
    if (text && font && block) font->DrawText(block.get(), width, text, 0);
    renderPending = 0;
}

bool TextPattern::Part(RectXYWH* part, uint8_t** dst, int32_t pitch, const uint8_t** src)
{
    if (!block) return false;
    if (renderPending) Render();
    // Clip first: the source address below is taken from the part as clipped.
    if (!ClipPatternPart(part, dst, pitch, width, height)) return false;
    *src = block.get() + rowTable[part->y] + part->x;
    return true;
}

void TextPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (Part(&p, &dst, pitch, &src)) BlitTransparent(src, width, dst, pitch, p.w, p.h);
}

void TextPattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    if (renderPending) FatalError("Not prepared!", kModule, __LINE__);
    *outWidth = width;
    *outHeight = height;
}

void TextPattern::SetLevel(uint8_t, int) {}

void TextPatternA::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (Part(&p, &dst, pitch, &src)) BlitTranslucent(src, width, dst, pitch, p.w, p.h, level);
}

void TextPatternA::SetLevel(uint8_t newLevel, int update)
{
    level = newLevel;
    if (update) UpdateSprites();
}
