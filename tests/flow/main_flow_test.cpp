// `GameMain` on a fixture installation with recording screens: what each hub
// choice sets up and runs, the volumes and players each pass restores, the
// last-mission film kept across short missions, the login paths and the
// exit picture at the end.
#include "flow/main_flow.h"

#include "engine/mem_res/resource_archive.h"
#include "engine/mem_res/shared_data.h"
#include "engine/sound/sound_system.h"
#include "engine/sound/voices.h"
#include "engine/system/delayed_actions.h"
#include "engine/system/engine_context.h"
#include "engine/system/timers.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/hub_doors.h"
#include "frontend/hub/hub_screen.h"
#include "frontend/menus/login_screen.h"
#include "game/campaign.h"
#include "game/film_file.h"
#include "game/frame_exchange.h"
#include "game/frame_packet.h"
#include "game/game_world_services.h"
#include "game/kept_map_data.h"
#include "game/mission_result.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "game/text_table.h"
#include "platform/dos_path.h"
#include "platform/headless/headless_display.h"
#include "platform/periodic_timer.h"
#include "support/film_writer.h"
#include "support/fixture_install.h"
#include "support/game_files_writer.h"
#include "support/recording_sound_system.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"
#include "support/show_resources.h"
#include "support/temp_dir.h"
#include "world/core/mission_world.h"
#include "flow/mission_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kDriveE = 4;

class MainFlowTest : public ::testing::Test {
protected:
    struct Run {
        int32_t mode = 0, missionId = 0, difficulty = 0, bonus = 0;
        int32_t players = 0, local = 0;
        bool recording = false, playing = false;
        GameSetup setup;
    };

    MainFlowTest()
    {
        platform::SetHeadless(true);
        ResetStartupState();
        platform::ClearDriveMap();
        fixture::FixtureOptions o;
        o.configDesc.pilotName = "ace";
        o.pilots = {{.name = "ace", .resolution = 0, .musicVolume = 9, .effectsVolume = 9}};
        install_ = fixture::BuildFixtureInstallation(dir_.Path(), o);
        platform::SetDriveDirectory(kDriveE, install_.cdDir.string(), true);
        cwd_ = std::make_unique<ScopedWorkingDir>(install_.gameDir.string());

        MainFlowScreens& s = CurrentMainFlowScreens();
        s.playIntro = [this](int32_t slides) { log_.push_back("intro " + std::to_string(slides)); };
        s.playShortCredits = [this] { log_.push_back("credits"); };
        s.runLoginScreen = [this] {
            log_.push_back("login");
            return loginAnswer_;
        };
        s.afterCommandLineLogin = [this] {
            log_.push_back("after login");
            return 1;
        };
        s.runHub = [this](MissionParams& p, MissionResult&, GameSetup& g, KeptMapData&, int32_t code) {
            log_.push_back("hub " + std::to_string(code));
            hubMissionIds_.push_back(p.missionId);
            SoundSystem* sound = GetGameSoundSystem();
            volumes_.push_back({sound ? sound->GetEffectsVolume() : -1, sound ? int32_t(sound->GetMusicVolume()) : -1});
            players_.push_back({ExchangePlayerCount(), ExchangeLocalPlayer()});
            const int32_t choice = choices_.empty() ? kHubQuit : choices_.front();
            if (!choices_.empty()) choices_.erase(choices_.begin());
            if (choice == kHubPlayFilm) ReadGameSetup(film_.data(), film_.size(), g);
            return choice;
        };
        s.missionRun = [this](MissionParams& p, MissionResult& r, KeptMapData&) {
            log_.push_back("mission " + std::to_string(p.mode));
            runs_.push_back({p.mode, p.missionId, p.difficulty, BonusObjectsOn(), ExchangePlayerCount(),
                             ExchangeLocalPlayer(), FilmRecording(), FilmPlaying(), {}});
            r = MissionResult{};
            r.code = p.mode == 0x10 ? kMissionWon : kMissionRunning;
            r.steps = steps_;
            r.kills = 4;
            r.score = 700;
        };
        s.showExitPicture = [this] { log_.push_back("exit"); };
    }
    ~MainFlowTest() override
    {
        cwd_.reset();
        platform::ClearDriveMap();
        ResetStartupState();
    }
    int Main(std::vector<const char*> argv)
    {
        argv.insert(argv.begin(), "vorngame");
        return GameMain(static_cast<int>(argv.size()), argv.data());
    }
    // A two-player film as the library would hand it over, viewed by player 1.
    void WriteFilm(int viewPlayer)
    {
        fixture::FilmDesc d;
        d.players = 2;
        d.viewPlayer = viewPlayer;
        d.names = {"ace", "bob"};
        d.missionId = 0x00000001;
        d.difficulty = 2;
        d.bonus = 1;
        d.seed = 0x1234;
        d.startSpots[1] = 3;
        d.title = "Two of us";
        fixture::WriteBytes(install_.gameDir / "films" / "film.d", fixture::FilmBytes(d));
        film_ = fixture::FilmSetupBytes(d);
    }
    fs::path Game(const std::string& name) const { return install_.gameDir / name; }
    fs::path PilotFile(const std::string& name) const
    {
        const std::string file = PilotFileName(name);
        return Game("players") / file.substr(file.rfind('\\') + 1);
    }

    ScopedEngineContext context_;
    vorn::test::ScopedFatalThrow fatal_;
    TempDir dir_;
    fixture::FixtureInstall install_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
    std::vector<std::string> log_;
    std::vector<int32_t> choices_;
    std::vector<int32_t> hubMissionIds_;
    std::vector<std::pair<int32_t, int32_t>> volumes_, players_;
    std::vector<Run> runs_;
    std::vector<uint8_t> film_;
    int loginAnswer_ = 1;
    int32_t steps_ = 2000;
};

TEST_F(MainFlowTest, EachChoiceRunsItsMissionAndTheHubSeesTheResult)
{
    WriteFilm(1);
    choices_ = {kHubPlayMission, kHubPlayFilm, kHubDefaultMission, kHubLogin, 9, kHubQuit};
    EXPECT_EQ(Main({"-fast", "-nos", "-login", "ace"}), 0);
    // The film's code comes back with bit 15; the login again shows its
    // screen (the "-login" name is used once).
    EXPECT_EQ(log_, (std::vector<std::string>{"after login", "hub 0", "mission 16", "hub 16", "mission 2",
                                              "hub 32769", "mission -2", "hub 1", "login", "after login", "hub 0",
                                              "hub 0", "exit"}));
    ASSERT_EQ(runs_.size(), 3u);
    // The hub mission: recorded, one player, the pilot's mission.
    EXPECT_EQ(runs_[0].mode, 0x10);
    EXPECT_TRUE(runs_[0].recording);
    EXPECT_EQ(runs_[0].missionId, hubMissionIds_[0]);
    // The film: its players, its view, its mission and difficulty, played.
    EXPECT_EQ(runs_[1].mode, 2);
    EXPECT_TRUE(runs_[1].playing);
    EXPECT_EQ(runs_[1].players, 2);
    EXPECT_EQ(runs_[1].local, 1);
    EXPECT_EQ(runs_[1].missionId, 1);
    EXPECT_EQ(runs_[1].difficulty, 2);
    EXPECT_EQ(runs_[1].bonus, 1);
    // The default mission: one player, not recorded.
    EXPECT_EQ(runs_[2].mode, -2);
    EXPECT_EQ(runs_[2].missionId, -2);
    EXPECT_EQ(runs_[2].players, 1);
    EXPECT_FALSE(runs_[2].recording);
    EXPECT_EQ(runs_[2].bonus, 1); // the film's bonus flag stays in the params
    // Every pass: the pilot's volumes (9 of 14) and the exchange's players.
    for (size_t i = 0; i < volumes_.size(); ++i) {
        EXPECT_EQ(volumes_[i], (std::pair<int32_t, int32_t>{21064, 163})) << i;
        EXPECT_EQ(players_[i], (std::pair<int32_t, int32_t>{1, 0})) << i;
    }
    // The hub mission's film and, for its win, the top-gun table were written.
    GameSetup last;
    const std::vector<uint8_t> film = fixture::ReadBytes(Game("r/lastmiss.d"));
    ASSERT_GE(film.size(), 16u + kGameSetupSize);
    ASSERT_TRUE(ReadGameSetup(film.data() + 16, kGameSetupSize, last));
    EXPECT_EQ(last.steps, 2000);
    EXPECT_EQ(last.kills, 4);
    EXPECT_EQ(last.score, 700);
    EXPECT_EQ(FieldText(last.filmTitle), fixture::FixtureTexts()[9]);
    EXPECT_EQ(FieldText(last.pilotName), "ace");
    EXPECT_EQ(last.missionId, hubMissionIds_[0]);
    EXPECT_TRUE(fs::exists(Game("r/topgun.000")));
    EXPECT_EQ(fixture::ReadBytes(Game("r/vorn.cfg")).size(), 128u);
}

TEST_F(MainFlowTest, AFilmThatCannotBePlayedGoesBackToTheLibrary)
{
    WriteFilm(1);
    fixture::WriteBytes(install_.gameDir / "films" / "film.d", {1, 2, 3}); // damaged since it was listed
    choices_ = {kHubPlayFilm, kHubQuit};
    EXPECT_EQ(Main({"-fast", "-nos", "-login", "ace"}), 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"after login", "hub 0", "hub 32768", "exit"}));
}

TEST_F(MainFlowTest, AShortHubMissionKeepsTheLastFilmWhenThereIsOne)
{
    struct Case {
        int32_t steps;
        bool previous;
        int32_t keptSteps; // of the film in lastmiss.d afterwards
        bool bak;
    };
    for (const Case c : {Case{1079, true, 5555, false}, Case{1080, true, 1080, true}, Case{1079, false, 1079, false}}) {
        SCOPED_TRACE(std::to_string(c.steps) + (c.previous ? " after a film" : " first"));
        fs::remove(Game("r/lastmiss.d"));
        fs::remove(Game("r/lastmiss.bak"));
        if (c.previous) {
            fixture::FilmDesc old;
            old.steps = 5555;
            old.fileName = "lastmiss.d";
            fixture::WriteBytes(Game("r/lastmiss.d"), fixture::FilmBytes(old));
        }
        log_.clear();
        steps_ = c.steps;
        choices_ = {kHubPlayMission, kHubQuit};
        ResetStartupState();
        EXPECT_EQ(Main({"-fast", "-nos", "-login", "ace"}), 0);
        GameSetup last;
        const std::vector<uint8_t> film = fixture::ReadBytes(Game("r/lastmiss.d"));
        ASSERT_GE(film.size(), 16u + kGameSetupSize);
        ASSERT_TRUE(ReadGameSetup(film.data() + 16, kGameSetupSize, last));
        EXPECT_EQ(last.steps, c.keptSteps);
        EXPECT_EQ(fs::exists(Game("r/lastmiss.bak")), c.bak);
    }
}

TEST_F(MainFlowTest, TheStartChoosesIntroOrCreditsAndTheLoginByItsName)
{
    struct Case {
        std::vector<const char*> args;
        int login;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        // The fixture CD is the first disc: the intro, no short credits.
        {{"-login", "ace"}, 1, {"intro 1", "after login", "hub 0", "exit"}},
        {{"-fast", "-login", "ace"}, 1, {"credits", "after login", "hub 0", "exit"}},
        {{"-fast", "-nos"}, 1, {"login", "after login", "hub 0", "exit"}},
        // A cancelled login goes to the exit picture.
        {{"-fast", "-nos"}, 0, {"login", "exit"}},
        // A new pilot's file is made, then the login screen shows.
        {{"-fast", "-nos", "-login", "newbie"}, 1, {"login", "after login", "hub 0", "exit"}},
        {{"-fast", "-nos", "-login", "\x7F"}, 1, {"exit"}},
        // A damaged pilot file is refused: the login screen, the file left.
        {{"-fast", "-nos", "-login", "carol"}, 1, {"login", "after login", "hub 0", "exit"}},
    };
    std::vector<uint8_t> carol = fixture::PilotBytes({.name = "carol"});
    carol.resize(300);
    const fs::path carolFile = fixture::WritePilotFile(install_.gameDir, carol);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log.front());
        log_.clear();
        loginAnswer_ = c.login;
        ResetStartupState();
        EXPECT_EQ(Main(c.args), 0);
        EXPECT_EQ(log_, c.log);
    }
    EXPECT_EQ(fixture::ReadBytes(carolFile), carol);
    const std::string file = PilotFileName("newbie");
    EXPECT_TRUE(fs::exists(Game("players") / file.substr(file.rfind('\\') + 1)));
}

} // namespace

TEST_F(MainFlowTest, WithoutSoundTheSoundSystemHasNeitherDigitalSoundNorCdMusic)
{
    struct Case {
        std::vector<const char*> args;
        int32_t digital, cd;
        bool device;
    };
    // The fixture's CD is in its drive: with sound, CD music is there too.
    for (const Case& c : {Case{{"-fast", "-nos", "-login", "ace"}, 0, -2, true},
                          Case{{"-fast", "-nos", "-nosound", "-login", "ace"}, -1, -1, false}}) {
        SCOPED_TRACE(c.args.size());
        ResetStartupState();
        Case seen{{}, 99, 99, false};
        CurrentMainFlowScreens().runHub = [&](MissionParams&, MissionResult&, GameSetup&, KeptMapData&, int32_t) {
            SoundSystem* s = GetGameSoundSystem();
            seen = {{}, s ? s->GetDigitalState() : 99, s ? s->GetCdState() : 99, DirectSoundRunning()};
            EXPECT_EQ(s ? s->PlaySample("SFX.MenuOn", nullptr, 0x7FFF) != -1 : false, c.device);
            return kHubQuit;
        };
        EXPECT_EQ(Main(c.args), 0);
        EXPECT_EQ(seen.digital, c.digital);
        EXPECT_EQ(seen.cd, c.cd);
        EXPECT_EQ(seen.device, c.device);
    }
}

// The exit path seen from what it leaves behind at each point it can be
// watched: the exit picture, a delayed action queued under it, the sound
// system's last stop and its deletion, and the return. The game's sound
// system is swapped for a recording one while the hub is up, so that the
// stops and the deletion are seen.
class MainFlowShutdownTest : public MainFlowTest {
protected:
    struct WatchedSound : fixtures::RecordingSoundSystem {
        explicit WatchedSound(MainFlowShutdownTest* t) : test(t) {}
        ~WatchedSound() override { test->Watch("sound deleted"); }
        void StopAllSounds() override { test->Watch("sounds stopped"); }
        MainFlowShutdownTest* test;
    };
    struct DelayedWatch {
        ~DelayedWatch() { test->Watch("delayed action"); }
        MainFlowShutdownTest* test;
    };

    MainFlowShutdownTest()
    {
        MainFlowScreens& s = CurrentMainFlowScreens();
        s.runHub = [this](MissionParams&, MissionResult&, GameSetup&, KeptMapData&, int32_t) {
            delete SetGameSoundSystem(new WatchedSound(this));
            // What the exit path writes is taken away here, so that its writing shows.
            pilotFile_ = PilotFile("ace");
            fixture::WriteBytes(Game("r/vorn.cfg"), std::vector<uint8_t>(128, 0));
            fixture::WriteBytes(pilotFile_, kMarker);
            watched_.clear();
            return kHubQuit;
        };
        s.showExitPicture = [this] {
            Watch("exit picture");
            if (dirty_) MarkPilotDirty();
            DelayDelete(new DelayedWatch{this});
        };
    }
    // One line of what stands: the loaded data, the pilot file and vorn.cfg
    // written since the hub, the archives open (by the entry each fixture
    // archive holds), the palette, the colour tables, the frame exchange and
    // the run-time picture manager.
    void Watch(const std::string& point)
    {
        std::string line = point + ":";
        auto put = [&line](bool on, const char* what) {
            if (on) line += std::string(" ") + what;
        };
        put(!Campaigns().empty(), "campaigns");
        put(TextStringCount() > 0, "texts");
        put(!Films().entries.empty(), "films");
        put(fixture::ReadBytes(pilotFile_) != kMarker, "pilot-saved");
        put(fixture::ReadBytes(Game("r/vorn.cfg")) != std::vector<uint8_t>(128, 0), "cfg-written");
        if (const ResourceFileSystem* fs = GetResourceFileSystem())
            for (const char* a : {"sfx", "system", "patch", "patch_fx", "sound"})
                put(ResourceExists(*fs, ("FIXTURE." + std::string(a) + ".rta").c_str()) != 0, a);
        put(GetGamePalette() != nullptr, "palette");
        put(GetColorTablesState().scale != nullptr, "colours");
        put(CurrentFrameExchange().started, "exchange");
        put(GetResourceFileSystem() && FindSharedManager(34) != nullptr, "pictures");
        watched_.push_back(line);
    }

    const std::vector<uint8_t> kMarker{'n', 'o', 't', ' ', 's', 'a', 'v', 'e', 'd'};
    std::vector<std::string> watched_;
    fs::path pilotFile_;
    bool dirty_ = false;
};

TEST_F(MainFlowShutdownTest, TheExitPathStopsSavesClosesAndDeletesInItsOrder)
{
    const std::string all = " campaigns texts films";
    const std::string archives = " sfx system patch patch_fx sound";
    const std::vector<uint8_t> pilot = fixture::ReadBytes(PilotFile("ace")), cfg = fixture::ReadBytes(Game("r/vorn.cfg"));
    for (bool dirty : {false, true}) {
        SCOPED_TRACE(dirty ? "dirty pilot" : "clean pilot");
        dirty_ = dirty;
        fixture::WriteBytes(PilotFile("ace"), pilot);
        fixture::WriteBytes(Game("r/vorn.cfg"), cfg);
        ResetStartupState();
        EXPECT_EQ(Main({"-fast", "-nos", "-login", "ace"}), 0);
        Watch("returned");
        const std::string saved = std::string(dirty ? " pilot-saved" : "") + " cfg-written";
        EXPECT_EQ(watched_, (std::vector<std::string>{
                                // Sound stops before the exit picture; everything still stands.
                                "sounds stopped:" + all + archives + " palette colours exchange pictures",
                                "exit picture:" + all + archives + " palette colours exchange pictures",
                                // Delayed actions run first, before anything is freed.
                                "delayed action:" + all + archives + " palette colours exchange pictures",
                                // The pilot (only when dirty) and vorn.cfg are written; the
                                // lists, texts, four archives, palette and colour tables are
                                // gone before the sound stops and the sound system goes.
                                "sounds stopped:" + saved + " sound exchange pictures",
                                "sound deleted:" + saved + " sound exchange pictures",
                                // Then the sound archive, the picture manager, the exchange.
                                "returned:" + saved,
                            }));
        // A clean pilot's file is left as it stands.
        EXPECT_EQ(fixture::ReadBytes(pilotFile_) == kMarker, !dirty);
    }
}

// The game's own hub (and the screens it shows) inside the main flow, on a
// headless display that keeps every colour any frame showed, driven through
// the idle hook; the hub's sounds are recorded.
class MainFlowHubTest : public MainFlowTest {
protected:
    struct ColourDisplay : platform::HeadlessDisplay {
        void Unlock() override
        {
            HeadlessDisplay::Unlock();
            const std::vector<uint8_t> f = Frame();
            shown.insert(f.begin(), f.end());
            hubClock = hubClock || HubClockRunning();
            doors = doors || HubDoors().count > 0;
            soundDevice = soundDevice || DirectSoundRunning();
            for (int v = 0; v < kVoiceCount; ++v) voiceBusy = voiceBusy || !IsVoiceFree(v);
            if (watch) watch();
        }
        std::set<uint8_t> shown;
        bool hubClock = false; // a frame shown while the hub's clock ran: the hub or a transition
        bool doors = false; // a frame shown with the hub's doors
        bool soundDevice = false, voiceBusy = false;
        std::function<void()> watch;
    };
    struct HubSound : fixtures::RecordingSoundSystem {
        SoundHandle PlayStream(const char* name, uint32_t, const PlayParams*, int32_t) override
        {
            streams.push_back(name);
            return SH_STREAM | static_cast<SoundHandle>(streams.size());
        }
        void StopAllSounds() override { ++allStopped; }
        std::vector<std::string> streams;
        int allStopped = 0;
    };

    MainFlowHubTest()
    {
        ResetFrontend();
        CurrentFrontend().sound = &sound_;
        ResetDisplayScreenState();
        platform::SetDisplay(&display_);
        // The result screen names a mission's failure messages by its map.
        world_ = InstallWorldServices(&InstallGameWorldServices());
    }
    ~MainFlowHubTest() override
    {
        InstallWorldServices(world_);
        platform::SetDisplay(nullptr);
        ResetDisplayScreenState();
        ResetFrontend();
    }
    // The game's palette reads as its source (and is not black).
    static bool FadedIn()
    {
        const PaletteSystem* p = GetGamePalette();
        return p && p->Source() && std::equal(p->Current(), p->Current() + 768, p->Source()) &&
               std::any_of(p->Current(), p->Current() + 768, [](uint8_t v) { return v != 0; });
    }
    static bool HubClockRunning()
    {
        for (const TimerSlot& slot : CurrentEngine().timers.slots)
            if (slot.state != TimerSlot::kFree && slot.callback == &HubTick) return true;
        return false;
    }
    // One of the eight exit pictures (colours 230 to 237) was shown.
    bool ExitColourShown() const
    {
        for (int c = 230; c < 238; ++c)
            if (display_.shown.count(static_cast<uint8_t>(c))) return true;
        return false;
    }
    // The steps of the film in lastmiss.d (-1 without one).
    int32_t LastFilmSteps() const
    {
        const std::vector<uint8_t> film = fixture::ReadBytes(Game("r/lastmiss.d"));
        GameSetup s;
        return film.size() >= 16u + kGameSetupSize && ReadGameSetup(film.data() + 16, kGameSetupSize, s) ? s.steps : -1;
    }

    ColourDisplay display_;
    HubSound sound_;
    testsupport::ScreenDriver drive_;
    WorldServices* world_ = nullptr;
};

TEST_F(MainFlowHubTest, AFailedHubMissionShowsItsResultAndIsPlayedAgainAtOnce)
{
    fixture::FilmDesc old;
    old.steps = 5555;
    old.fileName = "lastmiss.d";
    fixture::WriteBytes(Game("r/lastmiss.d"), fixture::FilmBytes(old));

    // The first run fails after 500 steps with its map data kept; the run
    // played again ends (code 1) after 2000.
    struct Seen {
        int32_t kept, lastFilm, plays, timePlayed;
        bool won;
    };
    std::vector<Seen> seen;
    CurrentMainFlowScreens().missionRun = [&](MissionParams& p, MissionResult& r, KeptMapData& k) {
        log_.push_back("mission " + std::to_string(p.mode) + (FilmRecording() ? " recorded" : ""));
        seen.push_back({k.kept, -1, 0, 0, false});
        k.kept = 1;
        r = MissionResult{};
        r.code = runs_.empty() ? kMissionFailed : kMissionRunning;
        r.steps = runs_.empty() ? 500 : 2000;
        runs_.push_back({});
    };
    std::set<uint8_t> resultColours;
    CurrentMainFlowScreens().runHub = [&](MissionParams& p, MissionResult& r, GameSetup& g, KeptMapData& k,
                                          int32_t code) {
        log_.push_back("hub " + std::to_string(code));
        if (code != kMissionFailed) return kHubQuit + int32_t(log_.size() < 3); // 1 first, then quit
        // What step 25 left before the hub: the pilot saved with the failed
        // play counted, the short film not kept over the last one.
        const std::optional<PilotRecord> saved = DecodePilotRecord(fixture::ReadBytes(PilotFile("ace")));
        EXPECT_TRUE(saved.has_value());
        if (saved) {
            const CampaignProgress& c = saved->campaigns[0];
            seen.back() = {k.kept, LastFilmSteps(), int32_t(c.playRecord[0] & 0xFFFF), c.timePlayed[0],
                           (c.playRecord[0] & kMissionWonBit) != 0};
        }
        EXPECT_EQ(Films().LastMission().steps, 5555);
        display_.shown.clear();
        // The screen takes its key once it has faded in.
        drive_.Until([&] { return display_.shown.count(fixture::kFailedResultColour) != 0 && FadedIn(); })
            .Call([&] { resultColours = display_.shown; })
            .Wait(3)
            .Press(0x39);
        const int32_t choice = RunHub(p, r, g, k, code);
        log_.push_back("the hub's answer " + std::to_string(choice));
        return choice;
    };
    EXPECT_EQ(Main({"-fast", "-nos", "-login", "ace"}), 0);
    EXPECT_TRUE(drive_.ScriptDone());

    EXPECT_EQ(log_, (std::vector<std::string>{"after login", "hub 0", "mission 16 recorded", "hub 2",
                                              "the hub's answer 1", "mission 16 recorded", "hub 1", "exit"}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].plays, 1);
    EXPECT_EQ(seen[0].timePlayed, 500);
    EXPECT_FALSE(seen[0].won);
    EXPECT_EQ(seen[0].lastFilm, 5555);
    EXPECT_EQ(seen[0].kept, 1); // the hub left the map data for the run played again
    EXPECT_EQ(seen[1].kept, 1);
    // The failed screen's picture, and no frame of the hub or of a
    // transition movie (both run on the hub's clock); no hub music; the
    // sounds stopped once it was left.
    EXPECT_EQ(resultColours.count(fixture::kFailedResultColour), 1u);
    EXPECT_EQ(resultColours.count(fixture::kWonResultColour), 0u);
    EXPECT_FALSE(display_.hubClock);
    EXPECT_TRUE(sound_.streams.empty());
    EXPECT_EQ(sound_.allStopped, 1);
    // The run played again is the last film now; the old one is the backup.
    EXPECT_EQ(LastFilmSteps(), 2000);
}

TEST_F(MainFlowHubTest, WithoutSoundTheWholeGameRunsSilently)
{
    // The game's own login, hub and exit picture, through the game's own
    // sound system.
    CurrentMainFlowScreens() = DefaultMainFlowScreens();
    CurrentFrontend().sound = nullptr;
    bool soundSystemSilent = true;
    display_.watch = [&] {
        SoundSystem* s = GetGameSoundSystem();
        soundSystemSilent = soundSystemSilent && s && s->GetDigitalState() == -1 && s->GetCdState() == -1;
    };
    // Each screen takes its key once it has faded in.
    auto login = [] { return *LoginText(0) != 0 && FadedIn(); };
    auto hub = [] { return HubDoors().count > 0 && FadedIn(); };
    auto exitPicture = [this] { return ExitColourShown() && FadedIn(); };
    constexpr int kEnter = 0x1C, kEsc = 0x01, kSpace = 0x39, kCtrl = 0x1D, kAlt = 0x38, kInsert = 0x52;
    drive_.Until(login).Wait(3).Press(kEnter);
    drive_.Until(hub).Wait(3).Down(kCtrl).Down(kAlt).Down(kInsert).Up(kInsert).Up(kAlt).Up(kCtrl);
    drive_.Until(login).Wait(3).Press(kEsc);
    drive_.Until(exitPicture).Wait(3).Press(kSpace);
    EXPECT_EQ(Main({"-fast", "-nos", "-nosound"}), 0);
    EXPECT_TRUE(drive_.ScriptDone());
    EXPECT_TRUE(display_.doors); // the hub was up
    EXPECT_EQ(PilotName(CurrentPilot()), "ace");
    // No sound device was opened and no voice ever played.
    EXPECT_TRUE(soundSystemSilent);
    EXPECT_FALSE(display_.soundDevice);
    EXPECT_FALSE(display_.voiceBusy);
}
