// The hub's resource set: what Load builds (localised names too), the key
// chords of its constructor, its clock, and what Unload gives back.
#include "frontend/hub/hub_data.h"

#include "engine/mem_res/shared_data.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "frontend/cockpit/online_helper.h"
#include "frontend/frontend_context.h"
#include "game/startup.h"
#include "game/text_table.h"
#include "support/hub_resources_writer.h"
#include "support/frontend_screen_scope.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"

#include <gtest/gtest.h>

namespace {

// Loads a hub from a fixture archive and checks what it does to shared state: the pointer and its
// limits, the palette, the command queue and the tick counter in the frontend context. The hub
// lives in an inner block, so that the effects of construction, Load, Unload and destruction can
// be told apart. Load brings the resources and starts the clock, Unload ends both, and the chords
// last from the constructor to the destructor.
class HubDataTest : public ::testing::Test {
protected:
    HubDataTest() { ResetStartupState(); }
    void Archive(const fixture::HubResourceDesc& desc)
    {
        vorn::test::ArchiveWriter a;
        fixture::AddHubResources(a, desc);
        engine_.Open(a);
    }

    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
    // Both references point into screen_, which must stay declared above them, as fields are
    // initialised in the order of declaration.
    PaletteSystem& palette_ = screen_.palette;
    platform::HeadlessDisplay& display_ = screen_.display;
};

TEST_F(HubDataTest, LoadBuildsTheVariantsResourcesAndUnloadGivesThemBack)
{
    fixture::HubResourceDesc desc;
    desc.variant = 1;
    desc.localisedSuffix = TextString(69); // no table: the suffix is empty, the name "<name>."
    desc.languageSuffix = TextString(69);
    Archive(desc);
    // Zero means that no command is waiting, which must hold again once the hub is gone.
    const int32_t keysBefore = 0;
    {
        EOM_Data hub;
        // Checked before Load, so the pointer and its limits do not depend on the resources.
        EXPECT_EQ(GetMouseCursor().x, 320);
        EXPECT_EQ(GetMouseLimits().xMax, 639);
        hub.Load(1);
        EXPECT_EQ(hub.variant, 1);
        EXPECT_EQ(hub.fontCount, fixture::kHubFixtureFonts);
        ASSERT_NE(hub.GetFont(12), nullptr);
        EXPECT_EQ(hub.GetFont(12)->TextWidth("w"), 11);
        // An index without a font gives null instead of a fatal error.
        EXPECT_EQ(hub.GetFont(13), nullptr);
        EXPECT_EQ(hub.effectCount, 2);
        EXPECT_STREQ(hub.alphaName, "EOM1_Alpha");
        EXPECT_EQ(palette_.SourceCount(), 256u);
        // An entry has three bytes, so 3 * 8 + 2 = 26 is the last component of entry 8.
        EXPECT_EQ(palette_.Source()[3 * 8 + 2], 63 - 2); // the fixture palette's entry 8
        ASSERT_NE(hub.pictureSprite, nullptr);
        EXPECT_EQ(hub.pictureSprite->width, 640);
        EXPECT_TRUE(hub.cursorSprite->IsHidden());
        EXPECT_EQ(hub.tickCounter, &CurrentFrontend().hubTickCounter);
        ASSERT_NE(hub.toolTips, nullptr);
        EXPECT_EQ(hub.toolTips->basePriority, 0x9000);
        EXPECT_EQ(hub.toolTips->ShowTopic("EOM1_ToolTips", 1), 1);
        // The clock: one unit every 4 ticks.
        CurrentFrontend().hubTickCounter.store(0);
        drive_.Ticks(12);
        EXPECT_EQ(CurrentFrontend().hubTickCounter.load(), 3);
        hub.Draw();
        EXPECT_EQ(display_.Frame()[0], 64); // the picture's first pixel
        // The constructor's chords: Esc queues command 0, Enter 6.
        OnKeyEvent(1, 0x01);
        OnKeyEvent(0, 0x01);
        OnKeyEvent(1, 0x1C);
        OnKeyEvent(0, 0x1C);
        // The key events are gathered into commands before the queue is asked. They come out in
        // the order of the key presses.
        FetchCommandEvents();
        MouseState m{};
        ASSERT_TRUE(HasCommandEvent());
        EXPECT_EQ(WaitCommandEvent(&m), 0);
        ASSERT_TRUE(HasCommandEvent());
        EXPECT_EQ(WaitCommandEvent(&m), 6);
        hub.Unload();
        EXPECT_EQ(hub.sprites, nullptr);
        EXPECT_EQ(hub.fontCount, 0);
        EXPECT_EQ(hub.toolTips, nullptr);
        // Eight ticks would add 8 / 4 = 2 units and give 5 if the clock were still running.
        drive_.Ticks(8);
        EXPECT_EQ(CurrentFrontend().hubTickCounter.load(), 3); // the clock stopped
    }
    // The destructor removed the chords.
    OnKeyEvent(1, 0x01);
    FetchCommandEvents();
    EXPECT_EQ(HasCommandEvent(), keysBefore);
}

} // namespace
