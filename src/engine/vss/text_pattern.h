// A pattern that shows a text rendered once with a Font into its own bitmap:
// TextPattern draws the bitmap transparently, TextPatternA blends it at its
// level. The font is not owned and must outlive the pattern's use of it.
#pragma once

#include "engine/mem_res/pool_block.h"
#include "engine/vss/font.h"
#include "engine/vss/vss_pattern.h"

#include <cstdint>

class TextPattern : public VSS_Pattern {
public:
    TextPattern() = default;
    ~TextPattern() override;

    // Clears everything and sets the font (right after construction).
    void Init(Font* newFont);
    // Lays the text out and renders it; no text, or one that measures 0 wide
    // or high, gives a 0 x 0 pattern without a bitmap. The sprites showing
    // the pattern take the new size.
    void SetText(const char* newText);
    // Lays the current text out again with another font (none: 0 x 0). An
    // empty layout keeps its measured size here, without a bitmap.
    void SetFont(Font* newFont);
    // Frees the bitmap; the font becomes none.
    void Free();
    // Draws the text into the bitmap when there is one.
    void Render();

    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    // Fatal "Not prepared!" while the render is pending.
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;
    virtual void SetLevel(uint8_t level, int update);

    // The text the bitmap shows, or null.
    const char* Text() const { return text; }
    const uint8_t* Pixels() const { return block.get(); }

    uint8_t renderPending = 0;
    char* text = nullptr;     // inside block, with its terminator
    PoolBytes block;          // pixels, row table, text
    Font* font = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t* rowTable = nullptr; // inside block: height + 2 entries, i x width

protected:
    void DropBlock();
    void Layout(const char* newText, bool keepEmptySize);
    // The part cut to the bitmap, rendered first when pending.
    bool Part(RectXYWH* part, uint8_t** dst, int32_t pitch, const uint8_t** src);
};

class TextPatternA : public TextPattern {
public:
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void SetLevel(uint8_t newLevel, int update) override;

    uint8_t level = 255; // opaque until set
};
