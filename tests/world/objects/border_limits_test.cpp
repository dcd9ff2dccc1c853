// The limits of the ground borders and the watched-object lists: a gathering
// takes 20 lines and no more, borders left in the middle of a hull withdraw
// their links, the hull list takes each neighbour once, only with a hull and
// at most ten, the perception list at most 24, and clearing withdraws every
// link.
#include "world/objects/containers.h"
#include "world/objects/ground_borders.h"

#include "common/fixed.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/vos/geometry.h"
#include "support/fixture_world.h"
#include "support/map_grid_writer.h"
#include "world/core/phys_body.h"
#include "world/data/map_grid.h"

#include <gtest/gtest.h>

namespace worldtest {
namespace {

// The shift is done on the unsigned value because shifting a negative signed one is not defined in
// every language version. Fx(-1) gives -65536.
constexpr int32_t Fx(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }

// A probe that answers a water unit's hull when it has one.
class Neighbour : public ProbeObject {
public:
    // The hull shape is set only on request, and the flag lets a test place a neighbour that
    // answers the hull question with 0.
    Neighbour(VOS_System* system, int32_t x, int32_t y, bool withHull = true) : ProbeObject(system)
    {
        body.x = Fx(x);
        body.y = Fx(y);
        if (withHull) hull.Set(16, 1);
        hasHull = withHull;
    }
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code == OM_GET_HULL) {
            if (!hasHull) return 0;
            // The argument's word works both ways: it brings the margin in and takes the number of
            // hull lines out.
            auto* word = reinterpret_cast<int32_t*>(argument);
            return reinterpret_cast<intptr_t>(hull.BuildHull(*word, word));
        }
        return ProbeObject::HandleMessage(code, argument);
    }
    ObjShapeContainer hull;
    bool hasHull = false;
};

// A unit's step over its borders: no step of its own while a move is
// unsettled, at most passes + 1 checks.
struct Mover {
    // The position is given in whole pixels but the move in fixed point, so -0x20000 means two
    // pixels to the left.
    Mover(int32_t x, int32_t y, int32_t vx, int32_t vy)
    {
        body.x = Fx(x);
        body.y = Fx(y);
        const int32_t move[7] = {vx, vy, vx, vy, 0, 0, -1};
        body.AddXYMove(move);
        borders.classBits = 1;
    }
    void Step(int32_t passes)
    {
        if (borders.state == 0) {
            // The place before the step is kept because the borders examine the way from there to
            // the new position.
            const int32_t ox = body.x;
            const int32_t oy = body.y;
            body.Step();
            borders.Prepare(ox, oy, &body);
        }
        // Check runs at least once, so Step(0) makes a single check and Step(10) up to eleven. The
        // loop ends early as soon as the move is settled.
        for (int32_t i = 0; i <= passes && !borders.Check(); ++i) {
        }
    }
    PhysBody body;
    GroundBorders borders;
};

class BorderLimits : public ::testing::Test {
protected:
    FixtureWorld fixture;
};

TEST_F(BorderLimits, AGatheringTakesTwentyLinesAndNoMore)
{
    // 25 copies of one wall at x = 100 whose front is x > 100.
    GridLayerSpec spec;
    spec.width = spec.height = 16;
    // 25 identical lines exceed the limit by five, so the surplus has to be dropped and not
    // written past the end.
    spec.segments.assign(25, GridSegment{100, 0, 100, 400, 1, 64, 192});
    const GridImages images = WriteGridLayer(spec);
    ReadMapGridLayer(0, images.blocks, images.lines, "T.MapBlocks0", "T.MapLines0");
    Mover m(104, 100, -0x20000, 0);
    m.Step(0);
    EXPECT_EQ(m.borders.hitCount, kMaxBorderHits);
    // At two pixels a step with nothing in the way, 41 steps would take the unit from 104 to 22.
    // Staying at 100 or more shows that the lines that were kept are enough to stop it.
    for (int i = 0; i < 40; ++i) m.Step(10);
    EXPECT_GE(FixedRound(m.body.x), 100) << "the wall still holds";
}

TEST_F(BorderLimits, BordersLeftWhileResolvingAHullWithdrawTheirLinks)
{
    auto* still = new Neighbour(fixture.objects.get(), 200, 200);
    fixture.Step();
    {
        // The inner scope decides the order of the ends: the mover is destroyed first and gives up
        // its line links while the hull list it points to still exists, then the list gives up its
        // own.
        ObjShapeContainer hulls;
        hulls.Add(still, 16);
        EXPECT_EQ(still->linkCount, 1);
        Mover m(240, 200, -0x40000, 0);
        m.borders.hulls = &hulls;
        // One check per step lets the loop stop in the middle of resolving. More passes could
        // settle the move and leave no links to test.
        for (int i = 0; i < 4 && m.borders.state < 2; ++i) m.Step(0);
        ASSERT_GE(m.borders.state, 2) << "a hull line is being resolved";
        // One link belongs to the hull list, so anything above one comes from the borders.
        EXPECT_GT(still->linkCount, 1) << "each hull line hit is linked";
    }
    EXPECT_EQ(still->linkCount, 0);
}

TEST_F(BorderLimits, TheHullListTakesEachNeighbourOnceOnlyWithAHullAndAtMostTen)
{
    ObjShapeContainer mine;
    auto* near = new Neighbour(fixture.objects.get(), 10, 0);
    auto* bare = new Neighbour(fixture.objects.get(), 0, 0, false);
    auto* far = new Neighbour(fixture.objects.get(), 500, 0);
    fixture.Step();
    mine.Add(near, 16);
    // The second call finds the neighbour already listed and adds neither an entry nor a link.
    mine.Add(near, 16);
    mine.Add(bare, 16);
    mine.Add(nullptr, 16);
    mine.Add(far, 16);
    int32_t count = 0;
    ObjShapeContainer::Entry* entries = mine.GetEntries(&count);
    // Of five calls only those for near and far leave an entry: the repeat, the neighbour without
    // a hull and the null pointer add nothing.
    ASSERT_EQ(count, 2) << "once each, and not one without a hull";
    EXPECT_EQ(entries[0].neighbour, near);
    EXPECT_EQ(entries[0].lineCount, 8) << "the margin's word holds the line count";
    EXPECT_EQ(bare->linkCount, 0);

    // The limit is a squared distance: near, at 10, gives 100 and stays, while far, at 500, gives
    // 250000 and exceeds 10000.
    mine.PurgeFar(0, 0, 100 * 100);
    ASSERT_EQ(mine.count, 1);
    EXPECT_EQ(far->linkCount, 0) << "a purged neighbour's link is withdrawn";

    for (int i = 0; i < 12; ++i) new Neighbour(fixture.objects.get(), i, 0);
    fixture.Step();
    // Every object of the world is offered, more than ten of them with a hull, so the list has to
    // refuse the last ones without linking them.
    for (VOSObject* o = fixture.objects->First(); o; o = o->next) mine.Add(o, 16);
    EXPECT_EQ(mine.count, kMaxHulls);
    mine.Clear();
    EXPECT_EQ(mine.count, 0);
    // The cast holds because this test puts nothing but neighbours into the world.
    for (VOSObject* o = fixture.objects->First(); o; o = o->next)
        EXPECT_EQ(static_cast<Neighbour*>(o)->linkCount, 0) << "every link withdrawn";
}

TEST_F(BorderLimits, ThePerceptionListHoldsTwentyFourAndClearingWithdrawsEveryLink)
{
    ObjectsContainer list;
    // Six more than the list can hold.
    for (int i = 0; i < 30; ++i) new Neighbour(fixture.objects.get(), i, i);
    fixture.Step();
    for (VOSObject* o = fixture.objects->First(); o; o = o->next) list.Add(o);
    list.Add(nullptr);
    EXPECT_EQ(list.count, kMaxWatchedObjects);
    // Both pointers are taken before the removal, since the entries change places afterwards.
    VOSObject* first = list.entries[0].object;
    VOSObject* second = list.entries[1].object;
    list.RemoveAt(0);
    EXPECT_EQ(list.entries[0].object, second) << "later entries move down";
    EXPECT_EQ(static_cast<Neighbour*>(first)->linkCount, 0);
    // The full list has one free place after the removal, so the same object can be taken again.
    list.Add(first);
    EXPECT_EQ(list.Contains(first), 1) << "its link word came back to the free list";
    list.Clear();
    EXPECT_EQ(list.count, 0);
    // Also covers the objects that were refused: they must never have received a link.
    for (VOSObject* o = fixture.objects->First(); o; o = o->next)
        EXPECT_EQ(static_cast<Neighbour*>(o)->linkCount, 0);
}

} // namespace
} // namespace worldtest
