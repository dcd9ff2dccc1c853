/*
 * Builds the pixel rows behind the hub's lists: MakeListRow allocates a cleared row, DrawListCell
 * clips one text into it per call, and FreeListRow releases it.
 */
#include "frontend/hub/list_cell.h"

#include "engine/mem_res/mem_pool.h"
#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/rect.h"
#include "engine/vss/text_pattern.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

MapPattern* MakeListRow(int32_t width, int32_t height)
{
    auto* row = new MapPattern(width, height, nullptr);
    const size_t bytes = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
    // At least one byte is requested, so an empty row still has its own block to free.
    row->pixels = static_cast<uint8_t*>(MemAlloc(bytes ? bytes : 1));
    std::memset(row->pixels, 0, bytes ? bytes : 1);
    return row;
}

void FreeListRow(MapPattern* row)
{
    if (!row) return;
    uint8_t* pixels = row->pixels;
    // Detached before the delete so that the pattern's destructor finds no pixels; they came from
    // MemAlloc and go back through MemFree.
    row->pixels = nullptr;
    delete row;
    MemFree(pixels);
}

void DrawListCell(MapPattern* row, TextPattern* text, const char* s, int32_t x, int32_t cellWidth,
                  int32_t align)
{
    text->SetText(s);
    int32_t w = 0;
    int32_t th = 0;
    text->GetSize(&w, &th);
    const int32_t lineHeight = text->font ? text->font->TextHeight("1") : 0;
    const int32_t drawnW = std::min(w, cellWidth);
    const int32_t drawnH = std::min({lineHeight, row->height, th});
    if (drawnW <= 0 || drawnH <= 0 || !row->pixels) return;
    int32_t offset = 0;
    if (align == kCellCentre)
        offset = (cellWidth - drawnW) / 2;
    else if (align == kCellRight)
        offset = cellWidth - drawnW;
    int32_t column = x + offset;
    // The part of the text that lands inside the row.
    RectXYWH part{0, 0, drawnW, drawnH};
    // With x = -10 and 50 pixels to draw, the copy starts at text column 10 and is 40 wide.
    if (column < 0) {
        part.x = -column;
        part.w -= part.x;
        column = 0;
    }
    part.w = std::min(part.w, row->width - column);
    if (part.w <= 0) return;
    text->Draw(part, row->pixels + column, row->width);
}

void FormatPlayTime(char* out, size_t size, int32_t steps)
{
    // 7000 steps give 7000 / 6480 = 1 minute and 520 / 108 = 4 seconds, written "01:04".
    const int32_t inHour = steps % 388800;
    std::snprintf(out, size, "%02i:%02i", inHour / 6480, (inHour % 6480) / 108);
}
