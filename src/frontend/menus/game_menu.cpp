/*
 * Builds the in-game menu from tables of field records and carries its changes into the pilot's
 * options, the mission and the sound system. InitGameMenu fills the tables once for the mission's
 * mode and the screen resolution; OpenGameMenu puts the current settings into them and creates the
 * Menu, which StepGameMenu then ticks and asks for a result. The Menu calls back to get a
 * sub-page, to leave a page and to report a changed value. It works on pointers into
 * GameMenuState, so that state must stay in place while a menu is open.
 */
#include "frontend/menus/game_menu.h"

#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "frontend/frontend_context.h"
#include "frontend/menus/menu.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/text_table.h"
#include "world/core/mission_world.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <memory>

namespace {

constexpr int32_t kCdDeviceOpen = -2;
// An audio disc holds at most 99 tracks; the music choice lists every one.
constexpr int kMaxTracks = 99;

constexpr uint32_t kOptionBit3 = 0x8, kOptionBit5 = 0x20, kOptionBit6 = 0x40;

// StepGameMenu compares the menu's result code with these ids. On the confirmation pages 1 and 3
// confirm and 2 is the other button, so 2 means the second choice on the main page alone.
enum MainId : int32_t {
    kIdEnd = 1,
    kIdSecond = 2,
    kIdConfirmSecond = 3,
    kIdOptions = 4,
    kIdEffects = 402,
    kIdMusicVolume = 403,
    kIdViewSize = 404,
    kIdOption405 = 405,
    kIdLifeBars = 406,
    kIdOnlineHelp = 407,
    kIdBit3 = 408,
    kIdMusic = 409,
    kIdBit5 = 410,
    kIdBit6 = 411,
};

struct GameMenuState {
    std::unique_ptr<Menu> menu;
    Font font;
    bool fontLoaded = false;
    int32_t timerSlot = -1;
    std::atomic<int32_t> tick{0};
    int32_t mainCount = 0;
    int32_t closeAll = 0;
    std::array<MenuFieldRec, 9> main{};
    std::array<MenuFieldRec, 2> sub1{};
    std::array<MenuFieldRec, 2> sub2{};
    std::array<MenuFieldRec, 6> options{};
    MenuHeader header;

    const char* lifeValues[2] = {};
    const char* bit3Values[2] = {};
    const char* helpValues[2] = {};
    const char* onOffValues[2] = {};
    // Entry 0 stops the music and entry n is track n, hence one entry more than there are tracks.
    // The numbered entries point into trackTexts, which must live as long.
    const char* musicValues[kMaxTracks + 1] = {};
    char trackTexts[kMaxTracks][12] = {};
};

GameMenuState& State() { return CurrentEngine().Get<GameMenuState>(); }

char* Text(int n) { return const_cast<char*>(TextString(n)); }

// A centred shadow field in font 0, one gap below the previous one.
MenuFieldRec Field(int32_t kind, int32_t id, int32_t hotKey, int text, int32_t param)
{
    MenuFieldRec r;
    r.kind = kind;
    r.id = id;
    r.hotKey = hotKey;
    r.alignment = 0x01;
    r.placement = 0x23;
    r.itemKind = MIK_SHADOW;
    r.text = text < 0 ? const_cast<char*>(" ") : Text(text);
    r.param = param;
    return r;
}

// The metrics of the resolution into every record of a table; the first
// record lies at y0.
template <size_t N>
void Lay(std::array<MenuFieldRec, N>& table, bool highRes, int32_t y0)
{
    for (MenuFieldRec& r : table) {
        r.x = highRes ? 320 : 160;
        r.y = 6;
        r.shadowDx = highRes ? 8 : 4;
        r.shadowDy = highRes ? 6 : 3;
        r.marginX = highRes ? 500 : 240;
    }
    // The first record gets a start row and its own placement; the others keep 0x23 from Field,
    // with which y is the gap of 6 to the record above.
    table[0].y = y0;
    table[0].placement = 0x33;
}

void Play(const char* name, int32_t volume)
{
    if (SoundSystem* s = FrontendSound()) s->PlaySample(name, nullptr, volume);
}

void ToggleOption(uint32_t mask)
{
    CurrentPilot().options.optionFlags ^= mask;
    MarkPilotDirty();
}

// The options page's values from the pilot and the CD; answers its count.
int32_t RefreshOptionsPage(GameMenuState& s)
{
    // The indices follow the order in which InitGameMenu fills the options table; p[0] is the
    // blank heading.
    const PilotOptions& o = CurrentPilot().options;
    auto& p = s.options;
    p[1].value = o.effectsVolume;
    p[2].value = o.musicVolume;
    p[3].value = (o.optionFlags & kOptionBit5) ? 1 : 0;
    p[4].value = (o.optionFlags & kOptionBit6) ? 1 : 0;
    SoundSystem* sound = FrontendSound();
    s.musicValues[0] = TextString(199);
    if (sound && sound->GetCdState() == kCdDeviceOpen) {
        const int32_t n = std::clamp(sound->GetCdTrackCount(), 0, kMaxTracks);
        for (int32_t i = 0; i < n; ++i) {
            std::snprintf(s.trackTexts[i], sizeof s.trackTexts[i], "%i", static_cast<int>(i + 1));
            s.musicValues[i + 1] = s.trackTexts[i];
        }
        // With 12 tracks there are 13 choices. Tracks count from 0 and entries from 1, so track 4
        // selects entry 5, labelled "5", and a track of -1 falls on entry 0.
        p[5].param = n + 1;
        p[5].value = std::clamp(sound->GetCdTrack() + 1, 0, n);
        return 6;
    }
    // The music field is the last record, so the count of 5 leaves it off the page.
    p[5].param = 1;
    p[5].value = 0;
    return 5;
}

} // namespace

void GameMenuTimerTick(int32_t) { State().tick.store(1); }

Menu* OpenedGameMenu() { return State().menu.get(); }
int32_t GameMenuMainCount() { return State().mainCount; }

void InitGameMenu(int32_t mode)
{
    GameMenuState& s = State();
    const bool highRes = CurrentPilot().options.resolution == 1;
    FrontendContext& fe = CurrentFrontend();
    fe.menuHighlightLevel = 128;
    fe.menuHighlightColour = 239;
    // A menu still open refers to the font and header that are set up anew below, so it goes
    // first.
    s.menu.reset();
    s.font.Load(highRes ? "MenuFont.HR" : "MenuFont");
    s.fontLoaded = true;
    s.tick.store(0);
    if (s.timerSlot < 0) s.timerSlot = AddTimerSlot(GameMenuTimerTick, 12);

    MenuHeader& h = s.header;
    h = MenuHeader{};
    h.tag = 0;
    h.selection = 0;
    h.sprites = SetupState().screenLayer.get();
    h.sound = FrontendSound();
    h.priority = 0x88000;
    h.fonts[0] = &s.font;
    h.fonts[1] = &SetupState().labelFont;
    h.tickFlag = &s.tick;
    h.refreshPeriod = 0;
    h.openCallback = OnGameMenuOpen;
    h.leaveCallback = OnGameMenuLeave;
    h.notifyCallback = OnOptionsCommand;

    s.lifeValues[0] = TextString(192);
    s.lifeValues[1] = TextString(193);
    s.bit3Values[0] = TextString(196);
    s.bit3Values[1] = TextString(197);
    s.helpValues[0] = TextString(147);
    s.helpValues[1] = TextString(148);
    // The same two texts as in lifeValues but in the opposite order: index 1, a set bit, shows
    // text 192 here, while index 1 of the life bars shows 193.
    s.onOffValues[0] = TextString(193);
    s.onOffValues[1] = TextString(192);

    // Hot keys are keyboard scan codes, so they name key positions and not characters: 0x12 is the
    // E key.
    constexpr int32_t kE = 0x12, kR = 0x13, kS = 0x1F, kL = 0x26, kT = 0x14, kD = 0x20, kO = 0x18, kF = 0x21,
                      kM = 0x32, kA = 0x1E;
    int n = 0;
    s.main = {};
    s.main[n++] = Field(MFK_STATIC, -1, -1, -1, 0);
    const int endText = mode == kGameMenuHubMission ? 180 : (mode == kGameMenuFilm ? 185 : 186);
    s.main[n++] = Field(MFK_BUTTON, kIdEnd, mode == kGameMenuHubMission ? kE : kS, endText, MA_SUBMENU);
    if (mode == kGameMenuHubMission) s.main[n++] = Field(MFK_BUTTON, kIdSecond, kR, 194, MA_SUBMENU);
    // n advances in the second of the two lines, so that both fill the same record.
    s.main[n] = Field(MFK_CHOICE, kIdLifeBars, kL, 181, 2);
    s.main[n++].values = s.lifeValues;
    s.main[n] = Field(MFK_CHOICE, kIdBit3, kT, 195, 2);
    s.main[n++].values = s.bit3Values;
    s.main[n] = Field(MFK_CHOICE, kIdOnlineHelp, kT, 144, 2);
    s.main[n++].values = s.helpValues;
    s.main[n++] = Field(MFK_BAR, kIdViewSize, kS, 182, 14);
    s.main[n++] = Field(MFK_BAR, kIdOption405, kD, 183, 6);
    s.main[n++] = Field(MFK_BUTTON, kIdOptions, kO, 184, MA_SUBMENU);
    s.mainCount = n;

    s.sub1 = {Field(MFK_BUTTON, 1, kR, 190, MA_COMMAND), Field(MFK_BUTTON, 2, kE, 191, MA_COMMAND)};
    s.sub2 = {Field(MFK_BUTTON, 3, kR, 194, MA_COMMAND), Field(MFK_BUTTON, 2, kE, 191, MA_COMMAND)};
    s.options = {Field(MFK_STATIC, -1, -1, -1, 0),          Field(MFK_BAR, kIdEffects, kF, 188, 15),
                 Field(MFK_BAR, kIdMusicVolume, kM, 189, 15), Field(MFK_CHOICE, kIdBit5, kS, 179, 2),
                 Field(MFK_CHOICE, kIdBit6, kT, 178, 2),    Field(MFK_CHOICE, kIdMusic, kA, 198, 1)};
    s.options[3].values = s.onOffValues;
    s.options[4].values = s.onOffValues;
    s.options[5].values = s.musicValues;
    s.musicValues[0] = TextString(199);

    const int32_t y0 = highRes ? 40 : 30;
    const int32_t lineH = s.font.TextHeight("1");
    Lay(s.main, highRes, y0);
    // With a line height of 10 in the low resolution the main page starts at row 30, the
    // confirmations at 62 and the options at 46, so a sub-page lies one or two lines lower.
    Lay(s.sub1, highRes, y0 + 2 * (lineH + 6));
    Lay(s.sub2, highRes, y0 + 2 * (lineH + 6));
    Lay(s.options, highRes, y0 + lineH + 6);
}

void ShutdownGameMenu()
{
    GameMenuState& s = State();
    // The menu uses the font, so it is closed before the font is released.
    CloseGameMenu();
    if (s.fontLoaded) s.font.Release();
    s.fontLoaded = false;
    if (s.timerSlot >= 0) FreeTimerSlot(s.timerSlot);
    s.timerSlot = -1;
}

void OpenGameMenu(int32_t closeAll)
{
    GameMenuState& s = State();
    if (s.menu) return;
    const PilotOptions& o = CurrentPilot().options;
    // Records are found by id because their indices shift by one when the hub mission's second
    // button is present.
    for (int32_t i = 0; i < s.mainCount; ++i) {
        MenuFieldRec& r = s.main[static_cast<size_t>(i)];
        switch (r.id) {
        // The bar runs against the level: level 0 shows 13 and level 12 shows 1. OnOptionsCommand
        // turns it back the same way, so a bar left empty reopens at 1.
        case kIdViewSize: r.value = 13 - o.viewSizeLevel; break;
        case kIdOption405: r.value = o.option405; break;
        case kIdOnlineHelp: r.value = (o.optionFlags & kPilotHelpOff) ? 1 : 0; break;
        case kIdBit3: r.value = (o.optionFlags & kOptionBit3) ? 1 : 0; break;
        case kIdLifeBars: r.value = CurrentMission().lifeBars; break;
        default: break;
        }
    }
    s.closeAll = closeAll;
    s.header.originX = GameGeometry().viewOriginX;
    s.header.originY = GameGeometry().viewOriginY;
    s.menu = std::make_unique<Menu>(s.mainCount, s.main.data(), &s.header);
    PlaceGameMenu();
}

void CloseGameMenu()
{
    GameMenuState& s = State();
    if (!s.menu) return;
    s.menu->Close();
    s.menu.reset();
}

void GameMenuKey(int32_t key)
{
    if (Menu* m = State().menu.get()) m->HandleKey(key);
}

int32_t StepGameMenu(int32_t* outCode)
{
    Menu* m = State().menu.get();
    if (!m) return 0;
    // The menu stays open after a result; closing it is up to the caller. While there is no
    // result, outCode is left untouched.
    m->Tick();
    int32_t tag = 0;
    int32_t code = 0;
    if (!m->GetResult(&tag, &code)) return 0;
    if (outCode) *outCode = code;
    if (code == kIdEnd) return 2;
    if (code == kIdConfirmSecond) return 6;
    return 1;
}

void PlaceGameMenu()
{
    if (Menu* m = State().menu.get()) m->MoveTo(GameGeometry().viewOriginX, GameGeometry().viewOriginY);
}

int32_t MissionMapOf(int32_t) { return 0; }

int OnGameMenuOpen(int32_t fieldIndex, int32_t, int32_t, MenuFieldRec* records, int32_t* outTag,
                   int32_t* outCount, MenuFieldRec** outRecords, int32_t* outSelection)
{
    GameMenuState& s = State();
    *outSelection = 0;
    // Drops waiting input, so that a key meant for the old page does not act on the new one.
    ResetInputQueues();
    switch (records[fieldIndex].id) {
    case kIdEnd:
        *outTag = 1;
        *outCount = 2;
        *outRecords = s.sub1.data();
        return 1;
    case kIdSecond:
        *outTag = 2;
        *outCount = 2;
        *outRecords = s.sub2.data();
        return 1;
    case kIdOptions:
        *outCount = RefreshOptionsPage(s);
        *outTag = 4;
        *outRecords = s.options.data();
        return 1;
    default: return 0;
    }
}

int OnGameMenuLeave(int32_t fieldIndex, int32_t, int32_t, MenuFieldRec*, int32_t* outCode)
{
    ResetInputQueues();
    // Field -1 means the page was left without choosing a field. The code -2 matches no id, so
    // StepGameMenu answers 1, a plain close.
    if (fieldIndex == -1 && State().closeAll) *outCode = -2;
    return 1;
}

int OnOptionsCommand(int32_t fieldIndex, MenuFieldRec* records, int32_t event, int32_t)
{
    // One callback serves the main page and the options page, which works because the ids of their
    // value fields differ. On a change the record already holds the new value.
    const MenuFieldRec& r = records[fieldIndex];
    if (event == MNE_ACTIVATE) return r.id != 0 ? 1 : 0;
    if (event != MNE_VALUE_CHANGED) return 1;
    PilotOptions& o = CurrentPilot().options;
    SoundSystem* sound = FrontendSound();
    const int32_t v = r.value;
    switch (r.id) {
    case kIdEffects:
        o.effectsVolume = v;
        MarkPilotDirty();
        // The bar's 0 to 14 is spread over 0 to 32767, so 7 gives 16383; multiplying first keeps
        // the integer division from losing the fraction early. The sample is played after the
        // change so that it is heard at the new volume.
        if (sound) sound->SetEffectsVolume(v * 32767 / 14);
        Play("SFX.MenuOn", 32767);
        break;
    case kIdMusicVolume:
        o.musicVolume = v;
        MarkPilotDirty();
        if (sound) sound->SetMusicVolume(static_cast<uint32_t>(v * 255 / 14));
        break;
    case kIdViewSize: {
        // The bar has 14 values, the level runs 0 to 12: the empty bar keeps 12.
        const int32_t level = std::min(13 - v, 12);
        o.viewSizeLevel = level;
        MarkPilotDirty();
        SetViewSizeLevel(level);
        break;
    }
    case kIdOption405:
        o.option405 = v;
        MarkPilotDirty();
        EnableTranslucentDrawing();
        break;
    // These two-value choices flip the setting instead of storing v. That stays right as long as
    // the page starts from the current setting, which OpenGameMenu and RefreshOptionsPage see to.
    case kIdLifeBars: ToggleLifeBars(); break;
    case kIdOnlineHelp: ToggleOnlineHelp(); break;
    case kIdBit3: ToggleOption(kOptionBit3); break;
    case kIdBit5: ToggleOption(kOptionBit5); break;
    case kIdBit6: ToggleOption(kOptionBit6); break;
    case kIdMusic:
        if (sound && sound->GetCdState() == kCdDeviceOpen) {
            if (v > 0) {
                char name[16];
                // The reverse of the entry chosen in RefreshOptionsPage: entry 5 plays "MM04".
                std::snprintf(name, sizeof name, "MM%02i", static_cast<int>(v - 1));
                sound->PlayCdMusic(name, 1);
            } else {
                sound->StopCdMusic();
            }
        }
        break;
    default: break;
    }
    return 1;
}
