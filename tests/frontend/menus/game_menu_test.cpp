// The in-game menu over a mission's view: its fields per mode, the answers of
// StepGameMenu for every path through the confirmations, Esc with and without
// the close-all flag, reopening on the last field, the options page with and
// without a CD, the volumes, the switches and the view-size bar, which moves
// the menu with the view.
#include "frontend/menus/game_menu.h"

#include "engine/vss/blitters.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/shared_rtimep.h"
#include "engine/vss/vss_system.h"
#include "frontend/frontend_context.h"
#include "frontend/menus/menu.h"
#include "game/mission_flow.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/startup.h"
#include "game/text_table.h"
#include "support/archive_writer.h"
#include "support/color_table_writer.h"
#include "support/fixture_install.h"
#include "support/frame_checksum.h"
#include "support/frame_screen.h"
#include "support/game_files_writer.h"
#include "support/recording_mission_services.h"
#include "support/recording_sound_system.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"
#include "support/temp_dir.h"
#include "support/test_fonts.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEsc = 0x01, kEnter = 0x1C, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D;
constexpr int kE = 0x12, kR = 0x13, kS = 0x1F, kL = 0x26, kT = 0x14, kO = 0x18, kF = 0x21, kM = 0x32,
              kA = 0x1E;

// Writes the volume and CD calls into one log as text, so a test can compare their order as well
// as their values. The CD answers come from plain fields, which a test sets before it opens the
// options page.
class MenuSound : public fixtures::RecordingSoundSystem {
public:
    void SetEffectsVolume(int32_t v) override { log.push_back("effects " + std::to_string(v)); }
    void SetMusicVolume(uint32_t v) override { log.push_back("music " + std::to_string(v)); }
    void PlayCdMusic(const char* name, int32_t repeat) override
    {
        log.push_back(std::string("play ") + name + " " + std::to_string(repeat));
    }
    void StopCdMusic() override { log.push_back("stop"); }
    int32_t GetCdState() const override { return cdState; }
    int32_t GetCdTrackCount() const override { return tracks; }
    int32_t GetCdTrack() const override { return track; }
    int32_t cdState = 0;
    int32_t tracks = 0;
    // A track of -1 means that no track is playing; the page then shows choice 0.
    int32_t track = -1;
    std::vector<std::string> log;
};

// The screens' services of the mission with the real in-game menu placement.
class MenuServices : public vorn::test::RecordingMissionServices {
public:
    // The call is recorded first and then passed on to the real function. The leading :: matters:
    // without it the name would find this override again and call itself without end.
    void PlaceGameMenu() override
    {
        RecordingMissionServices::PlaceGameMenu();
        ::PlaceGameMenu();
    }
};

class GameMenuTest : public ::testing::Test {
protected:
    GameMenuTest()
    {
        ResetStartupState();
        ResetPilots();
        dir_.Write("r/pstr.001", fixture::TextTableBytes(fixture::FixtureTexts()));
        // The text table was written under a relative path in the temporary directory, so that
        // directory must be the current one before LoadTextTable runs.
        cwd_ = std::make_unique<ScopedWorkingDir>(dir_.Path());
        LoadTextTable(1);
        engine_.Open(vorn::test::ArchiveWriter()
                         .Add("MenuFont", vorn::test::BuildFontResource(testsupport::MakeTestFont()))
                         .Add("MenuFont.HR", vorn::test::BuildFontResource(testsupport::MakeBodyFont()))
                         .Add("CT.Grey", testsupport::BuildColorTableResource(testsupport::GreyColorTables())));
        InitColorTables();
        LoadColorTables("CT.Grey");
        ResetFrontend();
        CurrentFrontend().sound = &sound_;
        mission_->view = &view_;
        RuntimePictureManagers().push_back(&manager_);
        // Keeps the services that were installed before, which the destructor puts back.
        previousServices_ = InstallMissionServices(&services_);
        SetupState().screenLayer = std::make_unique<VSS_System>(RectXYWH{0, 0, 4, 4}, 8, 256, 40);
        SetupState().screenLayer->SetScreen(&screen_);
        // The layer stays locked for the length of a test. FrameSum and the destructor both begin
        // with Unlock and rely on it.
        SetupState().screenLayer->Lock();
    }
    ~GameMenuTest() override
    {
        // The menu is shut down while the screen layer, the colour tables and the texts are still
        // there.
        ShutdownGameMenu();
        PatchBlitStubs(0);
        SetupState().screenLayer->Unlock();
        SetupState().screenLayer->SetScreen(nullptr);
        SetupState().screenLayer.reset();
        InstallMissionServices(previousServices_);
        RuntimePictureManagers().clear();
        SetLowResGeometry();
        GameGeometry().viewOriginX = GameGeometry().viewOriginY = 0;
        FreeColorTables();
        FreeTextTable();
        cwd_.reset();
        ResetPilots();
        ResetStartupState();
    }
    // The geometry is set before InitGameMenu so that the menu is built for the resolution asked
    // for. The return type has to be void because ASSERT_NE returns from the function when it
    // fails.
    void Start(int32_t mode, int32_t resolution = 1, int32_t closeAll = 1)
    {
        CurrentPilot().options.resolution = resolution;
        SetGeometryForResolution(resolution);
        InitGameMenu(mode);
        OpenGameMenu(closeAll);
        ASSERT_NE(OpenedGameMenu(), nullptr);
    }
    static Menu* Deepest() { return OpenedGameMenu()->Deepest(); }
    // Hands the keys to the menu, stepping it after each; answers the last
    // step's action.
    int32_t Keys(const std::vector<int>& keys, int32_t* code = nullptr)
    {
        int32_t action = 0;
        // A value the menu does not answer with: a caller that gets -99 back knows that no step
        // wrote a code.
        int32_t c = -99;
        for (int k : keys) {
            GameMenuKey(k);
            action = StepGameMenu(&c);
            // The first action ends the round, and the keys after it are not sent.
            if (action) break;
        }
        if (code) *code = c;
        return action;
    }
    // Unlocks the layer and locks it again before the frame is read, which leaves it locked as the
    // fixture expects.
    uint32_t FrameSum()
    {
        SetupState().screenLayer->Unlock();
        SetupState().screenLayer->Lock();
        return testsupport::FrameChecksum(screen_.frame.data(), 640, 480, 640);
    }

    TempDir dir_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    ScopedMissionWorld mission_;
    SattView view_;
    SharedRTimeP manager_;
    MenuServices services_;
    MissionServices* previousServices_ = nullptr;
    testsupport::FrameScreen screen_{640, 480};
    MenuSound sound_;
};

TEST_F(GameMenuTest, MainMenuFieldsPerMode)
{
    struct Case {
        int32_t mode;
        int32_t count;
        const char* endText;
        int32_t endKey;
    };
    // Only mode 0 has the field with id 2, hence nine fields against eight. The other two modes
    // also end on S instead of E.
    for (const Case& c : {Case{0, 9, "Text 180", kE}, Case{1, 8, "Text 185", kS}, Case{2, 8, "Text 186", kS}}) {
        SCOPED_TRACE(c.mode);
        Start(c.mode);
        EXPECT_EQ(GameMenuMainCount(), c.count);
        Menu* m = OpenedGameMenu();
        EXPECT_EQ(m->Count(), c.count);
        EXPECT_STREQ(m->Field(1)->Record()->text, c.endText);
        EXPECT_EQ(m->Field(1)->Record()->hotKey, c.endKey);
        EXPECT_EQ(m->Current(), 1); // the blank title is never selected
        // The position in this list is the field's index in the menu. Other tests count on it: in
        // mode 0, id 404 is field 6 and id 405 is field 7.
        const std::vector<int32_t> ids = c.mode == 0 ? std::vector<int32_t>{-1, 1, 2, 406, 408, 407, 404, 405, 4}
                                                     : std::vector<int32_t>{-1, 1, 406, 408, 407, 404, 405, 4};
        for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(m->Field(i)->Record()->id, ids[static_cast<size_t>(i)]);
        EXPECT_EQ(m->HeaderCopy().priority, 0x88000);
        EXPECT_EQ(CurrentFrontend().menuHighlightColour, 239);
        ShutdownGameMenu();
        EXPECT_EQ(OpenedGameMenu(), nullptr);
    }
}

TEST_F(GameMenuTest, StepAnswersEveryPathThroughTheConfirmations)
{
    struct Case {
        const char* what;
        int32_t mode;
        int32_t closeAll;
        std::vector<int> keys;
        int32_t action;
        int32_t code;
    };
    // A letter's meaning depends on the level. On the main menu E and R each open a confirmation;
    // inside one, R confirms and E goes back. Going back closes the menu with action 1 here, since
    // close-all is set. With the flag off, Esc needs two presses from a confirmation, one for each
    // level.
    const std::vector<Case> cases = {
        {"end, confirmed", 0, 1, {kE, kR}, 2, 1},
        {"end, back", 0, 1, {kE, kE}, 1, 2},
        {"second choice, confirmed", 0, 1, {kR, kR}, 6, 3},
        {"second choice, back", 0, 1, {kR, kE}, 1, 2},
        {"Enter on the end field, confirmed by Enter", 0, 1, {kEnter, kEnter}, 2, 1},
        {"Esc", 0, 1, {kEsc}, 1, MENU_CLOSE_ALL},
        {"Esc in a confirmation closes all", 0, 1, {kE, kEsc}, 1, MENU_CLOSE_ALL},
        {"Esc on the options page closes all", 0, 1, {kO, kEsc}, 1, MENU_CLOSE_ALL},
        {"without close-all Esc goes back a level", 0, 0, {kE, kEsc, kEsc}, 1, MENU_CLOSED},
        {"film: S ends", 1, 1, {kS, kR}, 2, 1},
        {"default mission: S ends", 2, 1, {kS, kR}, 2, 1},
        {"default mission: R answers nothing", 2, 1, {kR}, 0, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.mode, 1, c.closeAll);
        int32_t code = 0;
        const int32_t action = Keys(c.keys, &code);
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(code, c.code);
        ShutdownGameMenu();
    }
    EXPECT_EQ(StepGameMenu(nullptr), 0); // no menu
    GameMenuKey(kEsc);                    // nothing to hand it to
}

TEST_F(GameMenuTest, ReopensOnTheFieldLastSelected)
{
    Start(0);
    // The selection starts on field 1, so three Downs reach field 4.
    Keys({kDown, kDown, kDown});
    EXPECT_EQ(OpenedGameMenu()->Current(), 4);
    // Closing without ShutdownGameMenu is what keeps the remembered field.
    CloseGameMenu();
    OpenGameMenu(1);
    OpenGameMenu(1); // a second opening is ignored
    EXPECT_EQ(OpenedGameMenu()->Current(), 4);
}

TEST_F(GameMenuTest, OptionsPageFollowsTheCdDevice)
{
    struct Case {
        int32_t state, tracks, track;
        int32_t count, choices, value;
    };
    // State 0 gives the page without its music field, even with three tracks reported. In state -2
    // the field has one choice more than there are tracks, as choice 0 is silence, and its value
    // is the playing track plus one: track 1 shows as 2, track -1 as 0.
    for (const Case& c : {Case{0, 3, 1, 5, 0, 0}, Case{-2, 3, 1, 6, 4, 2}, Case{-2, 25, -1, 6, 26, 0}}) {
        SCOPED_TRACE(c.tracks);
        sound_.cdState = c.state;
        sound_.tracks = c.tracks;
        sound_.track = c.track;
        sound_.log.clear();
        Start(0);
        Keys({kO});
        Menu* page = Deepest();
        ASSERT_EQ(page->Tag(), 4);
        EXPECT_EQ(page->Count(), c.count);
        if (c.count == 6) {
            MenuFieldRec* music = page->Field(5)->Record();
            EXPECT_EQ(music->param, c.choices);
            EXPECT_EQ(music->value, c.value);
            EXPECT_STREQ(music->values[c.tracks], std::to_string(c.tracks).c_str());
            // A round through every track and back to none.
            std::vector<std::string> expected;
            // Choice v plays the name numbered v - 1. From choice 2 of 3 tracks the first press
            // plays MM02, and the second wraps to choice 0 and stops the music.
            for (int32_t v = c.value + 1; v <= c.tracks; ++v) {
                char name[16];
                std::snprintf(name, sizeof name, "MM%02i", v - 1);
                expected.push_back(std::string("play ") + name + " 1");
            }
            expected.push_back("stop");
            // The presses number one more than the tracks left to play, the extra one being the
            // wrap to silence.
            for (int32_t v = c.value; v <= c.tracks; ++v) Keys({kA});
            EXPECT_EQ(sound_.log, expected);
        }
        ShutdownGameMenu();
    }
}

TEST_F(GameMenuTest, VolumesAndSwitchesChangeThePilotAtOnce)
{
    PilotOptions& o = CurrentPilot().options;
    Start(0);
    // Set after Start, so the bars must take up the new values from the pilot: the hot-keys raise
    // 8 to 9. The dirty flag is cleared last, which ties its later value to the keys.
    o.effectsVolume = 8;
    o.musicVolume = 8;
    Pilots().dirty = false;
    Keys({kO, kF, kM}); // each hot-key of a bar raises it by one
    EXPECT_EQ(o.effectsVolume, 9);
    EXPECT_EQ(o.musicVolume, 9);
    EXPECT_TRUE(Pilots().dirty);
    EXPECT_EQ(sound_.log, (std::vector<std::string>{"effects 21064", "music 163"}));
    EXPECT_EQ(sound_.plays.back().name, "SFX.MenuOn");
    // Guards the indexed access that follows.
    ASSERT_GE(sound_.plays.size(), 2u);
    EXPECT_EQ(sound_.plays[sound_.plays.size() - 1].volume, 32767);
    Keys({kS, kT}); // bits 5 and 6
    // The mask 0x60 is 0x20 for bit 5 plus 0x40 for bit 6.
    EXPECT_EQ(o.optionFlags & 0x60u, 0x60u);
    ShutdownGameMenu();

    Start(0);
    // Compared with the value after the key, so the test does not depend on how the life bars
    // start out.
    const int32_t lifeBars = mission_->lifeBars;
    Keys({kL});
    EXPECT_NE(mission_->lifeBars, lifeBars);
    Keys({kT}); // T selects option bit 3, the first field with the key
    EXPECT_EQ(o.optionFlags & 0x8u, 0x8u);
    // Forgets the earlier service calls, so that the one call expected below stands alone.
    services_.log.clear();
    // T left the selection on field 4. Down goes to field 5, id 407, and Right turns it on.
    Keys({kDown, kRight}); // online help
    EXPECT_EQ(o.optionFlags & 0x2u, 0x2u);
    EXPECT_EQ(services_.log, std::vector<std::string>{"ShowTopic (null) 1"});
    // Two Downs go from field 5 past the view-size bar to field 7, id 405.
    Keys({kDown, kDown, kLeft}); // option 405
    EXPECT_EQ(o.option405, 4);
    EXPECT_EQ(view_.drawMode, 5);
}

TEST_F(GameMenuTest, ViewBarShowsTheLevelAndTheMenuFollowsTheView)
{
    PilotOptions& o = CurrentPilot().options;
    o.viewSizeLevel = 0;
    Start(0);
    MenuFieldRec* bar = OpenedGameMenu()->Field(6)->Record();
    // The bar runs against the level: value 13 minus level, so level 0 shows 13 and level 12 shows
    // 1.
    EXPECT_EQ(bar->value, 13); // level 0, the whole screen: the full bar
    // S would raise the bar, but it is full and stays at 13. Left then takes it to 12, which is
    // level 1.
    Keys({kS, kLeft});
    EXPECT_EQ(o.viewSizeLevel, 1);
    EXPECT_LT(GameGeometry().viewOriginX, 0);
    // The menu's origin has to be the view's own. Otherwise the menu would stay behind when the
    // view shrinks.
    EXPECT_EQ(OpenedGameMenu()->HeaderCopy().originX, GameGeometry().viewOriginX);
    EXPECT_EQ(OpenedGameMenu()->HeaderCopy().originY, GameGeometry().viewOriginY);
    ShutdownGameMenu();

    o.viewSizeLevel = 12;
    Start(0);
    EXPECT_EQ(OpenedGameMenu()->Field(6)->Record()->value, 1);
    // S raises 1 to 2, two Lefts bring it to 0, and the third finds the end. By the formula 0
    // would be level 13, but the pilot keeps 12.
    Keys({kS, kLeft, kLeft, kLeft}); // 2, 1, 0: the empty bar keeps level 12
    EXPECT_EQ(OpenedGameMenu()->Field(6)->Record()->value, 0);
    EXPECT_EQ(o.viewSizeLevel, 12);
    EXPECT_TRUE(PilotRecordValid(CurrentPilot()));
}

TEST_F(GameMenuTest, DrawnOverTheViewAtBothResolutions)
{
    Start(0, 1);
    const uint32_t high = FrameSum();
    // The options page opens on top of the main menu, so this sum covers both.
    Keys({kO});
    const uint32_t options = FrameSum();
    ShutdownGameMenu();
    Start(0, 0);
    // The checksum is taken over the full 640 by 480 frame in the low resolution too.
    const uint32_t low = FrameSum();
    ShutdownGameMenu();
    EXPECT_EQ(high, 0x0a9460eeu);
    EXPECT_EQ(options, 0x46d16514u);
    EXPECT_EQ(low, 0x08a9512cu);
}

TEST_F(GameMenuTest, MissionMapIsZero)
{
    // A negative number and one with several bytes set both answer 0.
    EXPECT_EQ(MissionMapOf(-2), 0);
    EXPECT_EQ(MissionMapOf(0x10203), 0);
}

} // namespace
