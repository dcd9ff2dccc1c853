/*
 * Runs the program from its start-up steps to its shutdown. GameMain sets up the system, sound,
 * palette and archives, logs a pilot in, then loops between the hub and missions until the player
 * quits. Each pass hands the hub the last result's code and gets back a choice, which decides how
 * the parameters, the film and the exchange players are prepared before the mission runs.
 * Parameters, result, set-up and kept map data live across the passes, so what one pass leaves
 * feeds the next. The screens are called through a replaceable table kept with the engine context.
 */
#include "flow/main_flow.h"

#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/mem_res/shared_data.h"
#include "engine/sound/sound_system.h"
#include "engine/system/delayed_actions.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "engine/vos/geometry.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/shared_rtimep.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vesa_screen.h"
#include "engine/vss/vss_system.h"
#include "frontend/hub/hub_screen.h"
#include "frontend/menus/login_screen.h"
#include "frontend/menus/palette_fade.h"
#include "flow/mission_run.h"
#include "frontend/shows/sequences.h"
#include "game/campaign.h"
#include "game/command_line.h"
#include "game/config_record.h"
#include "game/data_location.h"
#include "game/disc_label.h"
#include "game/film_file.h"
#include "game/frame_exchange.h"
#include "game/frame_packet.h"
#include "game/game_io.h"
#include "game/kept_map_data.h"
#include "game/mission_flow.h"
#include "game/mission_result.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/startup.h"
#include "game/text_table.h"
#include "game/top_gun.h"
#include "world/core/mission_world.h"
#include "world/data/random_numbers.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int kTimerPeriodMs = 9;
constexpr uint32_t kInitAll = 0xFF;
constexpr int32_t kRuntimePictureType = 34;
// The command event that WaitForKey passes over, so that moving the mouse does not end a wait.
constexpr int32_t kCommandMouseMove = 7;
constexpr int32_t kKeyReleased = 0x80;
constexpr int32_t kShortMission = 1080; // steps: a shorter recorded mission keeps the last film
// Bounds the search for an available campaign to one full round of the numbers 0 to 15, so that it
// ends even when none is available.
constexpr int kCampaignSteps = 16;

struct MainFlowState {
    MainFlowScreens screens = DefaultMainFlowScreens();
    // Atomic because the exit screen's timer slot adds to it while the fades are handed the same
    // counter.
    std::atomic<int32_t> exitTicks{0};
};
MainFlowState& State() { return CurrentEngine().Get<MainFlowState>(); }

// Scales the pilot's settings so that 14 gives full volume: 32767 for effects, 255 for music.
// Multiplying before dividing keeps the precision, so a setting of 7 gives 16383 and 127. It runs
// again before each hub visit and mission choice, because a new login can bring other settings.
void SetVolumes()
{
    const PilotOptions& o = CurrentPilot().options;
    if (SoundSystem* s = GetGameSoundSystem()) {
        s->SetEffectsVolume(o.effectsVolume * 32767 / 14);
        s->SetMusicVolume(static_cast<uint32_t>(o.musicVolume * 255 / 14));
    }
}

// 0 when the player left the login (the exit path).
int LogIn(MainFlowScreens& screens)
{
    // Held by reference, so the clear() calls below empty the option itself and a name from the
    // command line is tried once.
    std::string& name = Options().loginName;
    if (name.empty()) {
        if (!screens.runLoginScreen()) return 0;
    } else if (static_cast<unsigned char>(name[0]) == 0x7F) {
        // A name starting with byte 0x7F counts as leaving the login, and the main loop is not
        // entered.
        return 0;
    } else {
        const int r = LoadPilotFile(name);
        if (r == kPilotLoaded) {
            name.clear();
        } else {
            // Created, or a file that is not a valid pilot: the login screen.
            name.clear();
            if (!screens.runLoginScreen()) return 0;
        }
    }
    // A loaded pilot and a completed login screen both end here, so this call has the last word on
    // whether the game goes on.
    return screens.afterCommandLineLogin();
}

// Packs campaign, day and mission into one number, the campaign from bit 16 up, the day from bit 8
// and the mission lowest: campaign 2, day 3, mission 4 give 0x20304.
int32_t PilotMissionId()
{
    const PilotRecord& p = CurrentPilot();
    const int32_t c = p.options.currentCampaign;
    // A campaign number outside the table reads the progress of entry 0, which keeps the index
    // within the array.
    const CampaignProgress& g = p.campaigns[static_cast<size_t>(c >= 0 && c < kCampaignCount ? c : 0)];
    return c << 16 | g.currentDay << 8 | g.currentMission;
}

void CopyText(std::array<char, 32>& field, const char* text)
{
    // The fill supplies the closing zero, which strncpy does not write when the text has 31 bytes
    // or more.
    field.fill(0);
    std::strncpy(field.data(), text, field.size() - 1); // the title keeps 31 bytes
}

} // namespace

MainFlowScreens DefaultMainFlowScreens()
{
    MainFlowScreens s;
    s.playIntro = [](int32_t slides) { PlayIntro(slides); };
    s.playShortCredits = [] { PlayShortCredits(); };
    s.runLoginScreen = [] { return RunLoginScreen(); };
    s.afterCommandLineLogin = [] { return AfterCommandLineLogin(); };
    s.runHub = [](MissionParams& p, MissionResult& r, GameSetup& g, KeptMapData& k, int32_t code) {
        return RunHub(p, r, g, k, code);
    };
    s.missionRun = [](MissionParams& p, MissionResult& r, KeptMapData& k) { MissionRun(&p, &r, &k); };
    s.showExitPicture = [] { ShowExitPicture(); };
    return s;
}

MainFlowScreens& CurrentMainFlowScreens() { return State().screens; }
std::atomic<int32_t>& ExitTickCounter() { return State().exitTicks; }
void ExitTick(int32_t count) { State().exitTicks.fetch_add(count); }

// Polls the two input queues in turn, so that either can end the wait. The first flush drops
// presses left from before; the last keeps the ending key from reaching the next screen.
void WaitForKey()
{
    FlushInput();
    for (;;) {
        bool active = false;
        if (HasKeyStroke()) {
            active = true;
            // Releases are passed over, or letting go of the key that led here would end the wait
            // at once.
            if (!(WaitKeyStroke() & kKeyReleased)) break;
        } else {
            FetchKeyStrokes();
        }
        if (HasCommandEvent()) {
            active = true;
            MouseState m{};
            if (WaitCommandEvent(&m) != kCommandMouseMove) break;
        } else {
            FetchCommandEvents();
        }
        // Rests only after a pass that found both queues empty, so a backlog of events is drained
        // without delay.
        if (!active) IdleWait();
    }
    FlushInput();
}

void ShowExitPicture()
{
    std::atomic<int32_t>& ticks = ExitTickCounter();
    // Zeroed before the slot is added, so that the first fade starts counting from nothing.
    ticks.store(0);
    const int32_t slot = AddTimerSlot(ExitTick, 4);
    auto* sprites = new VSS_System({-1, -1, 3, 3}, 16, 0x10000, 100);
    PaletteSystem* pal = GetGamePalette();
    auto* screen = new VESAScreen(pal);
    screen->SetVesaMode(0x101, 1);
    sprites->SetScreen(screen);
    // Black before the picture goes up, so that it is not seen in the wrong colours while its own
    // palette is still to be loaded.
    if (pal) pal->Black();

    // One number picks both the picture and its palette: 3 gives "EXIT.ExitPicture.3" and
    // "EXIT.ExitPicture.3.Pal".
    const int32_t n = FreeRandom(0, 7);
    char name[64];
    std::snprintf(name, sizeof name, "EXIT.ExitPicture.%i", static_cast<int>(n));
    auto* pattern = new SprPattern_();
    pattern->Load(name);
    auto* sprite = new CSprite(pattern, 0, 4);
    sprite->SetAlignment(0, 0);
    sprite->MoveTo(0, 0, 0);
    sprites->AddSprite(1, sprite);
    sprites->Unlock();
    sprites->Lock();

    std::snprintf(name, sizeof name, "EXIT.ExitPicture.%i.Pal", static_cast<int>(n));
    if (pal) pal->Load(name);
    RunPaletteFade(8, 1, &ticks);
    WaitForKey();
    RunPaletteFade(8, 0, &ticks);

    // The slot is kept until the second fade is over, since that fade is handed the counter the
    // slot feeds.
    if (slot != -1) FreeTimerSlot(slot);
    // The sprite leaves the system before its pattern is deleted, and the system lets go of the
    // screen before the screen is deleted, so neither is left pointing at freed memory.
    sprites->RemoveSprite(sprite, 1);
    delete pattern;
    sprites->SetScreen(nullptr);
    delete screen;
    sprites->Unlock();
    delete sprites;
}

int GameMain(int argc, const char* const* argv)
{
    // Steps 1 to 6: the arguments, the texts, the configuration and its
    // pilot, the options and the data; each can end the program.
    if (int code = RunStartupSteps(argc, argv)) return code;
    MainFlowScreens& screens = State().screens;

    ListFilms();
    InitSystem(kTextInitSystem, kTimerPeriodMs, kInitAll);
    {
        // The sound system works on an encoded copy of the configuration. Afterwards the CD music
        // state alone is taken back from it, and other changes to the copy are dropped.
        std::array<uint8_t, kConfigRecordSize> record = EncodeConfigRecord(Config());
        int32_t unusedMask = 0;
        CreateSoundSystem(record.data(), ArchivePath(GameArchive::Sound).c_str(),
                          Options().noSound ? 0 : SOUND_CD_MUSIC | SOUND_DIGITAL, &unusedMask);
        if (auto back = DecodeConfigRecord(record)) Config().cdMusicState = back->cdMusicState;
    }
    SetKeyTranslation(0x36, 0x2A);
    SetKeyTranslation(0x90, 0x80);
    SetKeyTranslation(0x98, 0x88);
    SetKeyTranslation(0x99, 0x8A);
    InitColorTables();
    InitTrigTables();
    auto* pictures = new SharedRTimeP();
    pictures->scaleX = 0x10000;
    pictures->scaleY = 0x10000;
    // The same object stands in this list and in the shared managers, so the shutdown takes it out
    // of both before deleting it.
    RuntimePictureManagers().push_back(pictures);
    RegisterSharedManager(kRuntimePictureType, pictures);
    auto* palette = new PaletteSystem();
    // The former palette is remembered so that it can be put back before this one is deleted.
    PaletteSystem* previousPalette = SetGamePalette(palette);

    std::printf("%s\n", TextString(kTextStartBanner));
    std::fflush(stdout);
    StartFrameExchange();

    ResourceFileSystem& fs = *GetResourceFileSystem();
    const int32_t patchFx = OpenArchive(fs, ".\\r\\patch_fx.rta");
    const int32_t patch = OpenArchive(fs, ".\\r\\patch.rta");
    const int32_t system = OpenArchive(fs, ArchivePath(GameArchive::System).c_str());
    const std::string& sfxPath = ArchivePath(GameArchive::Sfx);
    // This archive is optional: -1 marks it as not opened, and the shutdown then skips closing it.
    const int32_t sfx = game_io::Exists(sfxPath) ? OpenArchive(fs, sfxPath.c_str()) : -1;

    FlushInput();
    std::vector<uint8_t> exitLogo;
    {
        FileResource f;
        f.Open("ASCII_ExitLogo", FileResource::kMemoryMode);
        exitLogo.assign(f.data, f.data + f.size);
        f.Close();
    }
    {
        char name[32];
        std::snprintf(name, sizeof name, "XLATTable.%03i", 1);
        // The table may be absent; when present, at most its first 128 bytes are used.
        if (ResourceExists(fs, name)) {
            FileResource f;
            f.Open(name, FileResource::kMemoryMode);
            SetTranslationTable(f.data, static_cast<int>(std::min<uint32_t>(f.size, 128)));
            f.Close();
        }
    }
    SetVolumes();

    bool intro = false;
    // A fast start skips the disc read as well as the intro. When the intro does not play, the
    // short credits take its place unless the options turn them off.
    if (!Options().fastStart && ReadDiscNumber() == 0) {
        screens.playIntro(1);
        intro = true;
    }
    if (!intro && !Options().noShortCredits) screens.playShortCredits();

    LoadCampaigns();
    {
        // Steps the pilot's campaign down, wrapping from 0 to 15, until one is available: from 2
        // with only 14 available it goes 1, 0, 15, 14. The reference writes into the pilot, hence
        // the dirty mark.
        int32_t& c = CurrentPilot().options.currentCampaign;
        for (int n = 0; n < kCampaignSteps && !IsCampaignAvailable(c); ++n) {
            c = c - 1 < 0 ? 15 : c - 1;
            MarkPilotDirty();
        }
    }

    MissionParams params;
    MissionResult result;
    GameSetup setup;
    KeptMapData kept;
    result.code = 0;
    bool running = LogIn(screens) != 0;
    if (running) params.missionId = PilotMissionId();
    while (running) {
        SetVolumes();
        // Playing a film or the default mission replaces the exchange players, so the real ones
        // come back before the hub is shown.
        RestoreExchangePlayers();
        setup.steps = result.steps;
        setup.kills = result.kills;
        setup.score = result.score;
        const int32_t choice = screens.runHub(params, result, setup, kept, result.code);
        // Stays true for the choices that prepare a mission; the others clear it and go back to
        // the hub or leave the loop.
        bool play = true;
        switch (choice) {
        case kHubQuit: running = false; play = false; break;
        case kHubPlayMission: {
            // The mode is tested again after the run: 0x10 lets the result into the Top Gun table
            // and may bring the former film back.
            params.mode = 0x10;
            setup.playerCount = ExchangePlayerCount();
            setup.localPlayer = ExchangeLocalPlayer();
            CopyText(setup.filmTitle, TextString(kTextFilmTitle));
            setup.pilotName.fill(0);
            const std::string pilot = PilotName(CurrentPilot());
            std::memcpy(setup.pilotName.data(), pilot.data(), std::min(pilot.size(), setup.pilotName.size() - 1));
            setup.fileName.fill(0);
            std::memcpy(setup.fileName.data(), kLastMissionFilm, std::strlen(kLastMissionFilm));
            setup.missionId = params.missionId;
            // The last film is moved aside before the new recording takes its name. The old backup
            // goes first, since renaming onto an existing file can fail.
            if (game_io::Exists(kLastMissionFilm)) {
                game_io::Delete(".\\r\\lastmiss.bak");
                game_io::Rename(kLastMissionFilm, ".\\r\\lastmiss.bak");
            }
            OpenFilmRecord(setup, kFilmBufferSize);
            break;
        }
        case kHubPlayFilm:
            // The viewed player becomes the exchange's local player below, so it has to lie within
            // the film's own player count.
            if (OpenFilmPlayback(setup, 1) != 1 || setup.viewPlayer < 0 || setup.viewPlayer >= setup.playerCount) {
                // A film that cannot be played: back to the library.
                CloseFilm(nullptr, nullptr);
                result.code = 0x8000;
                play = false;
                break;
            }
            SetExchangePlayers(setup.playerCount, setup.viewPlayer);
            // Playback has to repeat the recorded mission, so seed, start spots, bonus, mission
            // and difficulty come from the film in place of the hub's values.
            GameSeed() = static_cast<uint32_t>(setup.seed);
            for (int i = 0; i < 10; ++i) params.shipChoice[i] = setup.startSpots[static_cast<size_t>(i)];
            params.bonusFlag = setup.bonus;
            params.missionId = setup.missionId;
            params.difficulty = setup.difficulty;
            params.mode = 2;
            params.filmTitle = setup.filmTitle.data();
            break;
        case kHubDefaultMission:
            params.mode = -2;
            params.missionId = -2;
            params.difficulty = 0;
            SetExchangePlayers(1, 0);
            setup.missionId = -2;
            break;
        case kHubLogin:
            play = false;
            // With the name empty, LogIn goes to the login screen; the mission id is then taken
            // from the new pilot's progress.
            Options().loginName.clear();
            result.code = 0;
            running = LogIn(screens) != 0;
            if (running) params.missionId = PilotMissionId();
            break;
        default:
            result.code = 0;
            play = false;
            break;
        }
        if (!play) continue;

        SetGeometryForResolution(CurrentPilot().options.resolution);
        // Either source is enough to turn bonus objects on.
        SetBonusObjectsOn(params.bonusFlag != 0 || Options().bonusObjects ? 1 : 0);
        PurgeSharedCache(-1);
        screens.missionRun(params, result, kept);
        PurgeSharedCache(-1);
        if (params.mode == 0x10) UpdateTopGunTable(params.missionId, result);
        SavePilotFile();
        CloseFilm(&params, &result);
        if (params.mode == 0x10 || params.mode == 2) LoadLastMissionEntry();
        if (params.mode == 0x10) {
            const GameSetup& last = Films().LastMission();
            // Under 1080 steps, 10 seconds at 108 a second, the new film is given up and the
            // backup takes its name again. The entry is reloaded because it still describes the
            // deleted film.
            if (last.playerCount != -1 && last.steps < kShortMission && game_io::Exists(".\\r\\lastmiss.bak")) {
                game_io::Delete(kLastMissionFilm);
                game_io::Rename(".\\r\\lastmiss.bak", kLastMissionFilm);
                LoadLastMissionEntry();
            }
        }
        // Tells the hub that a film was played; a film that could not be opened sets the same bit
        // above.
        if (params.mode == 2) result.code |= 0x8000;
    }

    if (SoundSystem* s = GetGameSoundSystem()) s->StopAllSounds();
    screens.showExitPicture();

    // Whatever is still put off runs now, before the archives, palette and sound system are gone.
    RunDelayedActionsNow();
    FreeCampaigns();
    if (Pilots().dirty) SavePilotFile();
    WriteConfig();
    FreeFilmList();
    FreeTextTable();
    // The archives close in the reverse of the order they were opened in.
    if (sfx != -1) CloseArchive(fs, sfx);
    CloseArchive(fs, system);
    CloseArchive(fs, patch);
    CloseArchive(fs, patchFx);
    SetGamePalette(previousPalette);
    delete palette;
    FreeColorTables();
    if (SoundSystem* s = GetGameSoundSystem()) {
        s->StopAllSounds();
        delete s;
        // Cleared so that later lookups find no sound system instead of the deleted one.
        SetGameSoundSystem(nullptr);
    }
    CloseSoundArchive();
    PurgeSharedCache(-1);
    UnregisterSharedManager(kRuntimePictureType);
    RuntimePictureManagers().clear();
    delete pictures;
    StopFrameExchange();
    ShutdownSystem();
    game_io::SetMemoryPool(false);
    exitLogo.clear(); // the exit logo is freed with the rest
    return 0;
}
