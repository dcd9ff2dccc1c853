#include "engine/system/timers.h"
#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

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
};

TEST_F(TimersTest, PeriodOneAfterBusyStretchRunsOnceWithElapsedTicks)
{
    int32_t enable = 1;
    ASSERT_EQ(AddSoftTimer(Record, &enable, 1), 0);
    platform::FireTimerTicks(6); // about 50 ms at 9 ms a tick
    PollPoint();
    PollPoint();
    ASSERT_EQ(g_calls, std::vector<int32_t>{6});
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
    ASSERT_EQ(g_calls, std::vector<int32_t>{220});
}

TEST_F(TimersTest, SevenSlotRequestsGiveFiveSlots)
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
}

} // namespace
