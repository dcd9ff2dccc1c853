// The short credits and a result screen in the real SDL window on a virtual
// X display, with the fixture installation's pictures: once each has faded
// in and waits, the display must hold the frame the headless drawing gives
// (by its checksum) and a screenshot of the X display must show it.
#include "engine/shell/shell.h"
#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "frontend/shows/result_screen.h"
#include "frontend/shows/sequences.h"
#include "game/mission_result.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/fake_engine_services.h"
#include "support/frame_checksum.h"
#include "support/resource_fixture.h"
#include "support/show_resources.h"
#include "support/x_screen.h"
#include "world/core/mission_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::PaletteEntry;

// Checks once, at the first wait after the palette reached its source.
std::function<bool()> g_ready;
std::function<void()> g_check;
bool g_checked = false;

void RealIdle()
{
    platform::WaitForTick();
    if (!g_checked && g_ready && g_ready()) {
        g_checked = true;
        g_check();
    }
}

std::vector<PaletteEntry> Entries(const std::vector<uint8_t>& rgb)
{
    std::vector<PaletteEntry> out(256);
    for (int i = 0; i < 256; ++i) out[size_t(i)] = {rgb[size_t(i) * 3], rgb[size_t(i) * 3 + 1], rgb[size_t(i) * 3 + 2]};
    return out;
}

// Runs body on the game thread of the real shell with timers, input, the
// shows' resources and the game palette.
void RunOnTheRealDisplay(const std::function<void(PaletteSystem&)>& body)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;
    services.gameMain = [&](int, char**) {
        InitTimers(9);
        ResetInputState();
        InitInput();
        {
            vorn::test::ResourceEngine engine;
            vorn::test::ArchiveWriter archive;
            fixture::AddIntroResources(archive, "", {"M01"});
            fixture::AddShortCreditsResources(archive);
            engine.Open(archive);
            PaletteSystem palette;
            SetGamePalette(&palette);
            g_checked = false;
            SetIdleHook(RealIdle);
            body(palette);
            SetIdleHook(nullptr);
            g_ready = nullptr;
            g_check = nullptr;
            SetGamePalette(nullptr);
        }
        ResetDisplayScreenState();
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
        return 0;
    };
    EXPECT_EQ(WinMain("-e2e"), 0);
    EXPECT_EQ(services.gameMainCalls.load(), 1);
    EXPECT_TRUE(g_checked);
}

bool FadedIn(const PaletteSystem& palette)
{
    return std::equal(palette.Current(), palette.Current() + 768, palette.Source());
}

TEST(Shows, ShortCreditsInTheRealWindow)
{
    RunOnTheRealDisplay([](PaletteSystem& palette) {
        g_ready = [&] { return FadedIn(palette); };
        g_check = [&] {
            const std::vector<uint8_t> frame(640 * 480, fixture::kShortCreditsColour);
            const std::vector<PaletteEntry> shown = Entries(fixture::ShowPalette());
            EXPECT_EQ(testsupport::CheckDisplayedFrame("shows_short_credits",
                                                       testsupport::FrameChecksum(frame.data(), 640, 480, 640), 640,
                                                       480, shown.data()),
                      "");
        };
        PlayShortCredits();
    });
}

TEST(Shows, ResultScreenInTheRealWindow)
{
    RunOnTheRealDisplay([](PaletteSystem& palette) {
        g_ready = [&] { return FadedIn(palette); };
        g_check = [&] {
            const std::vector<PaletteEntry> shown = Entries(fixture::ShowPalette());
            EXPECT_EQ(testsupport::CheckDisplayedFrame("shows_result_won", fixture::ResultScene::kWonFrameChecksum, 640,
                                                       480, shown.data()),
                      "");
            OnKeyEvent(1, 0x1C); // a key ends the screen
            OnKeyEvent(0, 0x1C);
        };
        const fixture::ResultScene scene;
        MissionParams params;
        params.bestTime = scene.bestTime;
        params.mostKills = scene.mostKills;
        params.bestScore = scene.bestScore;
        MissionResult result;
        result.steps = scene.steps;
        result.kills = scene.kills;
        result.score = scene.score;
        ShowMissionResult(params, result, 1);
    });
}

} // namespace
