// Word wrap: lays a block of text out into lines of a pixel width in a font,
// each line a record with its own top and its text in a caller's pool. Used
// by the briefing movies, the status bar's objective texts and the data-base
// viewer. Allocates nothing and draws nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class Font;

// The header of a text block. The two caller words are not read here; they
// are copied into every line.
struct TextBlock {
    int32_t x = 0;       // left edge of every line, screen pixels
    int32_t y = 0;       // top of the first line
    int32_t width = 0;   // the largest pixel width of a line
    int32_t callerWord1 = 0;
    int32_t font = 0;    // index into the caller's font list
    int32_t callerWord2 = 0;
};

// One laid-out line: the block's header with the line's own top, and its
// text (characters of code 32 and above only) in the pool.
struct TextLine {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t callerWord1 = 0;
    int32_t font = 0;
    int32_t callerWord2 = 0;
    const char* text = nullptr;
};

// The caller's text pool: each line's text is written at next, which then
// moves past its terminator, so that consecutive calls append.
struct TextPool {
    char* next = nullptr;
    char* end = nullptr;  // one past the last byte of room
};

// Lays the zero-terminated text out from lines[0] on and returns the number
// of lines written: at least 1 when there is room for a line (an empty text
// gives one empty line). Lines break before the character that would make
// the line wider than the block (at the last blank of the line when it has
// one, dropping that blank), and at each line feed. A control character
// other than the line feed is skipped, and a character wider than the block
// stands alone on its line, so every layout ends. The layout stops when the
// lines or the pool are full; a line cut short by the pool is the last.
int WrapText(std::span<TextLine> lines, TextPool& pool, const TextBlock& block, const char* text,
             std::span<Font* const> fonts);
