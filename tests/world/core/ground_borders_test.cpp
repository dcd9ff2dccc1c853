// The ground borders on written grids: walls stop a mover from their front
// keeping the motion along them, let it through from behind, apply by layer
// and class bits, take several steps at a corner with one pass, and keep two
// water units' hulls apart; a random property run against one-sided walls.
#include "world/core/ground_borders.h"

#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "support/fixture_world.h"
#include "support/map_grid_writer.h"
#include "world/core/object_containers.h"
#include "world/core/phys_body.h"
#include "world/data/map_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace worldtest {
namespace {

constexpr int32_t Fx(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }

// A wall from (x1, y1) to (x2, y2) that stops what comes at it from the
// side it is pushed toward: the push direction is the direction from its
// first end to its second.
GridSegment Wall(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t classMask = 1)
{
    GridSegment s{x1, y1, x2, y2, classMask};
    s.push = DirectionAngle(x1, y1, x2, y2);
    s.slide = s.push > 128 ? s.push - 128 : s.push;
    return s;
}

void LoadLayer(int32_t layer, const std::vector<GridSegment>& segments, int32_t cells = 64)
{
    GridLayerSpec spec;
    spec.width = cells;
    spec.height = cells;
    spec.segments = segments;
    const GridImages images = WriteGridLayer(spec);
    ReadMapGridLayer(layer, images.blocks, images.lines, "T.MapBlocks", "T.MapLines");
}

// A unit's step as the armed unit drives its borders: while a move is
// unsettled it does not step, and it checks at most passes + 1 times.
struct Mover {
    Mover(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t layer = 0, uint32_t classBits = 1)
    {
        body.x = Fx(x);
        body.y = Fx(y);
        const int32_t move[7] = {vx, vy, vx, vy, 0x10000000, 0x10000000, -1};
        body.AddXYMove(move);
        borders.body = &body;
        borders.layer = layer;
        borders.classBits = classBits;
    }
    // 1 when the step ended settled.
    int32_t Step()
    {
        if (!pending) {
            const int32_t ox = body.x;
            const int32_t oy = body.y;
            body.Step();
            borders.Prepare(ox, oy, &body);
        }
        int32_t settled = 0;
        for (int32_t i = 0; i <= passes && !settled; ++i) settled = borders.Check();
        pending = !settled;
        return settled;
    }
    int32_t X() const { return FixedRound(body.x); }
    int32_t Y() const { return FixedRound(body.y); }

    PhysBody body;
    GroundBorders borders;
    int32_t passes = 10;
    bool pending = false;
};

class GroundBordersTest : public ::testing::Test {
protected:
    FixtureWorld fixture;
};

TEST_F(GroundBordersTest, AWallStopsAMoverWithinThreePixelsKeepingTheMotionAlongIt)
{
    LoadLayer(0, {Wall(100, 0, 100, 400)}); // stops what comes from the right
    Mover m(130, 100, -0x20000, 0x10000);
    for (int i = 0; i < 60; ++i) {
        m.Step();
        EXPECT_GE(m.X(), 100) << "step " << i;
    }
    EXPECT_LE(m.X(), 104);
    EXPECT_GE(m.Y(), 100 + 55) << "the motion along the wall goes on";
    EXPECT_FALSE(m.pending);
}

TEST_F(GroundBordersTest, AOneSidedWallLetsAMoverThroughFromBehind)
{
    LoadLayer(0, {Wall(100, 0, 100, 400)});
    Mover m(80, 100, 0x20000, 0);
    for (int i = 0; i < 30; ++i) m.Step();
    EXPECT_GE(m.X(), 80 + 55);
}

TEST_F(GroundBordersTest, LinesApplyByLayerAndClassBits)
{
    struct Case {
        int32_t lineLayer;
        uint32_t lineMask;
        int32_t unitLayer;
        uint32_t unitBits;
        bool stopped;
    };
    const Case cases[] = {
        {1, 1, 1, 1, true},  // a ground unit and a line with bit 0
        {1, 2, 1, 1, false}, // a ground unit ignores a line without bit 0
        {0, 2, 0, 2, true},  // an air unit and a layer-0 line with bit 1
        {1, 2, 0, 2, false}, // an air unit reads layer 0 only
        {0, 1, 0, 2, false}, // nor the lines without bit 1
        {0, 3, 0, 1, true},  // a water unit and a line for both classes
    };
    for (const Case& c : cases) {
        FreeMapGrid();
        LoadLayer(c.lineLayer, {Wall(100, 0, 100, 400, c.lineMask)});
        Mover m(130, 100, -0x20000, 0, c.unitLayer, c.unitBits);
        for (int i = 0; i < 30; ++i) m.Step();
        EXPECT_EQ(m.X() >= 100, c.stopped) << "line layer " << c.lineLayer << " mask " << c.lineMask
                                           << ", unit layer " << c.unitLayer << " bits " << c.unitBits;
    }
}

TEST_F(GroundBordersTest, ACornerWithOnePassAStepTakesSeveralStepsAndTheMoverWaits)
{
    // A corner open to the lower right: a wall along x = 100 and one along y = 100.
    LoadLayer(0, {Wall(100, 0, 100, 300), Wall(300, 100, 100, 100)});
    Mover m(104, 104, -0x30000, -0x30000);
    m.passes = 1;
    int32_t unsettledSteps = 0;
    for (int i = 0; i < 20; ++i) {
        const int32_t before = m.body.x;
        const bool wasPending = m.pending;
        if (!m.Step()) ++unsettledSteps;
        if (wasPending && m.pending) {
            EXPECT_EQ(m.body.x, before) << "no step of its own while pending";
        }
        EXPECT_GE(m.X(), 100);
        EXPECT_GE(m.Y(), 100);
    }
    EXPECT_GT(unsettledSteps, 0);
    // Ten passes a step settle the same approach at once.
    Mover fast(104, 104, -0x30000, -0x30000);
    EXPECT_EQ(fast.Step(), 1);
}

// A water unit in small: a motion body, a hull container of radius 16 and
// subdivision 1 that answers OM_GET_HULL, and its borders over the hulls.
class Boat : public VObjectL {
public:
    Boat(VOS_System* system, int32_t x, int32_t y, int32_t vx) : VObjectL(system), mover(x, y, vx, 0)
    {
        hulls.Set(16, 1);
        mover.borders.hulls = &hulls;
    }
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code == OM_GET_TARGET) {
            auto* out = reinterpret_cast<int32_t*>(argument);
            out[0] = mover.body.x;
            out[1] = mover.body.y;
            out[2] = 0;
            return 1;
        }
        if (code == OM_GET_HULL) {
            auto* count = reinterpret_cast<int32_t*>(argument);
            return reinterpret_cast<intptr_t>(hulls.BuildHull(*count, count));
        }
        return VObjectL::HandleMessage(code, argument);
    }
    Mover mover;
    ObjShapeContainer hulls;
};

TEST_F(GroundBordersTest, TwoBoatsStopAboutThirtyTwoPixelsApart)
{
    auto* a = new Boat(fixture.objects.get(), 100, 200, 0x20000);
    auto* b = new Boat(fixture.objects.get(), 200, 200, -0x20000);
    fixture.Step();
    for (int i = 0; i < 60; ++i) {
        a->hulls.PurgeFar(a->mover.X(), a->mover.Y(), 80 * 80);
        b->hulls.PurgeFar(b->mover.X(), b->mover.Y(), 80 * 80);
        if (std::abs(a->mover.X() - b->mover.X()) < 80) {
            a->hulls.Add(b, 16);
            b->hulls.Add(a, 16);
        }
        a->mover.Step();
        b->mover.Step();
    }
    const int32_t gap = b->mover.X() - a->mover.X();
    EXPECT_GE(gap, 29);
    EXPECT_LE(gap, 36);
    EXPECT_EQ(a->hulls.count, 1);
}

TEST_F(GroundBordersTest, BordersLeftWhileResolvingAHullWithdrawTheirLinks)
{
    auto* still = new Boat(fixture.objects.get(), 200, 200, 0);
    fixture.Step();
    const int32_t before = still->linkCount;
    {
        Mover m(240, 200, -0x40000, 0);
        ObjShapeContainer hulls;
        hulls.Add(still, 16);
        m.borders.hulls = &hulls;
        m.passes = 0;
        for (int i = 0; i < 3 && m.borders.state < 2; ++i) m.Step();
        ASSERT_GE(m.borders.state, 2) << "a hull line is being resolved";
        EXPECT_GT(still->linkCount, before + 1) << "the container's link and the hit's";
    }
    EXPECT_EQ(still->linkCount, before);
}

TEST_F(GroundBordersTest, RandomMoversNeverSettleBehindAWallTheyCameAtFromTheFront)
{
    std::mt19937 random(20240601);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    int32_t met = 0;
    for (int trial = 0; trial < 60; ++trial) {
        FreeMapGrid();
        // Two long walls through the arena's centre and its corner, far apart.
        std::vector<GridSegment> walls;
        const int32_t centres[2][2] = {{700, 700}, {1500, 1500}};
        for (const auto& c : centres) {
            const int32_t angle = pick(0, 255);
            const int32_t ex = FixedRound(WrapMul(300, Cosine(angle)));
            const int32_t ey = -FixedRound(WrapMul(300, Sine(angle)));
            walls.push_back(Wall(c[0] - ex, c[1] - ey, c[0] + ex, c[1] + ey));
        }
        LoadLayer(0, walls);
        for (const GridSegment& w : walls) {
            // Start 8 to 40 pixels in front of the wall's middle, head anywhere.
            const int32_t mid = (w.x1 + w.x2) / 2;
            const int32_t midY = (w.y1 + w.y2) / 2;
            const int32_t d = pick(8, 40);
            const int32_t sx = mid + FixedRound(WrapMul(d, WrapNeg(Sine(w.push))));
            const int32_t sy = midY + FixedRound(WrapMul(d, WrapNeg(Cosine(w.push))));
            Mover m(sx, sy, pick(-0x30000, 0x30000), pick(-0x30000, 0x30000));
            m.passes = pick(0, 1) ? 10 : 1;
            const MapLine line = GetMapLine(0, static_cast<int32_t>(&w - walls.data()));
            // Only along the wall's length (a mover that slides off its end
            // goes on behind its line).
            const double lx = w.x2 - w.x1;
            const double ly = w.y2 - w.y1;
            const double length = std::sqrt(lx * lx + ly * ly);
            for (int step = 0; step < 120; ++step) {
                const int32_t settled = m.Step();
                if (m.borders.hitCount > 0) met += step == 0 ? 0 : 1;
                if (!settled) continue;
                const double along = ((m.X() - w.x1) * lx + (m.Y() - w.y1) * ly) / length;
                if (along < 6 || along > length - 6) continue;
                const int32_t side = SideOfLine(m.X(), m.Y(), FixedRound(line.x1), FixedRound(line.y1),
                                                FixedRound(WrapSub(line.x2, line.x1)),
                                                FixedRound(WrapSub(line.y2, line.y1)), 1);
                ASSERT_NE(side, 1) << "trial " << trial << " step " << step << " at " << m.X() << "," << m.Y();
            }
        }
    }
    EXPECT_GT(met, 500) << "the movers do meet their walls";
}

TEST_F(GroundBordersTest, AGatheringTakesTwentyLinesAndNoMore)
{
    LoadLayer(0, std::vector<GridSegment>(25, Wall(100, 0, 100, 400)));
    Mover m(104, 100, -0x20000, 0);
    m.passes = 0;
    m.Step();
    EXPECT_EQ(m.borders.hitCount, kMaxBorderHits);
    for (int i = 0; i < 40; ++i) m.Step();
    EXPECT_GE(m.X(), 100);
}

} // namespace
} // namespace worldtest
