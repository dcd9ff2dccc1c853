#include "engine/system/engine_context.h"
#include "engine/system/timers.h"
#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

std::vector<int32_t> g_calls;
void Record(int32_t ticks) { g_calls.push_back(ticks); }

class TimersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        g_calls.clear();
        InitTimers(9);
    }
    void TearDown() override { ShutdownTimers(); }

    ScopedEngineContext context_;
};

TEST_F(TimersTest, PeriodOneAfterBusyStretchRunsOnceWithElapsedTicks)
{
    int32_t enable = 1;
    ASSERT_EQ(AddSoftTimer(Record, &enable, 1), 0);
    platform::FireTimerTicks(6); // about 50 ms at 9 ms a tick
    PollPoint();
    PollPoint();
    EXPECT_EQ(g_calls, std::vector<int32_t>{6});
    platform::FireTimerTicks(1);
    PollPoint();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{6, 1}));
}

TEST_F(TimersTest, LateRunCallsOnceAndDropsTheOvershoot)
{
    int32_t enable = 1;
    AddSoftTimer(Record, &enable, 4);
    platform::FireTimerTicks(1);
    PollPoint(); // due at once after being added
    platform::FireTimerTicks(10);
    PollPoint();
    platform::FireTimerTicks(3);
    PollPoint();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1, 10}));
    platform::FireTimerTicks(1);
    PollPoint();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1, 10, 4}));
}

TEST_F(TimersTest, DisabledDuePointForgetsItsTicks)
{
    int32_t enable = 0;
    ASSERT_EQ(AddSoftTimer(Record, &enable, 220), 0);
    platform::FireTimerTicks(1);
    PollPoint(); // first run: due at once, disabled
    platform::FireTimerTicks(220);
    PollPoint(); // second due point, still disabled
    enable = 1;
    platform::FireTimerTicks(219);
    PollPoint();
    EXPECT_TRUE(g_calls.empty());
    platform::FireTimerTicks(1);
    PollPoint();
    EXPECT_EQ(g_calls, std::vector<int32_t>{220});
}

TEST_F(TimersTest, SevenSlotRequestsGiveFiveSlotsAndTheTickCannotBeFreed)
{
    std::vector<int> got;
    for (int i = 0; i < 7; ++i) got.push_back(AddTimerSlot(Record, 4));
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, -1, -1}));
    EXPECT_EQ(FreeTimerSlot(0), 0);
    platform::FireTimerTicks(1); // first call of each slot at the next tick
    EXPECT_EQ(g_calls.size(), 5u);
    platform::FireTimerTicks(3);
    EXPECT_EQ(g_calls.size(), 5u);
    platform::FireTimerTicks(1); // then every interval
    EXPECT_EQ(g_calls.size(), 10u);

    // The tick still counts: a soft timer sees every tick.
    int32_t enable = 1;
    std::vector<int32_t> soft;
    static std::vector<int32_t>* out;
    out = &soft;
    AddSoftTimer([](int32_t t) { out->push_back(t); }, &enable, 1);
    platform::FireTimerTicks(3);
    PollPoint();
    EXPECT_EQ(soft, std::vector<int32_t>{8});
}

TEST_F(TimersTest, SlotIndicesOutsideOneToFiveAreRefused)
{
    for (int index : {-1, 0, 6, 100}) {
        EXPECT_EQ(FreeTimerSlot(index), 0) << index;
        EXPECT_EQ(StopTimerSlot(index), 0) << index;
        EXPECT_EQ(StartTimerSlot(index), 0) << index;
    }
}

TEST_F(TimersTest, StoppedSlotKeepsItsCountdownAndFreedSlotIsReused)
{
    int slot = AddTimerSlot(Record, 3);
    ASSERT_EQ(slot, 1);
    platform::FireTimerTicks(2); // call at tick 1, countdown now 2
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(StopTimerSlot(slot), 1);
    platform::FireTimerTicks(10);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(StartTimerSlot(slot), 1);
    platform::FireTimerTicks(1); // the countdown went on from where it stood
    EXPECT_EQ(g_calls.size(), 1u);
    platform::FireTimerTicks(1);
    EXPECT_EQ(g_calls.size(), 2u);

    EXPECT_EQ(FreeTimerSlot(slot), 1);
    platform::FireTimerTicks(10);
    EXPECT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(AddTimerSlot(Record, 1), slot);
}

TEST_F(TimersTest, PausedTimersCountNothing)
{
    int32_t enable = 1;
    AddSoftTimer(Record, &enable, 1);
    AddTimerSlot([](int32_t) { g_calls.push_back(-1); }, 1);
    PauseTimers();
    EXPECT_TRUE(TimersPaused());
    platform::FireTimerTicks(5);
    PollPoint();
    EXPECT_TRUE(g_calls.empty());
    ResumeTimers();
    platform::FireTimerTicks(2);
    PollPoint();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{-1, -1, 2}));
}

TEST_F(TimersTest, SoftTimerSlotsRunOutAndAreReused)
{
    int32_t enable = 1;
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) got.push_back(AddSoftTimer(Record, &enable, 1));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, -1}));
    FreeSoftTimer(-1);
    FreeSoftTimer(2);
    EXPECT_EQ(AddSoftTimer(Record, &enable, 1), 2);
    FreeSoftTimer(0);
    platform::FireTimerTicks(1);
    PollPoint();
    EXPECT_EQ(g_calls.size(), 4u);
}

// A timer added by a callback is not run in the run that added it.
int32_t g_enable = 1;
bool g_added = false;
void AddsAnother(int32_t ticks)
{
    g_calls.push_back(100 + ticks);
    if (!g_added) AddSoftTimer(Record, &g_enable, 1);
    g_added = true;
}

TEST_F(TimersTest, SoftTimerAddedDuringARunWaitsForTheNextRun)
{
    g_added = false;
    // The new timer lands in slot 2, behind the adder in slot 1, so the run
    // that adds it would reach it.
    int32_t enable = 1;
    ASSERT_EQ(AddSoftTimer(Record, &enable, 1000), 0);
    ASSERT_EQ(AddSoftTimer(AddsAnother, &g_enable, 1), 1);
    platform::FireTimerTicks(1);
    PollPoint();
    // Slot 0 ran (due at once); the adder ran and put its timer into slot 2.
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1, 101}));
    g_calls.clear();
    platform::FireTimerTicks(2);
    PollPoint();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{102, 2}));
}

int g_depth = 0;
int g_maxDepth = 0;
void Reenters(int32_t ticks)
{
    ++g_depth;
    g_maxDepth = std::max(g_maxDepth, g_depth);
    g_calls.push_back(ticks);
    platform::FireTimerTicks(1); // arms the poll point again
    EnablePollPoint();           // and releases the hold
    PollPoint();
    IdleWait();
    --g_depth;
}

TEST_F(TimersTest, PollPointInsideACallbackReturnsAtOnce)
{
    g_depth = g_maxDepth = 0;
    int32_t enable = 1;
    AddSoftTimer(Reenters, &enable, 1);
    platform::FireTimerTicks(1);
    PollPoint();
    EXPECT_EQ(g_maxDepth, 1);
    ASSERT_EQ(g_calls, std::vector<int32_t>{1});
    // The ticks fired inside the run are reported by the next run.
    PollPoint();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1, 2}));
}

TEST_F(TimersTest, HeldPollPointRunsNothingUntilReleased)
{
    int32_t enable = 1;
    AddSoftTimer(Record, &enable, 1);
    DisablePollPoint();
    DisablePollPoint(); // a switch, not a count
    platform::FireTimerTicks(3);
    PollPoint();
    EXPECT_TRUE(g_calls.empty());
    EnablePollPoint();
    PollPoint();
    EXPECT_EQ(g_calls, std::vector<int32_t>{3});
}

TEST_F(TimersTest, EndOfRunReleasesAHoldTakenByACallback)
{
    int32_t enable = 1;
    AddSoftTimer([](int32_t t) {
        g_calls.push_back(t);
        DisablePollPoint();
    }, &enable, 1);
    platform::FireTimerTicks(1);
    PollPoint();
    platform::FireTimerTicks(1);
    PollPoint();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1, 1}));
}

TEST_F(TimersTest, NothingRunsOnceTheTimersAreShutDown)
{
    int32_t enable = 1;
    AddSoftTimer(Record, &enable, 1);
    AddTimerSlot(Record, 1);
    ShutdownTimers();
    platform::FireTimerTicks(5);
    PollPoint();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(TimersTest, IdleWaitAdvancesTheClockAndPolls)
{
    int32_t enable = 1;
    AddSoftTimer(Record, &enable, 1);
    unsigned before = platform::GetSystemTimeMs();
    IdleWait();
    EXPECT_EQ(platform::GetSystemTimeMs() - before, 9u);
    EXPECT_EQ(g_calls, std::vector<int32_t>{1});

    static int hookCalls;
    hookCalls = 0;
    IdleHook old = SetIdleHook([] {
        ++hookCalls;
        platform::FireTimerTicks(2);
    });
    EXPECT_EQ(old, nullptr);
    IdleWait();
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1, 2}));
    EXPECT_NE(SetIdleHook(nullptr), nullptr);
}

TEST(TimersContext, EachContextHasItsOwnTables)
{
    platform::SetHeadless(true);
    ScopedEngineContext outer;
    InitTimers(9);
    EXPECT_EQ(AddTimerSlot(Record, 1), 1);
    {
        ScopedEngineContext inner;
        EXPECT_EQ(AddTimerSlot(Record, 1), 0); // not started here: slot 0 is free
    }
    EXPECT_EQ(AddTimerSlot(Record, 1), 2);
    ShutdownTimers();
}

// The real timer thread.
std::atomic<int> g_slotCalls{0};
std::atomic<int> g_freedCalls{0};

TEST(TimersThreaded, TicksFromTheTimerThreadReachTheSoftTimers)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    g_slotCalls = 0;
    g_freedCalls = 0;
    InitTimers(1);
    AddTimerSlot([](int32_t) { ++g_slotCalls; }, 1);
    int freed = AddTimerSlot([](int32_t) { ++g_freedCalls; }, 1);
    static int32_t total;
    total = 0;
    int32_t enable = 1;
    AddSoftTimer([](int32_t t) { total += t; }, &enable, 1);

    // Ticks that came between the start of the timer and the slot's addition
    // reach the soft timer but not the slot: wait for both counts, each wait
    // being one tick of the timer thread, however slowly it runs.
    for (int i = 0; i < 10000 && (total < 20 || g_slotCalls.load() < 20); ++i) IdleWait();
    EXPECT_GE(total, 20);
    EXPECT_GE(g_slotCalls.load(), 20);

    ASSERT_EQ(FreeTimerSlot(freed), 1);
    const int afterFree = g_freedCalls.load();
    for (int i = 0; i < 5; ++i) IdleWait();
    EXPECT_EQ(g_freedCalls.load(), afterFree);

    ShutdownTimers();
    const int afterShutdown = g_slotCalls.load();
    IdleWait(); // no timer runs: a short nap
    EXPECT_EQ(g_slotCalls.load(), afterShutdown);
    platform::SetHeadless(true);
}

} // namespace
