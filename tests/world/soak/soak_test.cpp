// The shared soak scenario: thousands of steps give the same hash sequence
// twice, and again when frames are drawn at other rates, when this machine
// draws other FreeRandom numbers and without digital sound.
#include "support/soak_scenario.h"

#include "world/core/object_messages.h"
#include "world/data/map_objects.h"
#include "world/objects/projectiles.h"
#include "world/objects/vmega_burst.h"
#include "world/objects/vrocket.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace worldtest {
namespace {

// RunSoak returns one hash per step, so comparing whole vectors also catches runs that part and
// meet again. Each variation changes something that must stay outside the simulated world:
// drawing, FreeRandom draws or sound.
TEST(Soak, RepeatsExactlyWhateverThisMachineDrawsOrPlays)
{
    SoakOptions base;
    base.steps = 3000;
    const std::vector<uint64_t> first = RunSoak(base);
    ASSERT_EQ(first.size(), 3000u);
    EXPECT_EQ(RunSoak(base), first);

    SoakOptions other = base;
    other.paintEvery = 7;
    other.freeRandomDraws = 3;
    EXPECT_EQ(RunSoak(other), first) << "drawing every 7th step and other FreeRandom draws";
    // The three extra FreeRandom draws stay set from the run before, so this run combines them
    // with no drawing and no digital sound.
    other.paintEvery = 0;
    other.digitalSound = false;
    EXPECT_EQ(RunSoak(other), first) << "no drawing, no digital sound";

    SoakOptions seed = base;
    seed.seed = base.seed + 1;
    seed.steps = 200;
    // The other seed runs for 200 steps, so its last hash belongs beside index 199 of the long
    // run.
    EXPECT_NE(RunSoak(seed).back(), first[199]) << "another seed is another game";
    // Equal sequences would prove little if the hash stood still. Of the 3000 hashes, more than
    // 2900 must be distinct.
    EXPECT_GT(std::set<uint64_t>(first.begin(), first.end()).size(), 2900u) << "the world keeps changing";
}

// Contributors begin once, then act before the fixture in each step. Their end hook is optional,
// hence the null check, and it runs while the fixture still exists.
TEST(Soak, ArmedUnitsDuelUntilOneDies)
{
    FixtureWorld fixture;
    for (const SoakContributor& c : SoakContributors()) c.begin(fixture);
    for (int i = 0; i < 3000; ++i) {
        for (const SoakContributor& c : SoakContributors()) c.step(fixture);
        fixture.Step();
    }
    EXPECT_GE(SoakDuelsBegun(), 3) << "duels end and new ones begin";
    EXPECT_GE(SoakDuelKills(), 1) << "a burst's attacker is credited with the kill";
    for (const SoakContributor& c : SoakContributors())
        if (c.end) c.end(fixture);
}

TEST(Soak, GunnersFireEveryKindOfMunitionAndFallToThem)
{
    FixtureWorld fixture;
    for (const SoakContributor& c : SoakContributors()) c.begin(fixture);
    std::set<std::string> kinds;
    int32_t tracers = 0;
    for (int i = 0; i < 2000; ++i) {
        for (const SoakContributor& c : SoakContributors()) c.step(fixture);
        fixture.Step();
        for (VOSObject* o = fixture.objects->First(); o; o = o->next) {
            if (auto* b = dynamic_cast<VBullet*>(o)) {
                kinds.insert("bullet");
                // Adds up over steps, so a tracer bullet that lives for ten steps counts ten
                // times. The check below needs no more than one sighting.
                tracers += b->tracer;
            }
            if (dynamic_cast<VFireBall*>(o)) kinds.insert("fireball");
            if (dynamic_cast<VGrenade*>(o)) kinds.insert("grenade");
            if (dynamic_cast<VRocketB*>(o)) kinds.insert("rocket");
            // A rocket of this class without homing adds nothing to the set, so the exact
            // comparison below does not fail on it.
            if (auto* g = dynamic_cast<VRocketG*>(o); g && g->homing) kinds.insert("homing rocket");
            if (dynamic_cast<VMegaBurst*>(o)) kinds.insert("chain");
        }
    }
    for (const SoakContributor& c : SoakContributors())
        if (c.end) c.end(fixture);
    // Equality asks for all six kinds; a single one not seen in 2000 steps fails the test.
    EXPECT_EQ(kinds, (std::set<std::string>{"bullet", "fireball", "grenade", "rocket", "homing rocket", "chain"}));
    EXPECT_GT(tracers, 0);
    EXPECT_GE(SoakGunnersEntered(), 6) << "gunners fall and others take their place";
}

TEST(Soak, BehavioursFlySeeAttackAndLock)
{
    FixtureWorld fixture;
    for (const SoakContributor& c : SoakContributors()) c.begin(fixture);
    for (int i = 0; i < 3000; ++i) {
        for (const SoakContributor& c : SoakContributors()) c.step(fixture);
        fixture.Step();
        if (i % 2 == 0) fixture.Paint();
    }
    // The counters are read before the end hooks run, so they describe the soak as it stood after
    // its last step.
    EXPECT_GT(SoakBehaviorUnitsEntered(), 6) << "finished movements make room for new units";
    EXPECT_GT(SoakBehaviorAttacks(), 3) << "units attack what their eyes see";
    EXPECT_GT(SoakBehaviorLockSteps(), 10) << "the player's eyes lock";
    for (const SoakContributor& c : SoakContributors())
        if (c.end) c.end(fixture);
}

TEST(Soak, MoversComeGoAndLink)
{
    FixtureWorld fixture;
    for (const SoakContributor& c : SoakContributors()) c.begin(fixture);
    std::set<int32_t> seen;
    int32_t most = 0, linked = 0;
    for (int i = 0; i < 1500; ++i) {
        for (const SoakContributor& c : SoakContributors()) c.step(fixture);
        fixture.Step();
        int32_t n = 0;
        for (VOSObject* o = fixture.objects->First(); o; o = o->next) {
            // The set keeps each id once, so its size tells how many different ids appeared, while
            // n counts the objects alive after this step.
            seen.insert(o->id);
            ++n;
            // Counts objects with at least one link, once for each step, and not the links
            // themselves.
            if (auto* l = dynamic_cast<VObjectL*>(o)) linked += l->linkCount > 0;
        }
        most = std::max(most, n);
        if (i % 3 == 0) fixture.Paint();
    }
    for (const SoakContributor& c : SoakContributors())
        if (c.end) c.end(fixture);
    EXPECT_GT(seen.size(), 100u) << "movers come and go";
    EXPECT_GE(CurrentTemplateStore().count, 5u) << "templates and a respawn copy";
    // The bound on objects alive at once is 64 plus an allowance for each named group. A
    // contributor that keeps more objects alive must raise its constant, or this check fails.
    EXPECT_LE(most, 64 + kSoakPainterObjects + kSoakMunitionObjects + kSoakBehaviorObjects + kSoakWareObjects +
                        kSoakChopperObjects + kSoakGroundUnitObjects + kSoakTurretObjects);
    EXPECT_GT(linked, 0) << "movers hold on to each other";
    EXPECT_NE(fixture.world().missionState, 0u) << "worn-down movers report their events";
    EXPECT_GT(SoakWareRows(), 2) << "rows of barrels and boxes burst and come again";
    EXPECT_GT(SoakChopperPairs(), 2) << "helicopters fall or crash and come again";
    EXPECT_GT(SoakGroundUnitSets(), 1) << "soldiers and boats die and come again";
    EXPECT_GT(SoakTurretPairs(), 1) << "turrets rise, fall to bursts and come again";
    EXPECT_GT(SoakTurretUpSteps(), 100) << "turrets spend time up";
    // Comparing with the full mask asks for both bits, 0x1000 and 0x2000. The earlier check
    // against 0 would pass with either one alone.
    EXPECT_EQ(fixture.world().missionState & 0x3000u, 0x3000u) << "the stacks reported their bits";
}

} // namespace
} // namespace worldtest
