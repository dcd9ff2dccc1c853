// The briefing room behind the hub's Briefing door: the missions of one day
// of the current campaign as a menu over a bar of every day, the day's war
// update, the journal page of a chosen mission, its briefing movie and the
// difficulty menu. The intercom and the network set-up share its field
// table, its menu header, its menu loop and its fade flag.
#pragma once

#include "engine/vss/rect.h"
#include "frontend/menus/menu_types.h"
#include "game/campaign.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSprite;
class EOM_Data;
class MapPattern;
class Menu;
class Sprite;
class SprPattern_;
class TextPattern;
struct MissionParams;

inline constexpr int kBriefingFields = 16;
inline constexpr int kBriefingDayMissions = 14;
inline constexpr int32_t kDayBarTop = 450, kDayBarWidth = 640, kDayBarHeight = 30;
inline constexpr int32_t kDayCellGap = 10;
inline constexpr int32_t kDayBarPriority = 0x2000;
inline constexpr int32_t kBriefingFadeSteps = 8;
inline constexpr int32_t kJournalBackFadeSteps = 4;
// Commands of the briefing menu.
inline constexpr int32_t kCommandPreviousDay = 100, kCommandNextDay = 101, kCommandWarUpdate = 102;

// What the room calls outside itself; tests replace them.
struct BriefingServices {
    // (mode 1 briefing / 0 war update, day, mission, hub): 1 accepted.
    std::function<int32_t(int32_t, int32_t, int32_t, EOM_Data*)> playMovie;
    // 1 when the mission's map archives are open (the disc prompt may ask).
    std::function<int(MissionId, EOM_Data*)> openMissionArchives;
    std::function<void()> closeMissionArchives;
    // The leader's set-up of a game of several players.
    std::function<int32_t(EOM_Data*, CSprite*, int32_t, int32_t, MissionParams*)> networkSetup;
};
BriefingServices& CurrentBriefingServices();
BriefingServices DefaultBriefingServices();

// The day bar: the transparent 640 x 30 bar with a cell of mission buttons
// per day, a label sprite per day and each day's hit rectangle.
struct DayBar {
    MapPattern* bar = nullptr;
    Sprite* barSprite = nullptr;
    std::vector<TextPattern*> labels;
    std::vector<Sprite*> labelSprites;
    std::vector<RectXYWH> hits;
    std::vector<int32_t> cellWidths;
    int32_t buttonWidth = 0;
    int32_t buttonHeight = 0;
};

// The room's state, alive while one of the three menus runs.
struct BriefingState {
    bool fadeInPending = false; // `BriefingFadeInPending`
    std::array<MenuFieldRec, kBriefingFields> fields{};
    std::array<std::string, kBriefingFields> texts;
    int32_t fieldCount = 0;
    const Campaign* campaign = nullptr;
    int32_t day = 0;
    bool previousAllowed = false;
    bool nextAllowed = false;
    DayBar dayBar;
    Menu* menu = nullptr; // the menu RunBriefingMenu runs (tests)
    int32_t menuRuns = 0; // RunBriefingMenu calls so far (tests)
};
BriefingState& Briefing();
bool& BriefingFadeInPending();

// (hub, room background, pilot's campaign number, the next run's params):
// (day << 8) | mission, or -1 when the player left.
int32_t RunBriefingRoom(EOM_Data* hub, CSprite* background, int32_t campaign, MissionParams* params);
// Runs a created menu to its end: 0 with its result stored; with dayBar 1
// also 1 (Left), 2 (Right), 0x100 + d (a click on open day d).
int32_t RunBriefingMenu(int32_t* tagOut, int32_t* commandOut, Menu* menu, EOM_Data* hub, int dayBar);
// Fills the field table for the day of the room's campaign, the two day
// permissions and the day labels' fonts. A day of more than 14 missions is
// "Broken campaign data M_Days.<n>!".
void BuildMissionMenu(int32_t day, EOM_Data* hub);
void BuildDayBar(EOM_Data* hub);
void FreeDayBar(EOM_Data* hub);
// The difficulty menu's callback: takes every event.
int LevelMenuNotify(int32_t fieldIndex, MenuFieldRec* records, int32_t event, int32_t tag);

// The header the three menus share: the hub's sprites, sound, fonts 0 to 4
// and clock, the whole screen, the given initial field.
MenuHeader BriefingMenuHeader(EOM_Data* hub, int32_t selection);
// A kind-6 field centred on x 320: absolute (title) or gap below the
// previous field.
MenuFieldRec BriefingField(int32_t kind, int32_t id, int32_t hotKey, int32_t gap, int32_t font, int32_t highlight,
                           bool absolute);
// Sets field i's text (kept in the state).
void SetBriefingFieldText(int32_t i, const std::string& text);

// The campaign-wide searches of the journal's previous and next buttons:
// (day << 8) | mission, or -1 for none.
int32_t PreviousOpenMission(const Campaign& c, int32_t day, int32_t mission);
int32_t NextOpenMission(const Campaign& c, int32_t day, int32_t mission);
// Mission m of the day is done (won).
bool MissionDone(const Campaign& c, int32_t day, int32_t m);
