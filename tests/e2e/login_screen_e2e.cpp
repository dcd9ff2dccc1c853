// The login screen on the SDL backend under a virtual X display: the shell
// opens the real window, the game thread runs the login screen on a fixture
// installation, and a screenshot of the X display must show the frame the
// screen drew, through its palette; Esc then leaves the screen.
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "frontend/frontend_context.h"
#include "frontend/menus/login_screen.h"
#include "game/data_location.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "game/text_table.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/fake_engine_services.h"
#include "support/fixture_install.h"
#include "support/png_dump.h"
#include "support/recording_sound_system.h"
#include "support/resource_fixture.h"
#include "support/temp_dir.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Shot {
    int idleCalls = 0;
    bool taken = false;
    std::string result = "not taken";
    fixtures::RecordingSoundSystem* sound = nullptr;
    std::string outputDir; // absolute: the screen runs in the game's directory
};
Shot* g_shot = nullptr;

// The screen's idle wait: the next tick, then, once the screen has drawn for
// a while, the screenshot and Esc.
void ShotHook()
{
    platform::WaitForTick();
    PollPoint();
    Shot& s = *g_shot;
    s.sound->playing.clear();
    if (s.taken || ++s.idleCalls < 30) return;
    s.taken = true;
    platform::Display* display = GetDisplayScreenState().primary;
    if (!display) {
        s.result = "no display";
        return;
    }
    std::vector<uint8_t> frame(640u * 480u);
    if (uint8_t* pixels = display->Lock()) {
        std::copy(pixels, pixels + frame.size(), frame.begin());
        display->Unlock();
    }
    platform::PaletteEntry palette[256];
    display->GetPalette(palette);
    s.result = testsupport::WaitForScreen(s.outputDir + "/login_screen_e2e.ppm", frame, 640, 480,
                                          palette);
    if (!s.result.empty())
        testsupport::DumpIndexedPng(s.outputDir + "/login_screen_e2e_expected.png", frame.data(), 640, 480, 640, palette);
    OnKeyEvent(1, 0x01);
    OnKeyEvent(0, 0x01);
}

TEST(LoginScreenE2E, TheRealWindowShowsTheLoginScreen)
{
    platform::SetHeadless(false);
    TempDir root;
    fixture::FixtureOptions o;
    o.localArchives = {"intro.rta", "eom.rta"};
    fixture::PilotDesc ace;
    ace.name = "Ace";
    ace.grade = 2;
    ace.currentDay = 3;
    ace.totalScore = 12345;
    o.pilots = {ace};
    const std::string game = fixture::BuildFixtureInstallation(root.Path(), o).gameDir.string();

    ScopedEngineContext context;
    FakeEngineServices services;
    Shot shot;
    std::filesystem::create_directories(testsupport::TestOutputDir());
    shot.outputDir = std::filesystem::absolute(testsupport::TestOutputDir()).string();
    int result = -1;
    services.gameMain = [&](int, char**) {
        ScopedWorkingDir cwd(game);
        ResetStartupState();
        vorn::test::ResourceEngine engine;
        LoadTextTable(1);
        DataLocation().archivePaths[static_cast<size_t>(GameArchive::Intro)] = ".\\r\\intro.rta";
        DataLocation().archivePaths[static_cast<size_t>(GameArchive::Eom)] = ".\\r\\eom.rta";
        InitTimers(9);
        InitInput();
        InitKeyboard();
        PaletteSystem palette;
        SetGamePalette(&palette);
        InitColorTables();
        fixtures::RecordingSoundSystem sound;
        ResetFrontend();
        CurrentFrontend().sound = &sound;
        shot.sound = &sound;
        g_shot = &shot;
        EXPECT_EQ(LoadPilotFile("Ace"), kPilotLoaded);
        IdleHook previous = SetIdleHook(ShotHook);
        result = RunLoginScreen();
        SetIdleHook(previous);
        g_shot = nullptr;
        ResetFrontend();
        FreeColorTables();
        SetGamePalette(nullptr);
        ShutdownKeyboard();
        ShutdownInput();
        ShutdownTimers();
        ResetStartupState();
        return 0;
    };
    EXPECT_EQ(WinMain("-e2e"), 0);
    EXPECT_EQ(services.gameMainCalls.load(), 1);
    EXPECT_TRUE(shot.taken);
    EXPECT_EQ(shot.result, "");
    EXPECT_EQ(result, 0);
}

} // namespace
