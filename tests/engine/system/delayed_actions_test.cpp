/*
 * Checks a queue that puts off deletes, frees and stream closes until a timer falls due or the
 * queue is run by hand. The fixture starts the timers and then the queue, and Ticks fires timer
 * ticks and calls PollPoint, where due work runs. Tracked objects write their names to g_deleted
 * when destroyed, so the tests can see what ran and in which order.
 */
#include "engine/system/delayed_actions.h"

#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/system/timers.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/fatal_expect.h"
#include "support/resource_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_deleted;

struct Tracked {
    explicit Tracked(std::string n) : name(std::move(n)) {}
    virtual ~Tracked() { g_deleted.push_back(name); }
    std::string name;
};

// Its own entry comes before the base's "derived", so both in that order prove that deletion
// through a Tracked pointer reached the whole object.
struct Derived : Tracked {
    Derived() : Tracked("derived") {}
    ~Derived() override { g_deleted.push_back("derived part"); }
};

class DelayedActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_deleted.clear();
        platform::SetHeadless(true);
        InitTimers(9);
        InitDelayedActions();
    }
    void TearDown() override
    {
        // Reverse of the order in SetUp: the queue goes before the timers it was started on.
        ShutdownDelayedActions();
        ShutdownTimers();
    }
    static void Ticks(int n)
    {
        platform::FireTimerTicks(n);
        PollPoint();
    }
};

TEST_F(DelayedActionsTest, RunNewestFirstAtTheNextDuePoint)
{
    Ticks(1); // the timer's first due point passes with nothing queued
    EXPECT_EQ(DelayedActionsPending(), 0);
    DelayDelete(new Tracked("A"));
    DelayDelete(new Tracked("B"));
    DelayDelete(static_cast<Tracked*>(nullptr));
    Tracked* base = new Derived;
    DelayDelete(base); // through the virtual destructor
    DelayDelete(new Tracked("C"));
    EXPECT_EQ(DelayedActionsPending(), 1);
    EXPECT_TRUE(g_deleted.empty()); // nothing runs inside the call that queues

    // The next due point is 220 ticks after the first one, so 219 must run nothing and one more
    // runs the whole queue.
    Ticks(219);
    EXPECT_TRUE(g_deleted.empty());
    Ticks(1);
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"C", "derived part", "derived", "B", "A"}));
    EXPECT_EQ(DelayedActionsPending(), 0);
}

TEST_F(DelayedActionsTest, FreesBlocksAndClosesStreams)
{
    vorn::test::ResourceEngine engine;
    engine.Open(vorn::test::ArchiveWriter().AddText("SND.Loop", "samples"));
    int32_t stream = OpenResourceStream(engine.fs(), "SND.Loop");
    DelayCloseStream(stream);
    DelayFree(MemAlloc(100)); // a leak here would fail the sanitizer run
    DelayFree(nullptr);
    // Runs the queue at once, without a tick or a poll.
    RunDelayedActionsNow();
    EXPECT_EQ(engine.fs().streams[stream].source, kStreamFree);
    EXPECT_EQ(DelayedActionsPending(), 0);
}

TEST_F(DelayedActionsTest, ShutdownDropsWhatIsStillQueued)
{
    Tracked kept("kept");
    DelayedAction a;
    a.kind = static_cast<uint8_t>(DelayedActionKind::DeleteObject);
    a.operand = reinterpret_cast<uintptr_t>(&kept);
    // The object lives on the stack and must not really be deleted, so this stand-alone function
    // only renames it. An unchanged name proves that the action was dropped.
    a.destroy = [](void* p) { static_cast<Tracked*>(p)->name = "would have been deleted"; };
    QueueDelayedAction(a);
    ShutdownDelayedActions();
    // Started again so that the run below works on a live queue; an action that survived the
    // shutdown would show there.
    InitDelayedActions();
    RunDelayedActionsNow();
    EXPECT_EQ(kept.name, "kept");
}

TEST_F(DelayedActionsTest, OverflowAndUnknownKindsAreFatal)
{
    vorn::test::ScopedFatalThrow fatal;
    // A free of null takes up an entry like any other, so this fills the queue and the next call
    // overflows it.
    for (int i = 0; i < kMaxDelayedActions; ++i) DelayFree(nullptr);
    EXPECT_FATAL(DelayFree(nullptr), "Stack overflowed! Max=256", ".\\system\\stack_m");
    // Empties the full queue so that the action of an unknown kind can be queued.
    RunDelayedActionsNow();

    DelayedAction bad;
    bad.kind = 7;
    // Queueing accepts any kind; the kind is only looked at when the action runs.
    QueueDelayedAction(bad);
    EXPECT_FATAL(RunDelayedActionsNow(), "Unknown delayed action", ".\\system\\sys_misc");
}

TEST_F(DelayedActionsTest, ActionsMayBeQueuedFromAnotherThread)
{
    std::thread sound([] {
        for (int i = 0; i < 50; ++i) DelayFree(MemAlloc(16));
        DelayDelete(new Tracked("from the sound thread"));
    });
    // Joined before the tick, so all 51 actions are queued when the first due point comes. The
    // destructor runs in PollPoint on the test's thread, which is why g_deleted needs no lock.
    sound.join();
    Ticks(1);
    EXPECT_EQ(g_deleted, std::vector<std::string>{"from the sound thread"});
}

} // namespace
