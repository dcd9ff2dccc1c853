/*
 * Measures and draws byte texts with a font record borrowed from shared data. Load takes the
 * record and Release gives it back by its key, so the two stay paired. The metrics and the
 * centring in DrawText rest on ScanLine, while DrawText walks the bytes itself, so a change to how
 * far a code advances has to be made in both.
 */
#include "engine/vss/font.h"

#include "engine/vss/blitters.h"

#include <algorithm>

namespace {

constexpr uint8_t kNewLine = 10;
constexpr uint8_t kCentre = 9;
constexpr uint8_t kGap = 1;

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// A glyph starts with its width and its spacing, one byte each; the pixels follow from byte 2.
int32_t Advance(const uint8_t* glyph) { return glyph ? glyph[0] + glyph[1] : 0; }

// The width of the line starting at p (no 9 skipped); *end is left at the
// byte that ended it, 0 or a 10.
int32_t ScanLine(const FontRecord& font, const uint8_t* p, const uint8_t** end)
{
    int32_t width = 0;
    while (*p && *p != kNewLine) {
        if (*p == kGap) {
            // A gap cut short by the terminator: stepping onto the 0 leaves *end there, so callers
            // stop instead of reading on.
            if (!p[1]) {
                ++p;
                break;
            }
            width += p[1];
            p += 2;
            continue;
        }
        width += Advance(font.GlyphForCode(*p));
        ++p;
    }
    *end = p;
    return width;
}

} // namespace

Font::~Font()
{
    Release();
}

void Font::Load(const char* name)
{
    Release();
    FontRecord* r = nullptr;
    key = GetSharedData(SharedTypeId::Font, name, &r);
    record = r;
    if (record) extraLineGap = record->lineGap;
}

void Font::Release()
{
    // key means something only while record is set, so a second Release does nothing.
    if (record) ReleaseSharedData(SharedTypeId::Font, key);
    record = nullptr;
}

void Font::MeasureText(int32_t* width, int32_t* height, const char* text) const
{
    *width = 0;
    *height = 0;
    if (!record) return;
    const int32_t lineHeight = static_cast<int32_t>(record->lineHeight);
    *height = lineHeight;
    if (!text || !*text) return;
    const uint8_t* p = Bytes(text);
    int32_t widest = 0;
    int32_t newLines = 0;
    for (;;) {
        // ScanLine would count the 9 as a glyph, so it is stepped over first.
        if (*p == kCentre) ++p;
        const uint8_t* end;
        widest = std::max(widest, ScanLine(*record, p, &end));
        if (*end != kNewLine) break;
        // With line height 10 and extraLineGap 1, two new lines measure 10 + 11 x 2 = 32; a 10 at
        // the very end counts too.
        ++newLines;
        p = end + 1;
    }
    *width = widest;
    *height = lineHeight + (lineHeight + extraLineGap) * newLines;
}

int32_t Font::TextWidth(const char* text) const
{
    int32_t w, h;
    MeasureText(&w, &h, text);
    return w;
}

int32_t Font::TextHeight(const char* text) const
{
    int32_t w, h;
    MeasureText(&w, &h, text);
    return h;
}

int32_t Font::LineWidth(const char* text) const
{
    if (!record || !text) return 0;
    const uint8_t* end;
    return ScanLine(*record, Bytes(text), &end);
}

void Font::DrawText(uint8_t* dst, int32_t pitch, const char* text, int transparent) const
{
    if (!record || !text) return;
    const int32_t lineHeight = static_cast<int32_t>(record->lineHeight);
    const int32_t textWidth = TextWidth(text);
    const intptr_t lineStep = static_cast<intptr_t>(pitch) * (lineHeight + extraLineGap);
    const uint8_t* p = Bytes(text);
    uint8_t* rowStart = dst;
    uint8_t* x = dst;
    // p must be past the 9 before LineWidth runs. In a text 100 wide, a line of 40 starts (100 -
    // 40) / 2 = 30 pixels from rowStart.
    auto centre = [&]() {
        ++p; // the 9
        x = rowStart + (textWidth - LineWidth(reinterpret_cast<const char*>(p))) / 2;
    };
    if (*p == kCentre) centre();
    while (uint8_t c = *p) {
        if (c == kNewLine) {
            rowStart += lineStep;
            x = rowStart;
            ++p;
            if (*p == kCentre) centre();
            continue;
        }
        if (c == kGap) {
            const uint8_t n = p[1];
            if (!n) break;
            if (!transparent) FillBlock(x, pitch, n, lineHeight, 0);
            x += n;
            p += 2;
            continue;
        }
        if (const uint8_t* glyph = record->GlyphForCode(c)) {
            const int32_t w = glyph[0];
            if (transparent)
                BlitTransparent(glyph + 2, w, x, pitch, w, lineHeight);
            else
                BlitOpaque(glyph + 2, w, x, pitch, w, lineHeight);
            // The spacing columns keep what the destination held, even in opaque mode.
            x += w + glyph[1];
        }
        ++p;
    }
}
