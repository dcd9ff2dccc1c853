/*
 * Runs the mission choice from the day's menu to the packed day and mission that the caller gets
 * back. RunBriefingRoom owns the outer loop: BuildMissionMenu fills the shared field table,
 * RunBriefingMenu turns input into a command, and a mission command opens the journal page, from
 * which Play goes through archives, movie, difficulty and network set-up. The state lives in the
 * engine context, so the helpers pass data through it rather than through arguments. The day bar
 * must be built before the first mission menu, and the table refilled after another menu has used
 * it. A screen that fades out leaves fadeInPending set for the next menu to fade in.
 */
#include "frontend/briefing/briefing_room.h"

#include "engine/mem_res/resource_archive.h"
#include "engine/system/engine_context.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/briefing/briefing_archive.h"
#include "frontend/briefing/briefing_movie.h"
#include "frontend/briefing/mission_journal.h"
#include "frontend/briefing/network_setup.h"
#include "frontend/disc_prompt.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/list_cell.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/palette_fade.h"
#include "game/frame_exchange.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/text_table.h"
#include "game/top_gun.h"
#include "world/core/mission_world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kModule = "vn_brief";
constexpr int32_t kKeyEsc = 0x01, kKeyLeft = 0x4B, kKeyRight = 0x4D, kKeyF1 = 0x3B;
constexpr int32_t kKeyU = 0x16, kKeyR = 0x13, kKeyDigit1 = 0x02;
constexpr int32_t kEventCursorMoved = 7, kEventLeftButton = 8, kEventRightButton = 9;
constexpr int32_t kCommandBack = 10;

// A plain BriefingServices starts with empty functions, and calling an empty std::function throws.
// The member initialiser gives a newly made holder working defaults.
struct ServicesHolder {
    BriefingServices services = DefaultBriefingServices();
};

// Direction 1 brings the picture in and 0 takes it out. Without a hub clock there is nothing to
// pace the fade, so it is skipped.
void Fade(EOM_Data* hub, int32_t steps, int32_t direction)
{
    if (hub && hub->tickCounter) RunPaletteFade(steps, direction, hub->tickCounter);
}

int32_t GamePlayers() { return std::max(1, ExchangePlayerCount()); }

// Checks the day against both the campaign's count and the capacity of the array, since dayCount
// is data and may be larger. The null answer also ends the search in NextOpenMission.
const CampaignDay* DayOf(const Campaign& c, int32_t day)
{
    if (day < 0 || day >= c.dayCount || day >= kCampaignMaxDays) return nullptr;
    return &c.days[static_cast<size_t>(day)];
}

// Progress slots are chosen by the low four bits of the campaign number, so 0x12 uses slot 2 and
// shares it with campaign 2.
CampaignProgress& ProgressOf(const Campaign& c) { return CurrentPilot().campaigns[static_cast<size_t>(c.id & 0xF)]; }

// A sprite that was added to a sprite system goes back through the hub's system; one without an
// owner is deleted here. The pointer is taken by reference and cleared, so a second call does
// nothing.
void LetGo(EOM_Data* hub, Sprite*& sprite)
{
    if (!sprite) return;
    if (hub && hub->sprites && sprite->owner)
        hub->sprites->RemoveSprite(sprite, 1);
    else
        delete sprite;
    sprite = nullptr;
}

// The difficulty menu, in the shared table; the chosen level 1 to 4, or 0
// for a cancel.
int32_t RunDifficultyMenu(EOM_Data* hub, int32_t difficulty)
{
    // Overwrites fields 0 to 5 of the table the day's menu also uses, so the caller has to run
    // BuildMissionMenu before showing that menu again.
    BriefingState& s = Briefing();
    s.fields[0] = BriefingField(MFK_STATIC, -1, -1, 25, 0, 440, true);
    SetBriefingFieldText(0, FormatText("%s", {TextString(39)}));
    for (int32_t i = 0; i < 4; ++i) {
        s.fields[static_cast<size_t>(1 + i)] =
            BriefingField(MFK_BUTTON, i + 1, kKeyDigit1 + i, i == 0 ? 60 : 7, 1, 440, false);
        SetBriefingFieldText(1 + i, TextString(31 + i));
    }
    s.fields[5] = BriefingField(MFK_BUTTON, kCommandBack, kKeyR, 40, 1, 440, false);
    SetBriefingFieldText(5, TextString(40));
    s.fieldCount = 6;
    // The stored difficulty counts from 0 while the level buttons are fields 1 to 4. A stored 2
    // selects field 3, whose command is 3, and Play stores 3 - 1 = 2 again. The clamp keeps a bad
    // stored value on a level button.
    MenuHeader header = BriefingMenuHeader(hub, std::clamp(difficulty, 0, 3) + 1);
    header.notifyCallback = LevelMenuNotify;
    int32_t tag = 0;
    int32_t command = -1;
    {
        Menu menu(s.fieldCount, s.fields.data(), &header);
        RunBriefingMenu(&tag, &command, &menu, hub, 0);
        menu.Close();
    }
    if (command == kCommandBack || command < 1 || command > 4) return 0;
    return command;
}

// From the journal page's play: the disc, the briefing movie, the level and
// the set-up. (day << 8) | mission, or -1 back to the menu.
int32_t Play(EOM_Data* hub, CSprite* background, int32_t day, int32_t mission, MissionParams* params)
{
    BriefingState& s = Briefing();
    BriefingServices& services = CurrentBriefingServices();
    const Campaign& c = *s.campaign;
    // Packs campaign, day and mission into one number: campaign 2, day 3, mission 1 gives 0x20301.
    // Day and mission have eight bits each.
    const MissionId id = (c.id << 16) | (day << 8) | mission;

    // Opening the archives may bring up the disc prompt, which can move the pointer. The position
    // is kept here and put back before the movie starts.
    const MouseCursor saved = GetMouseCursor();
    if (hub && hub->cursorSprite) hub->cursorSprite->Hide();
    if (!services.openMissionArchives(id, hub)) {
        if (hub && hub->cursorSprite) hub->cursorSprite->Show();
        s.fadeInPending = true;
        Fade(hub, kBriefingFadeSteps, 0);
        return -1;
    }
    Fade(hub, kBriefingFadeSteps, 0);
    SetMouseCursor(saved.x, saved.y);
    if (hub && hub->cursorSprite) hub->cursorSprite->Show();
    const int32_t accepted = services.playMovie(1, day, mission, hub);
    // The archives are closed before the answer is looked at, so accepting and declining both
    // release them.
    services.closeMissionArchives();
    if (!accepted) {
        s.fadeInPending = true;
        Fade(hub, kBriefingFadeSteps, 0);
        return -1;
    }

    Fade(hub, kBriefingFadeSteps, 0);
    CampaignProgress& progress = ProgressOf(c);
    // A campaign without a difficulty choice plays at level 2, which is stored below as difficulty
    // 1.
    int32_t level = 2;
    if (!(c.flags & kCampaignNoDifficulty)) {
        s.fadeInPending = true;
        level = RunDifficultyMenu(hub, progress.difficulty);
        if (level == 0) {
            s.fadeInPending = true;
            Fade(hub, kBriefingFadeSteps, 0);
            return -1;
        }
    }
    // Reached after the movie was accepted and a level settled, so declining or cancelling above
    // leaves the stored progress as it was.
    progress.currentDay = day;
    progress.currentMission = mission;
    progress.difficulty = level - 1;
    // A pilot whose campaign number was not in the list was shown the first
    // campaign: the mission chosen is that campaign's.
    CurrentPilot().options.currentCampaign = c.id;

    // A single player's parameters are filled in here; in a game of several players they are
    // handed to the network set-up, which can still cancel with -1.
    if (GamePlayers() <= 1) {
        if (params) {
            params->bonusFlag = (c.flags & kCampaignBonusMode) ? 1 : 0;
            params->shipChoice[0] = -1;
        }
        return (day << 8) | mission;
    }
    if (services.networkSetup(hub, background, id, level - 1, params) == -1) {
        s.fadeInPending = true;
        Fade(hub, kBriefingFadeSteps, 0);
        return -1;
    }
    return (day << 8) | mission;
}

} // namespace

BriefingState& Briefing() { return CurrentEngine().Get<BriefingState>(); }
bool& BriefingFadeInPending() { return Briefing().fadeInPending; }

BriefingServices DefaultBriefingServices()
{
    BriefingServices s;
    s.playMovie = [](int32_t mode, int32_t day, int32_t mission, EOM_Data* hub) {
        return PlayBriefingMovie(mode, day, mission, hub);
    };
    s.openMissionArchives = [](MissionId id, EOM_Data* hub) {
        return OpenMissionArchives(id, hub ? hub->sprites : nullptr);
    };
    s.closeMissionArchives = [] { CloseMissionArchives(); };
    s.networkSetup = [](EOM_Data* hub, CSprite* background, int32_t id, int32_t level, MissionParams* params) {
        return SetUpNetworkMission(hub, background, id, level, params);
    };
    return s;
}

// Returns a reference into the engine context, so a service replaced through it stays replaced for
// later calls.
BriefingServices& CurrentBriefingServices() { return CurrentEngine().Get<ServicesHolder>().services; }

MenuHeader BriefingMenuHeader(EOM_Data* hub, int32_t selection)
{
    MenuHeader h;
    h.areaWidth = 640;
    h.areaHeight = 480;
    h.selection = selection;
    h.priority = 0x60000;
    h.refreshPeriod = 4;
    h.sprites = hub ? hub->sprites : nullptr;
    h.sound = FrontendSound();
    h.tickFlag = hub ? hub->tickCounter : nullptr;
    for (int i = 0; i < 5; ++i) h.fonts[i] = hub ? hub->GetFont(i) : nullptr;
    return h;
}

MenuFieldRec BriefingField(int32_t kind, int32_t id, int32_t hotKey, int32_t gap, int32_t font, int32_t highlight,
                           bool absolute)
{
    MenuFieldRec r;
    r.kind = kind;
    r.id = id;
    r.hotKey = hotKey;
    r.x = 320;
    r.y = gap;
    r.alignment = 1;
    r.placement = absolute ? 0x33 : 0x23;
    r.font = font;
    r.marginX = highlight;
    r.itemKind = MIK_SHADOW;
    r.param = MA_COMMAND;
    return r;
}

// The field keeps a raw pointer into the string held in the state, and assigning the string may
// move its buffer, so the pointer is taken again after each assignment. Store the field record
// first and call this second: assigning a whole record afterwards would lose the text pointer.
void SetBriefingFieldText(int32_t i, const std::string& text)
{
    BriefingState& s = Briefing();
    s.texts[static_cast<size_t>(i)] = text;
    s.fields[static_cast<size_t>(i)].text = s.texts[static_cast<size_t>(i)].data();
}

// The play record is one array for the whole campaign, so day and mission are first turned into a
// running number. A day or mission out of range counts as not won.
bool MissionDone(const Campaign& c, int32_t day, int32_t m)
{
    const CampaignDay* d = DayOf(c, day);
    if (!d || m < 0 || m >= d->MissionCount()) return false;
    const int32_t k = MissionOrdinal(c, day, m);
    if (k < 0 || k >= kCampaignMissions) return false;
    return (ProgressOf(c).playRecord[static_cast<size_t>(k)] & kMissionWonBit) != 0;
}

int LevelMenuNotify(int32_t, MenuFieldRec*, int32_t, int32_t) { return 1; }

void BuildMissionMenu(int32_t day, EOM_Data* hub)
{
    BriefingState& s = Briefing();
    const Campaign& c = *s.campaign;
    const CampaignDay* d = DayOf(c, day);
    const int32_t n = d ? d->regularCount : 0;
    const int32_t total = d ? d->MissionCount() : 0;
    // The title and the war update take two of the 16 fields, which leaves 14 for missions. More
    // would write past the table, so this check must come before the fields are filled.
    if (total > kBriefingDayMissions) {
        char text[80];
        std::snprintf(text, sizeof text, "Broken campaign data %s!", CampaignResourceNamesOf(c.id).days);
        FatalError(text, kModule, __LINE__);
    }
    s.day = day;
    s.fields[0] = BriefingField(MFK_STATIC, -1, -1, 25, 0, 440, true);
    char title[160];
    std::snprintf(title, sizeof title, "%s %i: %s", TextString(82), static_cast<int>(day + 1), GetDayName(c, day));
    SetBriefingFieldText(0, title);
    s.fields[1] = BriefingField(MFK_BUTTON, kCommandWarUpdate, kKeyU, 50, 1, 440, false);
    SetBriefingFieldText(1, TextString(83));

    const int32_t players = GamePlayers();
    int32_t done = 0;
    for (int32_t m = 0; m < n; ++m) {
        const bool won = MissionDone(c, day, m);
        MenuFieldRec f = BriefingField(MFK_BUTTON, m + 1, -1, m == 0 ? 20 : 7, won ? 0 : 1, 440, false);
        // Bits 8 to 15 of the flag word hold the largest number of players for the mission. With
        // 0x0400 the limit is 4, so in a game of five the mission is shown as static text in font
        // 2 instead of a button.
        const int32_t most = static_cast<int32_t>((d->flagWords[static_cast<size_t>(m)] >> 8) & 0xFF);
        if (players > 1 && most < players) {
            f.kind = MFK_STATIC;
            f.font = 2;
        }
        s.fields[static_cast<size_t>(2 + m)] = f;
        SetBriefingFieldText(2 + m, d->titles[static_cast<size_t>(m)] ? d->titles[static_cast<size_t>(m)] : "");
        done += won ? 1 : 0;
    }
    int32_t count = 2 + n;
    if (d && d->bonusFlag) {
        const bool won = MissionDone(c, day, n);
        MenuFieldRec f = BriefingField(MFK_BUTTON, n + 1, -1, n == 0 ? 20 : 7, won ? 0 : 1, 440, false);
        // The bonus mission follows the regular ones and becomes a button once all of them are
        // won: with three regular missions and two won it stays static text. It is not counted in
        // done, so it never helps to unlock the next day.
        if (done < n) {
            f.kind = MFK_STATIC;
            f.font = 2;
        }
        s.fields[static_cast<size_t>(count)] = f;
        SetBriefingFieldText(count, d->titles[static_cast<size_t>(n)] ? d->titles[static_cast<size_t>(n)] : "");
        ++count;
    }
    s.fieldCount = count;
    s.previousAllowed = day != 0;
    // The next day needs enough regular wins, not all of them: with unlockCount 3, three wins out
    // of five are enough. The campaign's last day has no next.
    s.nextAllowed = day < c.dayCount - 1 && d && done >= d->unlockCount;
    // The shown day's label gets font 4 and the others font 3. This works on the labels
    // BuildDayBar made; with no bar the loop does nothing.
    for (size_t i = 0; i < s.dayBar.labels.size(); ++i)
        s.dayBar.labels[i]->SetFont(hub ? hub->GetFont(static_cast<int32_t>(i) == day ? 4 : 3) : nullptr);
}

void BuildDayBar(EOM_Data* hub)
{
    BriefingState& s = Briefing();
    // Releases an earlier bar first, so building twice does not leak its sprites and patterns.
    FreeDayBar(hub);
    DayBar& bar = s.dayBar;
    const Campaign& c = *s.campaign;
    VSS_System* sprites = hub ? hub->sprites : nullptr;

    bar.bar = MakeListRow(kDayBarWidth, kDayBarHeight);
    SprPattern_ buttons;
    buttons.Load("M_DayBarButtons");
    buttons.GetSize(&bar.buttonWidth, &bar.buttonHeight);
    const int32_t w = bar.buttonWidth, h = bar.buttonHeight;

    struct Cell {
        int32_t width = 0, height = 0, labelOffset = 0;
        std::vector<uint8_t> pixels;
    };
    const int32_t days = std::clamp(c.dayCount, 0, kCampaignMaxDays);
    std::vector<Cell> cells(static_cast<size_t>(days));
    // Two passes are needed. This one draws the cells into their own buffers and adds up their
    // widths; the bar can be centred, and the cells copied into it, once the total is known.
    int32_t total = 0;
    for (int32_t d = 0; d < days; ++d) {
        auto* label = new TextPattern;
        label->Init(hub ? hub->GetFont(3) : nullptr);
        char text[96];
        std::snprintf(text, sizeof text, "%s %i", TextString(97), static_cast<int>(d + 1));
        label->SetText(text);
        int32_t lw = 0, lh = 0;
        label->GetSize(&lw, &lh);
        const int32_t count = c.days[static_cast<size_t>(d)].MissionCount();
        Cell& cell = cells[static_cast<size_t>(d)];
        // The cell is as wide as the wider of its label and its row of buttons, and the narrower
        // one is centred. With buttons 12 wide and a label of 50, three missions give a cell of 50
        // with the buttons starting at 7; six give 72 with a label offset of 11.
        cell.width = std::max(lw, w * count);
        cell.height = lh + h;
        cell.pixels.assign(static_cast<size_t>(std::max(cell.width, 0)) * static_cast<size_t>(std::max(cell.height, 0)), 0);
        const int32_t first = (cell.width - w * count) / 2;
        for (int32_t m = 0; m < count && w > 0 && h > 0; ++m) {
            // Frame 2 marks a mission not yet open, 1 a won one and 0 one that is open but not
            // won. The frames are fixed when the bar is built.
            const int32_t frame = !IsMissionOpen(c, d, m) ? 2 : MissionDone(c, d, m) ? 1 : 0;
            buttons.SetFrame(frame, 0);
            buttons.Draw({0, 0, w, h},
                         cell.pixels.data() + static_cast<size_t>(lh) * static_cast<size_t>(cell.width) +
                             static_cast<size_t>(first + m * w),
                         cell.width);
        }
        cell.labelOffset = (cell.width - lw) / 2;
        auto* sprite = new Sprite(label, 0, 4);
        sprite->SetPosition(cell.labelOffset, 0, 0);
        if (sprites) sprites->AddSprite(kDayBarPriority + 1 + d, sprite);
        bar.labels.push_back(label);
        bar.labelSprites.push_back(sprite);
        bar.cellWidths.push_back(cell.width);
        total += cell.width;
    }
    if (days > 1) total += kDayCellGap * (days - 1);

    // Five cells of 80 with four gaps of 10 make 440, so the first starts at 100 and the second at
    // 190. When the total is above 640 x starts negative, and the copy below drops the columns
    // outside the bar.
    int32_t x = (kDayBarWidth - total) / 2;
    for (int32_t d = 0; d < days; ++d) {
        Cell& cell = cells[static_cast<size_t>(d)];
        bar.labelSprites[static_cast<size_t>(d)]->SetPosition(x, kDayBarTop, 1);
        // Opaque copy, clipped to the bar.
        const int32_t left = std::max(0, x), right = std::min(kDayBarWidth, x + cell.width);
        const int32_t rows = std::min(kDayBarHeight, cell.height);
        for (int32_t row = 0; row < rows && right > left; ++row)
            std::memcpy(bar.bar->pixels + static_cast<size_t>(row) * kDayBarWidth + static_cast<size_t>(left),
                        cell.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(cell.width) +
                            static_cast<size_t>(left - x),
                        static_cast<size_t>(right - left));
        // Widened by 5 on both sides, half the gap, so neighbouring areas meet without
        // overlapping: a cell at 100 of width 80 covers 95 up to 185, and the next begins at 185.
        bar.hits.push_back({x - 5, kDayBarTop, cell.width + 10, 40});
        x += cell.width + kDayCellGap;
    }
    bar.barSprite = new Sprite(bar.bar, 0, 4);
    bar.barSprite->SetPosition(0, kDayBarTop, 0);
    if (sprites) sprites->AddSprite(kDayBarPriority, bar.barSprite);

    // The front-end context gets copies of the sprite pointers but does not own them; FreeDayBar
    // clears them.
    FrontendContext& fe = CurrentFrontend();
    fe.briefingDayLabels = bar.labelSprites;
    fe.briefingDayBar = bar.barSprite;
}

// The order matters: first the context's copies are dropped, then the sprites go, then the
// patterns they show. Resetting the bar at the end lets this run again, or on a bar never built,
// as happens on entry to BuildDayBar.
void FreeDayBar(EOM_Data* hub)
{
    BriefingState& s = Briefing();
    DayBar& bar = s.dayBar;
    FrontendContext& fe = CurrentFrontend();
    fe.briefingDayLabels.clear();
    fe.briefingDayBar = nullptr;
    for (Sprite*& sprite : bar.labelSprites) LetGo(hub, sprite);
    LetGo(hub, bar.barSprite);
    for (TextPattern* label : bar.labels) delete label;
    FreeListRow(bar.bar);
    bar = DayBar{};
}

int32_t RunBriefingMenu(int32_t* tagOut, int32_t* commandOut, Menu* menu, EOM_Data* hub, int dayBar)
{
    BriefingState& s = Briefing();
    // Menus can nest, so the outer one is remembered and put back at the end.
    Menu* outer = s.menu;
    s.menu = menu;
    ++s.menuRuns;
    // Input left over from the previous screen is thrown away so that it cannot answer this menu.
    FlushInput();
    if (s.fadeInPending) {
        // The menu is drawn before the fade so that there is a picture to bring in. Clearing the
        // flag keeps later menus from fading again unless someone sets it.
        if (hub) hub->Draw();
        Fade(hub, kBriefingFadeSteps, 1);
        s.fadeInPending = false;
    }
    int32_t answer = 0;
    for (;;) {
        if (hub) hub->Draw();
        bool busy = false;
        if (HasKeyStroke()) {
            busy = true;
            const int32_t key = WaitKeyStroke();
            // With a day bar the arrows belong to the days, and one that is not allowed is
            // swallowed rather than passed to the menu. A day change leaves the loop before
            // GetResult, so the caller's tag and command keep their starting values.
            if (dayBar && key == kKeyLeft) {
                if (s.previousAllowed) {
                    answer = 1;
                    break;
                }
            } else if (dayBar && key == kKeyRight) {
                if (s.nextAllowed) {
                    answer = 2;
                    break;
                }
            } else if (key == kKeyF1) {
                ShowHelpScreen();
            } else {
                menu->HandleKey(key);
            }
        } else {
            FetchKeyStrokes();
        }
        if (HasCommandEvent()) {
            busy = true;
            MouseState mouse{};
            const int32_t event = WaitCommandEvent(&mouse);
            if (event == kEventCursorMoved) {
                if (hub && hub->cursorSprite) hub->cursorSprite->SetPosition(mouse.x, mouse.y, 0);
            } else if (event == kEventLeftButton) {
                int32_t day = -1;
                if (dayBar && s.campaign)
                    for (size_t d = 0; d < s.dayBar.hits.size(); ++d) {
                        const RectXYWH& r = s.dayBar.hits[d];
                        // The right and bottom edges are excluded, so a click where two areas meet
                        // belongs to one day. A day whose first mission is closed is not taken,
                        // and the click goes on to the menu.
                        if (mouse.x >= r.x && mouse.x < r.x + r.w && mouse.y >= r.y && mouse.y < r.y + r.h &&
                            IsMissionOpen(*s.campaign, static_cast<int32_t>(d), 0)) {
                            day = static_cast<int32_t>(d);
                            break;
                        }
                    }
                if (day >= 0) {
                    // The offset keeps day numbers apart from the answers 0, 1 and 2: day 0
                    // answers 0x100.
                    answer = 0x100 + day;
                    break;
                }
                menu->HandleClick(mouse.x, mouse.y);
            } else if (event == kEventRightButton) {
                menu->HandleKey(kKeyEsc);
            }
        } else {
            FetchCommandEvents();
        }
        menu->Tick();
        if (menu->GetResult(tagOut, commandOut)) break;
        // Waits when the pass found no input, so queued keys and clicks are worked off without
        // delay.
        if (!busy) IdleWait();
    }
    s.menu = outer;
    return answer;
}

// Inside a day it steps back one mission without asking whether that is open. Across days it tries
// the last mission, then the one before it: from day 2, mission 0, with four missions on day 1, it
// gives 0x103, or 0x102 when mission 3 is closed.
int32_t PreviousOpenMission(const Campaign& c, int32_t day, int32_t mission)
{
    if (day <= 0 && mission <= 0) return -1;
    if (mission > 0) return (day << 8) | (mission - 1);
    const CampaignDay* d = DayOf(c, day - 1);
    if (!d) return -1;
    const int32_t last = d->MissionCount() - 1;
    // An earlier day without missions has nothing to go back to.
    if (last < 0) return -1;
    if (IsMissionOpen(c, day - 1, last)) return ((day - 1) << 8) | last;
    if (last == 0) return -1;
    return ((day - 1) << 8) | (last - 1);
}

// Walks forward until it meets an open mission, passing closed ones and empty days, and gives -1
// past the last day. From day 0's last mission, with day 1 empty, m becomes -1, the next turn
// moves on to day 2, and the result is 0x200 if that mission is open.
int32_t NextOpenMission(const Campaign& c, int32_t day, int32_t mission)
{
    int32_t d = day, m = mission;
    for (;;) {
        const CampaignDay* cd = DayOf(c, d);
        if (!cd) return -1;
        if (m + 1 < cd->MissionCount()) {
            ++m;
        } else {
            ++d;
            m = 0;
            const CampaignDay* next = DayOf(c, d);
            if (!next) return -1;
            if (next->MissionCount() == 0) {
                m = -1;
                continue;
            }
        }
        if (IsMissionOpen(c, d, m)) return (d << 8) | m;
    }
}

int32_t RunBriefingRoom(EOM_Data* hub, CSprite* background, int32_t campaign, MissionParams* params)
{
    BriefingState& s = Briefing();
    FrontendContext& fe = CurrentFrontend();
    // Remembers whether this call opened the shared archive, so that one already open for somebody
    // else is left open on the way out.
    const bool openedArchive = OpenSharedBriefingArchive();
    GameGeometry().screenWidth = 640;
    GameGeometry().screenHeight = 480;

    const Campaign* c = FindCampaign(campaign);
    if (!c) {
        if (openedArchive) CloseSharedBriefingArchive();
        return -1;
    }
    s.campaign = c;
    fe.briefingCampaign = c;
    CampaignProgress& progress = ProgressOf(*c);
    int32_t day = progress.currentDay;
    // A stored day past the campaign's last shows the first.
    if (day < 0 || day >= c->dayCount) day = 0;
    s.fadeInPending = true;

    BuildDayBar(hub);
    auto topGun = std::make_unique<TopGunTable>();
    LoadTopGunTable(c->id, *topGun);
    BuildMissionMenu(day, hub);
    // Missions start at field 2, after the title and the war update, so mission 0 is field 2.
    // After a change of day the selection goes to field 1, the war update.
    int32_t initial = progress.currentMission + 2;

    int32_t result = -1;
    for (bool leaving = false; !leaving;) {
        int32_t tag = 0;
        int32_t command = -1;
        MenuHeader header = BriefingMenuHeader(hub, initial);
        int32_t answer = 0;
        {
            Menu menu(s.fieldCount, s.fields.data(), &header);
            answer = RunBriefingMenu(&tag, &command, &menu, hub, 1);
            menu.Close();
        }
        initial = header.selection;
        if (answer == 1) command = kCommandPreviousDay;
        if (answer == 2) command = kCommandNextDay;
        if (answer >= 0x100) {
            BuildMissionMenu(answer - 0x100, hub);
            initial = 1;
            continue;
        }
        if (command == kCommandPreviousDay || command == kCommandNextDay) {
            BuildMissionMenu(s.day + (command == kCommandNextDay ? 1 : -1), hub);
            initial = 1;
            continue;
        }
        if (command == kCommandWarUpdate) {
            s.fadeInPending = true;
            Fade(hub, kBriefingFadeSteps, 0);
            CurrentBriefingServices().playMovie(0, s.day, 0, hub);
            Fade(hub, kBriefingFadeSteps, 0);
            continue;
        }
        // A command below 1, including the untouched -1, leaves the room. In this menu 10 is
        // simply the tenth mission, not the back command of the difficulty menu.
        if (command < 1) break;
        if (command > 99) continue;

        int32_t d = s.day;
        int32_t m = command - 1;
        Fade(hub, kBriefingFadeSteps, 0);
        // Previous and next stay in this loop and move d and m; when the search finds nothing the
        // same page opens again. The menu table is rebuilt when the day changes, so that leaving
        // the journal returns to the day last viewed.
        for (bool fromMenu = true;;) {
            const int32_t action = RunJournalPage(*c, *topGun, d, m, fromMenu, hub);
            fromMenu = false;
            if (action == kJournalPrevious || action == kJournalNext) {
                const int32_t found =
                    action == kJournalPrevious ? PreviousOpenMission(*c, d, m) : NextOpenMission(*c, d, m);
                if (found >= 0) {
                    d = found >> 8;
                    m = found & 0xFF;
                    if (d != s.day) BuildMissionMenu(d, hub);
                }
                continue;
            }
            if (action == kJournalPlay) {
                const int32_t played = Play(hub, background, d, m, params);
                // The difficulty menu took the table: the day's menu again.
                BuildMissionMenu(s.day, hub);
                if (played >= 0) {
                    result = played;
                    leaving = true;
                }
                break;
            }
            Fade(hub, kJournalBackFadeSteps, 0);
            s.fadeInPending = true;
            break;
        }
        // Returns the selection to the mission last viewed, which may differ from the one first
        // clicked.
        initial = m + 2;
    }

    topGun.reset();
    FreeDayBar(hub);
    if (openedArchive) CloseSharedBriefingArchive();
    fe.briefingCampaign = nullptr;
    s.campaign = nullptr;
    // The pilot is marked for saving when a mission was chosen, not when the player just leaves.
    if (result != -1) MarkPilotDirty();
    return result;
}
