// The object painters: the matrix cell table, the shadow offsets, the small-map
// markers on the recording status bar, and the sprites of MatrixPainter_OS
// and StillPainter_OS on real sprite layers under a turning, moving camera.
#include "world/painters/object_painters.h"

#include "engine/vss/game_patterns.h"
#include "support/painter_scene.h"
#include "world/core/phys_body.h"
#include "world/painters/painter_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace painterstest {
namespace {

// The table pins the step rules on nine-row axes with centre row 4. A value of 2.5 (0x28000) lands
// three rows above the centre, in row 1, and its negative mirrors to row 7. Values past the range,
// INT32_MIN included, stop at the outermost row. With a dead zone of 0 even the value 0 leaves the
// centre for row 3, and a range of 0 goes straight to the edge.
TEST(PickMatrixCell, RowsAndColumnsFromTheAxisValues)
{
    struct Case {
        int32_t a;
        uint32_t n;
        int32_t range, dead;
        uint32_t row;
    };
    const Case cases[] = {
        {0x28000, 9, 0x40000, 0x8000, 1},   {-0x28000, 9, 0x40000, 0x8000, 7}, {0x4000, 9, 0x40000, 0x8000, 4},
        {0xC000, 9, 0x40000, 0x8000, 3},    {0x80000, 9, 0x40000, 0x8000, 0},  {-0x80000, 9, 0x40000, 0x8000, 8},
        {0, 9, 0x40000, 0, 3},              {0, 3, 0x10000, 0, 0},              {INT32_MIN, 9, 0x40000, 0x8000, 8},
        {0x10000, 3, 0, 0x8000, 0},
    };
    for (const Case& c : cases) {
        // The same rules on both axes: (a, 0 in the dead zone) gives the row,
        // (0 in the dead zone, a) the column.
        const uint32_t centre = (c.n - 1) / 2;
        // The axis held at 0 gets a dead zone of 1, not 0. With 0 its zero would count as a step
        // off the centre and shift the expected cell.
        EXPECT_EQ(PickMatrixCell(c.a, 0, c.n, c.range, c.range, c.dead, 1), c.row * c.n + centre) << c.a;
        EXPECT_EQ(PickMatrixCell(0, c.a, c.n, c.range, c.range, 1, c.dead), centre * c.n + c.row) << c.a;
    }
    // A matrix with fewer than three rows has no direction to choose, so large values still give
    // cell 0. n = 0 matters most, because (n - 1) / 2 in unsigned arithmetic would wrap to a huge
    // centre.
    for (uint32_t n : {0u, 1u, 2u}) EXPECT_EQ(PickMatrixCell(0x80000, -0x80000, n, 0x10000, 0x10000, 0, 0), 0u);
}

// The factor is 0xB505, the sine of 45 degrees in 16.16. The altitude -1 shows the order of steps:
// (-1 * 0xB505) >> 16 rounds down to -1 and y is its negative, 1. Negating before the shift would
// give 0 for y. 0x2D40F is inexact as well, so it would be off by one in the same way.
TEST(ShadowOffset, FortyFiveDegreesWithTheSignAfterTheShift)
{
    struct Case {
        Fixed altitude, x, y;
    };
    const Case cases[] = {{0x10000, 0xB505, -0xB505}, {0x2D40F, 0x1FFFC, -0x1FFFC}, {-1, -1, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        Fixed x = 0, y = 0;
        ShadowOffsetOf(c.altitude, &x, &y);
        EXPECT_EQ(x, c.x) << c.altitude;
        EXPECT_EQ(y, c.y) << c.altitude;
    }
}

// Shared setup for the painters that follow a PhysBody. The tests change body and the camera
// directly, and the painters take up the new values at the next scene.Paint().
class ObjectPainterTest : public ::testing::Test {
protected:
    ObjectPainterTest()
    {
        matrix.cells = cells;
        matrix.n = 3;
        matrix.forwardRange = matrix.sideRange = 0x20000;
        matrix.forwardDeadZone = matrix.sideDeadZone = 0x8000;
        matrix.turnFactor = 0x10000;
        // The fractions sit on both sides of the rounding limit: 40 + 0x7FFF rounds down to 40 and
        // 30 + 0x8000 rounds up to 31. This is why the marker lines below read 40|31.
        body.x = 0x10000 * 40 + 0x7FFF;
        body.y = 0x10000 * 30 + 0x8000;
    }
    // A markerFlag of -1 starts the unit without a small-map marker and 0 starts it with one. With
    // shadow 0 the painter has no shadow sprite. The tests do not delete the result; a painter is
    // taken out with Remove().
    MatrixPainter_OS* Unit(int32_t markerFlag, int32_t shadow = 1)
    {
        return new MatrixPainter_OS(scene.view.get(), &body, &matrix, 5, markerFlag, "RTP.Unit", 0x1000, shadow,
                                    0x40000);
    }
    // The calls of the last paints in order per painter; painters paint in
    // the view's order, so the lines are compared sorted.
    std::vector<std::string> Log()
    {
        std::vector<std::string> log = scene.bar.log;
        std::sort(log.begin(), log.end());
        // Clearing here makes each check see just the calls made since the check before it.
        scene.bar.log.clear();
        return log;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }

    PainterScene scene;
    PhysBody body;
    // The first and last entries exceed the four frames of RTP.Unit, so the modulo has work to do:
    // cell 0 holds 11 and shows frame 11 % 4 = 3.
    uint8_t cells[9] = {11, 1, 2, 3, 4, 5, 6, 7, 9};
    FrameMatrix matrix;
};

// The handles tell the two units apart. kept gets handle 0 at the first paint and none gets handle
// 1 once it is asked to show. After kept is hidden its handle is given back, so removing both
// units at the end logs a removal for handle 1 alone.
TEST_F(ObjectPainterTest, MarkerFollowsTheFlagAndShowMarker)
{
    MatrixPainter_OS* kept = Unit(0);
    MatrixPainter_OS* none = Unit(-1);
    scene.Paint();
    EXPECT_EQ(Log(), Sorted({"UpdateMapMarker 5|0|0 -> 0", "MoveMapMarker 0|40|31"}));

    // A hide and a show before the next paint keep the marker.
    kept->ShowMarker(0);
    kept->ShowMarker(1);
    none->ShowMarker(1);
    scene.Paint();
    EXPECT_EQ(Log(), Sorted({"UpdateMapMarker 5|0|0 -> 1", "MoveMapMarker 1|40|31",
                                               "MoveMapMarker 0|40|31"}));
    kept->ShowMarker(0);
    scene.Paint();
    EXPECT_EQ(Log(), Sorted({"MoveMapMarker 1|40|31", "RemoveMapMarker 0"}));
    none->Remove();
    kept->Remove();
    scene.Paint();
    EXPECT_EQ(Log(), Sorted({"RemoveMapMarker 1"}));
}

// ShowMarker before the first paint overrides the constructor's flag. Just one marker is
// requested, by the unit built with -1, and the unit built with 0 makes no call at all.
TEST_F(ObjectPainterTest, MarkerAskedForBeforeTheInsertionStands)
{
    MatrixPainter_OS* shown = Unit(-1);
    shown->ShowMarker(1);
    MatrixPainter_OS* hidden = Unit(0);
    hidden->ShowMarker(0);
    scene.Paint();
    EXPECT_EQ(Log(), Sorted({"UpdateMapMarker 5|0|0 -> 0", "MoveMapMarker 0|40|31"}));
    EXPECT_EQ(hidden->markerHandle, -1);
    EXPECT_EQ(shown->markerState, kMarkerShown);
}

// A status bar without room answers -1. The painter must not move or remove a marker under that
// handle, so the log holds only the two requests: one from the first paint and one after the hide
// and show.
TEST_F(ObjectPainterTest, FullSmallMapDrawsWithoutMarker)
{
    scene.bar.markerCapacity = 0;
    MatrixPainter_OS* unit = Unit(0);
    scene.Paint();
    unit->ShowMarker(0);
    unit->ShowMarker(1);
    scene.Paint();
    EXPECT_EQ(Log(), Sorted({"UpdateMapMarker 5|0|0 -> -1", "UpdateMapMarker 5|0|0 -> -1"}));
    EXPECT_EQ(unit->markerHandle, -1);
}

TEST_F(ObjectPainterTest, SpritesAtTheRoundedScreenPlacesUnderATurningCamera)
{
    MatrixPainter_OS* unit = Unit(-1);
    MatrixPainter_OS* bare = Unit(-1, 0);
    scene.Paint();
    // The cases mix negative places, fractions next to the rounding limit and headings that round
    // up. Heading 0xFFFFFF becomes 256, a whole turn, so under camera angle 200 the picture keeps
    // angle 200. Heading 0x7F8000 becomes 128, and 37 - 128 wraps to 165.
    const struct {
        int32_t cameraX, cameraY, angle;
        Fixed x, y;
        int32_t heading;
    } cases[] = {{40, 30, 0, 0x287FFF, 0x1E8000, 0},
                 {10, 70, 37, 0x2A1234, 0x1C0001, 0x7F8000},
                 {-5, 12, 200, -0x30000, 0x5FFFF, 0xFFFFFF},
                 {100, 100, 129, 0x63C000, 0x6A4000, 0x403FFF}};
    for (const auto& c : cases) {
        scene.SetCamera(c.cameraX, c.cameraY, c.angle);
        body.x = c.x;
        body.y = c.y;
        body.heading = c.heading;
        scene.Paint();
        int32_t wantX = 0, wantY = 0, gotX = 0, gotY = 0;
        scene.Expected(c.x, c.y, &wantX, &wantY);
        PainterScene::HotSpot(unit->sprite, &gotX, &gotY);
        EXPECT_EQ(gotX, wantX) << c.angle;
        EXPECT_EQ(gotY, wantY) << c.angle;
        // The offset is taken off the fixed-point place before the conversion to the screen.
        // Subtracting a rounded offset from a rounded place could miss by a pixel.
        scene.Expected(c.x - unit->shadowX, c.y - unit->shadowY, &wantX, &wantY);
        PainterScene::HotSpot(unit->shadowSprite, &gotX, &gotY);
        EXPECT_EQ(gotX, wantX) << c.angle;
        EXPECT_EQ(gotY, wantY) << c.angle;
        EXPECT_EQ(unit->picture.angle, uint32_t(WrapAngle256(c.angle - ((c.heading + 0x8000) >> 16))));
        EXPECT_EQ(bare->picture.angle, unit->picture.angle);
    }
}

// At heading 0 forward is +x. The matrix has ranges of 2.0 and dead zones of 0.5, so 3.0 reaches
// the outer row or column, while the side motion 0x1000 alone would stay in the centre. The last
// case takes row 0 and column 0, cell 0, and so checks the modulo with 11.
TEST_F(ObjectPainterTest, FrameFromTheMatrixCellModuloTheFrameCount)
{
    MatrixPainter_OS* unit = Unit(-1);
    body.heading = 0;
    const struct {
        int32_t dx, dy, dturn;
        uint32_t cell;
    } cases[] = {
        {0, 0, 0, 4},              // standing: the centre
        {0x30000, 0, 0, 1},        // forward: the row above the centre
        {-0x30000, 0, 0, 7},       // backward
        {0, 0x30000, 0, 5},        // sideways positive: -v negative, the column after the centre
        {0, 0x1000, 0x30000, 3},   // a turn larger than the side motion wins
        {0x30000, -0x30000, 0, 0}, // forward and the other side
    };
    scene.Paint();
    for (const auto& c : cases) {
        body.dx = c.dx;
        body.dy = c.dy;
        body.dturn = c.dturn;
        scene.Paint();
        EXPECT_EQ(unit->cell, c.cell) << c.dx << " " << c.dy << " " << c.dturn;
        EXPECT_EQ(unit->picture.currentFrame, cells[c.cell] % 4u) << c.cell;
    }
}

TEST_F(ObjectPainterTest, PriorityChangeAtTheNextPaintForSpriteAndShadow)
{
    MatrixPainter_OS* unit = Unit(-1);
    MatrixPainter_OS* bare = Unit(-1, 0);
    scene.Paint();
    EXPECT_EQ(unit->sprite->priority, 0x1000);
    EXPECT_EQ(unit->shadowSprite->priority, 0xFFF);
    unit->SetPriority(0x60000);
    bare->SetPriority(0x2000);
    // SetPriority only records the value. The sprite changes at the next paint, and the shadow
    // moves along, one below its master.
    EXPECT_EQ(unit->sprite->priority, 0x1000);
    scene.Paint();
    EXPECT_EQ(unit->sprite->priority, 0x60000);
    EXPECT_EQ(unit->shadowSprite->priority, 0x5FFFF);
    EXPECT_EQ(bare->sprite->priority, 0x2000);
    EXPECT_EQ(bare->shadowSprite, nullptr);
}

TEST_F(ObjectPainterTest, ShadowFollowsItsMasterIncrementallyAsAFullRedrawWould)
{
    SolidPattern ground;
    ground.colour = 0x44444444;
    ground.width = 320;
    ground.height = 240;
    Sprite background(&ground, 0, 4);
    scene.screenLayer->AddSprite(0, &background);
    MatrixPainter_OS* unit = Unit(-1);
    scene.SetCamera(40, 30, 0);
    scene.Paint();
    // Both moves below must differ from this standing picture. Otherwise the comparison of
    // incremental and full drawing would pass without anything having been redrawn.
    const std::vector<uint8_t> before = scene.screen.frame;
    for (int32_t dx : {0x30000, -0x30000}) {
        body.dx = dx; // another cell: another frame
        scene.Paint();
        EXPECT_NE(scene.screen.frame, before);
        testsupport::FrameScreen full(320, 240);
        full.logging = false;
        // A fresh screen holds nothing from earlier paints, so after Unlock and Lock it must carry
        // the whole scene. Any area the incremental paint forgot shows up as a difference.
        scene.screenLayer->SetScreen(&full);
        scene.screenLayer->Unlock();
        scene.screenLayer->Lock();
        EXPECT_EQ(full.frame, scene.screen.frame) << dx;
        // full goes out of scope at the end of this pass, so the layer has to be back on the
        // scene's own screen before that.
        scene.screenLayer->SetScreen(&scene.screen);
        scene.screenLayer->Unlock();
        scene.screenLayer->Lock();
    }
    // Two equal pictures could both lack the shadow, so its pixels are counted separately.
    int shadowPixels = 0;
    for (uint8_t p : scene.screen.frame) shadowPixels += p == 0xF0;
    EXPECT_GT(shadowPixels, 20);
    unit->Remove();
    scene.Paint();
    // ground and background are locals of this test and die before the fixture's scene, so the
    // layer must let go of the sprite first.
    scene.screenLayer->RemoveSprite(&background, 0);
    scene.screenLayer->Unlock();
    scene.screenLayer->Lock();
}

TEST_F(ObjectPainterTest, StillPainterFramesFromTheStateValue)
{
    PhysBody state;
    auto* still = new StillPainter_OS(scene.view.get(), &body, &state, 0, -1, 0x10000, 0x50000, "RTP.Unit", 0x800,
                                      1, 0x20000);
    // The range is 2 raw units over five frames, so the whole-number step would be 0. The expected
    // frames fit a step of at least 1: a distance of 1 gives frame 1 and everything from the range
    // end on gives frame 4.
    auto* narrow = new StillPainter_OS(scene.view.get(), &body, &state, 0, -1, 0x10000, 0x10002, "RTP.Smoke", 0x800,
                                       0, 0);
    // A range of 4.0 over 5 frames: steps of 0xCCCC, the last partial step
    // clamped to the last frame.
    auto* uneven = new StillPainter_OS(scene.view.get(), &body, &state, 0, -1, 0x10000, 0x50000, "RTP.Smoke", 0x800,
                                       0, 0);
    scene.Paint();
    // Four steps of 0xCCCC make 0x33330, so 0x43330 is the first value of frame 4 and 0x4332F the
    // last of frame 3. 0x4FFFE lies five steps above the minimum and would give frame 5 without
    // the clamp.
    for (auto [s, f] : {std::pair{0x29998, 2u}, {0x29997, 1u}, {0x4FFFE, 4u}, {0x43330, 4u}, {0x4332F, 3u}}) {
        state.x = s;
        EXPECT_EQ(uneven->ChooseFrame(), f) << s;
    }
    // still has four frames over 4.0, one per whole unit, and the range end 0x50000 stays at frame
    // 3. The last state lies so far below the minimum that a 32-bit difference would overflow; it
    // must still give frame 0.
    const struct {
        Fixed state;
        uint32_t frame, narrowFrame;
    } cases[] = {{0x10000, 0, 0},  {0x1FFFF, 0, 4}, {0x20000, 1, 4}, {0x3FFFF, 2, 4},
                 {0x40000, 3, 4},  {0x50000, 3, 4}, {0x10001, 0, 1}, {-0x7FFFFFFF, 0, 0}};
    for (const auto& c : cases) {
        state.x = c.state;
        EXPECT_EQ(still->ChooseFrame(), c.frame) << c.state;
        EXPECT_EQ(narrow->ChooseFrame(), c.narrowFrame) << c.state;
    }
    // Frame 0 parks both sprites out of every view and leaves the picture.
    state.x = 0x30000;
    scene.Paint();
    const uint32_t frame = still->picture.currentFrame;
    state.x = 0x10000;
    scene.Paint();
    int32_t x = 0, y = 0;
    PainterScene::HotSpot(still->sprite, &x, &y);
    EXPECT_EQ(x, -4096);
    EXPECT_EQ(y, -4096);
    PainterScene::HotSpot(still->shadowSprite, &x, &y);
    EXPECT_EQ(x, -4096);
    EXPECT_EQ(still->picture.currentFrame, frame);
}

} // namespace
} // namespace painterstest
