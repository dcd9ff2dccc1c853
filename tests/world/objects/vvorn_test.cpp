// The hero ship in the fixture world: its picture matrix and bobbing, the
// hovering shadow, its own answers, the muzzle flashes by gun kind and the
// wreck picture it leaves when it dies.
#include "world/objects/vvorn.h"

#include "common/fixed.h"
#include "support/fixture_world.h"
#include "support/hero_fixture.h"
#include "support/test_units.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/painters/guns_painter.h"
#include "world/painters/object_painters.h"
#include "world/painters/static_painters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace worldtest {
namespace {

// Builds ships from map records and the first row of the object tables, then checks them through
// their fields, messages and painters. Build alone is enough for asking messages; tests that step
// or destroy a ship use Insert, and painters are counted after a paint.
class HeroShip : public ::testing::Test {
protected:
    HeroShip() { LoadHeroResources(fixture); }

    VVorn* Build(MapRecord record, Soul* soul = nullptr)
    {
        // The bytes must come from the stored record, because the parameter has given up its
        // contents in the move.
        records.push_back(std::move(record));
        return new VVorn(fixture.objects.get(), records.back().bytes.data(), &CurrentGameTables().objectsPars[0],
                         soul);
    }
    // Built and inserted (the insertion step runs no pre-step of it).
    VVorn* Insert(MapRecord record, Soul* soul = nullptr)
    {
        VVorn* ship = Build(std::move(record), soul);
        fixture.Step();
        return ship;
    }
    template <class T>
    int Count()
    {
        int n = 0;
        for (Painter* p = fixture.view->First(); p; p = p->next)
            if (dynamic_cast<T*>(p)) ++n;
        return n;
    }

    FixtureWorld fixture;
    std::vector<MapRecord> records;
};

TEST_F(HeroShip, TheFactoryBuildsKind13WithItsMatrixAndPainters)
{
    MapRecord r = HeroRecord(100, 120, 32);
    r.Set(MR_PART_FLAGS, 0x156); // marker kind 5
    // For this kind the factory answers the ship's address as an integer, hence the cast.
    auto* ship = reinterpret_cast<VVorn*>(
        BuildMapObjects(MAP_HERO, static_cast<int32_t>(r.bytes.size()), r.bytes.data(), nullptr, nullptr, -1));
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->motion.x, 100 << 16);
    EXPECT_EQ(ship->motion.heading, 32 << 16);
    ASSERT_EQ(ship->frameMatrix.n, 9);
    // Nine rows of nine cells numbered in order, so the centre cell starts at 4 * 9 + 4 = 40.
    for (int c = 0; c < 81; ++c) EXPECT_EQ(ship->frameMatrix.cells[c], c);
    auto* painter = dynamic_cast<MatrixPainter_OS*>(ship->mainPainter);
    ASSERT_NE(painter, nullptr);
    EXPECT_STREQ(painter->name, "HeroShip");
    EXPECT_EQ(painter->priority, 0x1000);
    EXPECT_EQ(painter->markerKind, 5u);
    // The picture starts at a value of its own, 0xB504 above hoverAltitude; once the ship steps,
    // the two are equal.
    EXPECT_EQ(painter->altitude, 0x2D40F);
    ASSERT_NE(ship->guns, nullptr);
    EXPECT_EQ(ship->guns->priority, 0x1001);
    EXPECT_EQ(ship->guns->unitPainter, painter);
    EXPECT_EQ(ship->guns->guns, 4);
    EXPECT_EQ(ship->hoverAltitude, 0x21F0B);
    EXPECT_EQ(ship->hoverStep, 0x380);
}

TEST_F(HeroShip, TheCentreFrameBobsEvery67StepsFromTheFirst)
{
    VVorn* ship = Insert(HeroRecord(50, 50));
    std::vector<int> changes; // step, frame
    int last = ship->frameMatrix.cells[kHeroCentreCell];
    EXPECT_EQ(last, 40);
    // The last step is 269, which closes the cycle: 41, 40, 39, 40 and then 41 again, with changes
    // at 1 + 67 * k.
    for (int step = 1; step <= 4 * 67 + 1; ++step) {
        fixture.Step();
        const int frame = ship->frameMatrix.cells[kHeroCentreCell];
        if (frame != last) {
            changes.push_back(step);
            changes.push_back(frame);
        }
        last = frame;
    }
    EXPECT_EQ(changes, (std::vector<int>{1, 41, 68, 40, 135, 39, 202, 40, 269, 41}));
}

// A positive hoverStep lowers the ship. 0x21F0B less 101 * 0x380 is 0xBD8B, the first value below
// 0xC000; 153 steps up from there give 0x2D50B, the first above 0x2D400, at step 254. The turn
// comes after the limit is passed, so the altitude overshoots it a little.
TEST_F(HeroShip, TheHoverTurnsBelow0xC000AndAbove0x2D400)
{
    VVorn* ship = Insert(HeroRecord(50, 50));
    auto* painter = dynamic_cast<MatrixPainter_OS*>(ship->mainPainter);
    std::vector<std::pair<int, int32_t>> turns;
    int32_t step = ship->hoverStep;
    for (int s = 1; s <= 300; ++s) {
        fixture.Step();
        EXPECT_EQ(painter->altitude, ship->hoverAltitude);
        if (ship->hoverStep != step) turns.push_back({s, ship->hoverAltitude});
        step = ship->hoverStep;
    }
    ASSERT_GE(turns.size(), 2u);
    EXPECT_EQ(turns[0], (std::pair<int, int32_t>{101, 0xBD8B}));
    EXPECT_EQ(turns[1], (std::pair<int, int32_t>{254, 0x2D50B}));
}

TEST_F(HeroShip, AnswersItsOwnMessagesBeforeTheBase)
{
    VVorn* plain = Build(HeroRecord(0, 0));
    EXPECT_EQ(plain->HandleMessage(7, 0), 1);
    EXPECT_EQ(plain->HandleMessage(OM_GET_BURST_KIND, 0), 1);
    // 4096 is the answer when the record has no score value; one that is set, 250 below, replaces
    // it.
    EXPECT_EQ(plain->HandleMessage(OM_GET_SCORE_VALUE, 0), 4096);
    EXPECT_EQ(plain->HandleMessage(OM_GET_TARGET_PICTURE, 0), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(plain->HandleMessage(OM_GET_NAME, 0)), "HeroShip");
    EXPECT_EQ(plain->HandleMessage(OM_GET_MEDIUM, 0), 3); // the water unit's
    MapRecord valued = HeroRecord(0, 0);
    valued.Set(MR_SCORE_VALUE, 250);
    EXPECT_EQ(Build(valued)->HandleMessage(OM_GET_SCORE_VALUE, 0), 250);
}

TEST_F(HeroShip, GunsFlashByTheirKind)
{
    VVorn* ship = Insert(HeroRecord(0, 0));
    GunsPainter* guns = ship->guns;
    // Copies the four states at the moment of the call, so they can be compared as a whole.
    auto states = [&] { return std::vector<int32_t>(guns->states, guns->states + 4); };
    // Kind 0 drives the first two flashes and kind 4 the last two. Firing sets 1 and stopping sets
    // 3, and the other pair keeps its state.
    ship->OnGunFired(kHeroGunKind0);
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 1, 0, 0}));
    ship->OnGunFired(kHeroGunKind4);
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 1, 1, 1}));
    ship->OnGunStopped(kHeroGunKind0);
    EXPECT_EQ(states(), (std::vector<int32_t>{3, 3, 1, 1}));
    ship->OnGunStopped(kHeroGunNoFlash);
    ship->OnGunFired(kHeroGunNoFlash);
    EXPECT_EQ(states(), (std::vector<int32_t>{3, 3, 1, 1}));
}

TEST_F(HeroShip, DyingLeavesTheWreckPictureButAQuietEndNone)
{
    VVorn* loud = Insert(HeroRecord(40, 40, 64));
    VVorn* quiet = Insert(HeroRecord(200, 40));
    fixture.Paint();
    // An argument of 0 is the loud end, which leaves a wreck picture; the 1 below is the quiet
    // one.
    loud->Die(0);
    fixture.Paint(); // painters join the view at its next paint
    // Asserted before the loop, which would check nothing if no wreck were in the view.
    ASSERT_EQ(Count<StaticPainterS>(), 1);
    for (Painter* p = fixture.view->First(); p; p = p->next) {
        if (auto* wreck = dynamic_cast<StaticPainterS*>(p)) {
            EXPECT_STREQ(wreck->name, "HeroShip.Blow");
            EXPECT_EQ(wreck->priority, 0xFFF);
            EXPECT_EQ(wreck->x, 40 << 16);
            EXPECT_EQ(wreck->heading, 64);
            EXPECT_EQ(wreck->clock.period, 6u);
            EXPECT_EQ(wreck->clock.loop, 0);
        }
    }
    quiet->Die(1);
    fixture.Step();
    fixture.Paint();
    // This is still the loud ship's wreck: it outlives its ship, and the quiet end added none.
    EXPECT_EQ(Count<StaticPainterS>(), 1);
    fixture.Paint();
    EXPECT_EQ(Count<GunsPainter>(), 0); // both ships' flashes went with them
    EXPECT_EQ(Count<MatrixPainter_OS>(), 0);
}

} // namespace
} // namespace worldtest
