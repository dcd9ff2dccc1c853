/*
 * Builds, places and frees the mission loading screen and the game view against a headless display
 * and generated resource archives. The fixture installs a display, palette, colour tables and view
 * services as global state before each test and takes them away afterwards. A test opens its
 * archives through the shared engine, calls the mission setup functions and then reads the outcome
 * from the loading screen, the setup state, the palette system or the view structure.
 */
#include "engine/vss/color_tables.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/game_screen.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/rotate_screen.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "game/mission_flow.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/view_borders.h"
#include "platform/display.h"
#include "platform/headless/headless_display.h"
#include "support/fatal_expect.h"
#include "support/mission_map_writer.h"
#include "support/recording_mission_services.h"
#include "support/recording_world.h"
#include "support/resource_fixture.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MissionViewTest : public ::testing::Test {
protected:
    // The display, palette and view services are installed as raw pointers to fixture members. The
    // former palette and view services are kept so that TearDown can put them back.
    void SetUp() override
    {
        ResetPilots();
        platform::SetDisplay(&display_);
        previousPalette_ = SetGamePalette(&palette_);
        SetHighResGeometry();
        mission_->view = &view_;
        InitColorTables();
        previousView_ = InstallViewServices(&viewServices_);
    }
    void TearDown() override
    {
        // The global pointers must be withdrawn here, while the members they point to still exist;
        // the members are destroyed only after TearDown returns.
        InstallViewServices(previousView_);
        FreeColorTables();
        SetGamePalette(previousPalette_);
        platform::SetDisplay(nullptr);
        SetLowResGeometry();
        ResetPilots();
    }
    void Open(const vorn::test::MissionViewSpec& spec = {})
    {
        vorn::test::ArchiveWriter archive;
        vorn::test::AddMissionViewResources(archive, spec);
        engine_.Open(archive);
    }

    platform::HeadlessDisplay display_;
    PaletteSystem palette_;
    PaletteSystem* previousPalette_ = nullptr;
    GameViewServices viewServices_;
    ViewServices* previousView_ = nullptr;
    vorn::test::ResourceEngine engine_;
    worldtest::ScopedWorldServices services_;
    vorn::test::ScopedMissionFakes fakes_;
    ScopedMissionWorld mission_;
    SattView view_;
};

TEST_F(MissionViewTest, LoadingScreenShowsPictureAndTextsAndFreesClean)
{
    Open();
    GetSessionPlayers().count = 1;
    ShowLoadingScreen(3, 1);
    LoadingScreen* s = CurrentLoadingScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(display_.Width(), 640);
    EXPECT_EQ(s->sprites[0]->priority, 16);
    EXPECT_EQ(s->sprites[1]->priority, 17);
    EXPECT_EQ(s->sprites[2]->priority, 18);
    auto* top = static_cast<CSprite*>(s->sprites[1]);
    auto* bottom = static_cast<CSprite*>(s->sprites[2]);
    int32_t x = 0, y = 0;
    top->GetPosition(&x, &y);
    // The texts are centred at 640 / 2 = 320 and stand 10 lines from either edge of a 480-line
    // screen, at 10 and 470. The vertical alignment differs to match: 0 for the upper text, 2 for
    // the lower.
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(top->alignH, 1);
    EXPECT_EQ(top->alignV, 0);
    bottom->GetPosition(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 470);
    EXPECT_EQ(bottom->alignV, 2);
    // Palettes hold three bytes a colour, so colour 5 starts at byte 15.
    EXPECT_EQ(palette_.Current()[3 * 5], 5) << "the loading palette applied";
    // Argument 0 releases the layer but keeps the LoadingScreen object current; argument 1 removes
    // the object as well.
    FreeLoadingScreen(0);
    ASSERT_NE(CurrentLoadingScreen(), nullptr) << "the display screen stays";
    EXPECT_EQ(CurrentLoadingScreen()->layer, nullptr);
    FreeLoadingScreen(1);
    EXPECT_EQ(CurrentLoadingScreen(), nullptr);
}

TEST_F(MissionViewTest, AShortLoadingPictureIsBrokenData)
{
    vorn::test::ArchiveWriter archive;
    vorn::test::AddMissionViewResources(archive, {});
    // One row short: 640 * 479 is 306560 bytes where 640 * 480 needs 307200. The palette has its
    // full 768 bytes, so the picture alone can cause the error.
    archive.Add("LOAD_2.Pict", std::vector<uint8_t>(640 * 479, 1));
    archive.Add("LOAD_2.Pal", std::vector<uint8_t>(768, 1));
    engine_.Open(archive);
    EXPECT_FATAL(ShowLoadingScreen(0, 2), "Broken map data LOAD_2.Pict!", "vorn_l");
    FreeLoadingScreen(1);
}

TEST_F(MissionViewTest, GameViewIsBuiltSizedAndFreedClean)
{
    Open();
    CreateGameView();
    MissionSetupState& s = SetupState();
    ASSERT_NE(view_.screenLayer, nullptr);
    ASSERT_NE(view_.worldLayer, nullptr);
    ASSERT_NE(view_.rotateScreen, nullptr);
    EXPECT_EQ(mission_->labelFont, &s.labelFont);
    EXPECT_EQ(s.smallMapWidth, 40);
    EXPECT_EQ(s.smallMapCentreY, 22);
    EXPECT_EQ(s.smallMapSprite->priority, kSmallMapPriority);
    EXPECT_NE(dynamic_cast<GameScreenVESA*>(s.gameScreen.get()), nullptr);

    CreateViewBorders();
    SetViewSizeLevel(12);
    // A view 160 wide centred on 640 columns starts at (640 - 160) / 2 = 240, the offset expected
    // next.
    EXPECT_EQ(view_.rotateScreen->ViewWidth(), 160);
    EXPECT_EQ(s.gameScreen->OffsetX(), 240) << "the view placed at its origin";

    ShowInGameHelp();
    ASSERT_EQ(GetMissionFlow().helpShown, 1);
    // The help sprite is placed relative to the view, so -240 cancels the view's offset of 240 and
    // the 640-wide picture starts at screen column 0. At size level 1 the same rule gives -64.
    EXPECT_EQ(s.helpSprite->x, -240);
    EXPECT_EQ(s.helpPicture->width, 640);
    EXPECT_EQ(s.helpPicture->pixels[100], 0) << "what the resource lacks is transparent";
    EXPECT_EQ(s.shadeSprite->priority, kHelpShadePriority);
    SetViewSizeLevel(1);
    EXPECT_EQ(s.helpSprite->x, -64) << "moved with the view origin";
    ShowInGameHelp(); // a second F1 hides it
    EXPECT_EQ(GetMissionFlow().helpShown, 0);
    EXPECT_EQ(s.helpSprite, nullptr);

    DeleteViewBorders();
    DeleteGameView();
    EXPECT_EQ(view_.screenLayer, nullptr);
    // The label font pointed into the setup state, so the mission must not keep that pointer once
    // the view is deleted.
    EXPECT_EQ(mission_->labelFont, nullptr);
}

TEST_F(MissionViewTest, ABrokenMaskIsBrokenStatusBarData)
{
    vorn::test::ArchiveWriter archive;
    vorn::test::MissionViewSpec spec;
    vorn::test::AddMissionViewResources(archive, spec);
    // The order matters: the full archive is filled from the default spec first, and only then is
    // the width raised to 41 for the replacement SB_Data.HR. The status bar data and the mask
    // therefore disagree about the width.
    spec.smallMapWidth = 41;
    vorn::test::ArchiveWriter first;
    first.Add("SB_Data.HR", vorn::test::BuildStatusBarData(spec)); // opened first: wins
    engine_.Open(first, "first.rta");
    engine_.Open(archive);
    EXPECT_FATAL(CreateGameView(), "Broken status bar data SB_MapMask.HR!", "vorn_l");
    DeleteGameView();
}

TEST_F(MissionViewTest, PalettesFallBackToTheCommonSetWithSevenTints)
{
    Open();
    services_.own().mapName = "M01";
    const uint32_t generation = GetColorTablesState().generation;
    LoadMissionPalettes(7);
    // 2048 colours are eight palettes of 256: the base palette, then seven tints. Tint k starts k
    // * 768 bytes into the source, so the checks below cover the first tint and the last.
    ASSERT_EQ(palette_.SourceCount(), 2048u);
    std::vector<uint8_t> tint(768);
    MakeTintPalette(20, palette_.Source(), tint.data());
    EXPECT_TRUE(std::equal(tint.begin(), tint.end(), palette_.Source() + 768));
    MakeTintPalette(96, palette_.Source(), tint.data());
    EXPECT_TRUE(std::equal(tint.begin(), tint.end(), palette_.Source() + 7 * 768));
    EXPECT_GT(GetColorTablesState().generation, generation) << "the common colour tables loaded";
}

} // namespace
