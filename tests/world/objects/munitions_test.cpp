// Chain explosions, bullets, fireballs and grenades in the fixture world:
// when and where they burst, what they hit and what they pass.
#include "world/objects/projectiles.h"

#include "engine/vos/geometry.h"
#include "world/data/random_numbers.h"
#include "world/objects/hit_record.h"
#include "world/objects/vmega_burst.h"
#include "world/objects/munitions_fixture.h"

namespace worldtest {
namespace {

// ---- Chain explosions ----

struct ChainEvent {
    // The frame counter after the step that made the event. It is kept apart from the place
    // because both are compared; the place is 16.16, like the bursts and smokes it is matched
    // with.
    uint32_t frame;
    int32_t x, y;
    bool smoke;
};

// The fourteen events worked out from the draws: the first at the centre
// 8 steps after insertion; at event k (frame f) the next place, delay and
// smoke flag are drawn with f, and the next event waits the delay drawn
// at the event before (2 for the second).
std::vector<ChainEvent> WorkedChain(uint32_t inserted, uint32_t seed, int32_t cx, int32_t cy)
{
    // Both ends of the range can be drawn, and the draw is a plain remainder, so all draws of one
    // event share the same sum. With seed 7 and frame 10 the sum is 17: a draw from -8 to 8 gives
    // 17 % 17 = 0, so -8, and one from -1 to 1 gives 17 % 3 = 2, so 1. The sum is unsigned and
    // wraps, so seed 0xFFFFFFF0 with frame 20 counts as 4.
    auto draw = [seed](int32_t lo, int32_t hi, uint32_t f) {
        return lo + static_cast<int32_t>((f + seed) % static_cast<uint32_t>(hi - lo + 1));
    };
    std::vector<ChainEvent> events;
    uint32_t f = inserted + 8;
    int32_t x = cx, y = cy, delay = 2;
    bool smoke = false;
    for (int32_t k = 1; k <= 14; ++k) {
        // Pushed before anything is drawn, so the values drawn below belong to the next event.
        // Places drawn at events 1 to 8 make the inner ring (events 2 to 9), those drawn from
        // event 9 on the outer one (events 10 to 14).
        events.push_back({f, x, y, smoke});
        int32_t angle = 0, distance = 0, next = 0;
        if (k <= 8) {
            // A full turn is 256 units, so 32 sets the eight inner places an eighth of a turn
            // apart, each pushed on by 0 to 8 units.
            angle = (32 * (k - 1) + draw(0, 8, f)) & 0xFF;
            // Inner places lie 24 to 40 pixels from the centre. The distance is a whole number,
            // and times a 16.16 cosine or sine it stays 16.16.
            distance = draw(-8, 8, f) + 32;
            // Delays are 2 to 4 steps. The 10 drawn at event 8 is waited after event 9, so it is
            // the pause between the two rings.
            next = k == 8 ? 10 : draw(-1, 1, f) + 3;
            // Draws of 3 and 4 out of 0 to 4 make the next event a smoke cloud in place of a
            // burst.
            smoke = draw(0, 4, f) > 2;
        } else {
            // The outer ring has five places, and 51 is a fifth of a turn rounded down.
            angle = (51 * (k - 9) + draw(0, 8, f)) & 0xFF;
            distance = draw(-2, 8, f) + 48;
            next = draw(-1, 1, f) + 3;
            smoke = false;
        }
        x = cx + distance * Cosine(angle);
        y = cy + distance * Sine(angle);
        // The frame must move on before the delay is replaced: the fresh draw is for the event
        // after the next. If event 1 draws 4, event 2 still comes 2 steps after event 1, and event
        // 3 comes 4 steps after event 2.
        f += static_cast<uint32_t>(delay);
        delay = next;
    }
    return events;
}

TEST_F(MunitionsTest, AChainExplosionsEventsFallWhereAndWhenTheirDrawsSay)
{
    // The last seed makes the sum of frame and seed wrap past 32 bits once the frame reaches 16.
    for (uint32_t seed : {12345u, 7u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(seed);
        bursts.clear();
        smokes.clear();
        fixture.world().gameSeed = seed;
        const int32_t cx = IntToFixed(200), cy = IntToFixed(150);
        // After the steps this pointer is only compared with the addresses in the object list,
        // never followed, since the chain is gone by then.
        auto* chain = new VMegaBurst(fixture.objects.get(), shooter, nullptr, Rocket(2), cx, cy, 2, 1);
        Step();
        // Read after the step that inserted the chain, because the worked frames count from that
        // step.
        const uint32_t inserted = fixture.world().frameCounter;
        // The longest chain ends 64 steps after its insertion: 8 to the first event, then 2, seven
        // delays of at most 4, the pause of 10 and four more of at most 4.
        Steps(80);
        EXPECT_FALSE(Alive(chain));
        const std::vector<ChainEvent> worked = WorkedChain(inserted, seed, cx, cy);
        std::vector<ChainEvent> seen;
        for (const BurstSeen& b : bursts) {
            seen.push_back({b.frame, b.x, b.y, false});
            EXPECT_EQ(b.flags, 2u | BF_CHAIN);
            EXPECT_EQ(b.altitude, 1);
        }
        for (const SmokeSeen& s : Smokes("SmokeCloud0")) {
            seen.push_back({s.frame, s.x, s.y, true});
            EXPECT_EQ(s.period, 6u);
            EXPECT_EQ(s.priority, 0x60011);
        }
        // Bursts and smokes were logged in separate lists. Worked events are at least 2 frames
        // apart, so the frame alone settles their order.
        std::sort(seen.begin(), seen.end(), [](const ChainEvent& a, const ChainEvent& b) { return a.frame < b.frame; });
        ASSERT_EQ(seen.size(), worked.size());
        for (size_t i = 0; i < worked.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(seen[i].frame, worked[i].frame);
            EXPECT_EQ(seen[i].x, worked[i].x);
            EXPECT_EQ(seen[i].y, worked[i].y);
            EXPECT_EQ(seen[i].smoke, worked[i].smoke);
        }
        // Checked against the plain rule too, so that a mistake in the worked list cannot hide a
        // wrong start.
        EXPECT_EQ(seen[0].frame, inserted + 8);
        EXPECT_EQ(seen[0].x, cx);
        // The outer ring has no smoke.
        for (size_t i = 9; i < worked.size(); ++i) EXPECT_FALSE(worked[i].smoke);
        // One sound, after the first event, at the centre.
        const uint32_t r = (inserted + 8 + seed) % 2;
        int found = 0;
        for (int i = 0; i < fixture.sources.Count(); ++i) {
            const SoundEmitter& e = fixture.sources.Emitter(i);
            if (std::string(e.name).rfind("Rocket2.", 0) != 0) continue;
            ++found;
            EXPECT_EQ(std::string(e.name), "Rocket2." + std::to_string(2 + r));
            // Emitters keep whole pixels, unlike the 16.16 places of the bursts.
            EXPECT_EQ(e.x, 200);
        }
        EXPECT_EQ(found, 1);
        // The sources outlive the chain, so they are emptied here; otherwise the next seed would
        // find this one's sound as well.
        fixture.sources.StopAll();
        while (fixture.sources.Count()) fixture.sources.Remove(fixture.sources.Emitter(0).id);
    }
}

TEST_F(MunitionsTest, AChainOfADyingObjectOrOfAChainIsSilent)
{
    // Either bit alone must silence the chain, so each is tried without the other.
    for (uint32_t bit : {uint32_t{BF_DYING}, uint32_t{BF_CHAIN}}) {
        new VMegaBurst(fixture.objects.get(), nullptr, nullptr, Rocket(2), IntToFixed(200), IntToFixed(150),
                       static_cast<int32_t>(2 | bit), -1);
        Steps(60);
        EXPECT_EQ(Sounds("Rocket2."), 0);
        // The silence must not cost an event: bursts and smoke clouds together still make
        // fourteen, however the draws divide them.
        EXPECT_EQ(bursts.size() + Smokes("SmokeCloud0").size(), 14u);
        bursts.clear();
        smokes.clear();
    }
}

TEST_F(MunitionsTest, AChainNamesItsAttackerWhileItLives)
{
    // Only two steps follow, fewer than the 8 before the first event, so the chain is still
    // waiting when it is asked the second time.
    auto* chain = new VMegaBurst(fixture.objects.get(), shooter, nullptr, Rocket(2), 0, 0, 2, 1);
    Step();
    EXPECT_EQ(chain->HandleMessage(OM_GET_ATTACKER, 0), reinterpret_cast<intptr_t>(shooter));
    shooter->Remove();
    Step();
    EXPECT_EQ(chain->HandleMessage(OM_GET_ATTACKER, 0), 0);
}

// ---- Bullets ----

// A bullet from the shooter at (60, 100) toward +x, 2 pixels a step.
VBullet* Fire(MunitionsTest& t, VOSObject* from, const WeaponPars& gun, int32_t flags = 0, int32_t tracer = 0)
{
    (void)t;
    // The message fills three values through the pointer passed as a number; only the first two
    // are used here as the bullet's start.
    int32_t place[3] = {};
    from->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(place));
    // The bullet joins the object list of its shooter and enters the world with the next step. The
    // caller keeps a pointer but does not delete it.
    return new VBullet(from->owner, place[0], place[1], 0, from, gun, flags, tracer);
}

// The target stands 20 pixels ahead, in the bullet's path. Since a bullet's burst names no victim
// even on a hit, the altitude tells the cases apart: 7 is the target's, 1 the shooter's.
TEST_F(MunitionsTest, BulletsNeverHitTheirShooterNorMedia156)
{
    struct Case {
        int32_t medium;
        bool hit;
    };
    for (const Case c : {Case{1, false}, Case{5, false}, Case{6, false}, Case{2, true}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(c.medium);
        bursts.clear();
        auto* target = new TargetObject(fixture.objects.get(), 80, 100, c.medium, 7);
        Step();
        Fire(*this, shooter, Gun(0));
        Steps(30);
        ASSERT_EQ(bursts.size(), 1u);
        // A hit bursts at the victim's altitude; the end of the flight at the shooter's.
        EXPECT_EQ(bursts[0].altitude, c.hit ? 7 : 1);
        EXPECT_EQ(bursts[0].flags, uint32_t{BF_GUN});
        EXPECT_EQ(bursts[0].victim, nullptr);
        // The target must be gone before the next case, or the next bullet would meet both.
        target->Remove();
        Step();
    }
}

// At 2 pixels a step the bullet comes to 66 after three moves, while its arming of 6 still runs,
// so neither the wall nor the target there may stop it.
TEST_F(MunitionsTest, AnArmingBulletTestsNothingAndHidesItsTracer)
{
    Gun(0).arming = 6;
    // Crossed while arming: behind it from the seventh step on.
    Wall(66);
    auto* target = new TargetObject(fixture.objects.get(), 66, 100, 2, 7);
    Step();
    VBullet* b = Fire(*this, shooter, Gun(0), 0, 1);
    Step();
    int32_t place[3] = {};
    // While arming, the bullet still answers the message, but with a stand-off place on both axes
    // instead of its own.
    EXPECT_EQ(b->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(place)), 1);
    EXPECT_EQ(place[0], kArmingPlace);
    EXPECT_EQ(place[1], kArmingPlace);
    EXPECT_EQ(place[2], 0);
    // Enough steps for the arming to run out, yet the bullet is still in flight and can be asked
    // again.
    Steps(8);
    EXPECT_EQ(b->arming, 0);
    b->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(place));
    EXPECT_EQ(place[0], b->body.x);
    Steps(30);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].altitude, 1); // the end of its flight
    target->Remove();
}

TEST_F(MunitionsTest, LowBulletsBurstWithinThreePixelsOfAWallHighOnesCrossIt)
{
    Wall(80);
    // 9 and 10 are the two sides of the limit: walls stop bullets below altitude 10.
    for (int32_t altitude : {1, 9, 10, 200}) {
        SCOPED_TRACE(altitude);
        bursts.clear();
        // Set before firing, as the bullet takes its altitude from the shooter.
        shooter->altitude = altitude;
        Fire(*this, shooter, Gun(0));
        Steps(30);
        ASSERT_EQ(bursts.size(), 1u);
        if (altitude < 10) {
            // Moving 2 pixels a step from 60, the bullet is 4 pixels off the wall at 76 and 2 off
            // at 78, the first place within reach.
            EXPECT_EQ(bursts[0].x, IntToFixed(78));
            EXPECT_EQ(bursts[0].altitude, -1);
            EXPECT_EQ(bursts[0].flags, uint32_t{BF_GUN | BF_ON_WALL});
        } else {
            EXPECT_GT(bursts[0].x, IntToFixed(90));
            EXPECT_EQ(bursts[0].altitude, altitude);
        }
    }
}

TEST_F(MunitionsTest, AHitWhileCrossingAWallMakesTwoBurstsInOneStep)
{
    Wall(80);
    // The small hit box holds the hit back until the step in which the wall stops the bullet too.
    // A larger one could end the flight earlier, with one burst.
    Gun(0).hitWidth = Gun(0).hitLength = 1;
    new TargetObject(fixture.objects.get(), 76, 100, 2, 1, 2);
    Step();
    Fire(*this, shooter, Gun(0));
    Steps(30);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0].frame, bursts[1].frame);
    // The log follows rising object numbers, so the order is that of birth: the hit on the target
    // first, then the burst on the wall.
    EXPECT_EQ(bursts[0].altitude, 1);
    EXPECT_EQ(bursts[1].altitude, -1);
    EXPECT_EQ(bursts[1].x, IntToFixed(78));
}

TEST_F(MunitionsTest, KindFourBulletsBurstSilentAndWithoutAFlame)
{
    // One shot a step on forty frames in a row, so a sound or flame that came up only on some
    // frames would show.
    for (int i = 0; i < 40; ++i) {
        Fire(*this, shooter, Gun(1), 1);
        Step();
    }
    Steps(30);
    ASSERT_EQ(bursts.size(), 40u);
    for (const BurstSeen& b : bursts) EXPECT_EQ(b.flags, 1u | BF_GUN | BF_NO_PICTURE);
    EXPECT_TRUE(Smokes("FireBurst3").empty());
    EXPECT_TRUE(Smokes("FireBurst0").empty());
    EXPECT_EQ(Sounds("Gun1."), 0);
}

// ---- Fireballs ----

TEST_F(MunitionsTest, AFireballWaitsItsDelayThenFliesAndSoundsAtItsLaunch)
{
    Gun(2).delay = 4;
    int32_t place[3] = {};
    shooter->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(place));
    auto* f = new VFireBall(fixture.objects.get(), place[0], place[1], 0, shooter, Gun(2), 2);
    Step();
    EXPECT_EQ(Sounds("Gun2.0"), 1);
    const uint32_t inserted = fixture.world().frameCounter;
    std::vector<int32_t> xs;
    for (int i = 0; i < 6; ++i) {
        Step();
        xs.push_back(FixedRound(f->body.x));
    }
    // Four steps at the start for the delay of 4, then 2 pixels a step: the fifth step is the
    // first that moves it.
    EXPECT_EQ(xs, (std::vector<int32_t>{60, 60, 60, 60, 62, 64}));
    Steps(30);
    ASSERT_EQ(bursts.size(), 1u);
    // The delay of 4 and then the whole flight of 20 steps, as nothing stands in its way.
    EXPECT_EQ(bursts[0].frame, inserted + 4 + 20);
    EXPECT_EQ(bursts[0].flags, 2u | BF_GUN);
}

// ---- Grenades ----

TEST_F(MunitionsTest, AGrenadeRisesAndFallsAndBurstsAtDelayPlusFlightWhereverItIs)
{
    Rocket(1).delay = 3;
    auto* g = new VGrenade(fixture.objects.get(), 5, shooter, Rocket(1), 1);
    // The place is already set by the constructor, before any step. The 5 is a sideways offset,
    // which at heading 0 falls on y.
    EXPECT_EQ(g->body.x, IntToFixed(60));
    EXPECT_EQ(g->body.y, IntToFixed(105));
    Step();
    const uint32_t inserted = fixture.world().frameCounter;
    std::vector<SmokeSeen> puff = Smokes("SmokeCloud0");
    ASSERT_EQ(puff.size(), 1u);
    EXPECT_EQ(puff[0].x, IntToFixed(60 - 12));
    EXPECT_EQ(puff[0].y, IntToFixed(105));
    EXPECT_EQ(puff[0].period, 16u);
    EXPECT_EQ(puff[0].priority, 0x1008);
    EXPECT_EQ(Sounds("Rocket1.0"), 1);

    // Ten steps up, half of the flight of 20; the other ten lead down.
    const int32_t rise = (kGrenadePeak - kGrenadeHeight) / 10;
    int32_t height = kGrenadeHeight, step = rise;
    for (int i = 1; i <= 23; ++i) {
        SCOPED_TRACE(i);
        Step();
        // The first three steps are the delay, in which the height stands still though the rise is
        // already set. From the fourth on, the height moves first and the sign turns in the same
        // step that reaches the peak.
        if (i > 3) {
            height += step;
            if (height >= kGrenadePeak) step = -step;
        }
        EXPECT_EQ(g->height, height);
        EXPECT_EQ(g->rise, step);
    }
    ASSERT_EQ(bursts.size(), 1u);
    // The burst falls on step 23 of the loop, which is also the last step after which the grenade
    // is read.
    EXPECT_EQ(bursts[0].frame, inserted + 3 + 20);
    EXPECT_EQ(bursts[0].altitude, -1);
    EXPECT_EQ(bursts[0].flags, 1u);
    EXPECT_EQ(bursts[0].x, g->body.x);
    EXPECT_EQ(bursts[0].y, IntToFixed(105));
}

TEST_F(MunitionsTest, AGrenadeFlightShorterThanTwoStepsKeepsItsHeight)
{
    // Half of such a flight is 0 in whole steps, so there is no step count to spread the climb
    // over, and the rise stays 0 from the constructor on.
    for (int32_t flight : {0, 1}) {
        Rocket(1).flightTime = flight;
        auto* g = new VGrenade(fixture.objects.get(), 0, shooter, Rocket(1), 1);
        EXPECT_EQ(g->rise, 0);
        Steps(3);
        EXPECT_EQ(g->height, kGrenadeHeight);
    }
}

} // namespace
} // namespace worldtest
