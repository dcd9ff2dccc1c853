// The two random sources: SyncRandom as a function of the frame counter and
// the seed, FreeRandom's call counter, and the ranges at their limits.
#include "world/data/random_numbers.h"

#include "world/core/mission_world.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncRandom, IsTheSameWithinAStepAndFollowsTheFrameCounter)
{
    ScopedMissionWorld world;
    world->frameCounter = 10;
    world->gameSeed = 1234;
    const int32_t a = SyncRandom(1, 100);
    EXPECT_EQ(SyncRandom(1, 100), a);
    EXPECT_EQ(a, 1 + (1244 % 100));
    EXPECT_EQ(SyncRandom(5, 5), 5);
    AdvanceFrameCounter();
    EXPECT_EQ(SyncRandom(1, 100), 1 + (1245 % 100));
}

TEST(SyncRandom, WorksInUnsigned32BitArithmetic)
{
    struct Case {
        uint32_t frame, seed;
        int32_t lo, hi, want;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, 2, 0, 9, 1},                           // the sum wraps to 1
        {7, 0, -3, 3, -3 + 0},                               // range 7: 7 mod 7 = 0
        {0x80000000u, 0, INT32_MIN, INT32_MAX, INT32_MIN},   // the whole circle wraps to 0
        {123, 0, 0, -1, 0},                                  // a range that wraps to 0 gives lo
        {123, 0, 40, 39, 40},
        {5, 0, 10, 3, static_cast<int32_t>(10u + 5u % (3u - 10u + 1u))},
    };
    for (const Case& c : cases) {
        ScopedMissionWorld world;
        world->frameCounter = c.frame;
        world->gameSeed = c.seed;
        EXPECT_EQ(SyncRandom(c.lo, c.hi), c.want) << c.frame << " " << c.lo << ".." << c.hi;
    }
}

TEST(FreeRandom, TwoCallsInOneMillisecondDiffer)
{
    // The headless clock stands still unless a test moves it.
    const int32_t a = FreeRandom(0, 1);
    const int32_t b = FreeRandom(0, 1);
    EXPECT_NE(a, b);
    EXPECT_EQ(FreeRandom(5, 5), 5);
    EXPECT_EQ(FreeRandom(9, 8), 9);
    for (int i = 0; i < 50; ++i) {
        const int32_t v = FreeRandom(-2, 2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 2);
    }
}

} // namespace
