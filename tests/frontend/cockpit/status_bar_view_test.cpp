/*
 * Checks that the cockpit status bar keeps its items at fixed screen places while the game view
 * under it changes size, in low and high resolution. The fixture builds the surroundings the bar
 * draws on: screen geometry, palette, colour tables, view services, a recording sound system and
 * written resource archives. The test then sends screen requests through Update, calls Arrange
 * after each change of view size, and reads sprite positions and recorded sounds. Much of this
 * state is global, so SetUp and TearDown have to mirror each other.
 */
#include "engine/vss/color_tables.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/sprite.h"
#include "frontend/cockpit/status_bar.h"
#include "frontend/frontend_context.h"
#include "game/kept_map_data.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/view_borders.h"
#include "platform/display.h"
#include "platform/headless/headless_display.h"
#include "support/cockpit_writer.h"
#include "support/mission_map_writer.h"
#include "support/recording_mission_services.h"
#include "support/recording_sound_system.h"
#include "support/recording_world.h"
#include "support/resource_fixture.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"

#include <gtest/gtest.h>

namespace {

// The bar over the mission's own game view, at both resolutions.
class StatusBarViewTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        high_ = GetParam();
        // The resets come before the resolution and the sound pointer are written into the same
        // pilot and frontend state, so each run starts from defaults plus these values.
        ResetPilots();
        ResetFrontend();
        CurrentPilot().options.resolution = high_ ? 1 : 0;
        platform::SetDisplay(&display_);
        previousPalette_ = SetGamePalette(&palette_);
        if (high_) {
            SetHighResGeometry();
        } else {
            SetLowResGeometry();
        }
        mission_->view = &view_;
        InitColorTables();
        previousView_ = InstallViewServices(&viewServices_);
        CurrentFrontend().sound = &sound_;
        vorn::test::ArchiveWriter cockpit;
        vorn::test::AddCockpitResources(cockpit);
        engine_.Open(cockpit, "cockpit.rta"); // opened first: its layout wins
        vorn::test::ArchiveWriter view;
        vorn::test::AddMissionViewResources(view, {});
        engine_.Open(view);
        CreateGameView();
        CreateViewBorders();
    }
    void TearDown() override
    {
        // The bar goes first, while the view, its borders and the resources it was built over
        // still exist. Left to the fixture's destructor, it would outlive the game view and the
        // colour tables.
        bar_.reset();
        DeleteViewBorders();
        DeleteGameView();
        InstallViewServices(previousView_);
        FreeColorTables();
        SetGamePalette(previousPalette_);
        platform::SetDisplay(nullptr);
        // The test ends at a view size with a negative origin, and the geometry is global, so the
        // origin is zeroed for whatever runs next.
        GameGeometry().viewOriginX = GameGeometry().viewOriginY = 0;
        SetLowResGeometry();
        ResetFrontend();
        ResetPilots();
    }

    bool high_ = false;
    platform::HeadlessDisplay display_;
    PaletteSystem palette_;
    PaletteSystem* previousPalette_ = nullptr;
    GameViewServices viewServices_;
    ViewServices* previousView_ = nullptr;
    fixtures::RecordingSoundSystem sound_;
    vorn::test::ResourceEngine engine_;
    worldtest::ScopedWorldServices services_;
    vorn::test::ScopedMissionFakes fakes_;
    ScopedMissionWorld mission_;
    SattView view_;
    KeptMapData kept_;
    std::unique_ptr<CockpitStatusBar> bar_;
};

INSTANTIATE_TEST_SUITE_P(Resolutions, StatusBarViewTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "High" : "Low"; });

TEST_P(StatusBarViewTest, EveryItemKeepsItsScreenPlaceAtEveryViewSize)
{
    bar_ = std::make_unique<CockpitStatusBar>(1, &kept_);
    CockpitStatusBar& bar = *bar_;
    const auto& sp = bar.GetSprites();
    const StatusBarLayout& l = bar.Layout();
    Sprite* smallMap = SetupState().smallMapSprite;
    ASSERT_NE(smallMap, nullptr);
    HudStatus s;
    s.targetImage = -1;
    bar.RequestScreen(1, 1);
    bar.Update(s);
    EXPECT_FALSE(smallMap->IsHidden());
    // Sprites are placed in view coordinates, whose zero point moves into the screen as the origin
    // turns negative. A fixed screen place is therefore origin plus layout position: with an
    // origin of -16, an item at screen x 40 must have sprite x 24.
    for (int32_t level : {0, 1, 12}) {
        SCOPED_TRACE(level);
        SetViewSizeLevel(level);
        bar.Arrange();
        const int32_t ox = GameGeometry().viewOriginX, oy = GameGeometry().viewOriginY;
        if (level == 0) {
            EXPECT_EQ(ox, 0);
        } else {
            EXPECT_LT(ox, 0);
        }
        const int32_t sw = high_ ? 640 : 320, sh = high_ ? 480 : 240;
        EXPECT_EQ(std::make_pair(smallMap->x, smallMap->y), std::make_pair(ox + l.smallMapX, oy + l.smallMapY));
        EXPECT_EQ(std::make_pair(sp.gun->x, sp.gun->y), std::make_pair(ox + l.gunX, oy + l.gunY));
        EXPECT_EQ(std::make_pair(sp.clock->x, sp.clock->y), std::make_pair(ox + l.clockX, oy + l.clockY));
        EXPECT_EQ(std::make_pair(sp.targetLife->x, sp.targetLife->y), std::make_pair(ox + l.targetLifeX, oy + l.targetLifeY));
        // The far edges are compared, not the top left corner, so the check holds for a frame of
        // any size. In low resolution at level 0 they must come to exactly 320 and 240.
        EXPECT_EQ(std::make_pair(sp.frames[2]->x + sp.frames[2]->width, sp.frames[2]->y + sp.frames[2]->height),
                  std::make_pair(ox + sw, oy + sh))
            << "the right screen's frame in its corner";
        // The frames of the screens not requested are parked outside the view, one by its x and
        // the other by its y, so each is checked on its own axis.
        EXPECT_EQ(sp.frames[1]->x, kOffView);
        EXPECT_EQ(sp.frames[0]->y, kOffView);
    }
    // Counts over the whole recording, which is not cleared between steps, so the later checks
    // expect running totals.
    auto count = [&](const char* name) {
        int n = 0;
        for (const auto& p : sound_.plays) n += p.name == name;
        return n;
    };
    EXPECT_EQ(count("SFX.CPT_ScrOn"), 0) << "the game view shows its small map from the start";
    // Switching the screen off must hide its contents, park its frame and play the off sound once.
    // The request is followed by Update before anything is checked.
    bar.RequestScreen(1, 0);
    bar.Update(s);
    EXPECT_TRUE(smallMap->IsHidden());
    EXPECT_TRUE(sp.counters[0]->IsHidden());
    EXPECT_EQ(sp.frames[2]->x, kOffView);
    EXPECT_EQ(count("SFX.CPT_ScrOff"), 1);
    bar.RequestScreen(1, 1);
    bar.Update(s);
    EXPECT_FALSE(smallMap->IsHidden());
    EXPECT_EQ(count("SFX.CPT_ScrOn"), 1);
}

} // namespace
