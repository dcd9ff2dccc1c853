// The base hub screen with recording rooms: what each entry code opens, each
// door's choice and each room's answer, the quick-play door, and the hub's
// archive and music around the briefing room.
#include "frontend/hub/hub_screen.h"

#include "engine/mem_res/resource_archive.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "game/data_location.h"
#include "game/frame_packet.h"
#include "game/kept_map_data.h"
#include "game/mission_result.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "world/core/mission_world.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"
#include "support/campaign_writer.h"
#include "support/show_resources.h"
#include "game/campaign.h"
#include "support/sprite_res_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keyboard scan codes as the screen driver sends them; Ctrl, Alt and Insert together make the
// login chord that Login() plays.
constexpr int kTab = 0x0F, kEnter = 0x1C, kCtrl = 0x1D, kAlt = 0x38, kInsert = 0x52;
// Bits of the pilot's optionFlags. They are combined by OR, so a test that sets its own flags has
// to keep kNoTransitions among them.
constexpr uint32_t kNoTransitions = 0x1, kRandomQuickPlay = 0x10;

// Records every stream the hub starts and gives it a handle numbered from 1, so a test can ask
// whether a particular stream is still in the playing set. The first music of a fixture is
// SH_STREAM | 1, the handle the briefing room's callback looks for.
class MusicRecorder : public fixtures::RecordingSoundSystem {
public:
    SoundHandle PlayStream(const char* name, uint32_t size, const PlayParams* params, int32_t music) override
    {
        // The entry goes in before the handle is made, so the first handle carries 1 and not 0.
        // The params are copied because the tests read them after RunHub has returned.
        streams.push_back({name, *params, static_cast<int32_t>(size), music});
        const SoundHandle h = SH_STREAM | static_cast<SoundHandle>(streams.size());
        playing.insert(h);
        return h;
    }
    struct Stream {
        std::string name;
        PlayParams params;
        int32_t size;
        int32_t music;
    };
    std::vector<Stream> streams;
};

class HubRunTest : public ::testing::Test {
protected:
    // The working directory becomes the engine's own directory, which lets the relative
    // ".\\eom.rta" below name the archive written there.
    HubRunTest() : cwd_(engine_.dir().Path())
    {
        ResetStartupState();
        fixture::HubResourceDesc desc;
        desc.languageSuffix = "";
        desc.doors = fixture::SevenHubDoors();
        vorn::test::ArchiveWriter eom;
        fixture::AddHubResources(eom, desc);
        const auto back = vorn::test::BuildSpriteResource({2, 0, {vorn::test::MakePatternFrame(32, 32, 1)}});
        for (const char* room : {"PilotDesk", "Options", "DataRoom", "Credits", "Intercom"})
            eom.Add(std::string(room) + "_BackPicture", back);
        // This archive is only written to disk and named in the data location, not opened by the
        // fixture. The hub opens and closes it itself, which is what the briefing test observes
        // through EOM0_Palette.
        eom.Write(engine_.dir().Path() + "/eom.rta");
        DataLocation().archivePaths[static_cast<size_t>(GameArchive::Eom)] = ".\\eom.rta";
        vorn::test::ArchiveWriter other;
        other.Add("Briefing_BackPicture", back);
        // The briefing picture lives in an archive the fixture keeps open, apart from eom.rta,
        // which is closed while the briefing room runs.
        engine_.Open(other);
        // With transitions off no movie comes between the hub and its rooms, so the waits in the
        // scripts have only the fades to cover.
        CurrentPilot().options.optionFlags = kNoTransitions;
        CurrentFrontend().sound = &sound_;
        // The rooms are global state. They are saved before being replaced, since the callbacks
        // below capture this fixture and must not outlive it.
        rooms_ = CurrentHubRooms();
        HubRooms& r = CurrentHubRooms();
        r.pilotDesk = [this](const char* n, EOM_Data*, CSprite*) { return Room(n, pilotDesk_); };
        r.options = [this](const char* n, EOM_Data*, CSprite*) { return Room(n, options_); };
        r.dataRoom = [this](const char* n, EOM_Data*, CSprite*) { return Room(n, dataRoom_); };
        // Notes the state of the hub at the moment the room runs, as archive and music are back by
        // the time RunHub returns. The music check asks for the first stream only, so it holds for
        // the first run of a fixture.
        r.briefingRoom = [this](EOM_Data*, CSprite*, int32_t campaign, MissionParams*) {
            eomDuringBriefing_ = ResourceExists(*GetResourceFileSystem(), "EOM0_Palette");
            musicDuringBriefing_ = sound_.playing.count(SH_STREAM | 1) != 0;
            log_.push_back("Briefing " + std::to_string(campaign));
            return briefing_;
        };
        r.intercomRoom = [this](EOM_Data*, CSprite*) { log_.push_back("Intercom"); };
        // Only film 1 can be loaded. A false answer sends the player back to the hub, while a true
        // one ends the run with the mission id set here.
        r.filmRecord = [this](int32_t n, GameSetup* s) {
            log_.push_back("Film " + std::to_string(n));
            if (n != 1) return false;
            s->missionId = 0x10203;
            return true;
        };
    }
    ~HubRunTest() override
    {
        // Runs in the destructor body, while sound_ and screen_ are both still alive, so the
        // global sound pointer moves from one live object to another.
        CurrentHubRooms() = rooms_;
        CurrentFrontend().sound = &screen_.sound;
    }
    // Logs the visit and takes the next answer from the front of the room's list. An exhausted
    // list answers 0, which the hub treats as a plain return, so a room visited too often shows up
    // in the log and not as a crash.
    int32_t Room(const char* name, std::vector<int32_t>& answers)
    {
        log_.push_back(name);
        const int32_t a = answers.empty() ? 0 : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return a;
    }
    // From the hub's start (320, 240), Tab reaches door 3 first; n Tabs in
    // all reach door (3 + n - 1) % 7.
    void ChooseDoor(int door)
    {
        drive_.Wait(80); // a room's fade-out and the hub's fade-in
        // The count runs from 1 to 7, never 0, because the first Tab only reaches door 3. Door 3
        // takes (3 + 4) % 7 + 1 = 1 Tab, door 0 takes 5 and door 2 takes 7. It holds only while
        // the hub is at its starting position.
        for (int n = 0; n < (door + 7 - 3) % 7 + 1; ++n) drive_.Press(kTab);
        drive_.Press(kEnter);
    }
    void Login() { drive_.Wait(80).Down(kCtrl).Down(kAlt).Down(kInsert).Up(kInsert).Up(kAlt).Up(kCtrl); }
    // The script must be queued before this call, because RunHub returns only when the hub is
    // left. ScriptDone then catches a run that ended before all its input was used.
    int32_t Run(int32_t code)
    {
        const int32_t r = RunHub(params_, result_, setup_, kept_, code);
        EXPECT_TRUE(drive_.ScriptDone());
        return r;
    }

    // Declared before cwd_, whose initialiser asks it for the directory; members are built in this
    // order and destroyed in reverse.
    vorn::test::ResourceEngine engine_;
    ScopedWorkingDir cwd_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
    MusicRecorder sound_;
    HubRooms rooms_;
    MissionParams params_;
    MissionResult result_;
    GameSetup setup_;
    KeptMapData kept_;
    std::vector<std::string> log_;
    std::vector<int32_t> pilotDesk_, options_, dataRoom_;
    // A negative answer brings the player back to the hub, so a briefing room that was given no
    // answer starts no mission.
    int32_t briefing_ = -1;
    // Both flags start true so that expecting false also proves the briefing callback ran.
    bool eomDuringBriefing_ = true;
    bool musicDuringBriefing_ = true;
};

TEST_F(HubRunTest, ARestartReturnsAtOnceAndTheDefaultMissionOpensOptions)
{
    EXPECT_EQ(Run(kMissionRestart), kHubPlayMission);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(sound_.streams.empty());

    // After the default mission: Options at once; its 3 plays the default mission.
    params_.missionId = -2;
    options_ = {3};
    EXPECT_EQ(Run(kDefaultMissionRun), kHubDefaultMission);
    EXPECT_EQ(log_, (std::vector<std::string>{"Options"}));
    EXPECT_EQ(params_.missionId, -2);
    EXPECT_EQ(params_.shipChoice[9], -1);
    ASSERT_EQ(sound_.streams.size(), 1u);
    EXPECT_EQ(sound_.streams[0].name, "EOM0_Music");
    EXPECT_EQ(sound_.streams[0].size, 250000);
    EXPECT_EQ(sound_.streams[0].params.loop, 1);
    EXPECT_EQ(sound_.streams[0].params.panMode, 2);
    EXPECT_EQ(sound_.streams[0].params.volume, 0x7FFF);
    EXPECT_EQ(sound_.streams[0].params.reserved, -1);
    EXPECT_EQ(CurrentFrontend().hubEntryMode, 1);
}

TEST_F(HubRunTest, AFilmOfAFailedMissionOpensTheLibraryWithoutMusic)
{
    params_.missionId = 0;
    // An answer of 0x100 + n asks for film n. Film 4 is refused by the filmRecord callback, so the
    // hub needs the scripted door to reach the data room again, where film 1 is accepted.
    dataRoom_ = {0x100 + 4, 0x100 + 1};
    ChooseDoor(1); // the first film is not in the list: back to the hub, then the data room again
    // The high bit 0x8000 marks a film, and the low bits keep the mission's result.
    EXPECT_EQ(Run(0x8000 | kMissionFailed), kHubPlayFilm);
    EXPECT_EQ(log_, (std::vector<std::string>{"DataRoom", "Film 4", "DataRoom", "Film 1"}));
    EXPECT_EQ(setup_.missionId, 0x10203);
    EXPECT_TRUE(sound_.streams.empty());
    EXPECT_EQ(CurrentFrontend().hubEntryMode, 2);
}

TEST_F(HubRunTest, ThePilotDeskAnswersLoginOrQuit)
{
    // The desk's 0 returns to the hub, hence two door choices for two answers; its 2 asks for a
    // login.
    pilotDesk_ = {0, 2};
    ChooseDoor(2);
    ChooseDoor(2);
    EXPECT_EQ(Run(0), kHubLogin);
    EXPECT_EQ(log_, (std::vector<std::string>{"PilotDesk", "PilotDesk"}));
    pilotDesk_ = {7};
    ChooseDoor(2);
    EXPECT_EQ(Run(0), kHubQuit);
    Login();
    EXPECT_EQ(Run(0), kHubLogin);
}

TEST_F(HubRunTest, TheBriefingRoomRunsWithoutTheHubsArchiveAndMusic)
{
    CurrentPilot().options.currentCampaign = 2;
    CurrentPilot().campaigns[2].difficulty = 3;
    // The room answers only the low 16 bits of the mission id. The hub puts the campaign above
    // them: 2 << 16 | 0x0104 = 0x20104.
    briefing_ = 0x0104;
    ChooseDoor(0);
    EXPECT_EQ(Run(0), kHubPlayMission);
    EXPECT_EQ(log_, (std::vector<std::string>{"Briefing 2"}));
    EXPECT_FALSE(eomDuringBriefing_);
    EXPECT_FALSE(musicDuringBriefing_);   // the music stopped for the room
    EXPECT_EQ(sound_.streams.size(), 2u);  // and started again after it
    EXPECT_EQ(params_.missionId, 0x20104);
    EXPECT_EQ(params_.difficulty, 3);
    EXPECT_EQ(params_.shipChoice[0], -1);
}

TEST_F(HubRunTest, IntercomAndQuickPlayWithoutAWonMissionTakeTheirRooms)
{
    // Intercom returns to the hub; quick play before any won mission is the
    // briefing door, whose 0xFFFF (a negative answer) returns too.
    ChooseDoor(3);
    // ChooseDoor would miscount here: the hub resumes on door 3 and not at its start, so a single
    // Tab reaches door 4, the quick-play door.
    drive_.Wait(120).Press(kTab).Press(kEnter); // back on door 3: the next door
    Login();
    EXPECT_EQ(Run(0), kHubLogin);
    EXPECT_EQ(log_, (std::vector<std::string>{"Intercom", "Briefing 0"}));
}

struct QuickCase {
    const char* name;
    uint32_t flags;
    int32_t won;              // the file's count
    std::vector<int> wonBits; // ordinals with the won bit
    int32_t missionId;        // expected
};

TEST_F(HubRunTest, QuickPlayTakesTheCurrentOrARandomWonMission)
{
    const std::vector<QuickCase> cases{
        {"current mission", 0, 1, {0}, 0x10000 | 2 << 8 | 1},
        {"fewer won bits than the count: current mission", kRandomQuickPlay, 3, {}, 0x10000 | 2 << 8 | 1},
    };
    for (const QuickCase& c : cases) {
        SCOPED_TRACE(c.name);
        PilotRecord& p = CurrentPilot();
        p.options.optionFlags = kNoTransitions | c.flags;
        p.options.currentCampaign = 1;
        CampaignProgress& g = p.campaigns[1];
        // Both cases use the same global pilot, so progress left by the one before is cleared
        // first.
        g = CampaignProgress{};
        g.missionsWon = c.won;
        g.currentDay = 2;
        g.currentMission = 1;
        g.difficulty = 2;
        for (int k : c.wonBits) g.playRecord[static_cast<size_t>(k)] |= 0x10000;
        // A stale ship choice, planted to show that quick play resets the choices to -1.
        params_.shipChoice[3] = 5;
        ChooseDoor(4);
        EXPECT_EQ(Run(0), kHubPlayMission);
        EXPECT_EQ(params_.missionId, c.missionId);
        EXPECT_EQ(params_.difficulty, 2);
        EXPECT_EQ(params_.shipChoice[3], -1);
    }
}

TEST_F(HubRunTest, TheResultScreenComesFirstForAWinAndAFilmOfAWin)
{
    vorn::test::ArchiveWriter shows;
    fixture::AddIntroResources(shows, "", {"M01"});
    shows.Write(engine_.dir().Path() + "/intro.rta");
    vorn::test::ArchiveWriter().AddText("FIXTURE.intro_t.rta", "test").Write(engine_.dir().Path() + "/intro_t.rta");
    DataLocation().archivePaths[static_cast<size_t>(GameArchive::Intro)] = ".\\intro.rta";
    DataLocation().archivePaths[static_cast<size_t>(GameArchive::IntroT)] = ".\\intro_t.rta";
    vorn::test::ArchiveWriter campaign;
    fixture::AddCampaign(campaign, fixture::BuildCampaign(fixture::TinyCampaign(0), ""));
    engine_.Open(campaign, "campaign.rta");
    // The campaign has to be loaded before the runs, and its archive opened before that.
    LoadCampaigns(); // mission 0 is the campaign's first: the screen shows its texts
    struct Case {
        const char* what;
        int32_t code;
        bool screen;
        std::vector<std::string> rooms;
    };
    const std::vector<Case> cases = {
        {"a win shows its screen, then the hub", kMissionWon, true, {"PilotDesk"}},
        {"a film of a win shows its screen, then the library", 0x8000 | kMissionWon, true, {"DataRoom", "PilotDesk"}},
        {"an ended mission goes straight to the hub", kMissionRunning, false, {"PilotDesk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        params_.missionId = 0;
        pilotDesk_ = {1};
        dataRoom_ = {0};
        bool won = false;
        // Samples a single frame after 150 waits, when a result screen would be up. The wait is
        // queued for the hub-only case too, where the colour must be absent.
        drive_.Wait(150).Call([&] {
            for (uint8_t px : screen_.display.Frame()) won |= px == fixture::kWonResultColour;
        });
        if (c.screen) drive_.Press(kEnter).Wait(40); // the screen fades out
        if (c.rooms.size() > 1) drive_.Wait(80);      // the library's room first
        // Door 2 is the pilot desk, whose answer 1 quits and so ends each of the three runs.
        ChooseDoor(2);
        EXPECT_EQ(Run(c.code), kHubQuit);
        EXPECT_EQ(won, c.screen);
        EXPECT_EQ(log_, c.rooms);
    }
    FreeCampaigns();
}

} // namespace
