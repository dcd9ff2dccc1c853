/*
 * Checks when a VOS_System inserts, steps, unlinks and deletes its objects. An object registers
 * itself when it is made and waits as a birth; a frame pre-steps the linked objects, unlinks the
 * removed ones, inserts the births, steps the objects linked before that frame, and deletes the
 * removed ones last. Remove only queues the request. The fakes log each callback, so the order of
 * the log is what most tests compare.
 */
#include "engine/vos/vos_system.h"

#include "support/vos_fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using vos_test::EventLog;
using vos_test::Only;
using vos_test::RecordingObject;
using Lines = std::vector<std::string>;

namespace {

class VosSystemTest : public ::testing::Test {
protected:
    // The object registers itself with the system, which owns it from then on; after a Remove the
    // pointer is good only until the end of the next frame.
    RecordingObject* Make(const std::string& name) { return new RecordingObject(sys.get(), name, &log); }
    // One simulation frame as the mission runs it.
    void Frame()
    {
        sys->PreStep();
        sys->FrameStep();
    }
    Lines ListOrder() const
    {
        Lines names;
        for (VOSObject* o = sys->First(); o; o = o->next) names.push_back(static_cast<RecordingObject*>(o)->name);
        return names;
    }

    // Must outlive the system, whose destructor deletes objects that write to it; members are
    // destroyed in reverse order of declaration.
    EventLog log;
    std::unique_ptr<VOS_System> sys = std::make_unique<VOS_System>(128);
};

TEST_F(VosSystemTest, BatchIsInsertedInReverseAndSteppedInRegistrationOrder)
{
    RecordingObject* old = Make("Old");
    Frame();
    log.clear();

    Make("A");
    Make("B");
    Make("C");
    Frame(); // frame N + 1: inserted, not stepped
    // The new objects go in after the pre-steps, so stepping them now would give them a step
    // without a pre-step. Only Old runs in this frame.
    EXPECT_EQ(log, (Lines{"prestep Old", "insert C", "insert B", "insert A", "step Old"}));
    EXPECT_EQ(ListOrder(), (Lines{"A", "B", "C", "Old"}));

    log.clear();
    Frame(); // frame N + 2: first pre-step and step
    EXPECT_EQ(log, (Lines{"prestep A", "prestep B", "prestep C", "prestep Old", "step A", "step B", "step C",
                          "step Old"}));
    EXPECT_EQ(old->id, 1);
}

TEST_F(VosSystemTest, ObjectMadeDuringAStepIsInsertedNextFrameAndSteppedTheFrameAfter)
{
    RecordingObject* parent = Make("P");
    Frame();
    Frame();
    bool made = false;
    // The flag keeps P from making another object in each later step.
    parent->onStep = [&] {
        if (!made) Make("X");
        made = true;
    };
    log.clear();
    Frame(); // N: X made inside P's step
    EXPECT_EQ(log, (Lines{"prestep P", "step P"}));
    log.clear();
    Frame(); // N + 1
    EXPECT_EQ(log, (Lines{"prestep P", "insert X", "step P"}));
    log.clear();
    Frame(); // N + 2
    EXPECT_EQ(log, (Lines{"prestep X", "prestep P", "step X", "step P"}));
}

TEST_F(VosSystemTest, RemovedObjectIsPreSteppedThenUnlinkedBeforeAnyStepAndDeletedAfterAll)
{
    RecordingObject* a = Make("A");
    Make("B");
    RecordingObject* c = Make("C");
    Frame();
    // Noted now, because B will be deleted by the time its id is looked up.
    int32_t idOfB = a->next->id;
    log.clear();
    // Asked for during the steps of this frame, after its unlinking is over, so B is unlinked only
    // in the next one.
    a->onStep = [&] { static_cast<RecordingObject*>(a->next)->Remove(); }; // A removes B in frame N
    Frame();
    // By A's next step both B and C are unlinked and a->next is null, so the callback must not run
    // again.
    a->onStep = nullptr;
    log.clear();
    c->Remove();
    c->Remove(); // asked twice: queued once
    Frame();
    // Unlinking follows the order of the requests, B then C, while the deletion runs backwards, C
    // then B. Both still get their pre-step, but no step.
    EXPECT_EQ(log, (Lines{"prestep A", "prestep B", "prestep C", "remove B", "remove C", "step A", "delete C",
                          "delete B"}));
    EXPECT_EQ(ListOrder(), (Lines{"A"}));
    EXPECT_EQ(sys->FindObject(idOfB), nullptr);
}

TEST_F(VosSystemTest, UnlinkedObjectIsInactiveWithoutOwnerOrId)
{
    RecordingObject* a = Make("A");
    Frame();
    EXPECT_EQ(a->GetSystem(), sys.get());
    a->Remove();
    // The owner is still set during OnRemove, so an object can reach its system there; by the time
    // of its deletion the link is gone.
    a->onRemove = [&] { EXPECT_EQ(a->owner, sys.get()); };
    a->onDelete = [&] {
        EXPECT_EQ(a->inactive, 1);
        EXPECT_EQ(a->id, 0);
        EXPECT_EQ(a->owner, nullptr);
        EXPECT_EQ(a->GetSystem(), nullptr);
    };
    Frame();
    // Also shows that the object was really deleted, without which the checks in onDelete would
    // not have run.
    EXPECT_EQ(Only(log, "delete "), (Lines{"A"}));
}

TEST_F(VosSystemTest, RemovalBeforeInsertionGivesNoCallbacks)
{
    RecordingObject* a = Make("A");
    // A waiting birth has no system yet, although the system already finds it by its id.
    EXPECT_EQ(a->GetSystem(), nullptr);
    EXPECT_EQ(sys->FindObject(1), a);
    a->Remove(); // through the system it registered with
    // The id stops being found at once, but the object itself lives until the next frame deletes
    // it.
    EXPECT_EQ(sys->FindObject(1), nullptr);
    Make("B");
    Frame();
    EXPECT_EQ(log, (Lines{"insert B", "delete A"}));
}

TEST_F(VosSystemTest, IdsCountOnAcrossRemovals)
{
    RecordingObject* a = Make("A");
    RecordingObject* b = Make("B");
    Frame();
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(b->id, 2);
    b->Remove();
    Frame();
    RecordingObject* c = Make("C");
    // Id 2 is free again after B's deletion but is not given out a second time, so an old id
    // cannot come to mean a new object.
    EXPECT_EQ(c->id, 3);
    // c is dropped before its insertion, and its id 3 is used up all the same: the next object
    // gets 4.
    c->Remove();
    EXPECT_EQ(Make("D")->id, 4);
    EXPECT_EQ(sys->NextId(), 5);
    EXPECT_EQ(sys->FindObject(1), a);
    EXPECT_EQ(sys->FindObject(4)->id, 4); // among the births
    EXPECT_EQ(sys->FindObject(2), nullptr);
    EXPECT_EQ(sys->FindObject(3), nullptr);
}

TEST_F(VosSystemTest, BroadcastStopsAtFirstHandlerUnlessToAll)
{
    RecordingObject* a = Make("A");
    RecordingObject* b = Make("B");
    Make("C");
    Frame();
    // Still waiting for insertion, so neither broadcast reaches it.
    Make("Unborn");
    a->answer = 2; // only 1 counts as handled
    b->answer = 1;
    // With 0 as the last argument the walk ends at the first object answering 1, here B. With -1,
    // as below, the answers do not stop it and C is reached too.
    sys->Broadcast(7, 0, 0);
    EXPECT_EQ(Only(log, "msg7 "), (Lines{"A", "B"}));
    log.clear();
    sys->Broadcast(8, 0, -1);
    EXPECT_EQ(Only(log, "msg8 "), (Lines{"A", "B", "C"}));
}

TEST_F(VosSystemTest, BirthsAndDeathsGrowPastTheCapacity)
{
    // Room for only 2 entries at first, so 300 births and then 300 removals force both queues to
    // grow; the list order must survive it.
    sys = std::make_unique<VOS_System>(2);
    std::vector<RecordingObject*> made;
    for (int i = 0; i < 300; ++i) made.push_back(Make("o" + std::to_string(i)));
    Frame();
    Lines expected;
    for (int i = 0; i < 300; ++i) expected.push_back("o" + std::to_string(i));
    EXPECT_EQ(ListOrder(), expected);
    for (RecordingObject* o : made) o->Remove();
    Frame();
    EXPECT_EQ(sys->First(), nullptr);
    EXPECT_EQ(Only(log, "delete ").size(), 300u);
}

TEST_F(VosSystemTest, RemovalAskedAgainAfterUnlinkingDeletesOnce)
{
    RecordingObject* a = Make("A");
    RecordingObject* b = Make("B");
    RecordingObject* never = Make("N");
    // Dropped before it was ever inserted, so the first frame deletes it.
    never->Remove();
    Frame();
    // A asks for its own removal again from its OnRemove; B, stepping after
    // A was unlinked, asks for A's and N's removal once more.
    a->onRemove = [&] { a->Remove(); };
    bool asked = false;
    b->onStep = [&] {
        // A is deleted at the end of the frame in which this first runs. In later frames the
        // pointer is dead, so the callback must do nothing.
        if (asked) return;
        asked = true;
        // Goes straight to the system, while the call after it goes through the object; neither
        // may queue the unlinked object again.
        sys->ScheduleRemoval(a);
        a->Remove(); // owner already null
    };
    a->Remove();
    Frame();
    // The further frames give a wrongly queued second removal the chance to show up as another
    // delete line.
    Frame();
    Frame();
    EXPECT_EQ(Only(log, "delete "), (Lines{"N", "A"}));
    EXPECT_EQ(ListOrder(), (Lines{"B"}));
}

TEST_F(VosSystemTest, DestructorDeletesEverythingWithoutSteppingOrInserting)
{
    RecordingObject* a = Make("A");
    Make("B");
    Frame();
    a->Remove();
    Make("Unborn");
    Make("Dropped")->Remove();
    log.clear();
    sys.reset();
    // Pending removals come first, deleted from the newest back, so Dropped goes before A. Dropped
    // and Unborn have no remove line because they were never inserted.
    EXPECT_EQ(log, (Lines{"remove A", "delete Dropped", "delete A", "remove B", "delete B", "delete Unborn"}));
}

TEST_F(VosSystemTest, DestructorDeletesObjectsMadeDuringTheTearDown)
{
    RecordingObject* a = Make("A");
    Frame();
    // unique_ptr::reset clears its pointer before it deletes the object, so sys.get() would be
    // null inside the callback.
    VOS_System* raw = sys.get();
    a->onRemove = [&, raw] { new RecordingObject(raw, "Wreck", &log); }; // e.g. a wreck left behind
    sys.reset();
    // Wreck registers while the destructor is already running. It must still be deleted, or it
    // would leak, and it is never inserted.
    EXPECT_EQ(log, (Lines{"insert A", "remove A", "delete A", "delete Wreck"}));
}

TEST_F(VosSystemTest, DestructorDeletesABirthRemovedByAnotherBirthOnce)
{
    RecordingObject* first = Make("First");
    RecordingObject* second = Make("Second");
    // Births are deleted from the newest back, so Second goes first and asks for the removal of
    // First while First is itself still waiting to be deleted.
    second->onDelete = [first] { first->Remove(); };
    sys.reset();
    EXPECT_EQ(log, (Lines{"delete Second", "delete First"}));
}

TEST_F(VosSystemTest, ABirthWhoseConstructionUnwindsLeavesNoEntryBehind)
{
    // Registered by its base, then cut short: the system must not reach it.
    struct Failing : RecordingObject {
        Failing(VOS_System* system, EventLog* events) : RecordingObject(system, "Failing", events)
        {
            // The base part is complete and registered by now. The exception runs its destructor,
            // which has to take the birth back out before the memory is freed.
            throw std::runtime_error("cut short");
        }
    };
    Make("A");
    EXPECT_THROW(new Failing(sys.get(), &log), std::runtime_error);
    Make("B");
    Frame();
    EXPECT_EQ(ListOrder(), (Lines{"A", "B"}));
    // The destructor goes over what the system still holds as well, so an entry left behind could
    // also show up here.
    sys.reset();
}

} // namespace
