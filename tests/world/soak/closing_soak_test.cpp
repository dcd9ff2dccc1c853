// The closing soak: the whole mission of every kind the world has, run
// twice and once more painting every third step with the clock elsewhere;
// the hashes must agree, every kind must have acted, and tearing the
// mission down in the middle leaves nothing behind.
#include "support/closing_soak.h"

#include <gtest/gtest.h>

namespace worldtest {
namespace {

TEST(ClosingSoak, RunsAlikeWhateverItPaintsOrTheClockSaysAndEveryKindActs)
{
    constexpr int32_t kSteps = 10000;
    ClosingSoakLog log;
    const std::vector<uint64_t> first = RunClosingSoak({}, kSteps, &log);
    const std::vector<uint64_t> second = RunClosingSoak({}, kSteps);
    ClosingSoakOptions other;
    other.paintEvery = 3;
    other.clockAheadMs = 12345;
    const std::vector<uint64_t> third = RunClosingSoak(other, kSteps);
    ASSERT_EQ(first.size(), static_cast<size_t>(kSteps));
    for (int32_t i = 0; i < kSteps; ++i) {
        ASSERT_EQ(first[static_cast<size_t>(i)], second[static_cast<size_t>(i)]) << "step " << i;
        ASSERT_EQ(first[static_cast<size_t>(i)], third[static_cast<size_t>(i)]) << "step " << i;
    }
    EXPECT_GT(log.bonusesTaken, 0);
    EXPECT_GT(log.instantTeleports, 0);
    EXPECT_GT(log.teleportSequences, 0);
    EXPECT_GT(log.nestBuilds, 0);
    EXPECT_GT(log.zoneHandOvers, 0);
    EXPECT_GT(log.minesExploded, 0);
    EXPECT_GT(log.boatsBack, 0);
    EXPECT_GT(log.playersBack, 0);
    EXPECT_GT(log.spotMessages, 0);
    EXPECT_GT(log.waresDestroyed, 0);
    EXPECT_GT(log.drops, 0);
    EXPECT_GT(log.wrecks, 0);
    EXPECT_GT(log.vipersBack, 0);
}

TEST(ClosingSoak, TornDownInTheMiddleOfItsActionLeavesNothingBehind)
{
    ClosingSoak soak;
    for (int32_t i = 0; i < 2345; ++i) soak.Step();
    // The sanitizer's leak check at the end sees anything left.
}

} // namespace
} // namespace worldtest
