/*
 * Fills lines greedily: the outer loop opens a record at pool.next, and the inner one copies
 * characters until a line feed, the width, the pool or the end of the text stops it. A break at a
 * blank moves the reading position back, so the start of the carried word is measured and copied
 * again.
 */
#include "frontend/text_layout.h"

#include "engine/vss/font.h"

namespace {

constexpr size_t kNoBlank = static_cast<size_t>(-1);

int32_t CharWidth(const Font* font, char c)
{
    if (!font) return 0;
    const char one[2] = {c, '\0'};
    return font->TextWidth(one);
}

} // namespace

int WrapText(std::span<TextLine> lines, TextPool& pool, const TextBlock& block, const char* text,
             std::span<Font* const> fonts)
{
    const Font* font =
        block.font >= 0 && static_cast<size_t>(block.font) < fonts.size() ? fonts[static_cast<size_t>(block.font)] : nullptr;
    // Without a font the height is 0 and all lines share one top.
    const int32_t lineHeight = font ? font->TextHeight("1") + font->extraLineGap : 0;
    if (!text) text = "";

    int32_t top = block.y;
    int count = 0;
    const char* p = text;
    while (static_cast<size_t>(count) < lines.size() && pool.next && pool.next < pool.end) {
        TextLine& line = lines[static_cast<size_t>(count)];
        line = {block.x, top, block.width, block.callerWord1, block.font, block.callerWord2, pool.next};
        char* out = pool.next;
        const size_t room = static_cast<size_t>(pool.end - pool.next) - 1;  // the terminator's byte kept
        size_t length = 0;
        size_t lastBlank = kNoBlank;
        const char* blankAt = nullptr;
        int32_t width = 0;
        bool poolFull = false;
        bool endOfText = false;

        for (;;) {
            const char c = *p;
            if (c == '\0') {
                endOfText = true;
                break;
            }
            if (c == '\n') {
                // A line feed at the very end still opens one more, empty line.
                ++p;
                break;
            }
            // The cast keeps characters from 128 up, which are negative where char is signed.
            if (static_cast<unsigned char>(c) < 32) {  // no other control character belongs in a line
                ++p;
                continue;
            }
            const int32_t w = CharWidth(font, c);
            // A character wider than the block on its own goes onto the empty
            // line all the same, and the next one then breaks it.
            if (width + w > block.width && length > 0) {
                if (lastBlank != kNoBlank) {
                    // When the D of "AB CD" does not fit, length drops from 4 to 2 and reading
                    // resumes at the C.
                    length = lastBlank;
                    p = blankAt + 1;
                }
                break;
            }
            if (length >= room) {
                poolFull = true;
                break;
            }
            if (c == ' ') {
                lastBlank = length;
                blankAt = p;
            }
            out[length++] = c;
            width += w;
            ++p;
        }
        // Fits even in a full pool, as length never passes room.
        out[length] = '\0';
        pool.next = out + length + 1;
        ++count;
        top += lineHeight;
        if (endOfText || poolFull) break;
    }
    return count;
}
