/*
 * Builds the film list's rows as patterns: a Row of fixed width is set up, its cells are drawn
 * into it and the finished pattern goes to the caller. Row pairs the pattern with one text object
 * that is reused for each cell, so a row has a single font. The headings' columns are the data
 * rows' columns moved 180 to the right, behind a first heading 180 wide.
 */
#include "frontend/hub/film_rows.h"

#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/text_pattern.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/list_cell.h"
#include "game/frame_packet.h"
#include "game/text_table.h"

#include <cstdio>
#include <string>

namespace {

constexpr int32_t kListFont = 10, kHeadingFont = 9;

// Heading rows take this height too, although their text uses kHeadingFont. A hub without the list
// font gives 0.
int32_t LineHeight(EOM_Data* hub)
{
    Font* f = hub->GetFont(kListFont);
    return f ? f->TextHeight("1") : 0;
}

// Row has no destructor: the pattern outlives it and belongs to whoever receives `row`.
struct Row {
    Row(EOM_Data* hub, int32_t width, int32_t font) : row(MakeListRow(width, LineHeight(hub)))
    {
        text.Init(hub->GetFont(font));
    }
    void Cell(const char* s, int32_t x, int32_t w, int32_t align) { DrawListCell(row, &text, s, x, w, align); }
    void Number(int32_t v, int32_t x, int32_t w, int32_t align)
    {
        // The longest int32_t, -2147483648, needs 11 characters and the terminator.
        char b[16];
        std::snprintf(b, sizeof b, "%i", v);
        Cell(b, x, w, align);
    }
    MapPattern* row;
    TextPattern text;
};

} // namespace

MapPattern* MakeFilmMissionRow(const GameSetup& r, EOM_Data* hub)
{
    Row row(hub, 380, kListFont);
    row.Cell(FieldText(r.pilotName).c_str(), 0, 120, kCellLeft);
    // missionId packs two numbers: 0x0203 shows 2 in this column and 3 in the next.
    row.Number((r.missionId >> 8) & 0xFF, 120, 60, kCellCentre);
    row.Number(r.missionId & 0xFF, 180, 60, kCellCentre);
    row.Number(r.playerCount, 260, 60, kCellCentre);
    row.Number(r.score, 300, 80, kCellRight);
    return row.row;
}

MapPattern* MakeFilmPlayRow(const GameSetup& r, EOM_Data* hub)
{
    Row row(hub, 320, kListFont);
    char time[16];
    FormatPlayTime(time, sizeof time, r.steps);
    row.Cell(time, 0, 120, kCellRight);
    row.Number(r.kills, 120, 80, kCellCentre);
    const std::string name = FieldText(r.fileName);
    if (name.empty() || name[0] != '.') row.Cell(name.c_str(), 200, 120, kCellLeft);
    return row.row;
}

MapPattern* MakeFilmHeaderRow(EOM_Data* hub, int32_t columnSet)
{
    struct Cell {
        int string, x, width, align;
    };
    static const Cell set0[] = {{71, 0, 180, kCellCentre}, {75, 180, 120, kCellLeft}, {72, 300, 60, kCellCentre},
                                {73, 360, 60, kCellCentre}, {74, 440, 60, kCellCentre}, {77, 480, 80, kCellRight}};
    static const Cell set1[] = {{71, 0, 180, kCellCentre}, {76, 180, 120, kCellRight}, {78, 300, 80, kCellCentre},
                                {79, 380, 120, kCellLeft}};
    Row row(hub, columnSet == 0 ? 560 : 500, kHeadingFont);
    if (columnSet == 0)
        for (const Cell& c : set0) row.Cell(TextString(c.string), c.x, c.width, c.align);
    else
        for (const Cell& c : set1) row.Cell(TextString(c.string), c.x, c.width, c.align);
    return row.row;
}
