// The fixture mission in the real SDL window on a virtual X display, with the
// in-game menu open over it: a screenshot of the X display must show the
// frame the game drew, through the palette shown at that moment.
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "frontend/menus/game_menu.h"
#include "game/mission_flow.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/fake_engine_services.h"
#include "support/frame_checksum.h"
#include "support/mission_rig.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace missiontest;

TEST(MissionMenu, TheMenuOverARunningMissionShowsInTheRealWindow)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;
    bool checked = false;
    services.gameMain = [&](int, char**) {
        {
            RigOptions options;
            options.headlessDisplay = false;
            MissionRig rig(options);
            PaletteSystem& palette = rig.palette();
            testsupport::ScreenDriver& d = rig.drive();
            d.Until(MissionUnderWayNow).Down(kUp).Wait(20).Up(kUp).Press(kEsc);
            d.Until([] { return OpenedGameMenu() != nullptr; }).Wait(12).Call([&] {
                const std::vector<uint8_t> frame = testsupport::DisplayFrame(640, 480);
                ASSERT_FALSE(frame.empty());
                std::vector<platform::PaletteEntry> colours(256);
                const uint8_t* c = palette.Current();
                for (size_t i = 0; i < colours.size(); ++i) colours[i] = {c[3 * i], c[3 * i + 1], c[3 * i + 2]};
                const uint32_t sum = testsupport::FrameChecksum(frame.data(), 640, 480, 640);
                EXPECT_EQ(testsupport::CheckDisplayedFrame("mission_menu", sum, 640, 480, colours.data()), "");
                checked = true;
            });
            d.Press(kE).Wait(5).Press(kR);
            rig.RecordMission();
        }
        platform::SetHeadless(false);
        return 0;
    };
    EXPECT_EQ(WinMain("-e2e"), 0);
    EXPECT_EQ(services.gameMainCalls.load(), 1);
    EXPECT_TRUE(checked);
}

} // namespace
