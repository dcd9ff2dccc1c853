// The briefing room and a journal page in the real SDL window on a virtual X
// display: once each has faded in, the display must hold the frame the
// headless tests check (by its checksum) and a screenshot of the X display
// must show it.
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "frontend/briefing/briefing_room.h"
#include "frontend/briefing/mission_journal.h"
#include "game/campaign.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/briefing_scene.h"
#include "support/fake_engine_services.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The check for the screen now running. The screens are run by blocking calls, so the test can
// look at them and press keys only from the idle hook.
std::function<void()> g_idle;

void RealIdle()
{
    platform::WaitForTick();
    if (g_idle) g_idle();
}

// Packs the palette's 768 bytes, three to a colour, into the 256 entries that the display check
// takes.
std::vector<platform::PaletteEntry> Shown(const PaletteSystem& palette)
{
    std::vector<platform::PaletteEntry> shown(256);
    for (size_t i = 0; i < 256; ++i)
        shown[i] = {palette.Current()[i * 3], palette.Current()[i * 3 + 1], palette.Current()[i * 3 + 2]};
    return shown;
}

void PressEsc()
{
    // Press and release go together, so the key is not left down for the next screen.
    OnKeyEvent(1, 0x01);
    OnKeyEvent(0, 0x01);
}

TEST(BriefingRoom, TheMenuAndAJournalPageShowInTheRealWindow)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;
    // Set when a frame has been compared, and checked at the end to prove that both comparisons
    // took place.
    bool menuChecked = false, pageChecked = false;
    // The body runs inside WinMain, which is called only after this function is in place.
    services.gameMain = [&](int, char**) {
        InitTimers(9);
        ResetInputState();
        InitInput();
        {
            PaletteSystem palette;
            SetGamePalette(&palette);
            auto scene = std::make_unique<fixture::BriefingScene>();
            // The fade is over when all 768 bytes of the current palette equal those of its
            // source.
            auto fadedIn = [&] { return std::equal(palette.Current(), palette.Current() + 768, palette.Source()); };
            fixture::BriefingScene::PrepareMenu();
            g_idle = [&] {
                if (menuChecked || !Briefing().menu || BriefingFadeInPending() || !fadedIn()) return;
                // Set before the key is sent, because the hook may run again before the room
                // closes and must not check or press Esc twice.
                menuChecked = true;
                EXPECT_EQ(testsupport::CheckDisplayedFrame("briefing_menu", fixture::BriefingScene::kMenuFrameChecksum,
                                                           640, 480, Shown(palette).data()),
                          "");
                PressEsc();
            };
            SetIdleHook(RealIdle);
            // Returns only after the hook's Esc; -1 is the answer expected for leaving the menu
            // that way.
            EXPECT_EQ(RunBriefingRoom(scene->hub.get(), nullptr, 2, nullptr), -1);

            auto table = std::make_unique<TopGunTable>();
            fixture::BriefingScene::PrepareJournalPage(*table);
            // Replaces the menu's check before the page starts. It waits for the journal to be
            // waiting as well as for the fade, so that Esc comes when the page is up.
            g_idle = [&] {
                if (pageChecked || !CurrentJournal().waiting || !fadedIn()) return;
                pageChecked = true;
                EXPECT_EQ(testsupport::CheckDisplayedFrame("journal_page",
                                                           fixture::BriefingScene::kJournalFrameChecksum, 640, 480,
                                                           Shown(palette).data()),
                          "");
                PressEsc();
            };
            EXPECT_EQ(RunJournalPage(*FindCampaign(2), *table, 0, 0, 1, scene->hub.get()), kJournalBack);
            // The hook goes first: its lambda refers to the palette and other locals of this
            // block, which end with it. The palette is then unregistered before it is destroyed.
            SetIdleHook(nullptr);
            g_idle = nullptr;
            scene.reset();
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
    EXPECT_TRUE(menuChecked);
    EXPECT_TRUE(pageChecked);
}

} // namespace
