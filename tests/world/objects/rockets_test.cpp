// Rockets in the fixture world: the ride on the launcher, smoke, states,
// what they hit, walls, the homing rule and its lock radius, and the
// painter of the rocket body.
#include "world/objects/vrocket.h"

#include "engine/vos/geometry.h"
#include "world/objects/hit_record.h"
#include "world/objects/thinker.h"
#include "world/painters/rocket_painter.h"
#include "world/objects/munitions_fixture.h"

namespace worldtest {
namespace {

// Adds short ways to launch the two kinds of rocket. Both only construct: the rocket enters the
// world with the next step, which is why the tests step once before they count.
class RocketsTest : public MunitionsTest {
protected:
    // The offset shifts the rocket sideways from its launcher, and without a launcher given the
    // shooter carries it. The word comes back in the flags of the burst.
    VRocketB* Straight(int32_t offset = 0, int rocket = 0, VOSObject* from = nullptr, int32_t word = 0)
    {
        return new VRocketB(fixture.objects.get(), offset, from ? from : shooter, Rocket(rocket), word);
    }
    // Guided rockets are fired with word 3, so their bursts carry 3 in the flags, joined with any
    // bit the burst itself adds.
    VRocketG* Guided(VOSObject* target, int32_t offset = 0)
    {
        return new VRocketG(fixture.objects.get(), offset, shooter, Rocket(3), 3, target);
    }
};

TEST_F(RocketsTest, OnItsLauncherARocketFollowsItAndKeepsTheLastPlaceWhenItGoes)
{
    // Long enough for the whole ride: three steps with a moving launcher, four after it has gone,
    // and the launch on the eighth.
    Rocket(0).delay = 8;
    auto* launcher = new TargetObject(fixture.objects.get(), 100, 100);
    Step();
    VRocketB* r = Straight(10, 0, launcher);
    // The constructor already places the rocket, so this holds before it is inserted.
    EXPECT_EQ(r->body.x, IntToFixed(100));
    EXPECT_EQ(r->body.y, IntToFixed(110)); // to the right of heading 0
    EXPECT_EQ(r->body.heading, 0);
    Step();
    for (int i = 1; i <= 3; ++i) {
        // Moved and turned before the step, because the rocket must take the launcher's new place
        // within that same step. Each turn is an eighth of a circle.
        launcher->MoveTo(100 + 3 * i, 100);
        launcher->body.heading = IntToFixed(32 * i);
        Step();
        // A quarter turn is added to point sideways. At heading 0 this gives 64, where the cosine
        // is 0 and the sine 1, so the offset of 10 falls wholly on y, as in the 110 above.
        const int32_t a = 32 * i + 64;
        EXPECT_EQ(r->body.x, IntToFixed(100 + 3 * i) - 10 * Cosine(a)) << i;
        EXPECT_EQ(r->body.y, IntToFixed(100) + 10 * Sine(a)) << i;
        EXPECT_EQ(r->body.heading, IntToFixed(32 * i));
        EXPECT_EQ(r->state, kRocketOnLauncher);
    }
    // Saved before the removal, so that the steps after it can be compared with the last place the
    // launcher gave.
    const int32_t x = r->body.x, y = r->body.y;
    launcher->Remove();
    // With the three steps of the loop these make seven since the insertion, one short of the
    // delay of 8.
    Steps(4);
    EXPECT_EQ(r->body.x, x);
    EXPECT_EQ(r->body.y, y);
    EXPECT_EQ(r->state, kRocketOnLauncher);
    Step(); // the eighth step after its insertion
    EXPECT_EQ(r->state, kRocketFlying);
}

struct StateCase {
    // Both are counted in steps and put into the weapon before the rocket is made.
    int32_t delay, flight;
};

TEST_F(RocketsTest, StatesLastTheDelayAndTheFlightThenTheRocketBurstsWithoutAVictim)
{
    // A delay of 0 still spends one step before flying, so it behaves like 1. For delay 3 and
    // flight 1 the rocket is on the launcher after steps 1 and 2, flying after 3, and expired
    // after 4, the step of its burst.
    for (const StateCase c : {StateCase{0, 5}, StateCase{3, 1}, StateCase{6, 12}}) {
        SCOPED_TRACE(testing::Message() << c.delay << " " << c.flight);
        bursts.clear();
        Rocket(0).delay = c.delay;
        Rocket(0).flightTime = c.flight;
        VRocketB* r = Straight(0, 0, nullptr, 0x200000);
        Step();
        const uint32_t inserted = fixture.world().frameCounter;
        // After step k: on the launcher below max(delay, 1), then flying for
        // the flight time, then expired and burst in that step.
        const int32_t launch = std::max(c.delay, 1);
        for (int32_t k = 1; k <= launch + c.flight; ++k) {
            Step();
            const int32_t expected = k < launch ? kRocketOnLauncher
                                     : k < launch + c.flight ? kRocketFlying
                                                             : kRocketExpired;
            EXPECT_EQ(r->state, expected) << k;
        }
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(bursts[0].frame, inserted + static_cast<uint32_t>(launch + c.flight));
        EXPECT_EQ(bursts[0].victim, nullptr);
        EXPECT_EQ(bursts[0].altitude, 1);
        // The word passes through unchanged: running out of flight adds neither a wall nor a hit
        // bit.
        EXPECT_EQ(bursts[0].flags, 0x200000u);
    }
}

TEST_F(RocketsTest, TheLaunchSmokeTheTrailAndTheLaunchSound)
{
    Rocket(0).delay = 25;
    Rocket(0).flightTime = 40;
    VRocketB* slow = Straight(0, 0);
    // Copied after the delay and the flight time were set, so both rockets launch on the same step
    // and differ only in the fields changed below.
    Rocket(1) = Rocket(0);
    Rocket(1).kind = 1;
    // 0x40000 is 4.0 in 16.16, which puts this rocket over the 3 pixels a step that divide the two
    // trail rates.
    Rocket(1).speed = Rocket(1).acceleration = 0x40000;
    auto* fast = new VRocketB(fixture.objects.get(), 0, shooter, Rocket(1), 1);
    Step();
    const uint32_t inserted = fixture.world().frameCounter;
    std::vector<SmokeSeen> puffs = Smokes("SmokeCloud0");
    ASSERT_EQ(puffs.size(), 2u);
    // Each puff starts 12 pixels behind the rocket, which at heading 0 means to the left.
    EXPECT_EQ(puffs[0].x, IntToFixed(60 - 12));
    EXPECT_EQ(puffs[0].y, IntToFixed(100));
    EXPECT_EQ(puffs[0].period, 4u);
    EXPECT_EQ(puffs[0].priority, 0x1010);
    EXPECT_EQ(Sounds("Rocket0.0"), 1);
    EXPECT_EQ(Sounds("Rocket1.0"), 1);
    for (int i = 0; i < fixture.sources.Count(); ++i) {
        if (std::string(fixture.sources.Emitter(i).name) == "Rocket0.0") {
            // The rocket keeps the number of its launch sound, and it must be the emitter that was
            // really started.
            EXPECT_EQ(slow->sound, fixture.sources.Emitter(i).id);
        }
    }
    // Both expire at step 65, the delay of 25 plus the flight of 40, so neither has burst when the
    // trail is read.
    Steps(60);
    // Every 20 steps on the launcher, 10 after the launch, then every 8
    // while moving less than 3 pixels along x in a step, else every 4.
    std::vector<uint32_t> all;
    for (const SmokeSeen& s : Smokes("SmokeCloudF")) {
        all.push_back(s.frame - inserted);
        EXPECT_EQ(s.period, 3u);
        EXPECT_EQ(s.priority, 0x1010);
    }
    std::sort(all.begin(), all.end());
    // Both rockets puff at 20, and at 35, ten after the launch at 25. From there the fast one adds
    // 39, 43, 47, 51, 55 and 59, the slow one 43, 51 and 59, hence the pairs. The list is sorted,
    // so it does not tell which rocket made which puff.
    EXPECT_EQ(all, (std::vector<uint32_t>{20, 20, 35, 35, 39, 43, 43, 47, 51, 51, 55, 59, 59}));
    EXPECT_GT(fast->body.x, slow->body.x);
}

TEST_F(RocketsTest, RocketsNeverHitTheirLauncherNorMedia156AndMarkTheirDirectVictim)
{
    struct Case {
        int32_t medium;
        bool hit;
    };
    for (const Case c : {Case{1, false}, Case{5, false}, Case{6, false}, Case{2, true}, Case{4, true}}) {
        SCOPED_TRACE(c.medium);
        bursts.clear();
        auto* target = new TargetObject(fixture.objects.get(), 84, 100, c.medium, 7);
        Step();
        Straight();
        Steps(30);
        ASSERT_EQ(bursts.size(), 1u);
        // Unlike a bullet's burst, a rocket's names the object it struck; at the end of a free
        // flight it names none.
        EXPECT_EQ(bursts[0].victim, c.hit ? target : nullptr);
        EXPECT_EQ(bursts[0].altitude, c.hit ? 7 : 1);
        if (c.hit) {
            ASSERT_FALSE(target->hits.empty());
            // The flags are compared whole, so the first record on the victim carries the direct
            // hit bit and nothing else.
            EXPECT_EQ(static_cast<uint32_t>(target->hits[0].flags), uint32_t{BF_DIRECT_HIT});
        }
        // The shooter may be touched by a blast, but its first record must not be a direct hit.
        EXPECT_TRUE(shooter->hits.empty() || !(shooter->hits[0].flags & BF_DIRECT_HIT));
        target->Remove();
        Step();
    }
}

TEST_F(RocketsTest, LowRocketsBurstOnWallsOnTheLauncherAndInFlightButNotWhileArming)
{
    Wall(80);
    // On the launcher, by the wall.
    Rocket(0).delay = 10;
    // At 78 the launcher stands 2 pixels from the wall, close enough for the rocket it carries.
    auto* byTheWall = new TargetObject(fixture.objects.get(), 78, 100);
    Step();
    Straight(0, 0, byTheWall);
    // The delay is 10, so a burst within two steps can only have happened on the launcher.
    Steps(2);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].altitude, -1);
    EXPECT_EQ(bursts[0].flags, uint32_t{BF_ON_WALL});
    // Taken away so that it does not stand in the path of the rockets fired from 60 below.
    byTheWall->Remove();

    // In flight after arming; through it while arming; from 10 up never.
    struct Case {
        int32_t arming, altitude;
        bool onWall;
    };
    Rocket(0).delay = 0;
    // The first and last cases differ only in altitude, the first and second only in arming, so
    // each shows one reason for passing the wall. An arming of 12 lasts until the rocket is past
    // it.
    for (const Case c : {Case{0, 1, true}, Case{12, 1, false}, Case{0, 10, false}}) {
        SCOPED_TRACE(testing::Message() << c.arming << " " << c.altitude);
        bursts.clear();
        Rocket(0).arming = c.arming;
        shooter->altitude = c.altitude;
        Straight();
        Steps(30);
        // A rocket that crosses the wall still bursts once, at the end of its flight and at its
        // launcher's altitude.
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(bursts[0].altitude, c.onWall ? -1 : c.altitude);
        if (c.onWall) {
            EXPECT_EQ(bursts[0].x, IntToFixed(78));
        }
    }
}

TEST_F(RocketsTest, AHitWhileCrossingAWallMakesTwoBurstsInOneStep)
{
    Wall(80);
    // Kept small so that the target is not hit on an earlier step than the one that brings the
    // rocket to the wall.
    Rocket(0).hitWidth = Rocket(0).hitLength = 1;
    auto* target = new TargetObject(fixture.objects.get(), 76, 100, 2, 1, 2);
    Step();
    Straight();
    Steps(30);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0].frame, bursts[1].frame);
    // The two bursts are told apart by the victim: the hit is born first and names the target, the
    // one on the wall names nobody.
    EXPECT_EQ(bursts[0].victim, target);
    EXPECT_EQ(bursts[1].victim, nullptr);
    EXPECT_EQ(bursts[1].altitude, -1);
}

TEST_F(RocketsTest, AGuidedRocketGoneBeforeItsLaunchGivesItsTargetLinkBack)
{
    Rocket(3).delay = 10;
    auto* target = new TargetObject(fixture.objects.get(), 150, 100);
    Step();
    VRocketG* r = Guided(target);
    Step();
    // The rocket holds a counted link to its target while it still waits on the launcher, not just
    // once it homes.
    EXPECT_EQ(target->linkCount, 1);
    r->Remove();
    Step();
    // Removal by itself must return the link, since this rocket never reached the flight that
    // would otherwise end it. A count left at 1 would show a link that outlived its holder.
    EXPECT_EQ(target->linkCount, 0);
}

// ---- Homing ----

// The homing rule's table, by turn state and relative angle.
struct Turn {
    // In the values used, 0x80 goes with turning right, 0x40 with turning left and 0x100 with
    // holding the state. The bit 0x04 appears on the step that starts a turn, in place of 0x100.
    uint32_t controls;
    uint32_t state;
};
// Relative angles run 0 to 255 for a full turn, so values just below 0x100 lie close to straight
// ahead on the other side of 0.
Turn Expected(uint32_t state, uint32_t rel)
{
    switch (state) {
    case kTurnStraight:
        // Flying straight, the angles 0xFC to 0xFF and 0 to 3 are close enough to leave the course
        // alone. Behind the rocket the sides part between 0x7F, which turns left, and 0x80, which
        // turns right.
        if (rel >= 0x80 && rel <= 0xFB) return {0x84, kTurnRight};
        if (rel >= 4 && rel <= 0x7F) return {0x44, kTurnLeft};
        return {0x100, kTurnStraight};
    case kTurnRight:
        if (rel <= 2) return {0x100, kTurnStraight};
        // A turn under way is kept longer than a new one would be chosen: 0x70 to 0x7F start a
        // left turn from straight flight but leave a right turn running. This stops the rocket
        // from swaying when the target is nearly behind it.
        if (rel >= 4 && rel <= 0x6F) return {0x44, kTurnLeft};
        return {0x180, kTurnRight};
    default:
        // The limits are not an exact mirror of the right turn: a right turn goes on at 3, a left
        // one at 0xFC. Making them symmetric would break the match with the rule.
        if (rel >= 0xFD) return {0x100, kTurnStraight};
        if (rel >= 0x91 && rel <= 0xFB) return {0x84, kTurnRight};
        return {0x140, kTurnLeft};
    }
}

TEST(Homing, TheTurnRuleOverEveryRelativeAngleInEachTurnState)
{
    // The controls each state leaves behind: straight fast, turning right,
    // turning left.
    const uint32_t before[3] = {0x100, 0x84, 0x44};
    // The state number is also the index of its starting controls, so the order straight, right,
    // left in that array matters.
    for (uint32_t state = 0; state < 3; ++state) {
        for (uint32_t rel = 0; rel < 256; ++rel) {
            // The rule changes both values through pointers, so every angle starts from fresh
            // copies rather than from the result before.
            uint32_t controls = before[state], s = state;
            HomingTurn(rel, &controls, &s);
            const Turn e = Expected(state, rel);
            EXPECT_EQ(controls, e.controls) << "state " << state << " rel " << rel;
            EXPECT_EQ(s, e.state) << "state " << state << " rel " << rel;
        }
    }
}

TEST_F(RocketsTest, AGuidedRocketTurnsOntoItsTargetAndHitsIt)
{
    // Leaves ample time for the curve: the target is 60 pixels ahead and 60 up, an eighth of a
    // turn off the launch heading.
    Rocket(3).flightTime = 200;
    Rocket(3).delay = 2;
    auto* target = new TargetObject(fixture.objects.get(), 120, 40, 2, 1);
    Step();
    VRocketG* r = Guided(target);
    Step();
    // Past the delay of 2, so the rocket has launched and taken up its target.
    Steps(3);
    EXPECT_EQ(r->homing, 1);
    EXPECT_TRUE(r->thinker.IsTarget(target));
    Steps(100);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].victim, target);
    // The burst must be near the target on both axes, so a hit scored from afar would fail here.
    EXPECT_LT(std::abs(FixedRound(bursts[0].x) - 120), 8);
    EXPECT_LT(std::abs(FixedRound(bursts[0].y) - 40), 8);
}

TEST_F(RocketsTest, ATargetBeyondTheLockRadiusIsReleasedAndTheRocketBurstsInTheAir)
{
    Rocket(3).delay = 1;
    // Placed exactly the lock radius from the shooter, which already counts as out of reach.
    auto* target = new TargetObject(fixture.objects.get(), 60 + kTestLockRadius, 100, 2, 1);
    Step();
    Guided(target);
    Step();
    Steps(3);
    // The burst comes within three steps of the insertion: a target refused at the launch ends the
    // rocket at once, with no straight flight.
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].altitude, -1);
    // The wall bit and the altitude of -1 appear although this test sets up no wall, so the pair
    // does not prove that one was met.
    EXPECT_EQ(bursts[0].flags, 3u | BF_ON_WALL);
    EXPECT_EQ(bursts[0].victim, nullptr);
    // Its link is given back.
    EXPECT_EQ(target->linkCount, 0);
}

TEST_F(RocketsTest, ATargetLostBeforeTheLaunchLeavesAStraightFlightAndOneLostAfterABurst)
{
    Rocket(3).delay = 4;
    // Long enough that the straight rocket does not expire during the test and add a burst of its
    // own.
    Rocket(3).flightTime = 30;
    auto* early = new TargetObject(fixture.objects.get(), 150, 100);
    auto* late = new TargetObject(fixture.objects.get(), 150, 160);
    Step();
    VRocketG* straight = Guided(early);
    VRocketG* homing = Guided(late, 20);
    Step();
    // Removed while both rockets still wait, and the six steps that follow carry them past the
    // delay of 4. The two rockets then differ only in whether the target was there at the launch.
    early->Remove();
    Steps(6);
    EXPECT_EQ(straight->homing, 0);
    EXPECT_EQ(straight->body.moveCount, 1);
    EXPECT_EQ(straight->body.y, IntToFixed(100));
    EXPECT_GT(straight->body.x, IntToFixed(60));
    EXPECT_EQ(homing->homing, 1);
    late->Remove();
    // Cleared just before the check, so the one burst counted is that of the rocket whose target
    // has now gone.
    bursts.clear();
    Steps(2);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].altitude, -1);
    EXPECT_EQ(bursts[0].flags, 3u | BF_ON_WALL);
}

// ---- The body's picture ----

TEST(RocketPicture, KindsFromTheWeaponWord)
{
    // The whole word is compared, not its low bits: 1 has a picture of its own, but 0x200001 falls
    // to the common kind 2. Word 4 shares kind 0.
    const std::pair<uint32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 0}, {5, 2}, {0x200001, 2}};
    for (const auto& [word, kind] : cases) EXPECT_EQ(RocketPictureKind(word), kind) << word;
}

TEST_F(RocketsTest, ThePainterShowsAFrameEveryEightStepsTurnedByTheView)
{
    // Keeps the rocket on its launcher for all the steps below, so its heading stays the
    // launcher's 40.
    Rocket(0).delay = 100;
    shooter->body.heading = IntToFixed(40);
    VRocketB* r = Straight(0, 0, nullptr, 1);
    fixture.view->viewAngle = 100;
    Step();
    ASSERT_NE(r->painter, nullptr);
    EXPECT_EQ(r->painter->picture.GetFrameCount(), 3u); // "RocketBody1"
    std::vector<uint32_t> frames;
    // These steps follow the one that inserted the rocket, so entry 6 is taken after eight steps
    // and is the first to show frame 1. Entry 22, after 24 steps, is back at frame 0.
    for (int i = 0; i < 30; ++i) {
        Step();
        frames.push_back(r->painter->picture.currentFrame);
    }
    // Frame (steps >> 3) modulo 3, steps counted from the rocket's making.
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], ((i + 2) >> 3) % 3) << i;
    // The view's angle less the heading, 100 - 40.
    EXPECT_EQ(r->painter->picture.angle, 60u);
    EXPECT_EQ(r->painter->HandleMessage(1, 0), 1);
    EXPECT_EQ(r->painter->HandleMessage(2, 0), 0);
}

} // namespace
} // namespace worldtest
