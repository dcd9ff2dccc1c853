// The overlays: labels and life bars counting simulation steps, the gun
// flashes with their states, positions and description checks, the bonus
// pictures with their flash and marker, and the flying sprites' shadows.
#include "world/painters/overlay_painters.h"

#include "engine/vos/geometry.h"
#include "engine/vss/font.h"
#include "engine/vss/text_pattern.h"
#include "support/painter_scene.h"
#include "support/fatal_expect.h"
#include "support/gun_description_writer.h"
#include "support/test_fonts.h"
#include "world/core/phys_body.h"
#include "world/painters/guns_painter.h"
#include "world/painters/object_painters.h"

#include <gtest/gtest.h>

namespace painterstest {
namespace {

using vorn::test::BuildGunDescription;
using vorn::test::GunDesc;

// The last number of each Picture is its frame count. The bonus pictures all differ in it, so a
// test can tell from GetFrameCount() which one was loaded.
vorn::test::ArchiveWriter OverlayArchive()
{
    vorn::test::ArchiveWriter a;
    a.Add("LabelFont", vorn::test::BuildFontResource(testsupport::MakeTestFont()))
        .Add("RTP.Flash", Picture(6, 6, 8))
        .Add("RTP.Short", Picture(6, 6, 4))
        .Add("BonusSprite3", Picture(8, 8, 1))
        .Add("BonusSprite32", Picture(8, 8, 2))
        .Add("BonusSprite33", Picture(8, 8, 3))
        .Add("BonusSprite256", Picture(8, 8, 5));
    // Two guns over a 3 x 3 matrix, one position each: gun g of cell c sits
    // c pixels to the side and 10 + g forward.
    std::vector<std::pair<int8_t, int8_t>> table;
    // The table runs by cell first and by gun inside the cell, so gun g of cell c is entry 2 * c +
    // g. Gun 1 of cell 4 is entry 9 and holds the pair 4, 11.
    for (int cell = 0; cell < 9; ++cell)
        for (int gun = 0; gun < 2; ++gun) table.push_back({int8_t(cell), int8_t(10 + gun)});
    a.Add("Unit.Guns", BuildGunDescription({{"RTP.Flash", 2, 2}, {"RTP.Flash", 2, 2}}, 1, table));
    a.Add("Turret.Guns", BuildGunDescription({{"RTP.Flash", 2, 2}}, 1, {{-3, 4}}));
    // The trailing 5 is the gun count written to the description although just one gun is
    // described. The painter has to refuse the count itself.
    a.Add("Five.Guns", BuildGunDescription({{"RTP.Flash", 1, 1}}, 1, {{0, 0}}, 5));
    // The data stops inside the gun's name, with no terminating zero for a reader to find.
    a.Add("Unended.Guns", std::vector<uint8_t>{1, 1, 'R', 'T', 'P'});
    a.Add("Short.Guns", BuildGunDescription({{"RTP.Flash", 2, 2}}, 1, {{0, 0}, {0, 0}}));
    // Two start and two end frames use up all four frames, so the loop is empty: c - a = 2 - 2 =
    // 0, which cannot serve as a modulus.
    a.Add("Tight.Guns", BuildGunDescription({{"RTP.Short", 2, 2}}, 1, {{0, 0}}));
    a.Add("None.Guns", BuildGunDescription({}, 0, {}));
    return a;
}

class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() : scene(OverlayArchive()), probe(new Probe(scene.objects.get()))
    {
        font.Load("LabelFont");
        probe->x = 0x1A0000;
        probe->y = 0x208000;
        probe->heading = 30;
        scene.SetCamera(20, 30, 10);
    }
    // The font is released in the destructor body, while scene is still alive; members are
    // destroyed only afterwards.
    ~OverlayTest() override { font.Release(); }
    bool Visible(CSprite* s) const { return !s->IsHidden(); }

    // scene must stay declared before probe, because probe is built from scene.objects and members
    // are initialised in the order of their declaration.
    PainterScene scene;
    Probe* probe;
    Font font;
};

// The label's time runs on simulation steps, so painting less often must not make it last longer.
// At rate 7 the paint at step 98 still shows the label and the one at step 105 is the first to
// hide it. SetText alone does not show anything; ShowFor does.
TEST_F(OverlayTest, LabelShownForAHundredStepsAtAnyPaintRate)
{
    for (uint32_t rate : {1u, 3u, 7u}) {
        auto* label = new TextPainter(scene.view.get(), &font, probe);
        label->SetText("ABC");
        EXPECT_EQ(label->HandleMessage(1, 0), 0);
        scene.Paint();
        EXPECT_FALSE(Visible(label->sprite));
        label->ShowFor(100);
        for (uint32_t step = 1; step <= 120; ++step) {
            scene.Steps(1);
            if (step % rate) continue;
            scene.Paint();
            ASSERT_EQ(Visible(label->sprite), step < 100) << "rate " << rate << " step " << step;
            scene.Paint(); // no step: nothing changes
            ASSERT_EQ(Visible(label->sprite), step < 100);
            if (step < 100) {
                ASSERT_EQ(std::string(label->textPicture->Text()), "ABC");
                int32_t x = 0, y = 0, wantX = 0, wantY = 0;
                scene.Expected(probe->x, probe->y, &wantX, &wantY);
                PainterScene::HotSpot(label->sprite, &x, &y);
                ASSERT_EQ(x, wantX);
                ASSERT_EQ(y, wantY);
            }
        }
        EXPECT_EQ(label->sprite->showCounter, -1) << "shown and hidden once each";
        label->Remove();
        scene.Paint();
    }
}

TEST(LifeBarPercent, RoundedWholeUnitsClampedAndSafe)
{
    // Both values are rounded to whole units before the division. A maximum of 1.5 counts as 2 and
    // a health of 0.5 as 1, which gives 50. A maximum of 0x6000 rounds to 0 and must answer 0
    // instead of dividing by it.
    const struct {
        Fixed maximum, health;
        int32_t percent;
    } cases[] = {{0x640000, 0x320000, 50}, {0x30000, 0x10000, 33},  {0x640000, 0x960000, 100},
                 {0x640000, -0x50000, 0},  {0x6000, 0x6000, 0},     {0x18000, 0x8000, 50},
                 {0x30000, 0x7FFF, 0},     {0x0, 0x10000, 0},       {0x10000, 0x10000, 100}};
    for (const auto& c : cases) EXPECT_EQ(LifeBarPercent(c.maximum, c.health), c.percent) << c.maximum;
}

TEST_F(OverlayTest, LifeBarSizeFromTheUnitAndAfterRemove)
{
    // In each row the lift is half the scaled height, rounded down, plus the bar's full height of
    // thickness + 2. For height 20 that is 10 + 4 = 14, and for height 40 it is 20 + 4 = 24.
    // Height 21 at half scale measures like height 10.
    const struct {
        int32_t height;
        Fixed scale;
        int32_t thickness, lift;
    } cases[] = {{10, 0x10000, 1, 8}, {11, 0x10000, 1, 8}, {20, 0x10000, 2, 14},
                 {21, 0x10000, 2, 14}, {21, 0x8000, 1, 8}, {40, 0x10000, 2, 24}};
    auto* bar = new LifeBarPainter(scene.view.get(), probe);
    scene.Paint();
    for (const auto& c : cases) {
        probe->height = c.height;
        scene.view->worldScale = c.scale;
        // The checks follow without a paint, so the bar has to measure its unit again while it
        // handles this message.
        scene.view->Broadcast(1, reinterpret_cast<intptr_t>(&scene.view->worldScale));
        EXPECT_EQ(bar->barWidth, FixedRound(20 * c.scale)) << c.height;
        EXPECT_EQ(bar->bar.height, c.thickness + 2) << c.height;
        EXPECT_EQ(bar->lift, c.lift) << c.height;
    }
    scene.view->worldScale = kFixedOne;
    probe->height = 20;
    scene.view->Broadcast(1, 0);
    bar->ShowFor(10);
    scene.Steps(1);
    scene.Paint();
    EXPECT_TRUE(Visible(bar->sprite));
    EXPECT_EQ(bar->bar.value, 50);
    int32_t x = 0, y = 0, wantX = 0, wantY = 0;
    scene.Expected(probe->x, probe->y, &wantX, &wantY);
    PainterScene::HotSpot(bar->sprite, &x, &y);
    EXPECT_EQ(x, wantX);
    // The screen's y grows downwards, so the lift of 14 for a unit of height 20 is subtracted.
    EXPECT_EQ(y, wantY - 14);
    scene.Steps(10);
    scene.Paint();
    EXPECT_FALSE(Visible(bar->sprite));

    // The unit still has height 20, which would give a bar height of 4 and a lift of 14. The
    // smaller values below show that a removed bar no longer measures it.
    bar->Remove();
    EXPECT_EQ(bar->HandleMessage(1, 0), 1);
    EXPECT_EQ(bar->barWidth, 20);
    EXPECT_EQ(bar->bar.height, 3);
    EXPECT_EQ(bar->lift, 4);
    scene.Paint();
}

// Adds a body turned by 32 of 256 steps, an eighth of a turn. body.heading is fixed point here,
// while the Probe's heading is a whole number.
class GunsTest : public OverlayTest {
protected:
    GunsTest()
    {
        matrix.cells = cells;
        matrix.n = 3;
        matrix.forwardRange = matrix.sideRange = 0x20000;
        body.x = 0x140000;
        body.y = 0x1E0000;
        body.heading = 0x200000; // 32
    }
    PhysBody body;
    // With all entries 0 the unit shows the same frame in every cell, so a flash that moves can
    // only be following the cell number.
    uint8_t cells[9] = {};
    FrameMatrix matrix;
};

// The states run from 1 for the start frames to 2 for the loop, 3 for the end frames and back to 0
// for idle. Turret.Guns has a = 2 start frames and c = 8 - 2 = 6, where the end frames begin.
TEST_F(GunsTest, FlashRunsStartLoopAndEndAndRestartsAtFrameB)
{
    auto* guns = new GunsPainter(scene.view.get(), &body, nullptr, "Turret.Guns", 0x1001);
    scene.Paint();
    ASSERT_EQ(guns->guns, 1);
    EXPECT_EQ(guns->loopEnds[0], 6);
    EXPECT_FALSE(Visible(guns->sprites[0]));
    auto frame = [&] { return guns->pictures[0]->currentFrame; };

    guns->GunOn(0);
    scene.Paint(); // start at frame 0
    EXPECT_TRUE(Visible(guns->sprites[0]));
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(guns->states[0], 1);
    scene.Steps(5); // the accumulator gives 1
    scene.Paint();
    EXPECT_EQ(frame(), 1u);
    scene.Steps(5); // 10 / 5: 2 more, past a: the loop
    scene.Paint();
    EXPECT_EQ(frame(), 3u);
    EXPECT_EQ(guns->states[0], 2);
    // A paint advances by accumulator / 5, and the accumulator keeps its steps from paint to
    // paint, so the advances grow: 1, 2, then 3. Frame 3 + 3 = 6 reaches c, and 6 % 4 = 2 counted
    // from a gives frame 4.
    scene.Steps(5); // 15 / 5 = 3 more: 6 modulo (c - a) = 2
    scene.Paint();
    EXPECT_EQ(frame(), 4u);
    EXPECT_EQ(guns->accumulator, 15);

    // No steps pass before this paint. The flash jumps to c and does not add the 3 that the
    // accumulator still stands for.
    guns->GunOff(0);
    scene.Paint();
    EXPECT_EQ(frame(), 6u); // c
    guns->GunOn(0); // during the end frames: back at frame b
    scene.Paint();
    EXPECT_EQ(frame(), 2u);
    EXPECT_EQ(guns->states[0], 2);
    guns->GunOff(0);
    scene.Steps(5); // 20 / 5 = 4: past b, the last end frame, then idle
    scene.Paint();
    EXPECT_EQ(frame(), 7u);
    EXPECT_EQ(guns->states[0], 0);
    EXPECT_EQ(guns->accumulator, 0);
    // The last end frame stays visible for the paint that reaches it; only the next paint hides
    // the sprite.
    scene.Paint();
    EXPECT_FALSE(Visible(guns->sprites[0]));

    // Switched off while idle it plays its end frames.
    guns->GunOff(0);
    scene.Paint();
    EXPECT_EQ(guns->states[0], 3);
    EXPECT_EQ(frame(), 6u);
    EXPECT_EQ(guns->HandleMessage(1, 0), 1);
}

// The unit is built before the guns because they take its pointer and look up their positions by
// its cell. The turret has no unit painter, so its single table entry serves whatever the body
// does.
TEST_F(GunsTest, FlashesSitByTheUnitPaintersCellTurnedWithTheUnit)
{
    auto* unit = new MatrixPainter_OS(scene.view.get(), &body, &matrix, 0, -1, "RTP.Unit", 0x1000, 0, 0);
    auto* guns = new GunsPainter(scene.view.get(), &body, unit, "Unit.Guns", 0x1001);
    auto* turret = new GunsPainter(scene.view.get(), &body, nullptr, "Turret.Guns", 0x1001);
    scene.Paint();
    guns->GunOn(0);
    guns->GunOn(1);
    turret->GunOn(0);
    for (int32_t dx : {0, 0x30000}) { // cell 4, then cell 1
        body.dx = dx;
        scene.Paint();
        const int32_t h = 32;
        int32_t baseW = 0, baseH = 0;
        guns->pictures[0]->GetBaseSize(&baseW, &baseH);
        for (int gun = 0; gun < 2; ++gun) {
            int32_t ox = 0, oy = 0;
            // The table gives the near edge of the flash, so half its base height is added to put
            // the centre in the right place. Forward is 10 + gun and the side offset equals the
            // cell number, both turned by the unit's heading.
            RotateByAngle(10 + gun + baseH / 2, int32_t(unit->cell), h, &ox, &oy);
            int32_t wantX = 0, wantY = 0, x = 0, y = 0;
            scene.Expected(body.x + ox, body.y + oy, &wantX, &wantY);
            PainterScene::HotSpot(guns->sprites[gun], &x, &y);
            EXPECT_EQ(x, wantX) << "cell " << unit->cell << " gun " << gun;
            EXPECT_EQ(y, wantY) << "cell " << unit->cell << " gun " << gun;
        }
        int32_t ox = 0, oy = 0;
        RotateByAngle(4 + baseH / 2, -3, h, &ox, &oy);
        int32_t wantX = 0, wantY = 0, x = 0, y = 0;
        scene.Expected(body.x + ox, body.y + oy, &wantX, &wantY);
        PainterScene::HotSpot(turret->sprites[0], &x, &y);
        EXPECT_EQ(x, wantX);
        EXPECT_EQ(y, wantY);
        // The picture turns against the camera: 10 - 32 = -22, which wraps to 234.
        EXPECT_EQ(guns->pictures[1]->angle, uint32_t(WrapAngle256(10 - h)));
    }
    // The expected places are computed from unit->cell, so they would also fit if the cell stayed
    // put. This makes sure the second pass really used another one.
    EXPECT_NE(unit->cell, 4u);
}

TEST_F(GunsTest, BrokenDescriptionsAreFatalNamingThem)
{
    EXPECT_FATAL(new GunsPainter(scene.view.get(), &body, nullptr, "Five.Guns", 1),
                 "Broken gun description Five.Guns: 5 guns!", "vornmisc");
    EXPECT_FATAL(new GunsPainter(scene.view.get(), &body, nullptr, "Unended.Guns", 1),
                 "Broken gun description Unended.Guns: name of gun 0 not ended!", "vornmisc");
    // Enough for a unit without a unit painter, not for a 3 x 3 matrix.
    auto* unit = new MatrixPainter_OS(scene.view.get(), &body, &matrix, 0, -1, "RTP.Unit", 0x1000, 0, 0);
    new GunsPainter(scene.view.get(), &body, nullptr, "Short.Guns", 1);
    // One gun over nine cells needs nine positions and the table holds two.
    EXPECT_FATAL(new GunsPainter(scene.view.get(), &body, unit, "Short.Guns", 1),
                 "Broken gun description Short.Guns: position table too short!", "vornmisc");
    // The constructor accepts this description. The frame count of the flash is checked only when
    // painting, so the fatal error comes from scene.Paint().
    new GunsPainter(scene.view.get(), &body, nullptr, "Tight.Guns", 1);
    EXPECT_FATAL(scene.Paint(), "Broken gun description Tight.Guns: flash RTP.Short has 4 frames!", "vornmisc");
}

// GunOn(0) names a gun that does not exist here. It must leave the painter without sprites, and
// the later paint must cope with that.
TEST_F(GunsTest, NoGunsPaintNothing)
{
    auto* guns = new GunsPainter(scene.view.get(), &body, nullptr, "None.Guns", 1);
    scene.Paint();
    guns->GunOn(0);
    scene.Steps(10);
    scene.Paint();
    EXPECT_EQ(guns->guns, 0);
    EXPECT_EQ(guns->sprites[0], nullptr);
}

TEST_F(OverlayTest, BonusPicturesFlashAndMarker)
{
    BonusPlace place{40, 50, 12, 0};
    auto* health = new BonusPainter(scene.view.get(), &place, 5, 0x20000, 7, 0x500);
    auto* spot = new BonusPainter(scene.view.get(), &place, 40, 0, -1, 0x500);
    auto* plain = new BonusPainter(scene.view.get(), &place, 3, 0, -1, 0x500);
    scene.Paint();
    EXPECT_EQ(health->picture.GetFrameCount(), 2u); // kind 5 shows picture 32
    EXPECT_EQ(spot->picture.GetFrameCount(), 3u);   // 33 to 47 show 33
    EXPECT_EQ(plain->picture.GetFrameCount(), 1u);
    // A bonus shadow lies two priorities below its picture, unlike the units and flying sprites,
    // where it is one.
    EXPECT_EQ(health->shadowSprite->priority, 0x4FE);
    EXPECT_EQ(spot->shadowSprite, nullptr);

    int32_t x = 0, y = 0, wantX = 0, wantY = 0;
    scene.Expected(IntToFixed(40), IntToFixed(50), &wantX, &wantY);
    PainterScene::HotSpot(health->sprite, &x, &y);
    EXPECT_EQ(x, wantX);
    EXPECT_EQ(y, wantY);
    // The shadow value 0x20000 is used in full on both axes, to -x and +y, without the 45 degree
    // factor of ShadowOffset.
    scene.Expected(IntToFixed(40) - 0x20000, IntToFixed(50) + 0x20000, &wantX, &wantY);
    PainterScene::HotSpot(health->shadowSprite, &x, &y);
    EXPECT_EQ(x, wantX);
    EXPECT_EQ(y, wantY);
    EXPECT_EQ(health->picture.angle, uint32_t(WrapAngle256(10 - 12)));

    // Frames every 8 steps, from 4.
    scene.Steps(4);
    scene.Paint();
    EXPECT_EQ(health->frame, 1u);

    health->SetFlash(1);
    scene.Paint();
    EXPECT_EQ(health->picture.GetFrameCount(), 5u);
    // Flashing swaps the pictures inside the painter's own pattern objects. The sprites and the
    // link from picture to shadow must keep pointing at those same objects.
    EXPECT_EQ(health->sprite->pattern, &health->picture);
    EXPECT_EQ(health->shadowSprite->pattern, &health->shadow);
    EXPECT_EQ(health->picture.shadow, &health->shadow);
    health->SetFlash(1); // already flashing: nothing
    scene.Paint();
    EXPECT_EQ(health->flashState, 1);
    health->SetFlash(0);
    scene.Paint();
    EXPECT_EQ(health->picture.GetFrameCount(), 2u);

    // High up: out of sight, the marker still moving.
    scene.bar.log.clear();
    place.height = 100;
    place.x = 60;
    scene.Paint();
    PainterScene::HotSpot(health->sprite, &x, &y);
    EXPECT_LT(x, -400);
    // The whole log is compared, so hiding the sprite may neither remove the marker nor ask for a
    // new one. It still follows the place to 60|50.
    EXPECT_EQ(scene.bar.log, (std::vector<std::string>{"MoveMapMarker 0|60|50"}));
    EXPECT_EQ(health->HandleMessage(1, 0), 1);
    health->Remove();
    scene.Paint();
    EXPECT_EQ(scene.bar.log.back(), "RemoveMapMarker 0");
}

TEST_F(OverlayTest, FlyingSpriteFramesEveryEightStepsWithItsShadow)
{
    auto* shot = new SpritePainter(scene.view.get(), probe, "RTP.Smoke", 0x2000, 1, 0x10000);
    scene.Paint();
    EXPECT_EQ(shot->shadowSprite->priority, 0x1FFF);
    // The uneven batches add up to 48 steps. Frames must follow the running total, 48 / 8 = 6 and
    // 6 % 5 = 1, not the number of paints.
    for (uint32_t steps : {7u, 1u, 16u, 24u}) {
        scene.Steps(steps);
        scene.Paint();
    }
    EXPECT_EQ(shot->picture.currentFrame, (48u >> 3) % 5);
    shot->SetHeight(0x2D40F);
    scene.Paint();
    int32_t x = 0, y = 0, wantX = 0, wantY = 0;
    // A height of 0x2D40F gives 0x1FFFC on each axis, just under 2.0. For flying sprites both
    // offsets are added.
    scene.Expected(probe->x + 0x1FFFC, probe->y + 0x1FFFC, &wantX, &wantY);
    PainterScene::HotSpot(shot->shadowSprite, &x, &y);
    EXPECT_EQ(x, wantX);
    EXPECT_EQ(y, wantY);
    EXPECT_EQ(shot->picture.angle, uint32_t(WrapAngle256(10 - 30)));
}

} // namespace
} // namespace painterstest
