// The game disc prompt in the real SDL window on a virtual X display: the
// fixture's first CD is in, the mission wants the second; while the prompt
// waits for its key, the display must hold the frame the headless test
// checks (by its checksum) and a screenshot of the X display must show it.
// Esc then leaves the prompt.
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "frontend/disc_prompt.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/disc_prompt_scene.h"
#include "support/fake_engine_services.h"
#include "support/palette_writer.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::PaletteEntry;
using testsupport::DiscPromptScene;

std::function<void()> g_whileWaiting;
int g_idleCalls = 0;

// The real clock; the first wait checks the screen, later ones press Esc now
// and then (a key within the prompt's first clock unit is flushed).
void RealIdle()
{
    platform::WaitForTick();
    if (g_idleCalls++ == 0 && g_whileWaiting) g_whileWaiting();
    if (g_idleCalls % 25 == 0) {
        OnKeyEvent(1, 0x01);
        OnKeyEvent(0, 0x01);
    }
}

struct Background : SolidPattern {
    Background()
    {
        colour = 0x01010101u * DiscPromptScene::kBackground;
        width = 640;
        height = 480;
    }
};

TEST(DiscPrompt, ThePromptShowsInTheRealWindowWhileItWaitsForItsKey)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;
    bool checked = false;
    int result = -1;
    services.gameMain = [&](int, char**) {
        InitTimers(9);
        ResetInputState();
        InitInput();
        {
            DiscPromptScene scene;
            const std::vector<PaletteEntry> source = testsupport::TestPalette(256);
            const std::vector<uint8_t> rgb = testsupport::BuildPaletteResource(source);
            PaletteSystem palette;
            palette.SetSource(rgb.data(), 256);
            DirectXScreen display(&palette);
            display.SetVesaMode(0x101, 1);
            palette.CopyRange(0, 0, 255);

            VSS_System sprites({0, 0, 10, 8}, 6, 64, 40);
            Background background;
            Sprite back(&background, 0, 4);
            sprites.SetScreen(&display);
            sprites.AddSprite(0, &back);
            sprites.Lock();
            sprites.Unlock();

            g_whileWaiting = [&] {
                EXPECT_EQ(testsupport::CheckDisplayedFrame("disc_prompt", DiscPromptScene::kShownFrameChecksum, 640, 480,
                                                           source.data()),
                          "");
                checked = true;
            };
            g_idleCalls = 0;
            SetIdleHook(RealIdle);
            result = PromptForMissionDisc(DiscPromptScene::kSecondDiscMission, &sprites);
            SetIdleHook(nullptr);
            g_whileWaiting = nullptr;

            sprites.RemoveSprite(&back, 0);
            sprites.Lock();
            sprites.Unlock();
            sprites.SetScreen(nullptr);
        }
        ResetDisplayScreenState();
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
        return 0;
    };
    EXPECT_EQ(WinMain("-e2e"), 0);
    EXPECT_EQ(services.gameMainCalls.load(), 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(result, 0) << "Esc leaves the prompt";
}

} // namespace
