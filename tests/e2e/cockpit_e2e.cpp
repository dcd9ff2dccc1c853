// The fixture cockpit in the real SDL window on a virtual X display: before
// and during a damage flash, and with the mission clock page over it. The
// display must hold the frames the headless tests check (by their checksums),
// and a screenshot of the X display must show them through the colours the
// palette shows at that moment.
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/palette_system.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/cockpit_scene.h"
#include "support/fake_engine_services.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CockpitScene;

TEST(Cockpit, BeforeAndDuringAFlashAndWithTheClockPage)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;
    bool checked = false;
    services.gameMain = [&](int, char**) {
        PaletteSystem palette;
        {
            DirectXScreen display(&palette);
            display.SetVesaMode(0x101, 1);
            CockpitScene scene(&display, &palette, true);
            scene.Show();
            EXPECT_EQ(testsupport::CheckDisplayedFrame("cockpit", CockpitScene::kCockpitChecksum[1], 640, 480,
                                                       scene.ShownColours().data()),
                      "");
            scene.Flash();
            EXPECT_EQ(testsupport::CheckDisplayedFrame("cockpit_flash", CockpitScene::kCockpitChecksum[1], 640, 480,
                                                       scene.ShownColours().data()),
                      "");
            scene.OpenClockPage();
            EXPECT_EQ(testsupport::CheckDisplayedFrame("clock_page", CockpitScene::kClockPageChecksum[1], 640, 480,
                                                       scene.ShownColours().data()),
                      "");
            checked = true;
        }
        ResetDisplayScreenState();
        return 0;
    };
    EXPECT_EQ(WinMain("-e2e"), 0);
    EXPECT_EQ(services.gameMainCalls.load(), 1);
    EXPECT_TRUE(checked);
}

} // namespace
