// The players' and AI souls' part of the shared soak: players die and come
// back with their scores, AI units come, fight and go, wrecks fall, and the
// whole stays step for step the same under other drawing and clocks.
#include "support/soak_scenario.h"

#include <gtest/gtest.h>

namespace worldtest {
namespace {

TEST(PlayersSoak, PlayersDieAndReturnAIUnitsFightAndWrecksFall)
{
    FixtureWorld fixture;
    for (const SoakContributor& c : SoakContributors()) c.begin(fixture);
    for (int i = 0; i < 3000; ++i) {
        for (const SoakContributor& c : SoakContributors()) c.step(fixture);
        fixture.Step();
        if (i % 3 == 0) fixture.Paint();
    }
    const SoakPlayerCounts log = SoakPlayerLog();
    for (const SoakContributor& c : SoakContributors())
        if (c.end) c.end(fixture);
    EXPECT_GE(log.deaths, 10);
    EXPECT_GE(log.returns, 10) << "released, pressed and released fire, and flew again";
    EXPECT_GE(log.aiEntered, 6) << "AI units leave and new ones come";
    EXPECT_GE(log.wrecks, 10);
    EXPECT_GT(log.attackSteps, 100);
    EXPECT_GT(log.cockpitFills, 900);
}

} // namespace
} // namespace worldtest
