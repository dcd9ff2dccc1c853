/*
 * Drives a Plane through queued requests and checks what its sensors report. Attach, MoveTo and
 * RemoveFromPlane only leave a request behind; the next Update carries it out, fills the cell
 * grids and puts newly touching bodies into the sensors' rings, which DrainIds empties. The fakes
 * write their destruction to a shared log, so a test can tell whether the plane deleted a member
 * without touching its memory. Misuse ends in a fatal error, checked by its text or, in the death
 * tests, by the exit of a child process.
 */
#include "engine/vos/plane.h"

#include "support/vos_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using vos_test::EventLog;
using vos_test::FatalRegex;
using vos_test::FatalTextOf;
using vos_test::IsFatalText;
using vos_test::RectBody;
using vos_test::RectSensor;
using Ids = std::vector<int32_t>;

namespace {

const char kPlane[] = ".\\VOS\\plane";
const GridCellRect kMissionGrid{0, 0, 72, 72};

class PlaneTest : public ::testing::Test {
protected:
    // Ids come from one counter shared by bodies and sensors, and members go to the fixture's main
    // plane unless another is given. The raw pointer stays valid until a plane carries out a
    // queued removal; TearDown deletes whatever no plane has deleted.
    RectBody* NewBody(int32_t x, int32_t y, int32_t w, int32_t h, Plane* on = nullptr)
    {
        auto* body = new RectBody(nextId++, &log);
        body->Attach(on ? on : plane.get(), x, y, w, h);
        bodies.push_back(body);
        // Must be noted while the body is alive, since Deleted may be asked about it after its
        // memory is gone.
        idOf[body] = body->id;
        return body;
    }
    RectSensor* NewSensor(int32_t x, int32_t y, int32_t w, int32_t h, Plane* on = nullptr)
    {
        auto* sensor = new RectSensor(nextId++, &log);
        sensor->Attach(on ? on : plane.get(), x, y, w, h);
        sensors.push_back(sensor);
        idOf[sensor] = sensor->id;
        return sensor;
    }
    bool Deleted(const std::string& kind, int32_t id) const
    {
        // Matches a whole log line, such as "delete body 3", so id 3 is not mistaken for id 30.
        return std::find(log.begin(), log.end(), "delete " + kind + " " + std::to_string(id)) != log.end();
    }
    // By address, without reading a member that may be gone.
    bool Deleted(const RectBody* body) const { return Deleted("body", idOf.at(body)); }
    bool Deleted(const RectSensor* sensor) const { return Deleted("sensor", idOf.at(sensor)); }
    // The planes have to go first: deleting a member that a plane still holds is a fatal "Wrong
    // deletion!". The log then tells which members the planes already deleted, so none is deleted
    // twice.
    void TearDown() override
    {
        plane.reset(); // takes out what is still attached
        other.reset();
        for (RectBody* b : bodies) {
            if (!Deleted(b)) delete b;
        }
        for (RectSensor* s : sensors) {
            if (!Deleted(s)) delete s;
        }
    }

    EventLog log;
    int32_t nextId = 1;
    std::vector<RectBody*> bodies;
    std::vector<RectSensor*> sensors;
    std::map<const void*, int32_t> idOf;
    // The two numbers are the capacities for bodies and for sensors, in that order; going past
    // either one is fatal in Update.
    std::unique_ptr<Plane> plane = std::make_unique<Plane>(kMissionGrid, 256, 256);
    std::unique_ptr<Plane> other;
};

TEST_F(PlaneTest, StillBodyIsReportedOnceByTheUpdateThatInsertsIt)
{
    RectSensor* s1 = NewSensor(100, 100, 50, 50);
    RectSensor* s2 = NewSensor(120, 120, 50, 50);
    RectSensor* far = NewSensor(1000, 1000, 10, 10);
    plane->Update();
    RectBody* b = NewBody(130, 130, 10, 10);
    // Attaching only queues the body. Its slot stays -1 until an Update inserts it.
    EXPECT_EQ(b->slot, -1);
    plane->Update();
    EXPECT_EQ(b->slot, 0);
    // The body gets number 1 although three sensors were inserted before it, so the sensors'
    // numbers do not push up the bodies'.
    EXPECT_EQ(b->insertionNumber, 1);
    // Insertions are taken newest first.
    EXPECT_EQ(far->insertionNumber, 1);
    EXPECT_EQ(s2->insertionNumber, 2);
    EXPECT_EQ(s1->insertionNumber, 3);
    EXPECT_EQ(b->stateFlags, 0);
    EXPECT_EQ(s1->DrainIds(), Ids{b->id});
    EXPECT_EQ(s2->DrainIds(), Ids{b->id});
    EXPECT_TRUE(far->DrainIds().empty());
    // Nothing moves in these updates, so a contact that still holds must not be reported again.
    for (int i = 0; i < 3; ++i) plane->Update();
    EXPECT_TRUE(s1->DrainIds().empty());
    // The sensor moving inside the body's reach does not report it again.
    s1->MoveTo(101, 101, 50, 50);
    plane->Update();
    EXPECT_TRUE(s1->DrainIds().empty());
}

TEST_F(PlaneTest, PairMovingTogetherIsReportedOnceAndAgainAfterLeaving)
{
    RectSensor* s = NewSensor(0, 0, 40, 40);
    RectBody* b = NewBody(200, 200, 10, 10);
    plane->Update();
    EXPECT_TRUE(s->DrainIds().empty());
    // Both move into touch in one update: one report.
    s->MoveTo(190, 190, 40, 40);
    b->MoveTo(195, 195, 10, 10);
    plane->Update();
    EXPECT_EQ(s->DrainIds(), Ids{b->id});
    // Sensor and body shift by the same unit, so the body stays 5 units inside the sensor's corner
    // and the contact never breaks.
    for (int step = 1; step <= 5; ++step) {
        s->MoveTo(190 + step, 190, 40, 40);
        b->MoveTo(195 + step, 195, 10, 10);
        plane->Update();
    }
    EXPECT_TRUE(s->DrainIds().empty());
    // One update has to see the two apart. Only then does coming back count as a new contact.
    b->MoveTo(600, 600, 10, 10); // leaves
    plane->Update();
    EXPECT_TRUE(s->DrainIds().empty());
    b->MoveTo(200, 200, 10, 10); // enters again
    plane->Update();
    EXPECT_EQ(s->DrainIds(), Ids{b->id});
}

TEST_F(PlaneTest, RectanglesTouchWhenTheyShareOneColumn)
{
    // A rectangle covers the columns x to x + width - 1: a sensor at 0 with width 10 ends at
    // column 9, so a body at 9 touches it and a body at 10 does not.
    struct Case {
        int32_t sensorX, sensorWidth, bodyX, bodyWidth;
        bool touch;
    };
    const Case cases[] = {
        {0, 10, 9, 5, true},    // shares column 9
        {0, 10, 10, 5, false},  // ends at 9, begins at 10
        {60, 10, 69, 1, true},  // across a cell border
        {64, 64, 60, 4, false}, // 60..63 against 64..127
        {64, 64, 60, 5, true},
        {0, 10, 5, 0, false},   // no width
    };
    for (const Case& c : cases) {
        // The rows always overlap, 500..519 against 505..509, so the columns alone decide each
        // case.
        RectSensor* s = NewSensor(c.sensorX, 500, c.sensorWidth, 20);
        RectBody* b = NewBody(c.bodyX, 505, c.bodyWidth, 5);
        plane->Update();
        EXPECT_EQ(s->DrainIds().size(), c.touch ? 1u : 0u) << c.sensorX << " " << c.bodyX;
        // Both are taken out, and the extra Update carries that out, before the next case;
        // otherwise a left-over sensor or body could touch the next pair.
        b->RemoveFromPlane();
        s->RemoveFromPlane();
        plane->Update();
    }
}

TEST_F(PlaneTest, ReportsFollowThePopAndCellWalkOrder)
{
    // Bodies in the cells (0, 0) and (1, 0); b3 is placed after b2 in cell 0.
    RectBody* b1 = NewBody(70, 10, 5, 5);
    RectBody* b2 = NewBody(10, 10, 5, 5);
    RectBody* b3 = NewBody(20, 10, 5, 5);
    plane->Update();
    // Inserted newest first (b3, b2, b1), re-gridded in that order, so each
    // cell lists its newest member first: the walk meets b2, b3, then b1.
    RectSensor* s = NewSensor(0, 0, 128, 30);
    plane->Update();
    EXPECT_EQ(s->DrainIds(), (Ids{b2->id, b3->id, b1->id}));
    // Moved bodies are tested newest first.
    RectSensor* t = NewSensor(1000, 1000, 30, 30);
    plane->Update();
    // The sensor was already inserted by the update before, so here only the bodies move. They are
    // moved in the order b1, b3, b2 and reported in the reverse order.
    b1->MoveTo(1005, 1005, 5, 5);
    b3->MoveTo(1010, 1010, 5, 5);
    b2->MoveTo(1015, 1015, 5, 5);
    plane->Update();
    EXPECT_EQ(t->DrainIds(), (Ids{b2->id, b3->id, b1->id}));
}

TEST_F(PlaneTest, DeleteCancelsAMoveAndTheNextUpdateDestroysTheBody)
{
    RectSensor* s = NewSensor(0, 0, 100, 100);
    RectBody* b = NewBody(500, 500, 10, 10);
    plane->Update();
    b->MoveTo(10, 10, 10, 10);
    b->RemoveFromPlane();
    // The flags equal the delete flag alone, so queueing the removal has also cleared the mark of
    // the pending move.
    EXPECT_EQ(b->stateFlags, kMemberQueuedDelete);
    EXPECT_FALSE(Deleted(b));
    plane->Update();
    EXPECT_TRUE(Deleted(b));
    // The cancelled move led to (10, 10), inside the sensor's 0..99. A report here would mean that
    // the move was still carried out.
    EXPECT_TRUE(s->DrainIds().empty());
}

// Slots are handed out from 0, and the bound is the limit below which the used ones lie. Freeing a
// slot in the middle leaves a gap and does not lower it.
TEST_F(PlaneTest, BodyBoundDropsOnlyWhenTheHighestSlotGoes)
{
    RectBody* b0 = NewBody(0, 0, 5, 5);
    RectBody* b1 = NewBody(10, 0, 5, 5);
    RectBody* b2 = NewBody(20, 0, 5, 5);
    plane->Update();
    EXPECT_EQ(plane->BodyBound(), 3);
    EXPECT_EQ(b2->slot, 0); // the newest is inserted first and takes slot 0
    EXPECT_EQ(b0->slot, 2);
    b1->RemoveFromPlane();
    plane->Update();
    EXPECT_EQ(plane->BodyBound(), 3);
    b0->RemoveFromPlane();
    plane->Update();
    // Slot 1 was freed earlier, so only slot 0 is in use, yet the bound falls by just one step to
    // 2: it does not skip gaps further down.
    EXPECT_EQ(plane->BodyBound(), 2);
    // No sensor was ever attached, and the bound still reads 1. A bound of 1 therefore does not
    // show that a slot is taken.
    EXPECT_EQ(plane->SensorBound(), 1);
}

TEST_F(PlaneTest, MemberStickingOutOfTheGridIsNeverReported)
{
    // The grid ends at 72 x 64 = 4608 world units.
    RectSensor* s = NewSensor(4500, 4500, 300, 300); // sticks out: in no cell
    // 4590 + 18 = 4608, so the last column covered is 4607, still inside the grid.
    RectBody* inside = NewBody(4590, 4590, 18, 18);  // touches the last cell's edge
    RectSensor* edge = NewSensor(4560, 4560, 48, 48);
    plane->Update();
    EXPECT_EQ(s->firstCell, -1);
    EXPECT_TRUE(s->DrainIds().empty());
    EXPECT_EQ(edge->DrainIds(), Ids{inside->id});
    // With width 19 the last column is 4608, just outside, and the body drops out of all cells.
    // Shrinking it back makes it enter anew, which is why the edge sensor reports it a second
    // time.
    inside->MoveTo(4590, 4590, 19, 18); // one unit into the next cell
    plane->Update();
    EXPECT_EQ(inside->firstCell, -1);
    inside->MoveTo(4590, 4590, 18, 18);
    plane->Update();
    EXPECT_EQ(edge->DrainIds(), Ids{inside->id});
    EXPECT_TRUE(s->DrainIds().empty());
}

// Both members are removed before any Update has seen them, so they never hold a slot, but the
// next Update still destroys them.
TEST_F(PlaneTest, DeletingAMemberWaitingForInsertionCancelsIt)
{
    RectSensor* s = NewSensor(0, 0, 100, 100);
    RectBody* b = NewBody(10, 10, 10, 10);
    b->RemoveFromPlane();
    s->RemoveFromPlane();
    // FatalTextOf hands back the text of the fatal error and lets the test go on. The queued
    // removal is left as it was, which the Update below confirms by destroying both.
    EXPECT_TRUE(IsFatalText(FatalTextOf([&] { b->RemoveFromPlane(); }), "Deleted twice!", kPlane));
    EXPECT_TRUE(IsFatalText(FatalTextOf([&] { b->MarkMoved(); }), "Deleted then changed!", kPlane));
    plane->Update();
    EXPECT_TRUE(Deleted(b));
    EXPECT_TRUE(Deleted(s));
    EXPECT_EQ(plane->BodyBound(), 1);
    // No slot was taken or given back: both are still free.
    RectSensor* s2 = NewSensor(0, 0, 100, 100);
    RectBody* b2 = NewBody(10, 10, 10, 10);
    plane->Update();
    EXPECT_EQ(b2->slot, 0);
    EXPECT_EQ(s2->slot, 0);
    EXPECT_EQ(s2->DrainIds(), Ids{b2->id});
}

TEST_F(PlaneTest, AttachingAnInsertedMemberAgainReinsertsItCleanly)
{
    // One body slot and one sensor slot: a slot that is not given back on attaching again would
    // make the next insertion fail.
    plane = std::make_unique<Plane>(kMissionGrid, 1, 1);
    RectSensor* s = NewSensor(0, 0, 100, 100);
    RectBody* b = NewBody(10, 10, 10, 10);
    plane->Update();
    EXPECT_EQ(s->DrainIds(), Ids{b->id});
    for (int i = 0; i < 4; ++i) { // a leaked slot would run out at once
        // Leaves a move pending, so that Attach also has to deal with a member that is queued for
        // something else.
        b->MoveTo(12, 12, 10, 10);
        b->Attach(plane.get(), 10, 10, 10, 10);
        s->Attach(plane.get(), 0, 0, 100, 100);
        // Attach takes an inserted member out at once; it is back to waiting for insertion before
        // the next Update.
        EXPECT_EQ(b->slot, -1);
        plane->Update();
        EXPECT_EQ(b->slot, 0);
        EXPECT_EQ(s->DrainIds(), Ids{b->id}); // inserted anew: reported anew
        // The body heads the cell's list and has nothing behind it, so it is linked exactly once
        // and no link from the earlier insertion is left.
        EXPECT_EQ(plane->BodyGrid().cells[0].member, b);
        EXPECT_EQ(b->nextLinks[0].member, nullptr);
    }
    // Queued for deletion, then attached again: it stays.
    b->RemoveFromPlane();
    b->Attach(plane.get(), 10, 10, 10, 10);
    plane->Update();
    EXPECT_FALSE(Deleted(b));
    EXPECT_EQ(s->DrainIds(), Ids{b->id});
    // Waiting for insertion and attached again: queued once.
    RectBody* c = NewBody(500, 500, 5, 5);
    // The plane has a single body slot, so this works only because Update carries out deletions
    // before insertions: b gives up the slot that c then takes.
    b->RemoveFromPlane();
    // c was waiting at (500, 500), out of the sensor's reach. Its report shows that the later
    // rectangle replaces the earlier one.
    c->Attach(plane.get(), 20, 20, 5, 5);
    plane->Update();
    EXPECT_EQ(s->DrainIds(), Ids{c->id});
}

TEST_F(PlaneTest, AttachingToAnotherPlaneTakesTheMemberOutOfTheFirst)
{
    other = std::make_unique<Plane>(kMissionGrid, 8, 8);
    RectSensor* here = NewSensor(0, 0, 100, 100);
    RectSensor* there = NewSensor(0, 0, 100, 100, other.get());
    RectBody* b = NewBody(10, 10, 10, 10);
    RectBody* pending = NewBody(20, 20, 10, 10);
    plane->Update();
    other->Update();
    EXPECT_EQ(here->DrainIds(), (Ids{b->id, pending->id}));
    // b leaves while inserted, whereas pending is first put back into the waiting state of the
    // first plane and leaves from there. Both ways out have to leave nothing behind.
    b->Attach(other.get(), 10, 10, 10, 10);
    pending->Attach(plane.get(), 20, 20, 10, 10);
    pending->Attach(other.get(), 20, 20, 10, 10); // was waiting for the first plane
    plane->Update();
    other->Update();
    EXPECT_EQ(plane->BodyGrid().cells[0].member, nullptr);
    EXPECT_EQ(there->DrainIds(), (Ids{b->id, pending->id}));
    // Moving the sensor has it tested again, so a body left behind in the first plane would show
    // up as a report.
    here->MoveTo(1, 1, 100, 100);
    plane->Update();
    EXPECT_TRUE(here->DrainIds().empty());
    EXPECT_EQ(b->plane, other.get());

    // A body that leaves with an unread report must not stay in the first
    // plane's ring once the other plane deletes it.
    RectBody* gone = NewBody(30, 30, 5, 5);
    RectBody* stays = NewBody(40, 30, 5, 5);
    plane->Update(); // here: gone, stays
    // The sensor has not been drained yet, so its ring still holds the report of this body when
    // the body changes planes.
    gone->Attach(other.get(), 30, 30, 5, 5);
    other->Update();
    gone->RemoveFromPlane();
    other->Update();
    EXPECT_TRUE(Deleted(gone));
    // Drained only after the body was destroyed: an entry left in the ring would point at freed
    // memory.
    EXPECT_EQ(here->DrainIds(), Ids{stays->id});
}

TEST_F(PlaneTest, MovesBeingProcessedHaveRoomForTheInsertionsToo)
{
    // All 4 body slots are taken. One Update then gets four moves, two of them cancelled by a
    // removal, and two insertions that need the slots just freed.
    plane = std::make_unique<Plane>(kMissionGrid, 4, 1);
    RectSensor* s = NewSensor(0, 0, 200, 200);
    std::vector<RectBody*> four;
    // These stand at x 1000 and beyond, out of the sensor's 0..199, so only the two late bodies
    // can be reported.
    for (int i = 0; i < 4; ++i) four.push_back(NewBody(1000 + 10 * i, 1000, 5, 5));
    plane->Update();
    for (RectBody* b : four) b->MoveTo(b->box.x, 1010, 5, 5);
    four[0]->RemoveFromPlane();
    four[1]->RemoveFromPlane();
    RectBody* n1 = NewBody(10, 10, 5, 5);
    RectBody* n2 = NewBody(20, 10, 5, 5);
    plane->Update();
    EXPECT_EQ(s->DrainIds(), (Ids{n1->id, n2->id}));
}

TEST_F(PlaneTest, DeletedBodyIsPurgedFromTheContactRings)
{
    RectSensor* s = NewSensor(0, 0, 200, 200);
    RectBody* a = NewBody(10, 10, 5, 5);
    RectBody* b = NewBody(20, 10, 5, 5);
    plane->Update(); // ring: a, b
    // The body has to leave for one update, or its return would not be reported and the ring would
    // hold it just once.
    b->MoveTo(300, 300, 5, 5);
    plane->Update();
    b->MoveTo(30, 10, 5, 5); // reported a second time
    RectBody* c = NewBody(40, 10, 5, 5);
    plane->Update(); // ring: a, b, c, b
    // Two entries of b are now unread, one between a and c and one at the end. The deletion must
    // drop both and keep a and c in order.
    b->RemoveFromPlane();
    plane->Update();
    EXPECT_TRUE(Deleted(b));
    EXPECT_EQ(s->DrainIds(), (Ids{a->id, c->id}));
    // The ring goes on from where it was.
    RectBody* d = NewBody(50, 10, 5, 5);
    plane->Update();
    EXPECT_EQ(s->DrainIds(), Ids{d->id});
}

// Destroying a plane finishes the removals that were asked for but deletes nothing else. Inserted
// and waiting members are only detached, and their deletion is left to the test.
TEST_F(PlaneTest, DestructorDeletesQueuedDeletionsAndReleasesTheRest)
{
    RectSensor* s = NewSensor(0, 0, 200, 200);
    RectBody* kept = NewBody(10, 10, 5, 5);
    RectBody* gone = NewBody(20, 10, 5, 5);
    plane->Update();
    gone->RemoveFromPlane();
    RectBody* waiting = NewBody(30, 10, 5, 5);
    plane.reset();
    EXPECT_TRUE(Deleted(gone));
    // The sensor outlives its plane and can still be drained; the report of the deleted body has
    // been taken out of its ring.
    EXPECT_EQ(s->DrainIds(), Ids{kept->id});
    for (PlaneMember* m : std::initializer_list<PlaneMember*>{s, kept, waiting}) {
        EXPECT_EQ(m->plane, nullptr);
        EXPECT_EQ(m->slot, -1);
        EXPECT_EQ(m->firstCell, -1);
        EXPECT_EQ(m->stateFlags, kMemberTakenOut);
    }
    // With no plane to tell, this is not a fatal error, unlike a second removal within a plane.
    kept->RemoveFromPlane(); // nothing left to tell
    // TearDown deletes the three, which the plane has taken out.
}

TEST_F(PlaneTest, QueueingErrorsAreFatal)
{
    // Never attached, so no plane knows it. It is entered by hand in the lists that TearDown
    // walks, with an id well away from those nextId hands out.
    RectBody* loose = new RectBody(99, &log);
    bodies.push_back(loose);
    idOf[loose] = 99;
    RectSensor* looseSensor = new RectSensor(98, &log);
    sensors.push_back(looseSensor);
    idOf[looseSensor] = 98;
    struct Case {
        const char* message;
        std::function<void()> call;
    };
    RectBody* b = NewBody(10, 10, 5, 5);
    RectSensor* s = NewSensor(10, 10, 5, 5);
    RectBody* waiting = nullptr;
    RectSensor* waitingSensor = nullptr;
    plane->Update();
    // The rows run in order and share state: the "Deleted then changed!" rows count on the row
    // before them having queued the removal.
    const Case cases[] = {
        {"Body already belongs", [&] { plane->InsertBody(b); }},
        {"Sensor already belongs", [&] { plane->InsertSensor(s); }},
        {"Body not belongs", [&] { plane->DeleteBody(loose); }},
        {"Body not belongs", [&] { plane->BodyMoved(loose); }},
        {"Sensor not belongs", [&] { plane->DeleteSensor(looseSensor); }},
        {"Sensor not belongs", [&] { plane->SensorMoved(looseSensor); }},
        {"Body not belongs",
         [&] {
             // Made inside the call, after the last Update, so that it is still waiting for
             // insertion when it is marked as moved.
             waiting = NewBody(0, 0, 1, 1);
             waiting->MarkMoved();
         }},
        {"Sensor not belongs",
         [&] {
             waitingSensor = NewSensor(0, 0, 1, 1);
             waitingSensor->MarkMoved();
         }},
        {"Deleted twice!",
         [&] {
             b->RemoveFromPlane();
             b->RemoveFromPlane();
         }},
        {"Deleted then changed!", [&] { b->MarkMoved(); }},
        {"Deleted twice!",
         [&] {
             s->RemoveFromPlane();
             s->RemoveFromPlane();
         }},
        {"Deleted then changed!", [&] { s->MarkMoved(); }},
    };
    for (const Case& c : cases) {
        std::string text = FatalTextOf(c.call);
        EXPECT_TRUE(IsFatalText(text, c.message, kPlane)) << c.message << " / " << text;
    }
    // The refused calls must not have damaged the queues: this Update still carries out the one
    // accepted removal of b and of s.
    plane->Update();
    EXPECT_TRUE(Deleted(b));
    EXPECT_TRUE(Deleted(s));
    // Deleting a member that was never attached is a fatal "Wrong deletion!". Setting this flag by
    // hand lets TearDown delete it.
    loose->stateFlags = kMemberTakenOut;
    looseSensor->stateFlags = kMemberTakenOut;
}

using PlaneDeathTest = PlaneTest;

// EXPECT_EXIT runs each statement in a child process, so the program may really exit with code 1,
// and what the child leaks or breaks does not reach the fixture.
TEST_F(PlaneDeathTest, UpdateErrorsAndWrongDeletionAreFatal)
{
    EXPECT_EXIT(
        {
            Plane small(kMissionGrid, 2, 2);
            for (int i = 0; i < 3; ++i) {
                (new RectBody(i))->Attach(&small, 0, 0, 1, 1);
                // Inserting one body per Update, the first two fill both slots and the third finds
                // none.
                small.Update();
            }
        },
        ::testing::ExitedWithCode(1), FatalRegex("Max. bodies!", kPlane));
    EXPECT_EXIT(
        {
            Plane small(kMissionGrid, 2, 2);
            for (int i = 0; i < 3; ++i) {
                (new RectSensor(i))->Attach(&small, 0, 0, 1, 1);
                small.Update();
            }
        },
        ::testing::ExitedWithCode(1), FatalRegex("Max. sensors!", kPlane));
    // A single inserted body gives a bound of 1, so the forged slot 3 lies beyond it although it
    // is below the capacity of 4. Update must stop rather than free a slot that was never handed
    // out.
    EXPECT_EXIT(
        {
            Plane small(kMissionGrid, 4, 4);
            auto* b = new RectBody(1);
            b->Attach(&small, 0, 0, 1, 1);
            small.Update();
            b->RemoveFromPlane();
            b->slot = 3; // beyond the body bound
            small.Update();
        },
        ::testing::ExitedWithCode(1), FatalRegex(">MNB!", kPlane));
    EXPECT_EXIT(
        {
            Plane small(kMissionGrid, 4, 4);
            auto* s = new RectSensor(1);
            s->Attach(&small, 0, 0, 1, 1);
            small.Update();
            s->RemoveFromPlane();
            s->slot = 3;
            small.Update();
        },
        ::testing::ExitedWithCode(1), FatalRegex(">MNS!", kPlane));
    // Never attached, so it lacks the taken-out flag. The sensor below lacks it because its plane
    // still holds it.
    EXPECT_EXIT(delete new RectBody(1), ::testing::ExitedWithCode(1), FatalRegex("Wrong deletion!", "r:\\include\\plane"));
    EXPECT_EXIT(
        {
            auto* s = new RectSensor(1);
            s->Attach(plane.get(), 0, 0, 1, 1);
            plane->Update();
            delete s;
        },
        ::testing::ExitedWithCode(1), FatalRegex("Wrong deletion!", "r:\\include\\plane"));
}

} // namespace
