// Collision parts, the watched-object lists and the ground borders on
// written grids: walls stop units from their front only, by layer and class,
// hulls keep boats apart, a neighbour that leaves is dropped.
#include "world/objects/collision_parts.h"
#include "world/objects/containers.h"
#include "world/objects/ground_borders.h"

#include "common/fixed.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/vos/geometry.h"
#include "support/fixture_world.h"
#include "support/map_grid_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace worldtest {
namespace {

// Turns whole pixels into the 16.16 fixed point that body positions use: P(130) is 130 * 65536 =
// 8519680.
constexpr int32_t P(int32_t pixels) { return pixels << 16; }

// A probe that answers the hull of a water unit.
class Boat : public ProbeObject {
public:
    explicit Boat(VOS_System* s) : ProbeObject(s) { hull.Set(16, 1); }
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        // The argument is read and written: it comes in as the size to build for and goes out as
        // the number of lines. The size is passed by value, so BuildHull has its own copy before
        // it overwrites the word.
        if (code == OM_GET_HULL) {
            auto* word = reinterpret_cast<int32_t*>(argument);
            return reinterpret_cast<intptr_t>(hull.BuildHull(*word, word));
        }
        if (code == OM_GET_MEDIUM) return 3;
        return ProbeObject::HandleMessage(code, argument);
    }
    ObjShapeContainer hull;
};

class Borders : public ::testing::Test {
protected:
    // Writes the layers as a one-map archive, opens it and loads the grid. The same name must go
    // to the services, the grid and the archive, and it must be set before LoadMapGrid runs.
    void LoadGrid(const std::vector<GridLayerSpec>& layers)
    {
        // Each grid under a map name of its own: archives opened earlier win.
        const std::string name = "MAP" + std::to_string(grids_++);
        fixture.services.own().mapName = name;
        vorn::test::ArchiveWriter archive;
        AddMapGrid(archive, name, layers);
        fixture.resources.Open(archive, name + ".rta");
        LoadMapGrid(1);
    }
    // Steps the body with up to passes + 1 checks per step; the number of
    // steps that ended unsettled.
    int Run(PhysBody& body, GroundBorders& borders, int steps, int passes = 10)
    {
        int unsettled = 0;
        for (int i = 0; i < steps; ++i) {
            // The body moves only when the last motion has settled. Otherwise the iteration goes
            // on checking the pending motion, so steps counts iterations and not moves of the
            // body.
            if (borders.state == 0) {
                // Prepare needs both ends of the motion, so the old position is saved before Step
                // overwrites it.
                const int32_t ox = body.x, oy = body.y;
                body.Step();
                borders.Prepare(ox, oy, &body);
            }
            bool done = false;
            // Check returns 1 once the motion is settled. The bound is inclusive: passes = 1
            // allows two checks.
            for (int k = 0; k <= passes && !done; ++k) done = borders.Check() == 1;
            unsettled += !done;
        }
        return unsettled;
    }
    // Speeds are 16.16 pixels a step, so kFixedOne moves the body one pixel in each Step.
    static void Velocity(PhysBody& b, int32_t vx, int32_t vy)
    {
        const int32_t p[7] = {vx, vy, vx, vy, 0, 0, -1};
        b.AddXYMove(p);
    }

    FixtureWorld fixture;
    int grids_ = 0;
};

// A wall at x = 100 running down: its front (positive) side is x > 100,
// pushed toward +x (192), sliding along y (64).
GridSegment Wall(uint32_t classMask = 1) { return {100, 0, 100, 250, classMask, 64, 192}; }

GridLayerSpec Layer(std::vector<GridSegment> segments)
{
    GridLayerSpec s;
    s.width = 12;
    s.height = 12;
    s.segments = std::move(segments);
    return s;
}

TEST_F(Borders, AWallStopsAUnitWithin3PixelsAndKeepsTheMotionAlongIt)
{
    LoadGrid({Layer({Wall()})});
    PhysBody body;
    body.x = P(130);
    body.y = P(40);
    // From x = 130 at two pixels a step the body reaches 104 after 13 steps. The next step would
    // put it at 102, only 2 pixels from the wall, so most of the 60 steps are spent against it.
    Velocity(body, -2 * kFixedOne, kFixedOne);
    GroundBorders borders;
    borders.layer = 0;
    borders.classBits = 1;
    Run(body, borders, 60);
    // Two pixels a step: it stands at 4, where the next step would come
    // within 3 pixels.
    EXPECT_EQ(FixedRound(body.x), 104);
    // Sixty free steps of one pixel would take y from 40 to 100. The bound of 95 lets the contact
    // cost a few pixels but fails if the wall also stops the sliding.
    EXPECT_GE(FixedRound(body.y), 95) << "it went on along the wall";
}

TEST_F(Borders, AOneSidedLinePassesFromBehindAndByLayerAndClass)
{
    struct Case {
        const char* name;
        int32_t startX, vx, layer;
        uint32_t classBits, lineMask;
        bool stopped;
    };
    // The first row is the plain hit and the next three each remove one condition for it. Class is
    // a bit test: classBits 1 against mask 2 share no bit and pass, 2 against 2 share one and
    // stop.
    const Case cases[] = {
        {"from the front", 130, -2, 0, 1, 1, true},
        {"from behind", 70, 2, 0, 1, 1, false},
        {"another layer", 130, -2, 1, 1, 1, false},
        {"an air line for a ground unit", 130, -2, 0, 1, 2, false},
        {"an air unit at an air line", 130, -2, 0, 2, 2, true},
    };
    for (const Case& c : cases) {
        // Each case gets a mission world of its own, so the wall of the case before cannot take
        // part in it.
        ScopedMissionWorld scope;
        scope->missionId = 1;
        LoadGrid({Layer({Wall(c.lineMask)})});
        PhysBody body;
        body.x = P(c.startX);
        body.y = P(40);
        Velocity(body, c.vx * kFixedOne, 0);
        GroundBorders borders;
        borders.layer = c.layer;
        borders.classBits = c.classBits;
        Run(body, borders, 40);
        const int32_t x = FixedRound(body.x);
        // A body that is not stopped covers 80 pixels in 40 steps and ends near 50, or near 150
        // from behind. Both lie far outside 100 to 104, so one range test tells the outcomes
        // apart.
        EXPECT_EQ(x >= 100 && x <= 104, c.stopped) << c.name << ": x " << x;
    }
}

TEST_F(Borders, ACornerWithOnePassAStepTakesSeveralSteps)
{
    // The wall and a floor at y = 100 whose front is y < 100 (push 0: up).
    LoadGrid({Layer({Wall(), {100, 100, 250, 100, 1, 0, 0}})});
    PhysBody body;
    body.x = P(120);
    body.y = P(80);
    // The start is 20 pixels from both lines and both speeds are 3, so the body reaches wall and
    // floor together and has two hits to resolve in one motion.
    Velocity(body, -3 * kFixedOne, 3 * kFixedOne);
    GroundBorders borders;
    borders.classBits = 1;
    // Two checks a step are too few for the corner, so some steps end with the motion pending and
    // Run resumes it in the next. The final position must still be on the front side of both
    // lines.
    const int unsettled = Run(body, borders, 40, 1);
    EXPECT_GT(unsettled, 0);
    EXPECT_GE(FixedRound(body.x), 100);
    EXPECT_LE(FixedRound(body.y), 100);
}

TEST_F(Borders, RandomWallsAreNeverCrossedFromTheFront)
{
    // The fixed seed lets a failing round be repeated with the same build.
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        ScopedMissionWorld scope;
        scope->missionId = 1;
        // Vertical walls 60 pixels apart, front to the right.
        std::vector<GridSegment> walls;
        for (int32_t x = 40; x < 360; x += 60) walls.push_back({x, 0, x, 380, 1, 64, 192});
        LoadGrid({Layer(walls)});
        std::uniform_int_distribution<int32_t> speed(-3 * kFixedOne, 3 * kFixedOne), start(50, 330);
        PhysBody body;
        body.x = P(start(rng));
        body.y = P(150);
        // Integer division finds the nearest wall at or left of the start: for 175, (175 - 40) /
        // 60 is 2, which gives the wall at 160. That is the first one the body meets from its
        // front.
        const int32_t firstWall = 40 + 60 * ((FixedRound(body.x) - 40) / 60);
        // The extra 0x4000 keeps the leftward speed at a quarter pixel or more, so no round stands
        // still. The vertical speed is at most one pixel, so 120 steps from y = 150 stay between
        // 30 and 270, within the walls' length.
        Velocity(body, -std::abs(speed(rng)) - 0x4000, speed(rng) / 3);
        GroundBorders borders;
        borders.classBits = 1;
        for (int i = 0; i < 120; ++i) {
            Run(body, borders, 1);
            // While state is not 0 the motion is still being resolved and the position is not
            // final, so only settled positions are held to the rule.
            if (borders.state == 0) {
                ASSERT_GE(FixedRound(body.x), firstWall) << "round " << round << " step " << i;
            }
        }
    }
}

TEST_F(Borders, HullsKeepBoatsAbout32PixelsApartAndGoWithTheirNeighbour)
{
    // A layer without segments leaves the neighbour's hull as the only thing that can stop the
    // body.
    LoadGrid({GridLayerSpec{}});
    auto* other = new Boat(fixture.objects.get());
    other->body.x = P(200);
    other->body.y = P(100);
    fixture.Step();
    PhysBody body;
    body.x = P(120);
    body.y = P(100);
    Velocity(body, kFixedOne, 0);
    ObjShapeContainer hulls;
    hulls.Set(16, 1);
    hulls.Add(other, 16);
    ASSERT_EQ(hulls.count, 1);
    EXPECT_EQ(hulls.entries[0].lineCount, 8);
    GroundBorders borders;
    borders.classBits = 1;
    borders.hulls = &hulls;
    // Unhindered, 120 steps of one pixel would carry the body from 120 to 240, right through the
    // boat at 200.
    Run(body, borders, 120);
    // The octagon's corner points at it: it stops just outside 3 pixels.
    EXPECT_NEAR(200 - FixedRound(body.x), 32, 5);

    // A border that goes while it resolves a hull hit withdraws its link.
    {
        GroundBorders pending;
        pending.classBits = 1;
        pending.hulls = &hulls;
        PhysBody probe;
        probe.x = P(169);
        probe.y = P(100);
        Velocity(probe, kFixedOne, 0);
        const int32_t ox = probe.x, oy = probe.y;
        probe.Step();
        pending.Prepare(ox, oy, &probe);
        // A single Check leaves the hit unresolved, so the border reaches the end of its scope
        // while it still holds links to the boat. Afterwards only the link of the hulls entry may
        // remain.
        EXPECT_EQ(pending.Check(), 0);
        EXPECT_EQ(pending.state, 2);
        EXPECT_GT(other->linkCount, 1) << "the hits hold links besides the hull entry";
    }
    EXPECT_EQ(other->linkCount, 1);

    other->Remove();
    fixture.Step();
    // The limit is far larger than any distance here, so the entry can only go because its object
    // has left.
    hulls.PurgeFar(FixedRound(body.x), FixedRound(body.y), 1000000);
    EXPECT_EQ(hulls.count, 0) << "a neighbour that left is dropped";
}

TEST(Hull, BuildHullForSubdivision1)
{
    ObjShapeContainer c;
    c.Set(16, 1);
    int32_t n = 0;
    MapLine* lines = c.BuildHull(16, &n);
    ASSERT_EQ(n, 8);
    const MapLine& l = lines[0];
    // A full turn is 256 units and each line spans 32 of them, which gives the eight lines. Sine
    // is negated because y grows downward.
    EXPECT_EQ(l.x1, 32 * Cosine(0));
    EXPECT_EQ(l.y1, -32 * Sine(0));
    EXPECT_EQ(l.x2, 32 * Cosine(224));
    EXPECT_EQ(l.y2, -32 * Sine(224));
    EXPECT_EQ(l.pushDirection, 176);
    EXPECT_EQ(l.slideDirection, 48);
    // The bounds enclose both ends of the line with a margin of 4 pixels on each side, hence the 8
    // in the width.
    EXPECT_EQ(l.bounds.x, FixedRound(32 * Cosine(224)) - 4);
    EXPECT_EQ(l.bounds.y, -4);
    EXPECT_EQ(l.bounds.w, FixedRound(32 * Cosine(0) - 32 * Cosine(224)) + 8);
    EXPECT_EQ(l.classMask, 0x10000001u);
    EXPECT_EQ(lines[1].x1, lines[0].x2) << "the lines join";
    EXPECT_EQ(lines[7].pushDirection, 208);
    EXPECT_EQ(lines[7].slideDirection, 80);
    EXPECT_EQ(lines[4].pushDirection, 48);
    EXPECT_EQ(lines[4].slideDirection, 48);
    // The array belongs to the caller and comes from the memory pool, so it is given back with
    // MemFree.
    MemFree(lines);
}

TEST(Containers, NextAfterWalksTheLiveEntriesCyclically)
{
    FixtureWorld fixture;
    auto* a = new ProbeObject(fixture.objects.get());
    auto* b = new ProbeObject(fixture.objects.get());
    auto* c = new ProbeObject(fixture.objects.get());
    auto* stranger = new ProbeObject(fixture.objects.get());
    fixture.Step();
    ObjectsContainer list;
    EXPECT_EQ(list.NextAfter(a), nullptr);
    list.Add(a);
    EXPECT_EQ(list.NextAfter(a), a) << "the only live entry answers itself";
    list.Add(b);
    list.Add(c);
    list.Add(b);
    EXPECT_EQ(list.count, 3) << "an object is listed once";
    EXPECT_EQ(list.NextAfter(a), b);
    EXPECT_EQ(list.NextAfter(c), a);
    // An object that is not in the list gets the first live entry, so a search can start from
    // anything.
    EXPECT_EQ(list.NextAfter(stranger), a);
    // Removal takes effect in the next Step. The entry then reads 0 but keeps its slot until
    // PurgeFar drops it.
    b->Remove();
    fixture.Step();
    EXPECT_EQ(list.NextAfter(a), c) << "entries whose word is 0 are skipped";
    EXPECT_EQ(list.Contains(b), 0);
    EXPECT_EQ(list.Contains(c), 1);
    list.PurgeFar(0, 0, 1);
    EXPECT_EQ(list.count, 2) << "b is gone; a and c stand at the origin";
    c->body.x = P(10);
    // The limit is compared with the squared distance: c is 10 pixels away, 100 is more than 99,
    // so it goes. As a plain distance, 99 would have kept it.
    list.PurgeFar(0, 0, 99);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(c->linkCount, 0) << "a purged entry withdraws its link";
}

TEST(CollisionParts, TheOwnerWritesTheCentreAndTheBodyAnswersForIt)
{
    FixtureWorld fixture;
    auto* owner = new Boat(fixture.objects.get());
    auto* body = new ObjectBody;
    auto* sensor = new ObjectSensor;
    EXPECT_EQ(body->rect.width, 1);
    // Before attaching, x and y hold the centre. Attaching turns them into the top left corner by
    // taking off half the size, rounded down: 50 - 9 / 2 = 46 and 60 - 4 / 2 = 58.
    body->rect = ShapeRectData{50, 60, 9, 4};
    body->AttachWithOwner(fixture.planes[0].get(), owner);
    EXPECT_EQ(body->rect.x, 46);
    EXPECT_EQ(body->rect.y, 58);
    sensor->rect = ShapeRectData{50, 60, 30, 30};
    sensor->AttachToPlane(fixture.planes[0].get());
    EXPECT_EQ(sensor->rect.x, 35);
    fixture.Step();
    // A move is again written as a centre, and MarkMoved makes it a corner: 52 - 4 = 48. Without
    // that call the rectangle would stay shifted by half its size.
    body->rect.x = 52;
    body->rect.y = 60;
    body->MarkMoved();
    EXPECT_EQ(body->rect.x, 48);
    // The body has no medium of its own: the 3 is the answer of its owner, the Boat.
    EXPECT_EQ(body->HandleMessage(BM_GET_MEDIUM, 0), 3);
    EXPECT_EQ(body->HandleMessage(BM_GET_OWNER, 0), reinterpret_cast<intptr_t>(owner));
    EXPECT_EQ(body->HandleMessage(9, 0), 0);
    // Contacts are gathered during a step. The body's corner at (48, 58) lies well inside the
    // sensor, which covers 30 pixels each way from (35, 45).
    fixture.Step();
    EXPECT_EQ(PopPtrRing(sensor->contacts), body);
    body->RemoveFromPlane();
    sensor->RemoveFromPlane();
}

} // namespace
} // namespace worldtest
