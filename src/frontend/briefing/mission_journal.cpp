/*
 * Builds one full-screen page from the pilot's progress and the top-gun table, then waits for a
 * key or mouse button that turns into a JournalAction. The fourteen texts are first written to the
 * shared JournalView, then turned into sprites, and the three lists are drawn row by row into
 * cells of their own. The view stays in engine state, so CurrentJournal can report on the page
 * while RunJournalPage is still in its loop. Everything the page creates is released before it
 * returns, and the mouse cursor is put back where it was.
 */
#include "frontend/briefing/mission_journal.h"

#include "engine/mem_res/name_checksum.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/list_cell.h"
#include "frontend/menus/palette_fade.h"
#include "game/campaign.h"
#include "game/pilot_file.h"
#include "game/text_table.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kKeyEnter = 0x1C, kKeySpace = 0x39, kKeyLeft = 0x4B, kKeyRight = 0x4D, kKeyF1 = 0x3B;
constexpr int32_t kEventLeftButton = 8, kEventRightButton = 9;
constexpr int32_t kCellWidth = 180, kNameWidth = 110, kValueWidth = 70;
constexpr int32_t kListColumns[3] = {10, 230, 450};
constexpr int32_t kListTop = 222;
constexpr int32_t kTextPriority = 0xF00, kHelpPriority = 0xF0E, kCellPriority = 0xF0F;

struct Placed {
    int32_t font, x, y;
};
// Entry i places texts[i] of the view, so the order here must match the assignments to t in
// RunJournalPage.
constexpr Placed kTextPlaces[kJournalTexts] = {
    {5, 320, 26},  {6, 320, 52},  {6, 320, 78},  {6, 120, 118}, {6, 320, 118}, {6, 520, 118}, {7, 120, 138},
    {7, 320, 138}, {7, 520, 138}, {6, 320, 177}, {6, 100, 205}, {6, 320, 205}, {6, 540, 205}, {6, 320, 382},
};

JournalView& View() { return CurrentEngine().Get<JournalView>(); }

int32_t LineHeight(Font* font) { return font ? font->TextHeight("1") : 0; }

std::string Number(int32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%i", static_cast<int>(v));
    return b;
}

std::string Time(int32_t t)
{
    char b[24];
    FormatPlayTime(b, sizeof b, t);
    return b;
}

void Add(EOM_Data* hub, int32_t priority, Sprite* sprite)
{
    if (hub && hub->sprites) hub->sprites->AddSprite(priority, sprite);
}

// A sprite that was added has an owner and must leave through its system. One that never got in,
// as when there is no hub, is deleted directly.
void LetGo(EOM_Data* hub, Sprite* sprite)
{
    if (hub && hub->sprites && sprite->owner)
        hub->sprites->RemoveSprite(sprite, 1);
    else
        delete sprite;
}

} // namespace

const JournalView& CurrentJournal() { return View(); }

std::string PilotIdText(const char* name)
{
    uint8_t field[32] = {};
    // At most 31 bytes are copied, so the field always ends in a zero. The checksum covers all 32
    // bytes, padding included, so the same name gives the same number whatever lay behind it in
    // memory.
    std::memcpy(field, name, strnlen(name, sizeof field - 1));
    char b[16];
    std::snprintf(b, sizeof b, "ID#%08X", Crc32Buffer(field, sizeof field, 0));
    return b;
}

std::string JournalRecordName(const TopGunRecord& record)
{
    std::string name;
    for (char ch : record.name) {
        // The cast keeps characters above 127 from counting as negative and ending the name early.
        if (static_cast<uint8_t>(ch) <= 32) break;
        name += ch;
    }
    return name;
}

int32_t RunJournalPage(const Campaign& c, const TopGunTable& table, int32_t day, int32_t mission, int fromMenu,
                       EOM_Data* hub)
{
    const MouseCursor saved = GetMouseCursor();
    if (hub && hub->cursorSprite) hub->cursorSprite->Hide();

    const PilotRecord& pilot = CurrentPilot();
    const CampaignProgress& progress = pilot.campaigns[static_cast<size_t>(c.id & 0xF)];
    int32_t k = MissionOrdinal(c, day, mission);
    // k indexes the progress arrays below, so an ordinal outside them falls back to the first
    // mission.
    if (k < 0 || k >= kCampaignMissions) k = 0;
    const size_t ki = static_cast<size_t>(k);
    const bool won = (progress.playRecord[ki] & kMissionWonBit) != 0;
    const bool current = day == progress.currentDay && mission == progress.currentMission;
    const std::string pilotName = PilotName(pilot);
    // The grade selects one of four consecutive texts, 41 to 44. A value outside 0 to 3 shows the
    // text of grade 0.
    const int32_t grade = progress.grade >= 0 && progress.grade <= 3 ? progress.grade : 0;

    JournalView& view = View();
    // The page count is the one value that outlives the reset of the view, so it is taken out
    // first and put back increased by one.
    const int32_t pages = view.pages;
    view = JournalView{};
    view.open = true;
    view.pages = pages + 1;
    std::string* t = view.texts;
    t[0] = GetMissionTitleIn(c, (day << 8) | mission);
    t[1] = TextString(won ? 107 : 108);
    // playRecord packs two things: the low 16 bits are the number shown here, and kMissionWonBit
    // selects the won or not-won text above.
    t[2] = std::string(TextString(102)) + ": " + Number(static_cast<int32_t>(progress.playRecord[ki] & 0xFFFF));
    t[3] = TextString(103);
    t[4] = TextString(105);
    t[5] = TextString(104);
    t[6] = Number(progress.bestScore[ki]);
    t[7] = Time(progress.bestTime[ki]);
    t[8] = Number(progress.mostKills[ki]);
    t[9] = TextString(113);
    t[10] = TextString(109);
    t[11] = TextString(110);
    t[12] = TextString(111);
    t[13] = std::string(TextString(41 + grade)) + " " + pilotName + ", " + PilotIdText(pilotName.c_str());

    // Sprites and patterns are kept in separate lists because the sprites must all be gone before
    // the patterns they draw are deleted.
    std::vector<TextPattern*> patterns;
    std::vector<Sprite*> sprites;
    for (int i = 0; i < kJournalTexts; ++i) {
        auto* p = new TextPattern;
        p->Init(hub ? hub->GetFont(kTextPlaces[i].font) : nullptr);
        p->SetText(t[i].c_str());
        auto* s = new CSprite(p, 0, 4);
        s->SetAlignment(1, 1);
        s->MoveTo(kTextPlaces[i].x, kTextPlaces[i].y, 0);
        patterns.push_back(p);
        sprites.push_back(s);
        Add(hub, kTextPriority + i, s);
    }
    char helpName[48];
    std::snprintf(helpName, sizeof helpName, "MC_MJHelp.%s", TextString(kTextLanguageSuffix));
    auto* help = new SprPattern_;
    help->Load(helpName);
    auto* helpSprite = new CSprite(help, 0, 4);
    helpSprite->SetAlignment(1, 1);
    helpSprite->MoveTo(320, 420, 0);
    Add(hub, kHelpPriority, helpSprite);

    Font* font6 = hub ? hub->GetFont(6) : nullptr;
    Font* font7 = hub ? hub->GetFont(7) : nullptr;
    const int32_t h6 = LineHeight(font6);
    // Rows are spaced by the height of font 6 plus an eighth, in whole numbers. A height of 16
    // gives 18, so the five rows start at 222, 240, 258, 276 and 294.
    const int32_t rowHeight = h6 + h6 / 8;
    std::vector<MapPattern*> cells;
    for (int32_t l = 0; l < 3; ++l)
        for (int32_t e = 0; e < 5; ++e) {
            // Each mission owns 15 consecutive records, five for each list. List 2, entry 3 is the
            // base plus 13. An index past the table reads record 0 instead.
            const int32_t index = TopGunMissionBase(k) + 5 * l + e;
            const TopGunRecord& r = table[static_cast<size_t>(index < kTopGunRecords ? index : 0)];
            const std::string name = JournalRecordName(r);
            // The comparison needs the whole stored name, while the cell shows it only up to the
            // first blank. Comparing the short form would take two pilots with the same first word
            // for one.
            const std::string full(r.name.data(), strnlen(r.name.data(), r.name.size()));
            // A row is highlighted with font 8 only on the page of the pilot's current mission,
            // where the stored place for this list equals the row and the name matches too.
            // topGunPlaces is read from index 1 for list 0.
            const bool mine = current && pilot.options.topGunPlaces[static_cast<size_t>(l + 1)] == e &&
                              full == pilotName;
            const int32_t fontIndex = mine ? 8 : 7;
            MapPattern* cell = MakeListRow(kCellWidth, LineHeight(font7));
            TextPattern text;
            text.Init(hub ? hub->GetFont(fontIndex) : nullptr);
            DrawListCell(cell, &text, name.c_str(), 0, kNameWidth, kCellLeft);
            // List 0 ranks by score, list 1 by time and list 2 by kills, the same order as the
            // columns from left to right.
            const std::string value = l == 0 ? Number(r.score) : l == 1 ? Time(r.time) : Number(r.kills);
            DrawListCell(cell, &text, value.c_str(), kNameWidth, kValueWidth, kCellRight);
            view.cellFonts[l * 5 + e] = fontIndex;
            view.cellNames[l * 5 + e] = name;
            auto* s = new Sprite(cell, 0, 4);
            s->SetPosition(kListColumns[l], kListTop + e * rowHeight, 0);
            Add(hub, kCellPriority, s);
            cells.push_back(cell);
            sprites.push_back(s);
        }

    if (hub) hub->Draw();
    if (fromMenu && hub && hub->tickCounter) RunPaletteFade(8, 1, hub->tickCounter);
    // Input left over from the previous screen would otherwise count as an answer to this page at
    // once.
    FlushInput();
    view.waiting = true;

    int32_t action = -1;
    // Each round takes at most one key and one mouse event, and a key that decides the action
    // leaves the mouse queue untouched. With no decision the hub is redrawn, and the loop idles
    // only when nothing arrived.
    while (action < 0) {
        bool busy = false;
        if (HasKeyStroke()) {
            busy = true;
            const int32_t key = WaitKeyStroke();
            // Releases are swallowed here. Without this branch, letting go of a key would reach
            // the last else and leave the page as if the player had gone back.
            if (key & kKeyReleaseBit) {
            } else if (key == kKeyF1) {
                ShowHelpScreen();
            } else if (key == kKeyEnter || key == kKeySpace) {
                action = kJournalPlay;
            } else if (key == kKeyLeft) {
                action = kJournalPrevious;
            } else if (key == kKeyRight) {
                action = kJournalNext;
            } else {
                action = kJournalBack;
            }
        } else {
            FetchKeyStrokes();
        }
        if (action < 0 && HasCommandEvent()) {
            busy = true;
            MouseState mouse{};
            const int32_t event = WaitCommandEvent(&mouse);
            if (event == kEventLeftButton) action = kJournalPlay;
            if (event == kEventRightButton) action = kJournalBack;
        } else if (action < 0) {
            FetchCommandEvents();
        }
        if (action < 0) {
            if (hub) hub->Draw();
            if (!busy) IdleWait();
        }
    }

    view.waiting = false;
    FlushInput();
    // Teardown order matters: sprites first, then the patterns, the help picture and the list rows
    // they were showing.
    for (Sprite* s : sprites) LetGo(hub, s);
    LetGo(hub, helpSprite);
    for (TextPattern* p : patterns) delete p;
    delete help;
    for (MapPattern* cell : cells) FreeListRow(cell);
    view.open = false;
    SetMouseCursor(saved.x, saved.y);
    if (hub && hub->cursorSprite) hub->cursorSprite->Show();
    return action;
}
