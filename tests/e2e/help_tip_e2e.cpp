// A help tip with its wedge in the real SDL window on a virtual X display:
// the display must hold the frame the headless test checks (by its
// checksum), and a screenshot of the X display must show it.
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/palette_system.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/fake_engine_services.h"
#include "support/help_tip_scene.h"
#include "support/palette_writer.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HelpTip, TheTipShowsInTheRealWindow)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;
    bool checked = false;
    services.gameMain = [&](int, char**) {
        const std::vector<platform::PaletteEntry> source = testsupport::TestPalette(256);
        const std::vector<uint8_t> rgb = testsupport::BuildPaletteResource(source);
        PaletteSystem palette;
        palette.SetSource(rgb.data(), 256);
        {
            DirectXScreen display(&palette);
            display.SetVesaMode(0x101, 1);
            palette.CopyRange(0, 0, 255);
            testsupport::HelpTipScene scene(&display);
            scene.Show();
            EXPECT_EQ(testsupport::CheckDisplayedFrame("help_tip", testsupport::HelpTipScene::kShownFrameChecksum, 640, 480,
                                                       source.data()),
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
