// Linked objects: link words cleared the step after removal, refused on a
// leaving object, the 65th refused until one removal, local links apart,
// holders that withdraw their link, and the frame matrix table.
#include "world/core/vobject_l.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Lets a test run code of its own in the middle of a frame step, at the point where this object's
// turn comes.
class Probe : public VObjectL {
public:
    using VObjectL::VObjectL;
    void Step() override
    {
        if (onStep) onStep();
    }
    std::function<void()> onStep;
};

// Sends the address of the holder's word as the message argument. The answer is 1 when the request
// was carried out and 0 when it was refused. The word must stay in place as long as the link
// stands, because the target writes to it later.
intptr_t Link(VOSObject* o, int32_t* word, int32_t code = OM_ADDLINK)
{
    return o->HandleMessage(code, reinterpret_cast<intptr_t>(word));
}

class LinkedObjects : public ::testing::Test {
protected:
    VOS_System system{128};
    // The frame step inserts the new object but also steps those already there, so onStep is best
    // set after the last Make. The system looks after the object from here on; tests do not delete
    // it.
    Probe* Make()
    {
        auto* p = new Probe(&system);
        system.FrameStep(); // inserted
        return p;
    }
};

TEST_F(LinkedObjects, TheWordFallsToZeroInTheStepAfterTheRemoval)
{
    Probe* target = Make();
    // The word starts at 7 so that both writes show: 1 on linking, and 0 after the removal.
    int32_t word = 7;
    EXPECT_EQ(Link(target, &word), 1);
    EXPECT_EQ(word, 1);
    target->Remove();
    EXPECT_EQ(word, 1) << "still there until the next frame step";
    system.FrameStep();
    EXPECT_EQ(word, 0);
}

TEST_F(LinkedObjects, ALeavingObjectRefusesBothMessages)
{
    Probe* target = Make();
    // Made after the target, so it comes later in the frame step and runs while the target is
    // unlinked but not yet deleted.
    Probe* holder = Make();
    int32_t early = 0;
    Link(target, &early);
    // The values 5 and -1 cannot come from a refusal, so the zeros below prove that the callback
    // ran, that the refused add cleared its word and that both answers were 0.
    int32_t late = 5;
    intptr_t addAnswer = -1, removeAnswer = -1;
    holder->onStep = [&] {
        addAnswer = Link(target, &late);
        removeAnswer = Link(target, &early, OM_REMOVELINK);
    };
    target->Remove();
    system.FrameStep(); // target unlinked, then holder steps, then target deleted
    EXPECT_EQ(addAnswer, 0);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(removeAnswer, 0);
}

TEST_F(LinkedObjects, The65thLinkIsRefusedUntilOneIsRemoved)
{
    Probe* target = Make();
    // One word more than the table holds. The last one is the 65th link, refused while the other
    // 64 are in place.
    int32_t words[kMaxObjectLinks + 1] = {};
    for (int i = 0; i < kMaxObjectLinks; ++i) ASSERT_EQ(Link(target, &words[i]), 1);
    words[kMaxObjectLinks] = 9;
    EXPECT_EQ(Link(target, &words[kMaxObjectLinks]), 0);
    EXPECT_EQ(words[kMaxObjectLinks], 0);

    int32_t stranger = 1;
    EXPECT_EQ(Link(target, &stranger, OM_REMOVELINK), 0) << "an unknown address";
    // Frees one of the 64 places, and the pointers behind it close the gap. The next add takes the
    // last place, so the table is full again when the local link is tried.
    EXPECT_EQ(Link(target, &words[3], OM_REMOVELINK), 1);
    EXPECT_EQ(words[3], 1) << "removing leaves the word to its holder";
    EXPECT_EQ(target->links[3], &words[4]) << "later entries move down in order";
    EXPECT_EQ(Link(target, &words[kMaxObjectLinks]), 1);

    int32_t local = 0;
    EXPECT_EQ(Link(target, &local, OM_ADDLINK_LOCAL), 1) << "local links are not counted";
    target->Remove();
    system.FrameStep();
    EXPECT_EQ(words[kMaxObjectLinks], 0);
    EXPECT_EQ(words[3], 1) << "a withdrawn word is not written";
    EXPECT_EQ(local, 0);
}

// Adds are not checked for duplicates, so a holder that links twice has to withdraw twice.
TEST_F(LinkedObjects, TheSameAddressTwiceTakesTwoEntries)
{
    Probe* target = Make();
    int32_t word = 0;
    Link(target, &word);
    Link(target, &word);
    EXPECT_EQ(target->linkCount, 2);
    Link(target, &word, OM_REMOVELINK);
    EXPECT_EQ(target->linkCount, 1);
}

TEST_F(LinkedObjects, AHolderThatGoesAwayWithdrawsItsLink)
{
    Probe* target = Make();
    {
        ObjectLink link;
        EXPECT_EQ(link.Set(target), 1);
        EXPECT_EQ(link.Get(), target);
        EXPECT_EQ(target->linkCount, 1);
        ObjectLink local;
        // The second argument makes the link local, which goes into the target's separate list
        // instead of its counted table.
        local.Set(target, true);
        EXPECT_EQ(target->localLinks.size(), 1u);
    }
    EXPECT_EQ(target->linkCount, 0);
    EXPECT_TRUE(target->localLinks.empty());

    // Held by pointer so that the link can be destroyed at a chosen moment, after the target is
    // gone.
    auto kept = std::make_unique<ObjectLink>();
    kept->Set(target);
    target->Remove();
    system.FrameStep();
    EXPECT_EQ(kept->Get(), nullptr);
    kept.reset(); // the word is 0: nothing is sent to the deleted object
}

TEST_F(LinkedObjects, AnObjectRemovedBeforeItsInsertionClearsItsWords)
{
    // Made without the helper, so no frame step has inserted it yet. It must accept links all the
    // same and clear them when it is removed in that state.
    auto* newborn = new Probe(&system);
    int32_t word = 0;
    Link(newborn, &word);
    EXPECT_EQ(word, 1);
    newborn->Remove();
    system.FrameStep();
    EXPECT_EQ(word, 0);
}

TEST_F(LinkedObjects, TheFrameMatrixKeepsItsTableForTheSameSize)
{
    // The second argument is the side of the square table, so 3 gives 9 cells. The last five are
    // the matrix parameters in the order SetFrameMatrix takes them.
    auto* o = new VObjectLM(&system, 3, 1, 2, 3, 4, 5);
    ASSERT_NE(o->frameMatrix.cells, nullptr);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(o->frameMatrix.cells[i], 0) << "a new table is zeroed";
    EXPECT_EQ(o->frameMatrix.turnFactor, 3);
    EXPECT_EQ(o->frameMatrix.forwardDeadZone, 4);
    EXPECT_EQ(o->animationCounter, 0);
    o->frameMatrix.cells[4] = 42;
    uint8_t* table = o->frameMatrix.cells;
    // With the side still 3, the five parameters are replaced while the table and the 42 in it
    // stay. A new side, 5 below, gives a zeroed table of 25 cells, and the old contents are lost.
    o->SetFrameMatrix(3, 10, 20, 30, 40, 50);
    EXPECT_EQ(o->frameMatrix.cells, table);
    EXPECT_EQ(o->frameMatrix.cells[4], 42);
    EXPECT_EQ(o->frameMatrix.sideDeadZone, 50);
    o->SetFrameMatrix(5, 10, 20, 30, 40, 50);
    EXPECT_EQ(o->frameMatrix.n, 5);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(o->frameMatrix.cells[i], 0);
    o->Remove();
    system.FrameStep();
}

} // namespace
