// The attacks on a scripted target in the fixture world: the manoeuvring
// attack's traces at difficulties 1 and 2, its strafe sides and fire rules,
// the time limit, a target that leaves or is given up, the climbing form
// and the pop-up turret's phases, firing window and sounds.
#include "world/ai/attack_behaviors.h"

#include "behavior_fixture.h"
#include "world/core/mission_world.h"
#include "world/data/random_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace worldtest {
namespace {

// Runs two target attacks and a climbing variant, partly in full world steps and partly on a bare
// think block, and checks their return values, control words, state fields and links to the
// target. The world tests hand an attack to a soul through Attacker, advance with fixture.Step()
// and read the soul's control word afterwards. The others call Act on a BareUnit at the origin and
// change its heading, its altitude or the target's place between calls. Act returns 0 while a
// behaviour goes on and 1 once it has ended. Mix folds the traced values into the digest of the
// first test.
uint64_t Mix(uint64_t h, int32_t v)
{
    // FNV-1a over the four bytes, lowest first. Shifting an unsigned copy keeps negative
    // coordinates well defined and makes the digest independent of the machine's byte order.
    for (int i = 0; i < 4; ++i) {
        h ^= static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        h *= 0x100000001B3ull;
    }
    return h;
}

class Attacks : public BehaviorWorld {
protected:
    // The distances are squares of whole pixels. Start and stop differ on purpose: an approach
    // begins beyond 150 and runs to 100, backing off begins inside 40 and runs to 60. Between 60
    // and 100 a fresh attack needs neither, which is where the tests that place the target at 80
    // put it.
    Attacks()
    {
        auto at = [&](int offset) -> int32_t& { return pars.At(offset); };
        at(0x58) = 400 * 400; // give up
        at(0x5C) = 150 * 150; // approach
        at(0x60) = 100 * 100; // approach stop
        at(0x64) = 60 * 60;   // back-off stop
        at(0x68) = 40 * 40;   // back-off
        at(0x6C) = 20;        // attack altitude
        at(0x74) = 6;         // strafe time
        at(0x78) = 14;
        at(0x7C) = 3; // pause time
        at(0x80) = 9;
        at(0x84) = 8; // left limit
        at(0x88) = 248;
        at(0x8C) = 4;
        at(0x90) = 252;
        target = new ProbeObject(fixture.objects.get());
        Place(target, 600, 400);
    }
    void Place(ProbeObject* o, int32_t x, int32_t y)
    {
        o->body.x = IntToFixed(x);
        o->body.y = IntToFixed(y);
        o->body.changed = 1;
    }
    // A unit at (400, 400) heading for +x, its soul running the attack.
    TestAirUnit* Attacker(BehaviorA* attack, BehaviorSoul** soulOut, uint32_t flags = 0, int32_t y = 400,
                          int32_t altitude = 10)
    {
        auto* soul = new BehaviorSoul;
        soul->flags = flags;
        soul->attack = attack;
        *soulOut = soul;
        // The attack is already on the soul here, so it runs from the unit's first step. With the
        // target at (600, 400) the distance is 200, beyond the approach limit of 150, so it starts
        // by closing in.
        return Make({.x = 400, .y = y, .altitude = altitude}, soul);
    }

    ProbeObject* target = nullptr;
};

// The attack's state after one world step, with the control word left on the soul in that same
// step, so that each word can be judged against its phase.
struct TraceStep {
    int32_t approach, backOff, manoeuvre, word;
};

TEST_F(Attacks, TheManoeuvresAtDifficultiesOneAndTwo)
{
    // Indexed by difficulty - 1. The digests cover raw positions and control words, so a change to
    // the parameters above or to the flight model can alter them even when each manoeuvre still
    // occurs.
    const uint64_t golden[2] = {11958795333718342466ull, 14544089775659666029ull};
    for (int32_t difficulty : {1, 2}) {
        SCOPED_TRACE(difficulty);
        DifficultyLevel() = difficulty;
        Place(target, 600, 400);
        BehaviorSoul* soul = nullptr;
        // The time limit is over 268 million, so 600 steps cannot use it up.
        auto* attack = new Target1BehaviorA(target, pars.At(0x58), 0x10000000);
        TestAirUnit* unit = Attacker(attack, &soul, kAttackMissiles);
        std::vector<TraceStep> trace;
        uint64_t digest = 0xCBF29CE484222325ull;
        bool sides[2] = {false, false};
        // At step 200 the target jumps to 30 pixels from the unit. 30 x 30 = 900 is below the
        // back-off limit of 1600, which forces the back-off phase into the trace.
        for (int32_t i = 0; i < 600; ++i) {
            // The target comes close once, then backs away again.
            if (i == 200) Place(target, FixedRound(unit->motion.x) + 30, FixedRound(unit->motion.y));
            fixture.Step();
            // A negative approach means the attack proper has not begun; such steps stay out of
            // both the trace and the digest.
            if (attack->approach < 0) continue;
            const TraceStep t{attack->approach, attack->backOff, attack->manoeuvre, soul->controlWord};
            trace.push_back(t);
            // x goes in first, then y, then the word; the stored digests depend on this order.
            digest = Mix(Mix(Mix(digest, unit->motion.x), unit->motion.y), t.word);
            const int32_t strafe = t.word & (CB_STRAFE_LEFT | CB_STRAFE_RIGHT);
            const bool closing = t.approach == 1 || t.backOff == 1;
            if (closing && difficulty <= 1) {
                EXPECT_EQ(strafe, 0) << "step " << i << ": no sideways run at difficulty " << difficulty;
            }
            if (closing && strafe) sides[strafe == CB_STRAFE_LEFT ? 0 : 1] = true;
            if (t.word & CB_ROCKET) {
                EXPECT_TRUE(t.approach == 0 && t.backOff == 0 && t.manoeuvre == 4) << "step " << i << ": missiles in pauses only";
            }
            EXPECT_EQ(t.word & CB_GUN, 0);
        }
        auto seen = [&](auto pred) {
            for (const TraceStep& t : trace)
                if (pred(t)) return true;
            return false;
        };
        EXPECT_TRUE(seen([](const TraceStep& t) { return t.approach == 1; })) << "closed in";
        EXPECT_TRUE(seen([](const TraceStep& t) { return t.backOff == 1; })) << "backed off";
        EXPECT_TRUE(seen([](const TraceStep& t) { return t.manoeuvre == 1; })) << "ran to one side";
        EXPECT_TRUE(seen([](const TraceStep& t) { return t.manoeuvre == 2; })) << "and the other";
        EXPECT_TRUE(seen([](const TraceStep& t) { return (t.word & CB_ROCKET) != 0; })) << "fired";
        if (difficulty == 2) {
            EXPECT_TRUE(sides[0] || sides[1]) << "strafing while closing in or backing off";
        }
        // If this alone fails, the phases above still occurred, but with other positions, times or
        // controls.
        EXPECT_EQ(digest, golden[difficulty - 1]) << "golden trace";
        // Both difficulties share one fixture, so the unit leaves before the next pass. The second
        // pass still starts in a world that has stepped 601 times, so swapping the difficulties
        // may change the digests.
        unit->Remove();
        fixture.Step();
    }
}

TEST_F(Attacks, StrafeSidesFollowSyncRandom)
{
    // Level 1 allows no strafe while closing in, so level 2 is needed.
    DifficultyLevel() = 2;
    BehaviorSoul* a = nullptr;
    BehaviorSoul* b = nullptr;
    Attacker(new Target1BehaviorA(target, pars.At(0x58), 0x10000000), &a, 0, 400);
    Attacker(new Target1BehaviorA(target, pars.At(0x58), 0x10000000), &b, 0, 420);
    fixture.Step(); // inserted
    fixture.Step(); // first attack step: both far, closing in with a strafe
    // Drawn again after the step, SyncRandom still gives the value both attacks used in it, so the
    // test can predict their side.
    const int32_t want = SyncRandom(0, 1) == 1 ? CB_STRAFE_LEFT : CB_STRAFE_RIGHT;
    EXPECT_EQ(a->controlWord & (CB_STRAFE_LEFT | CB_STRAFE_RIGHT), want);
    EXPECT_EQ(b->controlWord & (CB_STRAFE_LEFT | CB_STRAFE_RIGHT), want) << "one side for two units in a step";

    // The manoeuvre's choice runs the other way.
    BareUnit bare;
    bare.pars = pars;
    BehaviorSoul soul;
    Target1BehaviorA keeping(target, pars.At(0x58), 100);
    Place(target, 80, 0); // between the approach stop and back-off stop
    // Skips the start of the attack: from manoeuvre 3 the next Act draws a side and enters 1 or 2.
    keeping.approach = 0;
    keeping.manoeuvre = 3;
    keeping.Act(&bare.block, &soul, nullptr);
    // One draw serves both expectations. Here 1 means a strafe to the right, where the same value
    // meant left while closing in.
    const bool one = SyncRandom(0, 1) == 1;
    EXPECT_EQ(keeping.manoeuvre, one ? 1 : 2);
    EXPECT_EQ(soul.controlWord & (CB_STRAFE_LEFT | CB_STRAFE_RIGHT), one ? CB_STRAFE_RIGHT : CB_STRAFE_LEFT);
}

TEST_F(Attacks, GunsFireWhenTheTargetIsAheadAndTheUnitHolds)
{
    BareUnit bare;
    bare.pars = pars;
    BehaviorSoul soul;
    // At 80 pixels the angle decides: 30 to the side is about 15 of 256 units off and too wide, 5
    // is about 2.5 and close enough. At 200 the unit is approaching and at 30 backing off, so it
    // holds fire even with the target dead ahead.
    struct Case {
        int32_t tx, ty; // whole pixels from the unit at the origin heading +x
        bool fire;
    } cases[] = {{80, 0, true}, {80, 30, false}, {200, 0, false}, {30, 0, false}, {80, -5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tx << "," << c.ty);
        Place(target, c.tx, c.ty);
        // A new attack for each case keeps a manoeuvre from carrying over, and clearing the word
        // does the same for CB_GUN.
        Target1BehaviorA attack(target, pars.At(0x58), 100);
        soul.controlWord = 0;
        attack.Act(&bare.block, &soul, nullptr);
        EXPECT_EQ((soul.controlWord & CB_GUN) != 0, c.fire);
    }
}

TEST_F(Attacks, AnAttackEndsAtItsTimeLimitWhenItsTargetLeavesAndWhenItGivesUp)
{
    BareUnit bare;
    bare.pars = pars;
    BehaviorSoul soul;
    Place(target, 80, 0);
    fixture.Step();
    {
        Target1BehaviorA attack(target, pars.At(0x58), 1);
        EXPECT_EQ(attack.Act(&bare.block, &soul, nullptr), 1) << "a limit of 1 ends the first step";
        EXPECT_EQ(attack.HandleMessage(BM_GET_TARGET, 0), 0);
        // The attack still exists here, so it is its ending that drops the link, not its
        // destructor.
        EXPECT_EQ(target->linkCount, 0) << "link withdrawn";
    }
    {
        Target1BehaviorA attack(target, pars.At(0x58), 100);
        EXPECT_EQ(attack.Act(&bare.block, &soul, nullptr), 0);
        EXPECT_EQ(attack.HandleMessage(BM_GET_TARGET, 0), reinterpret_cast<intptr_t>(target));
        // 400 x 400 equals the limit exactly: the attack gives up at that distance, not only past
        // it.
        Place(target, 400, 0); // at the give-up distance
        EXPECT_EQ(attack.Act(&bare.block, &soul, nullptr), 1);
        EXPECT_EQ(target->linkCount, 0);
    }
    {
        Place(target, 80, 0);
        Target1BehaviorA attack(target, 80 * 80, 100);
        EXPECT_EQ(attack.Act(&bare.block, &soul, nullptr), 1) << "its own give-up distance, not the record's";
    }
    {
        Place(target, 80, 0);
        Target1BehaviorA attack(target, pars.At(0x58), 100);
        Target1BehaviorA_Z climbing(target, pars.At(0x58), 100, 20);
        // This turret never rises before its target goes, so it ends without the sinking phase of
        // the turret test below.
        Target2BehaviorA turret(target, pars.At(0x58), 100);
        EXPECT_EQ(target->linkCount, 3);
        target->Remove();
        fixture.Step();
        EXPECT_EQ(attack.Act(&bare.block, &soul, nullptr), 1) << "the target left";
        EXPECT_EQ(climbing.Act(&bare.block, &soul, nullptr), 1);
        EXPECT_EQ(turret.Act(&bare.block, &soul, nullptr), 1) << "lost before its first step";
    }
    Target1BehaviorA none(nullptr, pars.At(0x58), 100);
    EXPECT_EQ(none.Act(&bare.block, &soul, nullptr), 1);
}

TEST_F(Attacks, TheClimbingFormClimbsFirst)
{
    BareUnit bare;
    bare.pars = pars;
    bare.altitude.x = IntToFixed(10);
    BehaviorSoul soul;
    Place(target, 80, -30); // off to the left: a plain attack would turn
    Target1BehaviorA_Z attack(target, pars.At(0x58), 100, 20);
    // Leftover bits that the first Act has to clear, since the word is compared whole.
    soul.controlWord = CB_DOWN | CB_FORWARD;
    EXPECT_EQ(attack.Act(&bare.block, &soul, nullptr), 0);
    EXPECT_EQ(soul.controlWord, CB_UP) << "cleared, then climbing only";
    // -2 marks the climb, apart from the -1 of a restored attack that has not begun.
    EXPECT_EQ(attack.approach, -2);
    EXPECT_EQ(attack.timeLeft, 100) << "no time spent climbing";
    // Reaching 20 exactly is enough to start the attack, while 19 below brings the climb back.
    bare.altitude.x = IntToFixed(20);
    attack.Act(&bare.block, &soul, nullptr);
    EXPECT_EQ(soul.controlWord & (CB_UP | CB_DOWN), 0);
    EXPECT_GE(attack.approach, 0) << "the attack's own first step";
    EXPECT_NE(soul.controlWord & CB_TURN_LEFT, 0);
    bare.altitude.x = IntToFixed(19);
    attack.Act(&bare.block, &soul, nullptr);
    EXPECT_NE(soul.controlWord & CB_UP, 0) << "climbs again below its altitude";
}

TEST_F(Attacks, TheTurretRisesTurnsFiresAndSinks)
{
    BareUnit bare;
    bare.pars = pars;
    bare.altitude.x = kFixedOne;
    BehaviorSoul soul;
    Place(target, 80, 0);
    auto* turret = new Target2BehaviorA(target, pars.At(0x58), 1000);
    const int sounds = fixture.sources.Count();
    EXPECT_EQ(turret->Act(&bare.block, &soul, nullptr), 0);
    EXPECT_EQ(turret->phase, 1);
    ASSERT_EQ(fixture.sources.Count(), sounds + 1);
    EXPECT_EQ(std::string(fixture.sources.Emitter(sounds).name), "SFX.Game_TurrUp");
    EXPECT_EQ(soul.controlWord, CB_UP);
    // One unit of the fraction below 2.0; the turret counts as risen only from 0x20000.
    bare.altitude.x = 0x1FFFF;
    turret->Act(&bare.block, &soul, nullptr);
    EXPECT_EQ(turret->phase, 1) << "still rising";
    bare.altitude.x = 0x20000;
    turret->Act(&bare.block, &soul, nullptr);
    EXPECT_EQ(turret->phase, 2);
    EXPECT_EQ(soul.controlWord & (CB_UP | CB_DOWN | CB_GUN), 0) << "no fire while rising";
    // The firing window: b from 0 to 6 or 250 to 255.
    struct Case {
        int32_t b;
        bool fire;
    } window[] = {{0, true}, {6, true}, {7, false}, {249, false}, {250, true}, {255, true}};
    for (const Case& c : window) {
        // The target lies at angle 0, so b is minus the heading, wrapped to 256: for b = 7 the
        // heading is 249, and for b = 0 the 256 wraps to 0.
        bare.motion.heading = IntToFixed(WrapAngle256(256 - c.b));
        // Keeps the turning state of one row from affecting the next.
        turret->turnState = 0;
        turret->Act(&bare.block, &soul, nullptr);
        EXPECT_EQ((soul.controlWord & CB_GUN) != 0, c.fire) << "b " << c.b;
    }
    soul.flags = kAttackMissiles;
    bare.motion.heading = 0;
    turret->Act(&bare.block, &soul, nullptr);
    EXPECT_NE(soul.controlWord & CB_ROCKET, 0);
    // The target leaves: the sinking sound, then down to 1.0.
    target->Remove();
    fixture.Step();
    const int before = fixture.sources.Count();
    EXPECT_EQ(turret->Act(&bare.block, &soul, nullptr), 0);
    EXPECT_EQ(turret->phase, 3);
    ASSERT_EQ(fixture.sources.Count(), before + 1);
    EXPECT_EQ(std::string(fixture.sources.Emitter(before).name), "SFX.Game_TurrDown");
    EXPECT_EQ(turret->Act(&bare.block, &soul, nullptr), 0);
    EXPECT_EQ(soul.controlWord, CB_DOWN) << "descend only";
    bare.altitude.x = kFixedOne;
    EXPECT_EQ(turret->Act(&bare.block, &soul, nullptr), 1);
    EXPECT_EQ(soul.controlWord & (CB_UP | CB_DOWN), 0);
    // Act returning 1 does not free the behaviour; with no unit to own it, the test does.
    delete turret;

    // Flag 0x800: it ends at once instead of sinking.
    auto* other = new ProbeObject(fixture.objects.get());
    fixture.Step();
    Target2BehaviorA quick(other, pars.At(0x58), 1000);
    // This first step, with the target present, matters: a turret that loses its target earlier
    // ends on its first Act.
    quick.Act(&bare.block, &soul, nullptr);
    other->Remove();
    fixture.Step();
    soul.flags = kTurretEndsAtOnce;
    bare.altitude.x = 0x20000;
    EXPECT_EQ(quick.Act(&bare.block, &soul, nullptr), 0);
    // A stray bit, to show that the ending step clears the word although the turret is still at
    // 2.0.
    soul.controlWord = CB_TURN_LEFT;
    EXPECT_EQ(quick.Act(&bare.block, &soul, nullptr), 1);
    EXPECT_EQ(soul.controlWord, 0);
}

TEST_F(Attacks, APauseDrawnAsZeroNeverEnds)
{
    BareUnit bare;
    bare.pars = pars;
    // With both limits at 0 each draw is 0. Only the bare unit's copy of the parameters changes.
    bare.pars.At(0x7C) = bare.pars.At(0x80) = 0;
    BehaviorSoul soul;
    Place(target, 80, 0);
    Target1BehaviorA attack(target, pars.At(0x58), 1000);
    attack.approach = 0;
    attack.manoeuvre = 0;
    for (int i = 0; i < 200; ++i) attack.Act(&bare.block, &soul, nullptr);
    EXPECT_EQ(attack.manoeuvre, 4) << "the counter passed 0 before it was tested";
    // The first Act draws 0 and each of the other 199 takes one off.
    EXPECT_EQ(attack.counter, -199);
}

TEST_F(Attacks, StoredFormsKeepTheirOwnLinks)
{
    fixture.Step();
    auto* attack = new Target1BehaviorA_Z(target, 1234, 77, 20);
    BehaviorS* stored = attack->ToStored();
    // Drops the attack's own link, so the count of 1 below can only be the stored form's.
    delete attack;
    EXPECT_EQ(target->linkCount, 1) << "the stored form's link";
    EXPECT_EQ(stored->Kind(), BK_ATTACK);
    auto* again = static_cast<Target1BehaviorA_Z*>(stored->ToActive());
    EXPECT_EQ(again->giveUp, 1234);
    EXPECT_EQ(again->timeLeft, 77);
    EXPECT_EQ(again->attackAltitude, 20);
    EXPECT_EQ(again->approach, -1);
    delete stored;
    // The temporary turret is gone at the end of this statement; the stored form must not depend
    // on it.
    auto* turretStored = Target2BehaviorA(target, 5, 6).ToStored();
    target->Remove();
    fixture.Step();
    BehaviorA* lost = turretStored->ToActive();
    EXPECT_EQ(lost->HandleMessage(BM_GET_TARGET, 0), 0) << "the target left meanwhile";
    delete lost;
    delete turretStored;
    // The restored attack outlived its stored form and still notices that the target left.
    EXPECT_EQ(again->HandleMessage(BM_GET_TARGET, 0), 0);
    delete again;
}

} // namespace
} // namespace worldtest
