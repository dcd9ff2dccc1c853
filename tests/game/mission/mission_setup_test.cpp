/*
 * Checks how the mission screen is set up and changed while playing. SetViewSizeLevel is the
 * centre: from the resolution's geometry and a level it derives scale, view size, origin, zoom
 * table and border places, and passes them on to painters, picture managers and screens. The other
 * tests cover player creation and switching, the pilot's toggles, the load meter and the red tint
 * palette. Fakes log the calls they receive, so a test compares whole logs and notices extra or
 * reordered calls as well as lost ones.
 */
#include "engine/vos/view_context.h"
#include "engine/vss/shared_rtimep.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "game/command_line.h"
#include "game/mission_flow.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/view_borders.h"
#include "game/view_borders_state.h"
#include "support/recording_mission_services.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vorn::test::RecordingSoul;
using vorn::test::ScopedMissionFakes;

// Keeps the painter messages it gets.
class RecordingPainter : public Painter {
public:
    using Painter::Painter;
    void OnInsert() override {}
    void Paint() override {}
    void OnRemove() override {}
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        // The argument is an address passed as an integer. The record is copied, so it can be
        // checked after the sender has returned.
        if (code == kPainterSetScale) records.push_back(*reinterpret_cast<const ViewScaleRecord*>(argument));
        return 0;
    }
    std::vector<ViewScaleRecord> records;
};

// Connects a view and one picture manager to the mission world, since a change of view size
// reaches both.
class MissionSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPilots();
        ResetCommandLine();
        mission_->view = &view_;
        RuntimePictureManagers().push_back(&manager_);
    }
    void TearDown() override
    {
        // The geometry and the manager list are global; left alone, they would carry this test's
        // sizes and a dangling manager_ pointer into the next one.
        RuntimePictureManagers().clear();
        SetLowResGeometry();
        GameGeometry().viewOriginX = GameGeometry().viewOriginY = 0;
        ResetPilots();
        ResetCommandLine();
    }

    ScopedMissionWorld mission_;
    SattView view_;
    SharedRTimeP manager_;
    ScopedMissionFakes fakes_;
};

struct LevelCase {
    bool high;
    int32_t level;
    int32_t scale, w, h, originX, originY, centreX, centreY;
};

// From level 1 to 12 each step takes 32 x 28 pixels and 0x2000 of scale in high resolution, half
// of that in low. Level 6 is 512 - 5 * 32 = 352 wide at 0x20000 - 5 * 0x2000 = 0x16000. The origin
// centres the view on the screen: (640 - 352) / 2 = 144, stored negative. Levels above 0 lose 32
// world columns and 8 rows at the near sides, which moves the centre from (160, 160) to (128,
// 152).
const LevelCase kLevels[] = {
    {true, 0, 0x20000, 640, 480, 0, 0, 160, 160},
    {true, 1, 0x20000, 512, 448, -64, -16, 128, 152},
    {true, 2, 0x1E000, 480, 420, -80, -30, 128, 152},
    {true, 6, 0x16000, 352, 308, -144, -86, 128, 152},
    {true, 12, 0xA000, 160, 140, -240, -170, 128, 152},
    {false, 0, 0x10000, 320, 240, 0, 0, 160, 160},
    {false, 1, 0x10000, 256, 224, -32, -8, 128, 152},
    {false, 12, 0x5000, 80, 70, -120, -85, 128, 152},
};

TEST_F(MissionSetupTest, ViewSizeLevelsSetScaleViewOriginAndCentre)
{
    auto* painter = new RecordingPainter(&view_);
    view_.Paint(); // links the painter
    for (const LevelCase& c : kLevels) {
        SCOPED_TRACE(std::to_string(c.high) + " level " + std::to_string(c.level));
        // The level is applied to the geometry in force, so the resolution has to be chosen first.
        SetGeometryForResolution(c.high ? 1 : 0);
        // Both logs start empty for each case, so the exact counts below belong to this one
        // change.
        fakes_.screens.log.clear();
        painter->records.clear();
        SetViewSizeLevel(c.level);
        const MissionSetupState& s = SetupState();
        const ScreenGeometry& g = GameGeometry();
        EXPECT_EQ(view_.worldScale, c.scale);
        EXPECT_EQ(s.viewWidth, c.w);
        EXPECT_EQ(s.viewHeight, c.h);
        EXPECT_EQ(g.viewOriginX, c.originX);
        EXPECT_EQ(g.viewOriginY, c.originY);
        EXPECT_EQ(view_.centerOffsetX, c.centreX);
        EXPECT_EQ(view_.centerOffsetY, c.centreY);
        // The reciprocal in 16.16: 1.0 / scale is 2^32 / scale, which needs 64 bits. 0x20000 gives
        // 0x8000, and 0xA000 gives 104857 with the fraction dropped.
        const int32_t inverse = static_cast<int32_t>((int64_t{1} << 32) / c.scale);
        EXPECT_EQ(s.inverseScale, inverse);
        EXPECT_EQ(manager_.scaleX, inverse);
        EXPECT_EQ(manager_.scaleY, inverse);

        const int32_t n = g.zoomHalfSize;
        ASSERT_EQ(s.zoomTable.size(), static_cast<size_t>(2 * n));
        // The table covers offsets -n to n - 1, so offset 0 is stored at index n.
        auto zoom = [&](int32_t i) { return s.zoomTable[static_cast<size_t>(n + i)]; };
        // Adding 0x8000 rounds to the nearest pixel. At scale 0xA000 (0.625), offset 128 becomes
        // 80 and offset -1 becomes -1.
        auto expected = [&](int32_t i) { return static_cast<int32_t>((int64_t{i} * c.scale + 0x8000) >> 16); };
        // The first and last entries are included because an error in the table's size would show
        // there.
        for (int32_t i : {-n, -c.centreY, -1, 0, c.centreX, c.centreY, n - 1}) EXPECT_EQ(zoom(i), expected(i)) << i;

        ASSERT_EQ(painter->records.size(), 1u);
        EXPECT_EQ(painter->records[0].worldScale, c.scale);
        EXPECT_EQ(painter->records[0].viewWidth, c.w);
        EXPECT_EQ(painter->records[0].viewHeight, c.h);
        const std::vector<std::string> calls = {
            "Arrange", "PlaceGameMenu",
            "SetViewSize " + std::to_string(c.originX) + " " + std::to_string(c.originY)};
        EXPECT_EQ(fakes_.screens.log, calls);
    }
}

TEST_F(MissionSetupTest, EveryShrunkLevelShowsTheSameWorld)
{
    for (int high = 0; high < 2; ++high) {
        SetGeometryForResolution(high);
        for (int32_t level = 1; level <= 12; ++level) {
            SetViewSizeLevel(level);
            const MissionSetupState& s = SetupState();
            // Pixels divided by scale give world units: 160 / 0.625 = 256 at level 12, the same as
            // 512 / 2.0 at level 1. Shrinking therefore makes the picture smaller and does not cut
            // any of it off.
            EXPECT_EQ((int64_t{s.viewWidth} << 16) / view_.worldScale, 256) << level;
            EXPECT_EQ((int64_t{s.viewHeight} << 16) / view_.worldScale, 224) << level;
        }
        SetViewSizeLevel(0);
        EXPECT_EQ((int64_t{SetupState().viewWidth} << 16) / view_.worldScale, 320);
        SetViewSizeLevel(1);
        // Going from 0 to 1 is the exception: at an equal scale the view shows 256 world units
        // instead of 320.
        EXPECT_EQ(view_.worldScale, high ? 0x20000 : 0x10000) << "levels 0 and 1 share the scale";
    }
}

TEST_F(MissionSetupTest, CycleViewedPlayerStepsThroughTheSouls)
{
    SessionPlayers& p = GetSessionPlayers();
    // Log entries begin with the soul's number in order of creation, so a, b, c and stranger are 1
    // to 4.
    Soul* a = fakes_.souls.NewSoul();
    Soul* b = fakes_.souls.NewSoul();
    Soul* c = fakes_.souls.NewSoul();
    Soul* stranger = fakes_.souls.NewSoul();
    p.count = 1;
    p.souls[0] = a;
    EXPECT_EQ(CycleViewedPlayer(a), a);
    // A lone player is followed by itself and gets just the switch to 1, with no 0 before it.
    EXPECT_EQ(fakes_.souls.log, (std::vector<std::string>{"1 8 1"}));

    p.count = 3;
    p.souls[1] = b;
    p.souls[2] = c;
    fakes_.souls.log.clear();
    EXPECT_EQ(CycleViewedPlayer(a), b);
    EXPECT_EQ(CycleViewedPlayer(c), a) << "after the last, the first";
    EXPECT_EQ(CycleViewedPlayer(stranger), b) << "an unknown soul counts as player 0's";
    // The soul being left gets 0 first, then the new one gets 1. In the last pair it is soul 1
    // that gets 0; the stranger, number 4, receives nothing.
    EXPECT_EQ(fakes_.souls.log, (std::vector<std::string>{"1 8 0", "2 8 1", "3 8 0", "1 8 1", "1 8 0", "2 8 1"}));
}

TEST_F(MissionSetupTest, CreatePlayersMakesOneSoulPerPlayerWithCutNames)
{
    SessionPlayers& p = GetSessionPlayers();
    p.count = 3;
    p.localIndex = 1;
    std::memset(p.names[0], 'A', sizeof p.names[0]); // 40 bytes, no terminator
    std::strcpy(p.names[1], "Local");
    // A made-up address that is only compared. It must not be dereferenced, and it is taken out of
    // the mission world again before the fixture is torn down.
    auto* bar = reinterpret_cast<VStatusBar*>(0x40);
    mission_->statusBar = bar;
    CreatePlayers();
    ASSERT_EQ(fakes_.souls.made.size(), 3u);
    // The copy has to stop at 32 characters by itself, since the source holds no terminator to
    // stop it.
    EXPECT_EQ(std::string(fakes_.souls.made[0].name), std::string(32, 'A'));
    EXPECT_STREQ(fakes_.souls.made[1].name, "Local");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fakes_.souls.made[static_cast<size_t>(i)].player, i);
        EXPECT_EQ(fakes_.souls.made[static_cast<size_t>(i)].stateWord, &p.stateWords[i]);
        // Only the local player, index 1 here, is given the status bar.
        EXPECT_EQ(fakes_.souls.made[static_cast<size_t>(i)].statusBar, i == 1 ? bar : nullptr);
        EXPECT_EQ(p.soulLists[i].count, 1);
        EXPECT_EQ(p.soulLists[i].souls[0], p.souls[i]);
    }
    EXPECT_EQ(mission_->playersInGame, 3);
    // One block of 1024 for each of the three players.
    EXPECT_EQ(SetupState().frameBuffers.size(), 3u * 1024);
    mission_->statusBar = nullptr;
}

TEST_F(MissionSetupTest, UpdateViewCameraTurnsTheHeadingIntoTheViewAngle)
{
    // An extra soul comes first, so a camera that followed the first soul instead of the one
    // handed in would be caught.
    fakes_.souls.NewSoul();
    RecordingSoul* soul = fakes_.souls.NewSoul();
    soul->heading = 10;
    UpdateViewCamera(soul);
    // Positions are 16.16 fixed point, so 2 << 16 stands for 2.0.
    EXPECT_EQ(view_.camera.x, 2 << 16);
    EXPECT_EQ(view_.cameraPosition.y, 4 << 16);
    EXPECT_EQ(view_.viewAngle, 202);
}

TEST_F(MissionSetupTest, SwitchesFlipThePilotsFlagsAndAskTheScreens)
{
    ToggleLifeBars();
    EXPECT_EQ(mission_->lifeBars, 1);
    EXPECT_TRUE(CurrentPilot().options.optionFlags & kPilotLifeBars);
    ToggleLifeBars();
    // Compares the whole word with the default, which shows that toggling twice restores the bit
    // and disturbs no other.
    EXPECT_EQ(CurrentPilot().options.optionFlags, DefaultPilotRecord().options.optionFlags);
    EXPECT_TRUE(Pilots().dirty);

    GetSessionPlayers().count = 1;
    ShowClockPage();
    // The repeated call must do nothing: the log below holds a single "RequestClock 1".
    ShowClockPage();
    EXPECT_EQ(GetMissionFlow().tipsRequest, -1);
    HideClockPage();
    EXPECT_EQ(GetMissionFlow().pauseRequest, 1);
    EXPECT_EQ(GetMissionFlow().tipsRequest, 1);
    OpenInGameMenu();
    EXPECT_EQ(GetMissionFlow().menuOpen, 1);
    CloseInGameMenu();
    ToggleOnlineHelp(); // on -> off
    EXPECT_TRUE(CurrentPilot().options.optionFlags & kPilotHelpOff);
    // Clears the request left by HideClockPage; otherwise the check after RequestTipsShown could
    // not tell a new request from the old one.
    GetMissionFlow().tipsRequest = 0;
    RequestTipsShown();
    EXPECT_EQ(GetMissionFlow().tipsRequest, 0) << "no tips while the help is off";
    ToggleOnlineHelp();
    const std::vector<std::string> calls = {"RequestClock 1", "RequestClock 0", "OpenGameMenu 1", "CloseGameMenu",
                                            "ShowTopic (null) 1", "ShowTopic " + MissionTipsTopic() + " 1"};
    EXPECT_EQ(fakes_.screens.log, calls);
}

// --- Borders, meter, tints ---------------------------------------------------------

TEST_F(MissionSetupTest, BordersFrameAShrunkViewAndHideAtFullWidth)
{
    VSS_System layer(RectXYWH{-8, -8, 32, 32}, 8, 256, 150);
    view_.screenLayer = &layer;
    // Geometry first, then the sprites, then the level that places them.
    SetHighResGeometry();
    CreateViewBorders();
    SetViewSizeLevel(12);
    const ViewBorderSprites& b = *CurrentViewBorders();
    struct Place {
        int32_t x, y, w, h;
    };
    // Top, bottom, left, right around a 160 x 140 view. The edges are 8 thick, and top and bottom
    // also cover the corners: 160 + 2 * 8 = 176.
    const Place edges[4] = {{-8, -8, 176, 8}, {-8, 140, 176, 8}, {-8, 0, 8, 140}, {160, 0, 8, 140}};
    // The solids fill the rest of the 640 x 480 screen: 240 + 160 + 240 = 640 across and 170 + 140
    // + 170 = 480 down.
    const Place solids[4] = {{-240, -170, 640, 170}, {-240, 140, 640, 170}, {-240, 0, 240, 140}, {160, 0, 240, 140}};
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        const Sprite* e = b.edgeSprites[side];
        EXPECT_EQ(e->x, edges[side].x);
        EXPECT_EQ(e->y, edges[side].y);
        EXPECT_EQ(b.edges[side]->width, edges[side].w);
        EXPECT_EQ(b.edges[side]->height, edges[side].h);
        const Sprite* s = b.solidSprites[side];
        EXPECT_EQ(s->x, solids[side].x);
        EXPECT_EQ(s->y, solids[side].y);
        EXPECT_EQ(b.solids[side]->width, solids[side].w);
        EXPECT_EQ(b.solids[side]->height, solids[side].h);
        EXPECT_EQ(b.solids[side]->colour, 0xF5F5F5F5u);
    }
    const uint8_t* top = b.edges[0]->pixels;
    for (int32_t j = 0; j < 176; ++j) EXPECT_EQ(top[j], 0xFE) << "outermost row";
    // Row 7 is the top edge's last row, the one that touches the view. In the bottom edge that is
    // row 0, because the shading is mirrored.
    const uint8_t* topInner = top + 7 * 176;
    EXPECT_EQ(topInner[0], 0xFE);
    EXPECT_EQ(topInner[6], 0xF2);
    EXPECT_EQ(topInner[7], 0xF0);
    EXPECT_EQ(topInner[168], 0xF0);
    EXPECT_EQ(topInner[169], 0xF2);
    EXPECT_EQ(topInner[175], 0xFE);
    const uint8_t* bottom = b.edges[1]->pixels;
    EXPECT_EQ(bottom[7], 0xF0);
    EXPECT_EQ(bottom[0], 0xFE);
    EXPECT_EQ(bottom[168], 0xF0);
    EXPECT_EQ(bottom[175], 0xFE);
    // The shade is 0xF0 plus twice the distance from the view, and in a corner the larger of the
    // two distances counts. Row 3, column 2 is 3 down and 5 across, so 0xF0 + 10 = 0xFA; column 5
    // is only 2 across, so the 3 rows decide and give 0xF6.
    EXPECT_EQ(bottom[3 * 176 + 2], 0xFA) << "the corner bevel";
    EXPECT_EQ(bottom[3 * 176 + 5], 0xF6);
    EXPECT_EQ(bottom[3 * 176 + 171], 0xF6);
    EXPECT_EQ(bottom[3 * 176 + 172], 0xF8);
    // On the side edges the ramp runs across the row, darkest index towards the view: it falls
    // from 0xFE on the left edge and climbs to 0xFE on the right one.
    for (int32_t j = 0; j < 8; ++j) {
        EXPECT_EQ(b.edges[2]->pixels[5 * 8 + j], 0xFE - 2 * j);
        EXPECT_EQ(b.edges[3]->pixels[5 * 8 + j], 0xF0 + 2 * j);
    }

    SetViewSizeLevel(0);
    // At level 0 the view fills the screen. The sprites are moved to the hidden place and not
    // deleted, so the same objects can be shown again afterwards.
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(b.edgeSprites[side]->x, kHiddenBorderX);
        EXPECT_EQ(b.edgeSprites[side]->y, kHiddenBorderY);
        EXPECT_EQ(b.solidSprites[side]->x, kHiddenBorderX);
    }
    SetViewSizeLevel(1);
    EXPECT_EQ(b.edges[0]->width, 512 + 16) << "shown again at the new size";
    EXPECT_EQ(b.solidSprites[3]->x, 512);
    // The borders go while layer is still alive, and the view then drops its pointer to this local
    // object.
    DeleteViewBorders();
    view_.screenLayer = nullptr;
}

TEST_F(MissionSetupTest, LoadMeterLightsTheShareOfCells)
{
    // Each pair is the total followed by the amount done. Half of 55 cells is 27.5 and rounds up
    // to 28, a total of zero or less lights nothing, and 40 of 10 is held at 55.
    const std::pair<int32_t, int32_t> cases[][1] = {{{10, 10}}, {{20, 10}}, {{1, 0}}, {{0, 5}}, {{-3, 5}}, {{10, 40}}};
    const int32_t lit[] = {55, 28, 0, 0, 0, 55};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Left uninitialised on purpose of the check: all 110 bytes are read back, so each must
        // have been written. Cells sit at even offsets with a 0 between them.
        uint8_t pixels[110];
        FillLoadMeter(pixels, cases[i][0].first, cases[i][0].second);
        int32_t n = 0;
        for (int k = 0; k < 55; ++k) {
            EXPECT_EQ(pixels[2 * k + 1], 0);
            if (pixels[2 * k] == 0xE3) ++n;
            else EXPECT_EQ(pixels[2 * k], 0xE7);
        }
        EXPECT_EQ(n, lit[i]) << i;
    }
}

TEST_F(MissionSetupTest, LoadMeterExistsOnlyWithTheOption)
{
    VSS_System layer(RectXYWH{-8, -8, 32, 32}, 8, 256, 150);
    view_.screenLayer = &layer;
    SetHighResGeometry();
    // Without the option the border record exists but its meter stays null, so callers have to
    // test the meter itself.
    CreateLoadProgress();
    EXPECT_EQ(CurrentViewBorders()->meter, nullptr);
    Options().loadMeter = true;
    CreateLoadProgress();
    SetViewSizeLevel(1);
    const ViewBorderSprites& b = *CurrentViewBorders();
    ASSERT_NE(b.meterSprite, nullptr);
    EXPECT_EQ(b.meterSprite->x, -64);
    // The meter is anchored to the view's origin at level 1, (-64, -16), and 479 rows further down
    // is the last row of a 480 line screen.
    EXPECT_EQ(b.meterSprite->y, -16 + 479);
    SetLoadProgress(20, 10);
    // 10 of 20 lights 28 cells, 0 to 27. Cell 27 is pixel 54, the last lit one, and cell 28 at
    // pixel 56 is the first dark one.
    EXPECT_EQ(b.meterPixels[54], 0xE3);
    EXPECT_EQ(b.meterPixels[56], 0xE7);
    DeleteLoadProgress();
    EXPECT_EQ(CurrentViewBorders()->meter, nullptr);
    view_.screenLayer = nullptr;
}

TEST(MakeTintPalette, RaisesRedAndKeepsWhite)
{
    struct Case {
        int32_t level;
        uint8_t in[3], out[3];
    };
    // Red rises strongly with the level, green and blue only slightly. White is tried at both ends
    // because its components are already at 255 and must not wrap round.
    const Case cases[] = {
        {0, {160, 0, 0}, {170, 11, 11}},
        {60, {160, 0, 0}, {253, 16, 16}},
        {96, {0, 0, 0}, {131, 8, 8}},
        {96, {255, 255, 255}, {255, 255, 255}},
        {0, {255, 255, 255}, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> source(768), out(768);
        // All 256 entries get the same colour, so entry 255, at byte 765, can be checked against
        // the same result as entry 0.
        for (int i = 0; i < 256; ++i) std::copy_n(c.in, 3, &source[static_cast<size_t>(3 * i)]);
        MakeTintPalette(c.level, source.data(), out.data());
        EXPECT_EQ(out[0], c.out[0]) << c.level;
        EXPECT_EQ(out[1], c.out[1]) << c.level;
        EXPECT_EQ(out[2], c.out[2]) << c.level;
        EXPECT_EQ(out[765], c.out[0]);
    }
}

} // namespace
