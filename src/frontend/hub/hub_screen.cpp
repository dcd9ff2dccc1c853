/*
 * Runs the base hub as a loop of choices: RunHub shows the last result, loads the hub and its
 * doors, then turns each choice into a room visit, a mission, a film or an exit. RunHubRoom yields
 * the choice of the picked door, EnterRoom wraps a room's handler in its picture and palette, and
 * BackToHub fetches the next choice once a room is done. BriefingDoor gets the mission parameters
 * through HubScreenState, where RunHub puts a pointer to its caller's object. The door loop, the
 * cursor helpers and the movies share the saved cursor position and tick counter of the frontend
 * context.
 */
#include "frontend/hub/hub_screen.h"

#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "frontend/briefing/briefing_room.h"
#include "frontend/briefing/intercom_room.h"
#include "frontend/briefing/network_setup.h"
#include "frontend/cockpit/online_helper.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/data_room.h"
#include "frontend/hub/film_library.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/hub_doors.h"
#include "frontend/menus/described_movie.h"
#include "frontend/menus/palette_fade.h"
#include "frontend/menus/room_forms.h"
#include "frontend/shows/result_screen.h"
#include "game/campaign.h"
#include "game/command_line.h"
#include "game/data_location.h"
#include "game/frame_exchange.h"
#include "game/frame_packet.h"
#include "game/kept_map_data.h"
#include "game/mission_result.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "world/core/mission_world.h"
#include "world/data/random_numbers.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int32_t kFadeSteps = 8;
constexpr int32_t kBackgroundPriority = 1;
constexpr uint32_t kMusicBuffer = 250000;
constexpr int32_t kDropVolume = 0x4000;
constexpr int32_t kDropStart[2] = {200, 250};
constexpr int32_t kDropRestart[2] = {375, 2000};
constexpr int64_t kNearestDoorLimit = 1048576; // 1024 pixels, squared
constexpr uint32_t kOptionNoTransitions = 0x1;
constexpr uint32_t kOptionPropertyTips = 0x2;
constexpr uint32_t kOptionRandomQuickPlay = 0x10;
constexpr uint32_t kWonBit = 0x10000;

enum : int32_t {
    kCmdMouseMove = 7,
    kCmdSpace = 5,
    kCmdEnter = 6,
    kCmdLeftButton = 8,
    kCmdRightButton = 9,
    kCmdLogin = 0x7FFF,
};
enum : int32_t { kKeyTab = 0x0F, kKeyF1 = 0x3B, kKeyUp = 0x48, kKeyDown = 0x50, kKeyLeft = 0x4B, kKeyRight = 0x4D };
constexpr int32_t kKeyReleased = 0x80;

// Kept in the engine context so that room handlers, whose signature has no place for mission
// parameters, can still reach them. params is borrowed from RunHub's caller and not owned.
struct HubScreenState {
    HubRooms rooms = DefaultHubRooms();
    MissionParams* params = nullptr;
};
HubScreenState& State() { return CurrentEngine().Get<HubScreenState>(); }

// The integer is formatted first and the string second; a format that uses only the integer leaves
// the string unread, which printf allows. Results longer than 95 characters are cut.
std::string Format(const char* format, int32_t a, const char* s = "")
{
    char name[96];
    std::snprintf(name, sizeof name, format, static_cast<int>(a), s);
    return name;
}

// Without a resource file system the answer is false, so callers skip their optional resources.
bool Exists(const std::string& name)
{
    const ResourceFileSystem* fs = GetResourceFileSystem();
    return fs && ResourceExists(*fs, name.c_str());
}

void MoveCursorSprite(EOM_Data* hub)
{
    const MouseCursor c = GetMouseCursor();
    if (hub->cursorSprite) hub->cursorSprite->SetPosition(c.x, c.y, 0);
}

// The saved hub cursor moved: the pointer, the doors and the cursor sprite follow.
void AfterCursorMove(EOM_Data* hub)
{
    const FrontendContext& fe = CurrentFrontend();
    SetMouseCursor(fe.savedHubCursorX, fe.savedHubCursorY);
    UpdateHubDoorHover();
    MoveCursorSprite(hub);
}

// Moves the cursor to the next door in table order, or to the previous one while the modifier is
// held, wrapping at both ends. With no door hovered it goes to the one with the nearest centre,
// and the direction does not count.
void NextDoor(EOM_Data* hub)
{
    const HubDoorTable& t = HubDoors();
    if (t.count == 0) return; // no doors: nothing to go to
    FrontendContext& fe = CurrentFrontend();
    const int32_t direction = GetModifierState(0) != 0 ? -1 : 1;
    const int32_t hovered = GetHoveredHubDoor();
    int32_t target = 0;
    if (hovered >= 0) {
        // Adding the count keeps the left side of % from going negative: with 6 doors, door 0 and
        // direction -1 give (0 - 1 + 6) % 6 = 5.
        target = (hovered + direction + t.count) % t.count;
    } else {
        // Two points on a 640 by 480 screen are at most 800 pixels apart, so door centres on it
        // fall under this limit. If none does, target stays 0. On a tie the lower index wins.
        int64_t best = kNearestDoorLimit;
        for (int32_t i = 0; i < t.count; ++i) {
            const HubDoorRecord& r = t.records[i];
            // Worked out in 64 bits so that the squares below cannot overflow for screen-sized
            // values; squared distances rank the doors just as real distances would.
            const int64_t dx = static_cast<int64_t>(r.hotX) + r.hotWidth / 2 - fe.savedHubCursorX;
            const int64_t dy = static_cast<int64_t>(r.hotY) + r.hotHeight / 2 - fe.savedHubCursorY;
            const int64_t d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                target = i;
            }
        }
    }
    const HubDoorRecord& r = t.records[target];
    // Aiming at the centre puts the cursor on the door for the hover update, so the next call can
    // go on from there.
    fe.savedHubCursorX = static_cast<int32_t>(static_cast<int64_t>(r.hotX) + r.hotWidth / 2);
    fe.savedHubCursorY = static_cast<int32_t>(static_cast<int64_t>(r.hotY) + r.hotHeight / 2);
    AfterCursorMove(hub);
}

// Shows the help screen with the pilot's resolution option and the game geometry set for 640 by
// 480, then restores both. Changes made to these three values while help is up are overwritten on
// return.
void HelpAtHubResolution()
{
    PilotOptions& o = CurrentPilot().options;
    const int32_t resolution = o.resolution;
    ScreenGeometry& g = GameGeometry();
    const int32_t w = g.screenWidth, h = g.screenHeight;
    o.resolution = 1;
    g.screenWidth = 640;
    g.screenHeight = 480;
    ShowHelpScreen();
    o.resolution = resolution;
    g.screenWidth = w;
    g.screenHeight = h;
}

// The hub's music, from eom.rta.
int32_t StartMusic()
{
    // The -1 returned without a sound system is the value StopMusic takes to mean that nothing is
    // playing.
    SoundSystem* sound = FrontendSound();
    if (!sound) return -1;
    PlayParams p;
    p.loop = 1;
    p.loopStart = 0;
    p.loopLength = 0;
    p.panMode = 2;
    p.volume = 0x7FFF;
    p.frequency = -1;
    p.pan = -1;
    p.reserved = -1;
    // The number is fixed at 0, so both hub variants play the same music.
    return sound->PlayStream(Format("EOM%i_Music", 0).c_str(), kMusicBuffer, &p, 1);
}

// Resets the handle even when there is no sound system, so a repeated call does nothing.
void StopMusic(int32_t& music)
{
    if (music != -1)
        if (SoundSystem* sound = FrontendSound()) sound->StopSound(music);
    music = -1;
}

// An out-of-range campaign option falls back to campaign 0, so the reference is to a real array
// element.
CampaignProgress& CurrentProgress()
{
    PilotRecord& p = CurrentPilot();
    const int32_t c = p.options.currentCampaign;
    return p.campaigns[static_cast<size_t>(c >= 0 && c < kCampaignCount ? c : 0)];
}

// The quick-play door's mission. False: the Briefing door instead.
bool QuickPlay(MissionParams& params)
{
    PilotRecord& pilot = CurrentPilot();
    CampaignProgress& progress = CurrentProgress();
    // Quick play needs a lone player with at least one win. A refusal here leaves params and the
    // progress untouched, and RunHub turns the choice into a briefing.
    if (ExchangePlayerCount() > 1 || progress.missionsWon <= 0) return false;
    for (int32_t& s : params.shipChoice) s = -1;
    const int32_t campaign = pilot.options.currentCampaign;
    int32_t ordinal = -1;
    if (pilot.options.optionFlags & kOptionRandomQuickPlay) {
        // Finds the n-th won mission by counting won bits: with wins at indices 0, 2 and 5 and n =
        // 2, seen reaches 2 at k = 2, so ordinal becomes 2.
        const int32_t n = FreeRandom(1, progress.missionsWon);
        int32_t seen = 0;
        for (int32_t k = 0; k < kCampaignMissions; ++k)
            if ((progress.playRecord[static_cast<size_t>(k)] & kWonBit) && ++seen == n) {
                ordinal = k;
                break;
            }
    }
    if (ordinal < 0) {
        // Clear option bit, or fewer won bits than the count says.
        params.missionId = campaign << 16 | progress.currentDay << 8 | progress.currentMission;
        params.difficulty = progress.difficulty;
        return true;
    }
    params.missionId = MissionIdFromIndex(campaign, ordinal);
    // The day is read from bits 8 to 11 of the id and the mission from bits 0 to 3: 0x20104 gives
    // day 1, mission 4.
    progress.currentDay = (params.missionId >> 8) & 0xF;
    progress.currentMission = params.missionId & 0xF;
    const int32_t d = FreeRandom(0, 3);
    params.difficulty = d;
    progress.difficulty = d;
    // Needed on this path because the random pick also becomes the pilot's current day, mission
    // and difficulty. The fallback above only reads them, so it marks nothing.
    MarkPilotDirty();
    return true;
}

// Runs the door loop again and stores its result as RunHub's next choice. EnterRoom puts back the
// palette but not the colour tables, so reloadColours asks for the hub's own tables after a room
// that may have replaced them.
void BackToHub(EOM_Data* hub, bool reloadColours, int32_t* choice)
{
    if (reloadColours) LoadColorTables(hub->alphaName);
    if (hub->cursorSprite) hub->cursorSprite->Hide();
    *choice = RunHubRoom(hub, 1);
}

} // namespace

HubRooms DefaultHubRooms()
{
    HubRooms r;
    // The pilot desk and options functions take just the hub, so lambdas fit them to the
    // RoomHandler signature.
    r.pilotDesk = [](const char*, EOM_Data* hub, CSprite*) { return RunPilotDeskRoom(hub); };
    r.options = [](const char*, EOM_Data* hub, CSprite*) { return RunOptionsRoom(hub); };
    r.dataRoom = DataRoomDoor;
    r.briefingRoom = RunBriefingRoom;
    r.networkSetup = SetUpNetworkMission;
    r.intercomRoom = RunIntercomRoom;
    r.filmRecord = FilmListRecord;
    return r;
}

HubRooms& CurrentHubRooms() { return State().rooms; }

int32_t HubVariantOf(int32_t missionId)
{
    // Neither value reaches the flag lookup. RunHub can pass both: it keeps -2 as the entry
    // mission while rewriting params.missionId to 0.
    if (missionId == -2 || missionId == 0) return 0;
    return static_cast<int32_t>(GetMissionFlags(missionId) & 1);
}

// Returns only for a hovered door or the login event. Each pass draws, applies the elapsed ticks,
// then takes at most one command event and, unless that event used up the pass, at most one key.
// It ends with the palette faded out, so EnterRoom can swap picture and palette unseen.
int32_t RunHubRoom(EOM_Data* hub, int fadeIn)
{
    FrontendContext& fe = CurrentFrontend();
    SoundSystem* sound = FrontendSound();
    HubDoorTable& doors = HubDoors();
    std::string dropName[2];
    int32_t countdown[2];
    bool dropOn[2];
    for (int i = 0; i < 2; ++i) {
        // Variant 0 gives SFX.EOM0_Drop0 and SFX.EOM0_Drop1. A sound missing from the resources is
        // switched off here, so the loop does not try to play it.
        dropName[i] = Format("SFX.EOM%i_Drop", hub->variant) + std::to_string(i);
        countdown[i] = kDropStart[i];
        dropOn[i] = Exists(dropName[i]);
    }

    SetMouseCursor(fe.savedHubCursorX, fe.savedHubCursorY);
    MoveCursorSprite(hub);
    if (hub->cursorSprite) hub->cursorSprite->Show();
    for (int32_t i = 0; i < doors.count; ++i) ShowHubDoor(doors.doors[i]);
    // Ticks counted before the hub came up are dropped, so they do not shorten the first
    // countdowns.
    fe.hubTickCounter.store(0);

    OnlineHelper* tips = hub->toolTips;
    if (tips) {
        if (CurrentPilot().options.optionFlags & kOptionPropertyTips)
            tips->ShowTopic("Tavik's property", 1);
        else
            tips->ShowTopic(Format("EOM%i_ToolTips", hub->variant).c_str(), 1);
    }
    UpdateHubDoorHover();
    // Drawn before the fade so that the fade reveals a finished picture.
    hub->Draw();
    if (fadeIn) RunPaletteFade(kFadeSteps, 1, &fe.hubTickCounter);

    int32_t code = 0;
    for (bool leaving = false; !leaving;) {
        hub->Draw();
        // Reading and clearing in one atomic step means that a tick counted in between is not
        // lost.
        if (const int32_t t = fe.hubTickCounter.exchange(0); t > 0) {
            for (int i = 0; i < 2; ++i) {
                if (!dropOn[i]) continue;
                countdown[i] -= t;
                // The test is strict: the first sound plays once more than 200 ticks have passed,
                // then again after more than 375. The restart value replaces the countdown, so any
                // overshoot is forgotten.
                if (countdown[i] < 0) {
                    if (sound) sound->PlaySample(dropName[i].c_str(), nullptr, kDropVolume);
                    countdown[i] = kDropRestart[i];
                }
            }
            // Doors move one step per pass that saw ticks, however many there were, while the
            // countdowns and the tips take the full number.
            for (int32_t i = 0; i < doors.count; ++i) StepHubDoor(doors.doors[i]);
            if (tips) tips->Update(t);
        }

        bool active = false;
        // Cleared by events that use up the pass, which then restarts with a fresh draw before
        // keys are read.
        bool toKeys = true;
        if (HasCommandEvent()) {
            active = true;
            MouseState m{};
            const int32_t cmd = WaitCommandEvent(&m);
            if (tips) tips->Advance();
            switch (cmd) {
            case kCmdMouseMove:
                // A move that reports an unchanged position is ignored, so it cannot overwrite a
                // cursor position set with the arrow keys, and the keys still get their turn.
                if (m.x != m.prevX || m.y != m.prevY) {
                    fe.savedHubCursorX = m.x;
                    fe.savedHubCursorY = m.y;
                    AfterCursorMove(hub);
                    toKeys = false;
                }
                break;
            case kCmdSpace:
            case kCmdEnter:
            case kCmdLeftButton: {
                // A negative index means no door is hovered; the event is then used up without
                // effect.
                const int32_t door = GetHoveredHubDoor();
                if (door >= 0) {
                    code = doors.records[door].choice;
                    leaving = true;
                }
                toKeys = false;
                break;
            }
            case kCmdRightButton:
                NextDoor(hub);
                toKeys = false;
                break;
            case kCmdLogin:
                code = kChoiceLogin;
                leaving = true;
                toKeys = false;
                break;
            default: break;
            }
        } else {
            FetchCommandEvents();
            // An event that has just arrived counts as activity, so the loop handles it on the
            // next pass instead of idling first.
            active = HasCommandEvent() != 0;
        }
        if (leaving || !toKeys) continue;

        if (HasKeyStroke()) {
            active = true;
            if (tips) tips->Advance();
            const int32_t key = WaitKeyStroke();
            if (!(key & kKeyReleased)) {
                switch (key) {
                case kKeyTab: NextDoor(hub); break;
                case kKeyF1: HelpAtHubResolution(); break;
                case kKeyUp:
                case kKeyDown:
                case kKeyLeft:
                case kKeyRight: {
                    int32_t& x = fe.savedHubCursorX;
                    int32_t& y = fe.savedHubCursorY;
                    // The limit is tested before the step. From y = 7 the cursor goes up to 1,
                    // from 469 down to 475, and from x = 629 right to 635, so a cursor that starts
                    // on the 640 by 480 screen stays on it.
                    if (key == kKeyUp && y > 6) y -= 6;
                    if (key == kKeyDown && y < 470) y += 6;
                    if (key == kKeyLeft && x > 6) x -= 6;
                    if (key == kKeyRight && x < 630) x += 6;
                    AfterCursorMove(hub);
                    break;
                }
                default: break;
                }
            }
        } else {
            FetchKeyStrokes();
            active = active || HasKeyStroke() != 0;
        }
        if (!active) IdleWait();
    }

    for (int32_t i = 0; i < doors.count; ++i) HideHubDoor(doors.doors[i]);
    if (hub->cursorSprite) hub->cursorSprite->Hide();
    RunPaletteFade(kFadeSteps, 0, &fe.hubTickCounter);
    // The tips are closed after the fade, when the palette is already dark, and the Draw that
    // follows brings the screen up to date with everything hidden.
    if (tips) {
        tips->Advance();
        tips->Update(1);
        tips->ShowTopic(nullptr, 0);
    }
    hub->Draw();
    return code;
}

// Sets up a room's background, palette and colour tables, runs its handler, then fades out and
// restores the hub's picture and palette. The caller gets only the low 16 bits of the answer, so a
// negative value never comes back as negative.
int32_t EnterRoom(const char* room, EOM_Data* hub, const RoomHandler& handler)
{
    const std::string name(room);
    auto* pattern = new SprPattern_();
    pattern->Load((name + "_BackPicture").c_str());
    auto* background = new CSprite(pattern, 0, 4);
    background->SetAlignment(0, 0);
    background->MoveTo(0, 0, 0);
    hub->sprites->AddSprite(kBackgroundPriority, background);
    PaletteSystem* pal = GetGamePalette();
    // Both resources are optional: a room without them keeps the palette or colour tables already
    // in use.
    if (Exists(name + "_Palette") && pal) pal->Load((name + "_Palette").c_str());
    if (Exists(name + "_Alpha")) LoadColorTables((name + "_Alpha").c_str());
    if (hub->pictureSprite) hub->pictureSprite->Hide();
    hub->Draw();
    MoveCursorSprite(hub);

    // An empty handler counts as the answer 0, so the room is faded out and left at once.
    const int32_t r = handler ? handler(room, hub, background) : 0;
    if (!(r & kRoomFadedOut)) RunPaletteFade(kFadeSteps, 0, hub->tickCounter);

    if (hub->pictureSprite) hub->pictureSprite->Show();
    MoveCursorSprite(hub);
    // The sprite refers to the pattern, so it has to leave the sprite list before the pattern is
    // deleted.
    hub->sprites->RemoveSprite(background, 1);
    delete pattern;
    hub->Draw();
    if (pal && hub->palette) pal->SetSource(hub->palette.get(), 256);
    return r & 0xFFFF;
}

void PlayHubTransition(int32_t newVariant, int32_t oldVariant, int fromMission)
{
    newVariant &= 1;
    oldVariant &= 1;
    // Returns before a timer slot is taken, so there is nothing to give back.
    if (CurrentPilot().options.optionFlags & kOptionNoTransitions) return;
    FrontendContext& fe = CurrentFrontend();
    // HubTick runs from this slot while the movies play. A result of -1 means no slot was had, and
    // then none is freed at the end.
    const int32_t slot = AddTimerSlot(HubTick, 4);
    const bool fast = Options().fourSpeed;
    const char* suffix = fast ? ".HR" : "";
    PaletteSystem* pal = GetGamePalette();
    // Loads the palette named after the movie before starting it, so the pictures appear in their
    // own colours.
    auto play = [&](const std::string& movie, int32_t fadeIn) {
        if (pal) pal->Load((movie + ".Pal").c_str());
        return PlayDescribedMovie(movie.c_str(), &fe.hubTickCounter, 2, fast ? 1 : 0, fadeIn);
    };
    if (fromMission) {
        play(Format("EOM%i_FromMission%s", newVariant, suffix), -1);
    } else {
        // Old 1 and new 1 play EOM1_ToMission; old 1 and new 0 play EOM1_FromBase alone; old 0 and
        // new 1 play EOM0_ToMission and then, if that returned 1, EOM1_ToMission.
        const bool same = oldVariant == newVariant || oldVariant == 0;
        const std::string first = Format(same ? "EOM%i_ToMission%s" : "EOM%i_FromBase%s", oldVariant, suffix);
        const int32_t ended = play(first, 1);
        if (ended == 1 && oldVariant != newVariant && newVariant != 0) {
            RunPaletteFade(4, 0, &fe.hubTickCounter);
            play(Format("EOM%i_ToMission%s", newVariant, suffix), 1);
        }
    }
    if (slot != -1) FreeTimerSlot(slot);
}

int32_t BriefingDoor(const char*, EOM_Data* hub, CSprite* background)
{
    HubScreenState& s = State();
    MissionParams* params = s.params;
    // Ship choices are reset to -1 first, so none carries over from an earlier mission.
    if (params)
        for (int32_t& spot : params->shipChoice) spot = -1;
    int32_t r;
    if (ExchangeLocalPlayer() == ExchangeLeader())
        r = s.rooms.briefingRoom(hub, background, CurrentPilot().options.currentCampaign, params);
    else
        r = s.rooms.networkSetup(hub, background, -1, -1, params);
    // A plain -1 has bit 16 set, which EnterRoom would take as already faded out. 0xFFFF has that
    // bit clear, so the fade runs, and it is the exact value RunHub tests for.
    return r < 0 ? 0xFFFF : r;
}

// The intercom room gives no answer; the 0 returned here leaves the fade-out to EnterRoom.
int32_t IntercomDoor(const char*, EOM_Data* hub, CSprite* background)
{
    State().rooms.intercomRoom(hub, background);
    return 0;
}

int32_t CreditsDoor(const char*, EOM_Data* hub, CSprite*)
{
    const MouseCursor saved = GetMouseCursor();
    if (hub->cursorSprite) hub->cursorSprite->Hide();
    hub->Draw();
    RunPaletteFade(kFadeSteps, 1, hub->tickCounter);
    // Keeps the click that opened the door from closing the credits at once. The flush after the
    // loop likewise keeps the closing input away from the hub's door loop.
    FlushInput();
    for (;;) {
        bool active = false;
        if (HasKeyStroke()) {
            active = true;
            const int32_t key = WaitKeyStroke();
            if (!(key & kKeyReleased)) {
                if (key != kKeyF1) break;
                ShowHelpScreen();
            }
        } else {
            FetchKeyStrokes();
        }
        if (HasCommandEvent()) {
            active = true;
            MouseState m{};
            if (WaitCommandEvent(&m) != kCmdMouseMove) break;
        } else {
            FetchCommandEvents();
        }
        if (!active) IdleWait();
    }
    FlushInput();
    if (hub->cursorSprite) hub->cursorSprite->Show();
    SetMouseCursor(saved.x, saved.y);
    return 0;
}

int32_t RunHub(MissionParams& params, MissionResult& result, GameSetup& setup, KeptMapData& kept, int32_t resultCode)
{
    HubScreenState& s = State();
    ResourceFileSystem& fs = *GetResourceFileSystem();
    const std::string eomPath = ArchivePath(GameArchive::Eom);
    // The archive has to be open while the hub uses its contents, and each return below closes the
    // handle.
    int32_t eom = OpenArchive(fs, eomPath.c_str());
    // A restart goes straight back to the mission, with params, screen geometry and hub state left
    // as they were.
    if (resultCode == kMissionRestart) {
        CloseArchive(fs, eom);
        return kHubPlayMission;
    }

    s.params = &params;
    FrontendContext& fe = CurrentFrontend();
    fe.menuHighlightColour = 223;
    fe.menuHighlightLevel = 128;
    GameGeometry().screenWidth = 640;
    GameGeometry().screenHeight = 480;
    RoomFadeInPending() = false;
    // Taken before -2 is rewritten to 0 and before a room picks another mission, because the
    // closing transition compares the old variant with the new one.
    const int32_t entryMission = params.missionId;

    // Mode 0 starts at the doors, 1 in the options room and 2 in the data room. Bit 0x8000 is
    // tested last, so it wins over a mission id of -2, and it is then masked off to leave the
    // plain result code.
    int32_t mode = 0;
    if (params.missionId == -2) {
        mode = 1;
        params.missionId = 0;
    }
    if (resultCode & 0x8000) mode = 2;
    fe.hubEntryMode = mode;
    const int32_t code = resultCode & 0x7FFF;

    auto hub = std::make_unique<EOM_Data>();
    if (code == kMissionWon) ShowMissionWon(params, result);
    // Outside mode 2 a failed mission is played again directly. This happens before the hub and
    // its doors are loaded, so neither needs unloading.
    if (code == kMissionFailed && mode != 2) {
        ShowMissionFailed(params, result);
        if (SoundSystem* sound = FrontendSound()) sound->StopAllSounds();
        hub.reset();
        CloseArchive(fs, eom);
        return kHubPlayMission;
    }
    if (code > 0 && code != kMissionFailed && mode == 0) PlayHubTransition(HubVariantOf(params.missionId), 0, 1);

    hub->Load(HubVariantOf(params.missionId));
    if (PaletteSystem* pal = GetGamePalette()) pal->SetSource(hub->palette.get(), 256);
    FreeKeptMapData(kept);
    LoadHubDoors(hub.get());
    int32_t music = code == kMissionFailed ? -1 : StartMusic();
    // After a failed mission the hub stays silent; this flag keeps it so when the briefing case
    // reopens the archive.
    const bool musicWanted = code != kMissionFailed;

    // In modes 1 and 2 a room opens before the door loop has run; the doors first appear if that
    // room leads back to the hub.
    int32_t choice = mode == 1 ? kChoiceOptions : mode == 2 ? kChoiceDataRoom : RunHubRoom(hub.get(), 1);
    int32_t answer = kHubQuit;
    bool transition = false;
    for (bool leaving = false; !leaving;) {
        if (hub->cursorSprite) hub->cursorSprite->Show();
        PilotRecord& pilot = CurrentPilot();
        int32_t act = choice;
        // For anyone but the leader the intercom choice becomes a briefing, and BriefingDoor then
        // sends that player to the network setup.
        if (act == kChoiceIntercom && ExchangeLocalPlayer() != ExchangeLeader()) act = kChoiceBriefing;
        // Called before the switch because a refusal must redirect to the briefing. On success
        // params is already filled in.
        if (act == kChoiceQuickPlay && !QuickPlay(params)) act = kChoiceBriefing;
        switch (act) {
        case kChoiceBriefing: {
            // The music streams from eom.rta, which the briefing room
            // closes: it stops for the room.
            StopMusic(music);
            CloseArchive(fs, eom);
            const int32_t r = EnterRoom("Briefing", hub.get(), BriefingDoor);
            // Reopening may give a different handle, so eom must be updated for the final close.
            // It also has to come before the music, which streams from this archive.
            eom = OpenArchive(fs, eomPath.c_str());
            if (musicWanted) music = StartMusic();
            if (r == 0xFFFF) {
                BackToHub(hub.get(), true, &choice);
                break;
            }
            const int32_t campaign = pilot.options.currentCampaign;
            // The answer holds day and mission, so campaign 1 with r = 0x203 gives 0x10203: day 2,
            // mission 3.
            params.missionId = campaign << 16 | r;
            params.difficulty = CurrentProgress().difficulty;
            answer = kHubPlayMission;
            transition = leaving = true;
            break;
        }
        case kChoiceQuickPlay: // QuickPlay set the mission
            answer = kHubPlayMission;
            transition = leaving = true;
            break;
        case kChoiceDataRoom: {
            const int32_t r = EnterRoom("DataRoom", hub.get(), s.rooms.dataRoom);
            // Films start at 0x100 so that film 0 differs from the answer 0 for going back: 0x102
            // asks for film 2. If filmRecord has no such film, the player returns to the hub.
            if (r != 0 && r >= 0x100 && s.rooms.filmRecord(r - 0x100, &setup)) {
                answer = kHubPlayFilm;
                transition = leaving = true;
            } else {
                BackToHub(hub.get(), true, &choice);
            }
            break;
        }
        case kChoicePilotDesk: {
            const int32_t r = EnterRoom("PilotDesk", hub.get(), s.rooms.pilotDesk);
            if (r == 0) {
                BackToHub(hub.get(), true, &choice);
            } else {
                answer = r == 2 ? kHubLogin : kHubQuit;
                leaving = true;
            }
            break;
        }
        case kChoiceIntercom:
            EnterRoom("Intercom", hub.get(), IntercomDoor);
            BackToHub(hub.get(), true, &choice);
            break;
        case kChoiceCredits:
            EnterRoom("Credits", hub.get(), CreditsDoor);
            BackToHub(hub.get(), false, &choice);
            break;
        case kChoiceOptions: {
            const int32_t r = EnterRoom("Options", hub.get(), s.rooms.options);
            if (r == 3) {
                for (int32_t& spot : params.shipChoice) spot = -1;
                // If these params come back to RunHub unchanged, the -2 makes it open in the
                // options room.
                params.missionId = -2;
                answer = kHubDefaultMission;
                leaving = true;
            } else {
                BackToHub(hub.get(), true, &choice);
            }
            break;
        }
        case kChoiceLogin:
            answer = kHubLogin;
            leaving = true;
            break;
        // An unknown choice just runs the door loop again; no room was entered, so the colour
        // tables need no reload.
        default: BackToHub(hub.get(), false, &choice); break;
        }
    }

    // Doors are freed before the hub they were loaded from. Music and other sounds stop before the
    // transition movie starts, and the archive is closed only after the movie and the hub are done
    // with.
    FreeHubDoors();
    if (hub->cursorSprite) hub->cursorSprite->Hide();
    hub->Unload();
    StopMusic(music);
    if (SoundSystem* sound = FrontendSound()) sound->StopAllSounds();
    if (transition) PlayHubTransition(HubVariantOf(params.missionId), HubVariantOf(entryMission), 0);
    hub.reset();
    CloseArchive(fs, eom);
    s.params = nullptr;
    return answer;
}
