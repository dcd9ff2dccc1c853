// Collision parts on a real plane (centre to corner, what a body tells of
// its owner, deleted by the plane once removed), the hull lines of a water unit, and the
// two containers of watched neighbours with their link words.
#include "world/core/collision_parts.h"

#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "support/fixture_world.h"
#include "world/core/object_containers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace worldtest {
namespace {

// An object that answers what a part's holder and the containers ask.
class Neighbour : public VObjectL {
public:
    Neighbour(VOS_System* system, int32_t x, int32_t y) : VObjectL(system), x(x), y(y) {}
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        switch (code) {
        case OM_GET_TARGET: {
            auto* out = reinterpret_cast<int32_t*>(argument);
            // The shift is done unsigned so that a negative position does not shift a signed
            // value. The result is 16.16 fixed point.
            out[0] = static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
            out[1] = static_cast<int32_t>(static_cast<uint32_t>(y) << 16);
            out[2] = 0;
            return 1;
        }
        case OM_GET_MEDIUM:
            return 3;
        // This answer comes back through the body's kBodyQuery5 below, which shows that the body
        // asks its owner with code 7.
        case 7:
            return 70;
        case OM_GET_SIDE:
            return 2;
        case OM_GET_HULL: {
            // Answering 0 marks a neighbour without a hull, which the hull container then refuses
            // to list.
            if (!hull) return 0;
            auto* count = reinterpret_cast<int32_t*>(argument);
            // The word behind the argument works both ways: its value goes into BuildHull, and the
            // number of lines comes back in it.
            return reinterpret_cast<intptr_t>(hull->BuildHull(*count, count));
        }
        default:
            return VObjectL::HandleMessage(code, argument);
        }
    }
    int32_t x;
    int32_t y;
    // Borrowed from the test and not freed here; null means no hull.
    ObjShapeContainer* hull = nullptr;
};

class CollisionPartsTest : public ::testing::Test {
protected:
    Neighbour* Make(int32_t x = 0, int32_t y = 0)
    {
        auto* n = new Neighbour(fixture.objects.get(), x, y);
        return n;
    }
    FixtureWorld fixture;
};

TEST_F(CollisionPartsTest, PartsTakeTheirCentreAsCornerAndTellOfTheirOwner)
{
    Neighbour* owner = Make();
    fixture.Step();
    auto* body = new ObjectBody;
    EXPECT_EQ(body->rect.x, 0);
    EXPECT_EQ(body->rect.width, 1);
    body->rect = {50, 60, 5, 8};
    body->AttachWithOwner(fixture.planes[0].get(), owner);
    // 50 - 2 gives 48, and 60 - 4 gives 56 in the next check.
    EXPECT_EQ(body->rect.x, 48) << "half of 5 rounded down";
    EXPECT_EQ(body->rect.y, 56);
    auto* sensor = new ObjectSensor;
    sensor->rect = {51, 61, 20, 20};
    sensor->AttachToPlane(fixture.planes[0].get());
    // 51 - 10 gives 41, so the sensor spans 41 to 61 across and 51 to 71 down. The body at (48,
    // 56) lies inside, which the contact check below relies on.
    EXPECT_EQ(sensor->rect.x, 41);
    fixture.Step();
    ASSERT_TRUE(PtrRingHasItems(sensor->contacts)) << "the sensor learns of the body";
    auto* touched = static_cast<ObjectBody*>(PopPtrRing(sensor->contacts));
    EXPECT_EQ(touched, body);
    EXPECT_EQ(touched->HandleMessage(kBodyMedium, 0), 3);
    EXPECT_EQ(touched->HandleMessage(kBodyQuery5, 0), 70);
    EXPECT_EQ(touched->HandleMessage(kBodySide, 0), 2);
    EXPECT_EQ(touched->HandleMessage(kBodyOwner, 0), reinterpret_cast<intptr_t>(owner));
    EXPECT_EQ(touched->HandleMessage(6, 0), 0);

    // Moving: the owner writes the centre again.
    body->rect.x = 200;
    body->rect.y = 200;
    body->MarkMoved();
    // 200 - 2 gives 198: MarkMoved turns centre into corner just as attaching does, so rect must
    // hold a centre whenever it is called.
    EXPECT_EQ(body->rect.x, 198);
    body->RemoveFromPlane();
    sensor->RemoveFromPlane();
    fixture.Step(); // the plane deletes them
}

TEST_F(CollisionPartsTest, TheHullOfSubdivisionOneIsAnOctagon)
{
    ObjShapeContainer hull;
    hull.Set(16, 1);
    int32_t n = 16;
    MapLine* lines = hull.BuildHull(16, &n);
    ASSERT_EQ(n, 8);
    // With 16 set and 16 passed in, the corners lie 32 pixels from the centre. The first is
    // straight to the right.
    EXPECT_EQ(lines[0].x1, 32 << 16);
    EXPECT_EQ(lines[0].y1, 0);
    // A full turn is 256, so each of the eight lines turns the push by 32. The slide is the push
    // brought down by 128 when it is above 128: 176 gives 48, while 112 stays 112.
    EXPECT_EQ(lines[0].pushDirection, 176);
    EXPECT_EQ(lines[0].slideDirection, 48);
    EXPECT_EQ(lines[7].pushDirection, 208) << "176 less seven steps of 32, wrapped";
    EXPECT_EQ(lines[7].slideDirection, 80);
    EXPECT_EQ(lines[2].pushDirection, 112);
    EXPECT_EQ(lines[2].slideDirection, 112);
    for (int i = 0; i < n; ++i) {
        const MapLine& l = lines[i];
        EXPECT_EQ(l.classMask, 0x10000001u);
        // Each line runs a turn's eighth clockwise on the screen, ends on the circle.
        EXPECT_NEAR(std::hypot(l.x1 / 65536.0, l.y1 / 65536.0), 32.0, 0.01) << i;
        // Each line ends exactly where the next begins and the last closes on the first, so the
        // outline has no gap.
        EXPECT_EQ(l.x2, i + 1 < n ? lines[i + 1].x1 : lines[0].x1) << i;
        EXPECT_EQ(l.y2, i + 1 < n ? lines[i + 1].y1 : lines[0].y1) << i;
        // The bounds reach 4 pixels past the line on each side, hence 8 more in width and height.
        EXPECT_EQ(l.bounds.x, FixedRound(std::min(l.x1, l.x2)) - 4);
        EXPECT_EQ(l.bounds.w, FixedRound(std::abs(l.x1 - l.x2)) + 8);
        EXPECT_EQ(l.bounds.h, FixedRound(std::abs(l.y1 - l.y2)) + 8);
        // The push points away from the centre.
        const double mx = (l.x1 + l.x2) / 131072.0;
        const double my = (l.y1 + l.y2) / 131072.0;
        EXPECT_GT(-Sine(l.pushDirection) * mx - Cosine(l.pushDirection) * my, 0.0) << i;
    }
    EXPECT_EQ(lines[1].y1, -WrapMul(32, Sine(224)));
    EXPECT_GT(lines[1].y1, 0) << "the second line starts below the centre";
    // The lines come from BuildHull as a block that the caller has to free.
    MemFree(lines);
}

TEST_F(CollisionPartsTest, TheHullContainerKeepsNeighboursUntilTheyLeaveOrGoFar)
{
    ObjShapeContainer mine;
    ObjShapeContainer theirs;
    theirs.Set(16, 1);
    Neighbour* near = Make(10, 0);
    near->hull = &theirs;
    Neighbour* noHull = Make(0, 0);
    Neighbour* far = Make(500, 0);
    far->hull = &theirs;
    fixture.Step();

    mine.Add(near, 16);
    // The second Add of the same neighbour must change nothing, neither the count nor the links
    // registered with it.
    mine.Add(near, 16);
    mine.Add(noHull, 16);
    mine.Add(far, 16);
    int32_t count = 0;
    HullEntry* entries = mine.GetEntries(&count);
    ASSERT_EQ(count, 2) << "once each, and not one without a hull";
    EXPECT_EQ(entries[0].neighbour, near);
    EXPECT_EQ(entries[0].lineCount, 8);
    EXPECT_EQ(*entries[0].link, 1);
    EXPECT_EQ(near->linkCount, 1);

    // The limit is a squared distance, 10000 here. The near one at 10 pixels gives 100 and stays;
    // the far one at 500 gives 250000 and goes.
    mine.PurgeFar(0, 0, 100 * 100);
    ASSERT_EQ(mine.count, 1) << "the far one goes";
    EXPECT_EQ(far->linkCount, 0) << "its link withdrawn";

    near->Remove();
    fixture.Step();
    // Leaving the world does not shrink the list. The entry stays counted until the next purge, so
    // count alone does not say how many neighbours still live.
    EXPECT_EQ(mine.count, 1);
    mine.PurgeFar(0, 0, 100 * 100);
    EXPECT_EQ(mine.count, 0) << "a neighbour that left is dropped";

    for (int i = 0; i < 12; ++i) {
        Neighbour* n = Make(i, 0);
        n->hull = &theirs;
    }
    fixture.Step();
    // The walk offers more neighbours with hulls than fit, and Add must stop at the limit.
    for (VOSObject* o = fixture.objects->First(); o; o = o->next) mine.Add(o, 16);
    EXPECT_EQ(mine.count, kMaxHullNeighbours);
    mine.Clear();
    EXPECT_EQ(mine.count, 0);
    EXPECT_EQ(far->linkCount, 0);
}

TEST_F(CollisionPartsTest, ThePerceptionListWalksItsLiveEntriesInTurn)
{
    ObjectsContainer list;
    Neighbour* a = Make(0, 0);
    Neighbour* b = Make(50, 0);
    Neighbour* c = Make(300, 0);
    Neighbour* stranger = Make(0, 0);
    fixture.Step();
    EXPECT_EQ(list.NextAfter(a), nullptr) << "nothing listed";
    list.Add(nullptr);
    list.Add(a);
    EXPECT_EQ(list.NextAfter(a), a) << "the only live entry answers itself";
    list.Add(b);
    list.Add(c);
    list.Add(b);
    EXPECT_EQ(list.count, 3);
    struct Case {
        VOSObject* from;
        VOSObject* next;
    };
    // The walk wraps from the last entry to the first. An object that is not listed, or null,
    // starts it at the first entry.
    for (const Case& k : {Case{a, b}, Case{b, c}, Case{c, a}, Case{stranger, a}, Case{nullptr, a}})
        EXPECT_EQ(list.NextAfter(k.from), k.next);
    EXPECT_EQ(list.Contains(b), 1);
    EXPECT_EQ(list.Contains(stranger), 0);

    b->Remove();
    fixture.Step();
    EXPECT_EQ(list.Contains(b), 0) << "its link word went to 0";
    EXPECT_EQ(list.NextAfter(a), c) << "dead entries are skipped";
    // The answer is c and not a, so the dead entry still marks its place in the walk until a purge
    // takes it out.
    EXPECT_EQ(list.NextAfter(b), c);
    // a at distance 0 stays, c at 300 pixels gives 90000 against 10000 and goes, and b is dropped
    // as dead wherever it stood.
    list.PurgeFar(0, 0, 100 * 100);
    ASSERT_EQ(list.count, 1) << "the gone and the far are purged";
    EXPECT_EQ(list.entries[0].object, a);
    EXPECT_EQ(c->linkCount, 0);

    list.RemoveAt(0);
    EXPECT_EQ(a->linkCount, 0);
    for (int i = 0; i < 30; ++i) Make(i, i);
    fixture.Step();
    // The thirty new objects and the survivors are all offered, and the count must stop at the
    // limit.
    for (VOSObject* o = fixture.objects->First(); o; o = o->next) list.Add(o);
    EXPECT_EQ(list.count, kMaxWatchedObjects);
    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(a->linkCount, 0);
}

} // namespace
} // namespace worldtest
