// The film library in the real SDL window on a virtual X display: once the
// list has faded in, the display must hold the frame the headless test
// checks (by its checksum) and a screenshot of the X display must show it.
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "frontend/hub/film_library.h"
#include "game/startup.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/fake_engine_services.h"
#include "support/film_library_scene.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Runs the film library inside the shell's game main and checks its picture from within the idle
// wait, since the scene's run call blocks until the library is left. Each idle call waits for a
// tick, then calls the hook held here. Once the palette has settled, the hook compares the display
// with the stored checksum and sends Esc, which lets the run return.
std::function<void()> g_idle;

void RealIdle()
{
    platform::WaitForTick();
    if (g_idle) g_idle();
}

TEST(FilmLibrary, TheListShowsInTheRealWindow)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;
    bool checked = false;
    services.gameMain = [&](int, char**) {
        InitTimers(9);
        ResetInputState();
        InitInput();
        {
            PaletteSystem palette;
            SetGamePalette(&palette);
            ResetStartupState();
            testsupport::FilmLibraryScene scene;
            g_idle = [&] {
                // The fade is over when all 256 colours, three bytes each, equal the source
                // palette.
                const bool fadedIn = std::equal(palette.Current(), palette.Current() + 768, palette.Source());
                if (checked || !RunningFilmLibrary() || !fadedIn) return;
                // Set before the check, so later idle calls neither repeat it nor send a second
                // Esc.
                checked = true;
                std::vector<platform::PaletteEntry> shown(256);
                // Entry 2, for example, takes bytes 6, 7 and 8.
                for (size_t i = 0; i < 256; ++i)
                    shown[i] = {palette.Current()[i * 3], palette.Current()[i * 3 + 1], palette.Current()[i * 3 + 2]};
                EXPECT_EQ(testsupport::CheckDisplayedFrame("film_library", testsupport::FilmLibraryScene::kListFrameChecksum,
                                                           640, 480, shown.data()),
                          "");
                // Sent even when the expectation above fails; otherwise the run would not end.
                OnKeyEvent(1, 0x01); // Esc leaves the library
                OnKeyEvent(0, 0x01);
            };
            SetIdleHook(RealIdle);
            EXPECT_EQ(scene.Run(), kFilmLibraryBack);
            SetIdleHook(nullptr);
            // The lambda refers to the local palette, so it must go before this block ends.
            g_idle = nullptr;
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
    // Catches a run that ended without the frame being compared.
    EXPECT_TRUE(checked);
}

} // namespace
