/*
 * Checks the start and stop of the system layer, its clock, message box and locks, and the
 * per-context engine state. Timer ticks are fired by hand, so time moves only when a test says so,
 * and soft timers get their ticks at the next PollPoint. Each fixture test runs in its own engine
 * context, and its TearDown shuts the system down once more, so a repeated shutdown has to be
 * harmless.
 */
#include "engine/system/engine_context.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetHeadless(true); }
    void TearDown() override { ShutdownSystem(); }
    ScopedEngineContext context_;
};

int32_t g_ticks = 0;
// Adds up ticks, not calls, so a single late call reporting 3 ticks counts the same as three
// calls.
void CountSoft(int32_t t) { g_ticks += t; }

TEST_F(SystemTest, InitSystemStartsTheTimerSideAndTheMouseKeys)
{
    EXPECT_EQ(InitSystem(0, 9, 0xFF), 1);
    SystemState& s = System();
    EXPECT_EQ(s.initState & (SystemState::kTimersStarted | SystemState::kMouseKeysStarted),
              SystemState::kTimersStarted | SystemState::kMouseKeysStarted);
    // 1000 ms divided by 9 ms a tick, rounded down.
    EXPECT_EQ(s.ticksPerSecond, 111);
    EXPECT_EQ(s.mouseKeySwitch.load(), 1);

    g_ticks = 0;
    int32_t enable = 1;
    AddSoftTimer(CountSoft, &enable, 1);
    platform::FireTimerTicks(3);
    PollPoint();
    EXPECT_EQ(g_ticks, 3);

    EXPECT_EQ(ShutdownSystem(), 1);
    EXPECT_EQ(s.initState & SystemState::kTimersStarted, 0u);
    platform::FireTimerTicks(3);
    PollPoint();
    // Still 3: ticks fired after the shutdown must not reach the soft timer.
    EXPECT_EQ(g_ticks, 3);
    EXPECT_EQ(ShutdownSystem(), 1); // nothing left to stop
}

TEST_F(SystemTest, TimerFlagAloneStartsNoInputAndNoMouseKeys)
{
    EXPECT_EQ(InitSystem(12345, 20, kInitTimers), 1);
    SystemState& s = System();
    // Compared as a whole, not masked, so that any other part starting up would fail the test.
    EXPECT_EQ(s.initState, static_cast<uint32_t>(SystemState::kTimersStarted));
    EXPECT_EQ(s.ticksPerSecond, 50);
    EXPECT_EQ(s.mouseKeySwitch.load(), 0);
    EXPECT_EQ(s.autoReleaseSlot, -1);
    ShutdownSystem();
    EXPECT_EQ(s.initState, 0u);
}

TEST_F(SystemTest, ShutdownFreesTheAutoReleaseSlot)
{
    InitSystem(0, 9, kInitTimers);
    SystemState& s = System();
    s.autoReleaseSlot = AddTimerSlot([](int32_t) {}, 4);
    // The first slot handed out is 1, because the started timers use slot 0 for their own tick.
    ASSERT_EQ(s.autoReleaseSlot, 1);
    ShutdownSystem();
    EXPECT_EQ(s.autoReleaseSlot, -1);
    EXPECT_EQ(CurrentEngine().timers.slots[1].state, TimerSlot::kFree);
}

TEST_F(SystemTest, ClockFollowsTheHandFiredTicks)
{
    InitSystem(0, 9, kInitTimers);
    uint32_t before = GetTimeMs();
    platform::FireTimerTicks(4);
    // Four ticks of 9 ms. The unsigned difference stays right even if the clock wraps between the
    // two readings.
    EXPECT_EQ(GetTimeMs() - before, 36u);
}

TEST_F(SystemTest, MessageBoxShowsCodePage866TextCutTo255Bytes)
{
    std::string text(300, 'a');
    // The cut is made on code page bytes before the conversion: 254 letters and this byte make
    // 255. The byte then becomes two in UTF-8, so the printed text is longer than the limit.
    text[254] = '\x80'; // the last byte kept
    text[255] = '\x81'; // the first byte cut
    ::testing::internal::CaptureStderr();
    ShowMessageBox("\x8e\xe8\xa8\xa1\xaa\xa0", text.c_str());
    // Null caption and null text are shown as empty, which leaves just the separator and the line
    // end.
    ShowMessageBox(nullptr, nullptr);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string expected = "\u041e\u0448\u0438\u0431\u043a\u0430: " + std::string(254, 'a') + "\u0410\n: \n";
    EXPECT_EQ(err, expected);
}

TEST_F(SystemTest, LocksAreReentrantAndNullIsNoLock)
{
    SystemLock* lock = CreateLock();
    ASSERT_NE(lock, nullptr);
    EnterLock(lock);
    // The same thread enters twice; a lock that is not reentrant would hang here. Each enter needs
    // its own leave.
    EnterLock(lock);
    LeaveLock(lock);
    LeaveLock(lock);
    EnterLock(nullptr);
    LeaveLock(nullptr);
    DeleteLock(lock);
    DeleteLock(nullptr);
}

TEST(SystemThreaded, LockKeepsTwoThreadsApart)
{
    SystemLock* lock = CreateLock();
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            EnterLock(lock);
            // An increment reads, adds and writes back, so without the lock the threads could lose
            // each other's updates and end below 40000.
            ++counter;
            LeaveLock(lock);
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
    DeleteLock(lock);
}

TEST(EngineContext, FurtherStatesLiveInTheContext)
{
    struct Counter {
        int value = 0;
    };
    struct Other {
        std::string name = "fresh";
    };
    ScopedEngineContext a;
    // Get makes one object for each type in each context, on first use, and returns the same one
    // afterwards.
    a->Get<Counter>().value = 5;
    a->Get<Other>().name = "a";
    EXPECT_EQ(CurrentEngine().Get<Counter>().value, 5);
    {
        // The newest context becomes the current one with fresh states; when it ends, the outer
        // one is current again with its values kept.
        ScopedEngineContext b;
        EXPECT_EQ(CurrentEngine().Get<Counter>().value, 0);
        EXPECT_EQ(CurrentEngine().Get<Other>().name, "fresh");
        EXPECT_EQ(&CurrentEngine(), &*b);
    }
    EXPECT_EQ(&CurrentEngine(), &*a);
    EXPECT_EQ(CurrentEngine().Get<Other>().name, "a");
}

} // namespace
