// The engine's start brings up the input layer and the mouse's auto-release
// slot by its flags, and its stop takes them down.
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class InputStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        ResetInputState();
    }
    // ShutdownSystem runs here even after a test that has already stopped the engine, so a failed
    // ASSERT halfway cannot leave timers or input running for the next test.
    void TearDown() override
    {
        ShutdownSystem();
        ResetInputState();
    }
    static std::vector<int32_t> Events()
    {
        // One fetch moves what has gathered into the reading queue. The loop below empties that
        // queue, so the next call's fetch has no unread event to overwrite.
        FetchCommandEvents();
        std::vector<int32_t> codes;
        while (HasCommandEvent()) codes.push_back(WaitCommandEvent(nullptr));
        return codes;
    }
    ScopedEngineContext context_;
};

TEST_F(InputStartTest, AllFlagsStartInputAndTheAutoReleaseSlot)
{
    ASSERT_EQ(InitSystem(0, 9, 0xFF), 1);
    EXPECT_EQ(KeyboardReady.load(), 1);
    EXPECT_NE(System().initState & SystemState::kInputStarted, 0u);
    // The slot number is copied now because the last check looks at the same slot after the engine
    // has stopped.
    const int slot = System().autoReleaseSlot;
    ASSERT_GE(slot, 1);
    EXPECT_EQ(CurrentEngine().timers.slots[slot].interval, 4);

    // The chord turns the mouse pseudo-key into command events. Its last argument asks for a
    // release event, without which the auto-release would leave nothing to read.
    AddSingleKeyChord(kMouseKeyRight, kMouseKeyRight, 1, 1);
    OnMouseEvent(1, 4, 0);
    EXPECT_EQ(Events(), std::vector<int32_t>{kMouseKeyRight});
    platform::FireTimerTicks(8); // auto-release periods at ticks 1 and 5
    EXPECT_EQ(Events(), std::vector<int32_t>{});
    platform::FireTimerTicks(1); // and 9: the third
    EXPECT_EQ(Events(), std::vector<int32_t>{kMouseKeyRight | kKeyReleaseBit});

    EXPECT_EQ(ShutdownSystem(), 1);
    EXPECT_EQ(KeyboardReady.load(), 0);
    EXPECT_EQ(System().initState & SystemState::kInputStarted, 0u);
    EXPECT_EQ(CurrentEngine().timers.slots[slot].state, TimerSlot::kFree);
}

TEST_F(InputStartTest, WithoutTheirFlagsNoInputAndNoAutoRelease)
{
    ASSERT_EQ(InitSystem(0, 9, kInitTimers), 1);
    EXPECT_EQ(KeyboardReady.load(), 0);
    EXPECT_EQ(System().autoReleaseSlot, -1);
    // The engine is stopped before it is started again with other flags in the same context.
    ShutdownSystem();

    // Input without the mouse keys: a movement's keys stay down.
    ASSERT_EQ(InitSystem(0, 9, kInitTimers | kInitInput), 1);
    EXPECT_EQ(KeyboardReady.load(), 1);
    EXPECT_EQ(System().autoReleaseSlot, -1);
    AddSingleKeyChord(kMouseKeyRight, kMouseKeyRight, 1, 1);
    OnMouseEvent(1, 4, 0);
    // Forty ticks would hold ten auto-release periods of 4, far past the third, where the other
    // test sees the release.
    platform::FireTimerTicks(40);
    MouseAutoRelease(1);
    EXPECT_EQ(Events(), std::vector<int32_t>{kMouseKeyRight});
}

} // namespace
