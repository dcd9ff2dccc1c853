/*
 * Shows the ranking table as a full screen over the hub and waits for input. ShowTopGunTable loads
 * the records, finds the current pilot's place, and renders a header and one row per record into
 * patterns shown by sprites. The row makers hand over ownership of their patterns, so the sprites
 * must be gone before the patterns are freed. The screen starts and ends with a fade-out, so the
 * caller has to fade its own picture back in.
 */
#include "frontend/hub/top_gun_view.h"

#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/hub_input.h"
#include "frontend/hub/list_cell.h"
#include "frontend/menus/palette_fade.h"
#include "game/pilot_file.h"
#include "game/text_table.h"
#include "game/top_gun.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int32_t kRowWidth = 590;

int32_t LineHeight(Font* font) { return font ? font->TextHeight("1") : 0; }

} // namespace

MapPattern* MakeTopGunHeaderRow(EOM_Data* hub)
{
    Font* font = hub->GetFont(12);
    MapPattern* row = MakeListRow(kRowWidth, LineHeight(font));
    TextPattern text;
    text.Init(font);
    // The last three columns use the same positions and widths as in MakeTopGunRecordRow, so a
    // change to either needs the other.
    struct Cell {
        int string, x, width, align;
    } cells[] = {{91, 80, 300, kCellLeft},
                 {92, 310, 100, kCellRight},
                 {93, 420, 70, kCellRight},
                 {94, 490, 40, kCellRight},
                 {95, 530, 60, kCellCentre}};
    for (const Cell& c : cells) DrawListCell(row, &text, TextString(c.string), c.x, c.width, c.align);
    return row;
}

MapPattern* MakeTopGunRecordRow(const TopGunRecord& record, bool pilotRow, EOM_Data* hub)
{
    // The height comes from font 7 even for the pilot's own row in font 12, which keeps row
    // spacing even; DrawListCell cuts taller text to fit.
    MapPattern* row = MakeListRow(kRowWidth, LineHeight(hub->GetFont(7)));
    TextPattern text;
    text.Init(hub->GetFont(pilotRow ? 12 : 7));
    char buffer[40];
    // Grades 0 to 3 map to strings 41 to 44; other values leave the cell empty.
    const bool grade = record.grade >= 0 && record.grade <= 3;
    DrawListCell(row, &text, grade ? TextString(41 + record.grade) : "", 0, 100, kCellRight);
    // strnlen stops at the array's end, since a name that fills it has no terminating zero.
    const std::string name(record.name.data(), strnlen(record.name.data(), record.name.size()));
    DrawListCell(row, &text, name.c_str(), 110, 200, kCellLeft);
    std::snprintf(buffer, sizeof buffer, "%i", record.score);
    DrawListCell(row, &text, buffer, 310, 90, kCellRight);
    FormatPlayTime(buffer, sizeof buffer, record.time);
    DrawListCell(row, &text, buffer, 420, 70, kCellRight);
    std::snprintf(buffer, sizeof buffer, "%i", record.kills);
    DrawListCell(row, &text, buffer, 490, 40, kCellRight);
    std::snprintf(buffer, sizeof buffer, "%i", record.missionsWon);
    DrawListCell(row, &text, buffer, 530, 60, kCellCentre);
    return row;
}

int32_t TopGunPilotRow(const TopGunTable& table, const PilotRecord& pilot)
{
    const int32_t place = pilot.options.topGunPlaces[kPlaceOverall];
    if (place < 0 || place >= kTopGunOverall) return -1;
    const TopGunRecord& r = table[static_cast<size_t>(place)];
    const std::string name(r.name.data(), strnlen(r.name.data(), r.name.size()));
    // The stored place alone is not enough, because the table may hold another pilot there; the
    // name has to match as well.
    return name == PilotName(pilot) ? place : -1;
}

void ShowTopGunTable(EOM_Data* hub)
{
    RunPaletteFade(8, 0, hub->tickCounter);
    auto table = std::make_unique<TopGunTable>();
    const int32_t h = LineHeight(hub->GetFont(7));
    const MouseCursor saved = GetMouseCursor();
    if (hub->cursorSprite) hub->cursorSprite->Hide();
    const PilotRecord& pilot = CurrentPilot();
    LoadTopGunTable(pilot.options.currentCampaign, *table);

    const int32_t pilotRow = TopGunPilotRow(*table, pilot);
    MapPattern* rows[1 + kTopGunOverall] = {};
    rows[0] = MakeTopGunHeaderRow(hub);
    for (int i = 0; i < kTopGunOverall; ++i)
        rows[i + 1] = MakeTopGunRecordRow((*table)[static_cast<size_t>(i)], i == pilotRow, hub);

    // The title lives on the stack, so its sprite has to be removed before this function returns.
    TextPattern title;
    title.Init(hub->GetFont(0));
    title.SetText(TextString(96));
    auto* titleSprite = new CSprite(&title, 0, 4);
    titleSprite->SetAlignment(1, 1);
    titleSprite->MoveTo(320, 20, 0);
    Sprite* rowSprites[1 + kTopGunOverall] = {};
    if (hub->sprites) hub->sprites->AddSprite(0xF00, titleSprite);
    for (int i = 0; i <= kTopGunOverall; ++i) {
        auto* s = new Sprite(rows[i], 0, 4);
        // With h = 12 the spacing is 12 + 4 = 16, so the header sits at 60 and the records at 86,
        // 102 and so on.
        s->SetPosition(20, i == 0 ? 60 : 70 + i * (h + h / 3), 0);
        if (hub->sprites) hub->sprites->AddSprite(0xF01 + i, s);
        rowSprites[i] = s;
    }
    hub->Draw();
    RunPaletteFade(8, 1, hub->tickCounter);
    // Drops input made during loading and fading, which would otherwise end the wait at once.
    FlushInput();
    WaitForAnyInput();

    FlushInput();
    if (hub->sprites) {
        hub->sprites->RemoveSprite(titleSprite, 1);
        for (Sprite* s : rowSprites) hub->sprites->RemoveSprite(s, 1);
    } else {
        // Without a sprite list the sprites were never handed over, so they are deleted here
        // directly.
        delete titleSprite;
        for (Sprite* s : rowSprites) delete s;
    }
    for (MapPattern* r : rows) FreeListRow(r);
    if (hub->cursorSprite) hub->cursorSprite->Show();
    table.reset();
    SetMouseCursor(saved.x, saved.y);
    RunPaletteFade(8, 0, hub->tickCounter);
}
