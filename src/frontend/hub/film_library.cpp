/*
 * Lets the player browse the films, save or rename one, and pick one with the player whose view to
 * watch. `RunFilmLibrary` drives it all: it builds the column rows and the screen, hands control
 * to `RunList`, tears the screen down, then sorts or lists the films anew and finds the chosen one
 * again by its file. All steps share one `FilmLibraryState` on its stack. Two numberings are in
 * use: entries are list positions with the last mission's film first, while film indices put that
 * film behind all others. `Record` and `FilmIndex` translate between them.
 */
#include "frontend/hub/film_library.h"

#include "engine/mem_res/mem_pool.h"
#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/film_rows.h"
#include "frontend/hub/film_save.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/hub_input.h"
#include "frontend/hub/list_cell.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/menu_fields.h"
#include "frontend/menus/palette_fade.h"
#include "frontend/menus/room_forms.h"
#include "game/film_file.h"
#include "game/frame_packet.h"
#include "game/text_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kTop = 80;
constexpr int32_t kListFont = 10, kLastFont = 9;
constexpr int32_t kKeyEsc = 0x01, kKeyEnter = 0x1C, kKeyR = 0x13, kKeyS = 0x1F, kKeyF1 = 0x3B;
constexpr int32_t kKeyUp = 0x48, kKeyDown = 0x50, kKeyLeft = 0x4B, kKeyRight = 0x4D;
constexpr int32_t kEventCursorMoved = 7, kEventLeftButton = 8, kEventRightButton = 9;
// Added to the list's result when a film was saved. It lies above both 0x8000 and the film
// indices, so masking it off gives the plain result back.
constexpr int32_t kChangedBit = 0x10000;
constexpr int32_t kIdleSwap = 100;
// Viewer buttons count up from here, which keeps them apart from the title's id 1 and from small
// or negative commands.
constexpr int32_t kViewerId = 10000;

// A missing font gives height 0, and with it a row step of 0.
int32_t LineHeight(EOM_Data* hub)
{
    Font* f = hub->GetFont(kListFont);
    return f ? f->TextHeight("1") : 0;
}

void AddSprite(EOM_Data* hub, int32_t priority, Sprite* s)
{
    if (hub->sprites) hub->sprites->AddSprite(priority, s);
}

// A template because a `CSprite*` variable can't bind to a `Sprite*&`. The caller's pointer is
// cleared, so a repeated call does nothing. The sprite's pattern is left to the caller, who must
// free it only afterwards.
template <class S>
void RemoveSprite(EOM_Data* hub, S*& s)
{
    if (!s) return;
    if (hub->sprites)
        hub->sprites->RemoveSprite(s, 1);
    else
        delete s;
    s = nullptr;
}

void SetTicks(EOM_Data* hub, int32_t v)
{
    if (hub->tickCounter) hub->tickCounter->store(v);
}
// Without a counter this reads 0, so the idle column swap doesn't happen.
int32_t Ticks(EOM_Data* hub) { return hub->tickCounter ? hub->tickCounter->load() : 0; }

struct LibraryRun {
    FilmLibraryState* state = nullptr;
};
LibraryRun& Running() { return CurrentEngine().Get<LibraryRun>(); }

// The film list with room for the last mission's record and one more.
FilmList& List()
{
    FilmList& list = Films();
    // `entries[count]` is the last mission's slot and is indexed even when no film is listed, so
    // it has to exist before anyone uses the list.
    if (list.entries.size() < static_cast<size_t>(list.count) + 2) LoadLastMissionEntry();
    return list;
}

// With h = 16 the step is 24, and row 3 lies at 80 + 3 * 24 = 152.
int32_t RowY(const FilmLibraryState& s, int32_t i) { return kTop + i * s.step; }

// Can be called again for an entry whose record changed. That frees the old patterns, so a column
// sprite still showing one must be given the new pattern before the next draw, as `SaveFilmEntry`
// does.
void BuildRows(FilmLibraryState& s, int32_t entry)
{
    const GameSetup& r = s.Record(entry);
    auto& rows = s.rows[static_cast<size_t>(entry)];
    FreeListRow(rows[0]);
    FreeListRow(rows[1]);
    rows[0] = MakeFilmMissionRow(r, s.hub);
    rows[1] = MakeFilmPlayRow(r, s.hub);
}

void PlaceBar(FilmLibraryState& s)
{
    // The bar is one step high and the text h, so it starts half the difference higher: 4 pixels
    // for h = 16. It follows the cursor's row, not the entry, and stays put while the list
    // scrolls.
    if (s.barSprite) s.barSprite->SetPosition(20, RowY(s, s.cursor) - (s.step - s.h) / 2, 0);
}

void ShowArrow(Sprite* sprite, bool shown)
{
    if (!sprite) return;
    const bool hidden = sprite->IsHidden() != 0;
    if (shown && hidden) sprite->Show();
    if (!shown && !hidden) sprite->Hide();
}

void UpdateArrows(FilmLibraryState& s)
{
    ShowArrow(s.arrowUpSprite, s.top > 0);
    ShowArrow(s.arrowDownSprite, s.top + kFilmLibraryRows < s.entryCount);
}

// Titles and columns of the visible rows from top on, and the arrows.
void Refill(FilmLibraryState& s)
{
    for (int32_t i = 0; i < s.visible; ++i) {
        const int32_t e = s.top + i;
        TextPattern* title = s.titles[static_cast<size_t>(i)];
        // Only row 0 can ever show the last mission's film, since that is entry 0 and the rows
        // start at `top`. The other titles keep their font.
        if (i == 0) title->SetFont(s.hub->GetFont(s.IsLastMission(e) ? kLastFont : kListFont));
        title->SetText(FieldText(s.Record(e).filmTitle).c_str());
        s.columnSprites[static_cast<size_t>(i)]->SetPattern(s.rows[static_cast<size_t>(e)][static_cast<size_t>(s.columnSet)], 0);
    }
    UpdateArrows(s);
}

void SwapColumns(FilmLibraryState& s)
{
    // Both column sets were built beforehand, so swapping only hands the sprites other patterns.
    s.columnSet ^= 1;
    if (s.headingSprite) s.headingSprite->SetPattern(s.headings[s.columnSet], 0);
    for (int32_t i = 0; i < s.visible; ++i)
        s.columnSprites[static_cast<size_t>(i)]->SetPattern(
            s.rows[static_cast<size_t>(s.top + i)][static_cast<size_t>(s.columnSet)], 0);
}

void BuildScreen(FilmLibraryState& s)
{
    EOM_Data* hub = s.hub;
    s.headings[0] = MakeFilmHeaderRow(hub, 0);
    s.headings[1] = MakeFilmHeaderRow(hub, 1);
    s.headingSprite = new Sprite(s.headings[0], 0, 4);
    s.headingSprite->SetPosition(30, kTop - 3 * s.step, 0);
    AddSprite(hub, 0xF00, s.headingSprite);

    auto arrow = [&](SprPattern_*& pattern, CSprite*& sprite, const char* name, int32_t y, int32_t priority,
                     bool shown) {
        pattern = new SprPattern_();
        pattern->Load(name);
        sprite = new CSprite(pattern, shown ? 0 : -1, 4);
        sprite->SetAlignment(1, 1);
        sprite->MoveTo(320, y, 0);
        AddSprite(hub, priority, sprite);
    };
    arrow(s.arrowUp, s.arrowUpSprite, "EOM_FL_ArrowUp", kTop - s.step - s.step / 2, 0xF00, false);
    arrow(s.arrowDown, s.arrowDownSprite, "EOM_FL_ArrowDown", kTop + 15 * s.step, 0xF00,
          s.entryCount > kFilmLibraryRows);

    const int32_t barHeight = std::max(s.step, 0);
    s.bar = new MapPatternA(600, barHeight, nullptr);
    // The height is raised to at least 1 so that a step of 0 still allocates a buffer. `TearDown`
    // frees the pixels itself before deleting the bar.
    s.bar->pixels = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(600 * std::max(barHeight, 1))));
    std::memset(s.bar->pixels, 0xDF, static_cast<size_t>(600 * std::max(barHeight, 1)));
    s.bar->level = 0x80;
    s.barSprite = new Sprite(s.bar, 0, 4);
    AddSprite(hub, 0xEFF, s.barSprite);
    PlaceBar(s);

    // `top` and `columnSet` are still 0 here, so row i shows entry i with its first column set.
    for (int32_t i = 0; i < s.visible; ++i) {
        auto* title = new TextPattern();
        title->Init(hub->GetFont(s.IsLastMission(i) ? kLastFont : kListFont));
        title->SetText(FieldText(s.Record(i).filmTitle).c_str());
        s.titles[static_cast<size_t>(i)] = title;
        auto* ts = new Sprite(title, 0, 4);
        ts->SetPosition(30, RowY(s, i), 0);
        // The steps of 2 give each row's title and columns priorities of their own, all above the
        // bar's 0xEFF.
        AddSprite(hub, 0xF01 + 2 * i, ts);
        s.titleSprites[static_cast<size_t>(i)] = ts;
        auto* cs = new Sprite(s.rows[static_cast<size_t>(i)][0], 0, 4);
        cs->SetPosition(210, RowY(s, i), 0);
        AddSprite(hub, 0xF00 + 2 * i, cs);
        s.columnSprites[static_cast<size_t>(i)] = cs;
    }

    const std::string help = std::string("EOM_FL_Help.") + TextString(kTextLanguageSuffix);
    arrow(s.help, s.helpSprite, help.c_str(), kTop + 18 * s.step, 0xF01, true);
}

// Each sprite goes before the pattern it shows, because until then the sprite still refers to it.
void TearDown(FilmLibraryState& s)
{
    EOM_Data* hub = s.hub;
    RemoveSprite(hub, s.helpSprite);
    delete s.help;
    RemoveSprite(hub, s.arrowUpSprite);
    RemoveSprite(hub, s.arrowDownSprite);
    delete s.arrowUp;
    delete s.arrowDown;
    s.help = s.arrowUp = s.arrowDown = nullptr;
    RemoveSprite(hub, s.headingSprite);
    FreeListRow(s.headings[0]);
    FreeListRow(s.headings[1]);
    s.headings[0] = s.headings[1] = nullptr;
    RemoveSprite(hub, s.barSprite);
    if (s.bar) {
        MemFree(s.bar->pixels);
        s.bar->pixels = nullptr;
        delete s.bar;
        s.bar = nullptr;
    }
    // Runs over all slots, not just the visible ones; unused slots are null, which both calls
    // accept.
    for (int32_t i = 0; i < kFilmLibraryRows; ++i) {
        RemoveSprite(hub, s.titleSprites[static_cast<size_t>(i)]);
        RemoveSprite(hub, s.columnSprites[static_cast<size_t>(i)]);
        delete s.titles[static_cast<size_t>(i)];
        s.titles[static_cast<size_t>(i)] = nullptr;
    }
    for (auto& r : s.rows) {
        FreeListRow(r[0]);
        FreeListRow(r[1]);
    }
    s.rows.clear();
}

// The no-film message: string 87 with "~" as the centring code, until any
// key or button.
void ShowNoFilms(EOM_Data* hub)
{
    const MouseCursor saved = GetMouseCursor();
    if (hub->cursorSprite) hub->cursorSprite->Hide();
    std::string text = TextString(87);
    std::replace(text.begin(), text.end(), '~', '\t');
    TextPattern message;
    message.Init(hub->GetFont(kListFont));
    message.SetText(text.c_str());
    Sprite* sprite = nullptr;
    {
        auto* s = new CSprite(&message, 0, 4);
        s->SetAlignment(1, 1);
        s->MoveTo(320, 240, 0);
        sprite = s;
    }
    AddSprite(hub, 0xF00, sprite);
    hub->Draw();
    RunPaletteFade(8, 1, hub->tickCounter);
    // Input from before or during the fade must not dismiss the message at once, and the key that
    // does dismiss it must not reach the menu afterwards.
    FlushInput();
    WaitForAnyInput();
    FlushInput();
    // The sprite shows `message`, a local, so it has to leave the sprite system before this
    // function returns.
    RemoveSprite(hub, sprite);
    SetMouseCursor(saved.x, saved.y);
    if (hub->cursorSprite) hub->cursorSprite->Show();
}

// The index of the first listed film (the last mission's included) that
// was listed from the record's file, or 0x8000.
int32_t FindListedFilm(const GameSetup& kept)
{
    FilmList& list = List();
    const std::string file = FieldText(kept.fileName);
    for (int32_t i = 0; i <= list.count; ++i) {
        const GameSetup& r = list.entries[static_cast<size_t>(i)];
        // The slot behind the films counts only if it holds a record; a player count of -1 marks
        // it empty.
        if (i == list.count && r.playerCount == -1) break;
        if (FieldText(r.fileName) == file) return i;
    }
    return kFilmLibraryBack;
}

// Chooses entry top + cursor: its film index.
int32_t Chosen(const FilmLibraryState& s) { return s.FilmIndex(s.top + s.cursor); }

// The list's loop: the result (0x8000 or a film index).
int32_t RunList(FilmLibraryState& s)
{
    EOM_Data* hub = s.hub;
    // Each turn draws, then handles at most one key and one mouse event. Input restarts the idle
    // count, so the columns don't swap right after the player did something.
    for (;;) {
        hub->Draw();
        bool busy = false;
        if (HasKeyStroke()) {
            busy = true;
            const int32_t key = WaitKeyStroke();
            switch (key) {
            case kKeyEsc: return kFilmLibraryBack;
            case kKeyEnter: return Chosen(s);
            case kKeyR:
            case kKeyS: SaveFilmEntry(s, s.top + s.cursor); break;
            case kKeyF1: ShowHelpScreen(); break;
            case kKeyUp:
                if (s.cursor > 0) {
                    --s.cursor;
                    PlaceBar(s);
                } else if (s.top > 0) {
                    --s.top;
                    Refill(s);
                }
                break;
            case kKeyDown:
                // The bar moves down to the last row first, and only then does the list scroll.
                // With 20 entries the cursor stops at 13 and `top` at 6, which puts the bar on
                // entry 19.
                if (s.cursor < s.entryCount - 1 && s.cursor < kFilmLibraryRows - 1) {
                    ++s.cursor;
                    PlaceBar(s);
                } else if (s.top + s.cursor < s.entryCount - 1) {
                    ++s.top;
                    Refill(s);
                }
                break;
            case kKeyLeft:
            case kKeyRight: SwapColumns(s); break;
            default: break;
            }
            SetTicks(hub, 0);
        } else {
            FetchKeyStrokes();
        }
        if (HasCommandEvent()) {
            busy = true;
            MouseState mouse{};
            const int32_t event = WaitCommandEvent(&mouse);
            if (event == kEventCursorMoved) {
                if (hub->cursorSprite) hub->cursorSprite->SetPosition(mouse.x, mouse.y, 0);
            } else if (event == kEventLeftButton) {
                const int32_t y = mouse.y;
                // With a step of 24, a click at y = 140 hits row (140 - 80) / 24 = 2. The first
                // click on a row selects it, a click on the selected row chooses it. For a step of
                // 0 the range is empty, so the division isn't reached.
                if (y > kTop && y < kTop + s.visible * s.step) {
                    const int32_t r = (y - kTop) / s.step;
                    if (r == s.cursor) return Chosen(s);
                    s.cursor = r;
                    PlaceBar(s);
                } else if (y > kTop - 2 * s.step && y < kTop && s.top > 0) {
                    s.cursor = 0;
                    --s.top;
                    PlaceBar(s);
                    Refill(s);
                } else if (y > kTop + 14 * s.step && y < kTop + 16 * s.step && s.arrowDownSprite &&
                           !s.arrowDownSprite->IsHidden()) {
                    s.cursor = s.visible - 1;
                    ++s.top;
                    PlaceBar(s);
                    Refill(s);
                }
            } else if (event == kEventRightButton) {
                return kFilmLibraryBack;
            }
            SetTicks(hub, 0);
        } else {
            FetchCommandEvents();
        }
        if (!busy) {
            if (Ticks(hub) > kIdleSwap) {
                SwapColumns(s);
                SetTicks(hub, 0);
            }
            IdleWait();
        }
    }
}

} // namespace

GameSetup& FilmLibraryState::Record(int32_t entry) const
{
    FilmList& list = List();
    if (IsLastMission(entry)) return list.LastMission();
    // With a last mission's film, entry 1 is film 0; without one, entry 0 is.
    return list.entries[static_cast<size_t>(entry - hasLast)];
}

int32_t FilmLibraryState::FilmIndex(int32_t entry) const
{
    // With 5 films and a last mission's film, entry 0 gives 5 and entry 1 gives 0.
    return IsLastMission(entry) ? List().count : entry - hasLast;
}

// The result points into `RunFilmLibrary`'s stack frame and must not be kept beyond the list's
// run.
const FilmLibraryState* RunningFilmLibrary() { return Running().state; }

bool FilmListRecord(int32_t n, GameSetup* out)
{
    FilmList& list = List();
    if (n < 0 || n > list.count) return false;
    const GameSetup& r = list.entries[static_cast<size_t>(n)];
    if (n == list.count && r.playerCount == -1) return false;
    // `out` may be null to ask only whether the film exists, and it stays untouched when the
    // answer is false.
    if (out) *out = r;
    return true;
}

void SaveFilmEntry(FilmLibraryState& s, int32_t entry)
{
    if (entry < 0 || entry >= s.entryCount) return;
    EOM_Data* hub = s.hub;
    const bool last = s.IsLastMission(entry);
    // Refers into the list's vector. Moving and resizing the entries below makes it stale, which
    // is why the code after that calls `s.Record(entry)` again.
    GameSetup& record = s.Record(entry);
    std::string name = last ? std::string("default.d") : FieldText(record.fileName);
    // Cuts the two-character extension, so "default.d" is offered as "default". The length test
    // keeps the subtraction from wrapping on names shorter than that.
    name = name.size() < 2 ? std::string() : name.substr(0, name.size() - 2);
    const int32_t h = s.h;

    auto* box = new MapPatternA(640, 2 * h, nullptr);
    const size_t boxBytes = static_cast<size_t>(640) * static_cast<size_t>(std::max(2 * h, 1));
    box->pixels = static_cast<uint8_t*>(MemAlloc(boxBytes));
    std::memset(box->pixels, 0xF0, boxBytes);
    box->level = 0xD0;
    Sprite* boxSprite = new Sprite(box, 0, 4);
    boxSprite->SetPosition(0, 410 - h / 2, 0);
    AddSprite(hub, 0xF00, boxSprite);
    TextPattern texts[4];
    Sprite* textSprites[4] = {};
    const struct {
        int32_t font, x;
        std::string text;
    } items[4] = {{kListFont, 10, TextString(80)},
                  {kLastFont, 150, FieldText(record.filmTitle)},
                  {kListFont, 320, TextString(81)},
                  {kLastFont, 460, name}};
    for (int i = 0; i < 4; ++i) {
        texts[i].Init(hub->GetFont(items[i].font));
        texts[i].SetText(items[i].text.c_str());
        textSprites[i] = new Sprite(&texts[i], 0, 4);
        textSprites[i]->SetPosition(items[i].x, 410, 0);
        AddSprite(hub, 0x1F00, textSprites[i]);
    }
    TextPattern& title = texts[1];
    TextPattern& nameField = texts[3];

    bool saved = false;
    // Both edits work directly on the texts on screen. Leaving the title edit skips the name edit,
    // and leaving either one saves nothing.
    if (EditLine(&title, hub->sprites, hub->tickCounter, 160, 31, kEditNationalFirst)) {
        const std::string newTitle = title.Text() ? title.Text() : "";
        for (;;) {
            if (!EditLine(&nameField, hub->sprites, hub->tickCounter, 100, 8,
                          kEditNoBlanks | kEditRestricted | kEditNoLayoutSwitch))
                break;
            const std::string newName = nameField.Text() ? nameField.Text() : "";
            const FilmSaveResult r = SaveFilmFile(record, last, newTitle.c_str(), newName.c_str());
            if (r == FilmSaveResult::kSaved) saved = true;
            // Success and failure both end the dialog; any other result asks for the name again
            // with the new title kept.
            if (r == FilmSaveResult::kSaved || r == FilmSaveResult::kFailed) break;
            // Taken or not a name: the name field opens again.
        }
    }

    RemoveSprite(hub, boxSprite);
    MemFree(box->pixels);
    box->pixels = nullptr;
    delete box;
    // The sprites refer to the local `texts` and must be gone before those are destroyed.
    for (Sprite*& t : textSprites) RemoveSprite(hub, t);
    if (!saved) return;

    if (last) {
        // The saved film becomes film 0 at the same row; the last mission's
        // record reads "none" from now on.
        FilmList& list = List();
        const size_t count = static_cast<size_t>(list.count);
        // Films A, B and last mission L, stored as A B L with count 2, become L A B with count 3.
        // Entry 1 was film 0 and is now film 1, both times A, so with `hasLast` at 0 the rows
        // already built for the other entries still fit.
        std::rotate(list.entries.begin(), list.entries.begin() + static_cast<std::ptrdiff_t>(count),
                    list.entries.begin() + static_cast<std::ptrdiff_t>(count) + 1);
        list.count += 1;
        list.entries.resize(static_cast<size_t>(list.count) + 2);
        GameSetup none;
        none.playerCount = -1;
        list.LastMission() = none;
        s.hasLast = 0;
        const int32_t entries = std::min(list.count, kFilmLibraryMaxFilms);
        // At the limit, 127 films and the last mission's made 128 entries. Now 128 films are
        // capped at 127, so the last row is dropped.
        while (s.entryCount > entries) {
            auto& r = s.rows.back();
            FreeListRow(r[0]);
            FreeListRow(r[1]);
            s.rows.pop_back();
            --s.entryCount;
        }
        if (s.top == 0 && s.titles[0]) s.titles[0]->SetFont(hub->GetFont(kListFont));
    }
    // Makes `RunFilmLibrary` list the files again if a film is then chosen.
    s.changed = true;
    BuildRows(s, entry);
    const int32_t row = entry - s.top;
    // The entry may be scrolled out of view, in which case no sprite shows its rows and rebuilding
    // them was enough.
    if (row >= 0 && row < s.visible) {
        s.titles[static_cast<size_t>(row)]->SetText(FieldText(s.Record(entry).filmTitle).c_str());
        s.columnSprites[static_cast<size_t>(row)]->SetPattern(
            s.rows[static_cast<size_t>(entry)][static_cast<size_t>(s.columnSet)], 0);
    }
    UpdateArrows(s);
}

int32_t ChooseFilmViewer(int32_t filmIndex, EOM_Data* hub)
{
    GameSetup record;
    if (!FilmListRecord(filmIndex, &record)) return -1;
    const bool last = filmIndex == List().count;
    // The buttons point into these strings, so the array must outlive the menu. It and `fields`
    // have room for ten players plus the title.
    std::array<std::string, 10> names = ReadFilmPlayerNames(record, last);
    const int32_t players = FilmViewerCount(record);

    MenuHeader header;
    header.tag = 4;
    header.areaWidth = 640;
    header.areaHeight = 480;
    header.sprites = hub->sprites;
    header.sound = FrontendSound();
    header.priority = 0x60000;
    header.fonts[0] = hub->GetFont(0);
    header.fonts[1] = hub->GetFont(1);
    header.tickFlag = hub->tickCounter;
    header.refreshPeriod = 4;

    std::array<MenuFieldRec, 11> fields{};
    MenuFieldRec& title = fields[0];
    title.kind = MFK_STATIC;
    title.id = 1;
    title.x = 320;
    title.y = 110;
    title.alignment = 1;
    title.placement = 0x33;
    title.itemKind = MIK_SHADOW;
    title.text = const_cast<char*>(TextString(176));
    for (int32_t k = 0; k < players; ++k) {
        MenuFieldRec& f = fields[static_cast<size_t>(k + 1)];
        f.kind = MFK_BUTTON;
        f.id = kViewerId + k;
        f.x = 320;
        f.y = k == 0 ? 25 : 5;
        f.alignment = 1;
        f.placement = 0x23;
        f.itemKind = MIK_SHADOW;
        f.minWidth = 320;
        f.marginX = 320;
        f.marginY = 2;
        f.param = MA_COMMAND;
        f.text = names[static_cast<size_t>(k)].data();
    }
    int32_t tag = 0;
    int32_t command = 0;
    {
        Menu menu(players + 1, fields.data(), &header);
        RunRoomForm(&tag, &command, &menu, hub);
        menu.Close();
    }
    // Fades out after a choice and a cancel alike. The caller relies on a dark palette when a film
    // is returned.
    RunPaletteFade(8, 0, hub->tickCounter);
    // Command 10002 means player 2; anything below 10000 counts as cancelled.
    return command >= kViewerId ? command - kViewerId : -1;
}

int32_t RunFilmLibrary(EOM_Data* hub)
{
    FrontendContext& fe = CurrentFrontend();
    // Another turn happens only when the viewer menu is cancelled; the library then opens again
    // with a new state.
    for (;;) {
        // 1: straight after a film the palette is already out.
        if (fe.hubEntryMode != 0)
            fe.hubEntryMode = 0;
        else
            RunPaletteFade(8, 0, hub->tickCounter);

        FilmLibraryState s;
        s.hub = hub;
        s.h = LineHeight(hub);
        s.step = s.h + s.h / 2;
        FilmList& list = List();
        s.hasLast = list.LastMission().playerCount != -1 ? 1 : 0;
        // The cap applies to the films alone, so the last mission's film can make it 128 entries.
        s.entryCount = std::min(list.count, kFilmLibraryMaxFilms) + s.hasLast;
        s.rows.assign(static_cast<size_t>(s.entryCount), {nullptr, nullptr});
        for (int32_t e = 0; e < s.entryCount; ++e) BuildRows(s, e);

        int32_t result;
        if (s.entryCount == 0) {
            ShowNoFilms(hub);
            result = kFilmLibraryBack;
        } else {
            s.visible = std::min(s.entryCount, kFilmLibraryRows);
            BuildScreen(s);
            Running().state = &s;
            hub->Draw();
            RunPaletteFade(8, 1, hub->tickCounter);
            SetTicks(hub, 0);
            result = RunList(s);
            TearDown(s);
            Running().state = nullptr;
            RunPaletteFade(8, 0, hub->tickCounter);
            if (s.changed) result |= kChangedBit;
            RoomFadeInPending() = true;
        }

        // Film 3 chosen after a save arrives as 0x10003 and is looked up in a new listing. Going
        // back after a save arrives as 0x18000 and only sorts, like going back without one.
        if ((result & kChangedBit) && (result & ~kChangedBit) != kFilmLibraryBack) {
            // The list changed: the films are listed again and the chosen one
            // found by the file it came from.
            GameSetup kept;
            // The record is copied out first because freeing the list destroys the only note of
            // its file name.
            FilmListRecord(result & ~kChangedBit, &kept);
            FreeFilmList();
            ListFilms();
            // None (the file vanished meanwhile): back to the menu.
            result = FindListedFilm(kept);
        } else if (result != kFilmLibraryBack) {
            // Sorting again may swap films of equal titles: the chosen one is
            // found again by its file.
            GameSetup kept;
            FilmListRecord(result, &kept);
            SortFilmList();
            result = FindListedFilm(kept);
        } else {
            SortFilmList();
        }
        // Going back after a save still carries the bit here, and the comparison below needs the
        // plain value.
        result &= ~kChangedBit;
        if (result == kFilmLibraryBack) return result;

        GameSetup& chosen = List().entries[static_cast<size_t>(result)];
        // A film with a single viewer is watched as player 0 without asking.
        const int32_t viewer = FilmViewerCount(chosen) == 1 ? 0 : ChooseFilmViewer(result, hub);
        if (viewer < 0) continue;
        // Stored in the list's own record, since the caller gets only the index.
        chosen.viewPlayer = viewer;
        return result;
    }
}
