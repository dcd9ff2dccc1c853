// The in-game menu is the local player's own: a soak run in which the menu is
// open and every option changes (life bars, switches, online help, view size,
// translucency, volumes) steps through the same world hashes as one without.
#include "engine/vss/blitters.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/vss_system.h"
#include "frontend/frontend_context.h"
#include "frontend/menus/game_menu.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "support/archive_writer.h"
#include "support/color_table_writer.h"
#include "support/font_writer.h"
#include "support/frame_screen.h"
#include "support/recording_sound_system.h"
#include "support/soak_scenario.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Runs one soak scenario twice with the same options, first plain and then with a hook that works
// the menu after each step, and compares the two lists of hashes. The hook sets the menu up in
// step 0, because the resources it needs belong to the world that RunSoak creates, and takes it
// down in the last step. Two counters guard against an empty success, in which the hashes agree
// because the menu did nothing.
TEST(GameMenuSoak, ChangingEveryOptionLeavesTheWorldHashes)
{
    worldtest::SoakOptions options;
    options.steps = 600;
    options.paintEvery = 3;
    const std::vector<uint64_t> plain = worldtest::RunSoak(options);

    fixtures::RecordingSoundSystem sound;
    testsupport::FrameScreen screen(640, 480);
    // Pilot, geometry and sound are globals, so they are set here for the second run and put back
    // after it.
    ResetPilots();
    CurrentPilot().options.resolution = 1;
    SetGeometryForResolution(1);
    // Keys cycling through every field of the main menu and the options page,
    // both confirmations included.
    const std::vector<int> keys = {0x26, 0x26, 0x14, 0x50, 0x4D, 0x1F, 0x4B, 0x4B, 0x20, 0x4B, 0x18, 0x21,
                                   0x32, 0x1F, 0x14, 0x01, 0x12, 0x12, 0x13, 0x12, 0x1F, 0x4D, 0x12, 0x13};
    size_t next = 0;
    int32_t optionChanges = 0;
    PilotOptions seen = CurrentPilot().options;
    options.afterStep = [&](worldtest::FixtureWorld& fixture, int32_t step) {
        if (step == 0) {
            fixture.resources.Open(vorn::test::ArchiveWriter()
                                       .Add("MenuFont.HR", vorn::test::BuildFontResource(testsupport::MakeBodyFont()))
                                       .Add("CT.Menu", testsupport::BuildColorTableResource(
                                                           testsupport::GreyColorTables())),
                                   "menu.rta");
            InitColorTables();
            LoadColorTables("CT.Menu");
            CurrentFrontend().sound = &sound;
            SetupState().screenLayer = std::make_unique<VSS_System>(RectXYWH{0, 0, 4, 4}, 8, 256, 40);
            SetupState().screenLayer->SetScreen(&screen);
            SetupState().screenLayer->Lock();
            InitGameMenu(kGameMenuHubMission);
            OpenGameMenu(1);
        }
        // One key goes in per step and the list starts over at its end: 600 steps make 25 rounds
        // of 24 keys.
        GameMenuKey(keys[next++ % keys.size()]);
        // Counts the steps after which the options differ from those last seen, whichever key
        // caused it.
        if (CurrentPilot().options != seen) {
            ++optionChanges;
            seen = CurrentPilot().options;
        }
        // An answer other than 0 means a choice or Esc ended the menu. Opening it again at once
        // gives the next key a menu to act on.
        if (StepGameMenu(nullptr) != 0) {
            CloseGameMenu();
            OpenGameMenu(1);
        }
        // The menu goes first, then the layer it is drawn on, then the colour tables.
        if (step == options.steps - 1) {
            ShutdownGameMenu();
            SetupState().screenLayer->Unlock();
            SetupState().screenLayer->SetScreen(nullptr);
            SetupState().screenLayer.reset();
            FreeColorTables();
        }
    };
    const std::vector<uint64_t> withMenu = worldtest::RunSoak(options);
    PatchBlitStubs(0);
    CurrentFrontend().sound = nullptr;
    ResetPilots();
    SetLowResGeometry();
    GameGeometry().viewOriginX = GameGeometry().viewOriginY = 0;
    EXPECT_GT(next, keys.size() * 10);
    EXPECT_GT(optionChanges, 100);
    ASSERT_EQ(withMenu.size(), plain.size());
    EXPECT_EQ(withMenu, plain);
}

} // namespace
