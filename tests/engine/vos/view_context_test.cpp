/*
 * Checks the order in which a ViewContext links, paints and destroys its painters. A painter
 * queues itself when it is made, and Remove asks for its destruction; Paint handles removals
 * first, then links the queued painters, then paints the list. The fakes log each callback, so
 * most tests compare the whole log with the expected sequence.
 */
#include "engine/vos/view_context.h"

#include "support/vos_fakes.h"

#include <gtest/gtest.h>

#include <memory>

using vos_test::EventLog;
using vos_test::FatalTextOf;
using vos_test::IsFatalText;
using vos_test::Only;
using vos_test::RecordingPainter;
using Lines = std::vector<std::string>;

namespace {

class ViewContextTest : public ::testing::Test {
protected:
    // The painter registers itself with the context, which later deletes it. The pointer must not
    // be used after the Paint that follows its Remove.
    RecordingPainter* Make(const std::string& name) { return new RecordingPainter(view.get(), name, &log); }
    Lines ListOrder() const
    {
        Lines names;
        for (Painter* p = view->First(); p; p = p->next) names.push_back(static_cast<RecordingPainter*>(p)->name);
        return names;
    }

    // Declared before the view so that it outlives it: the view's destructor deletes painters that
    // still write to this log.
    EventLog log;
    int ownerData = 0;
    std::unique_ptr<ViewContext> view = std::make_unique<ViewContext>(&ownerData, 256);
};

TEST_F(ViewContextTest, BatchIsInsertedInReverseAndPaintedInCreationOrder)
{
    EXPECT_EQ(view->OwnerData(), &ownerData);
    // Linked by an earlier pass, so that the test also shows a later batch going in front of it.
    Make("Old");
    view->Paint();
    log.clear();
    RecordingPainter* a = Make("A");
    Make("B");
    Make("C");
    EXPECT_EQ(a->context, view.get());
    view->Paint();
    // Each insertion goes to the head of the list, so taking the batch from its end (C, B, A)
    // leaves it in creation order: A, B, C, then Old.
    EXPECT_EQ(log, (Lines{"insert C", "insert B", "insert A", "paint A", "paint B", "paint C", "paint Old"}));
    EXPECT_EQ(ListOrder(), (Lines{"A", "B", "C", "Old"}));
}

TEST_F(ViewContextTest, PainterMadeDuringAPassIsFirstPaintedInTheNext)
{
    RecordingPainter* a = Make("A");
    bool made = false;
    a->onPaint = [&] {
        // Without the flag, A would add another painter in every pass.
        if (!made) Make("X");
        made = true;
    };
    view->Paint();
    EXPECT_EQ(log, (Lines{"insert A", "paint A"}));
    log.clear();
    view->Paint();
    EXPECT_EQ(log, (Lines{"insert X", "paint X", "paint A"}));
}

TEST_F(ViewContextTest, RemovedPainterIsDestroyedAtTheNextPassAndNotPaintedInIt)
{
    Make("A");
    RecordingPainter* b = Make("B");
    Make("C");
    view->Paint();
    log.clear();
    b->Remove();
    b->Remove(); // twice in one frame: destroyed once
    view->Paint();
    EXPECT_EQ(log, (Lines{"remove B", "delete B", "paint A", "paint C"}));
}

TEST_F(ViewContextTest, PainterMadeAndRemovedInOneFrameIsNeverPainted)
{
    Make("A");
    RecordingPainter* gone = Make("Gone");
    gone->Remove();
    // A queued painter loses its context at once, whereas a linked one keeps it until the next
    // pass; that is why a second Remove is harmless there and fatal here.
    EXPECT_EQ(gone->context, nullptr);
    // A second Remove of a painter taken off before linking has no context.
    std::string text = FatalTextOf([&] { gone->Remove(); });
    EXPECT_TRUE(IsFatalText(text, "Could not delete painter with NULL context!", ".\\VOS\\context")) << text;
    view->Paint();
    EXPECT_EQ(log, (Lines{"delete Gone", "insert A", "paint A"}));
}

TEST_F(ViewContextTest, BroadcastReachesQueuedPaintersOnlyAfterLinking)
{
    Make("A");
    view->Paint();
    Make("B");
    log.clear();
    view->Broadcast(1, 0);
    // B has no line because it is still queued; the list that Broadcast walks holds only linked
    // painters.
    EXPECT_EQ(log, (Lines{"msg1 A"}));
    view->Paint();
    log.clear();
    view->Broadcast(1, 0);
    EXPECT_EQ(log, (Lines{"msg1 B", "msg1 A"}));
}

TEST_F(ViewContextTest, QueuesGrowPastTheCapacity)
{
    view = std::make_unique<ViewContext>(nullptr, 2);
    std::vector<RecordingPainter*> made;
    for (int i = 0; i < 300; ++i) made.push_back(Make("p" + std::to_string(i)));
    view->Paint();
    EXPECT_EQ(Only(log, "paint ").size(), 300u);
    EXPECT_EQ(Only(log, "paint ").front(), "p0");
    // Removal is deferred, so all the pointers remain valid throughout this loop.
    for (RecordingPainter* p : made) p->Remove();
    view->Paint();
    EXPECT_EQ(view->First(), nullptr);
    EXPECT_EQ(Only(log, "delete ").size(), 300u);
}

TEST_F(ViewContextTest, RemovalAskedAgainWhileBeingDestroyedDestroysOnce)
{
    RecordingPainter* a = Make("A");
    RecordingPainter* b = Make("B");
    view->Paint();
    // Runs while the pass is destroying A. It asks for A, already on its way out, and for B, which
    // is new to the removal queue.
    a->onRemove = [&] {
        a->Remove();
        b->Remove();
    };
    a->Remove();
    log.clear();
    view->Paint();
    // The second pass gives a removal asked for during the first one its turn, and would expose a
    // second deletion of A.
    view->Paint();
    EXPECT_EQ(log, (Lines{"remove A", "delete A", "remove B", "delete B"}));
    EXPECT_EQ(view->First(), nullptr);
}

TEST_F(ViewContextTest, DestructorDestroysRemovalsThenLinkedThenQueuedPainters)
{
    Make("A");
    RecordingPainter* b = Make("B");
    Make("C");
    view->Paint();
    b->Remove();
    Make("Queued");
    log.clear();
    view.reset();
    // The linked painters go from the tail of the list, C before A. The queued one was never
    // linked, so it is deleted without a remove callback.
    EXPECT_EQ(log, (Lines{"remove B", "delete B", "remove C", "delete C", "remove A", "delete A", "delete Queued"}));
}

} // namespace
