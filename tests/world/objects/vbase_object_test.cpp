// The armed unit in the fixture world: construction from written records,
// its controls, step order and death, every object message, the damage rule
// with the armour table, and the bursts that carry the hits.
#include "world/objects/vbase_object.h"

#include "common/fixed.h"
#include "support/fatal_expect.h"
#include "support/fixture_world.h"
#include "support/map_grid_writer.h"
#include "support/test_units.h"
#include "world/data/map_grid.h"
#include "world/data/random_numbers.h"
#include "world/objects/armor_table.h"
#include "world/objects/collision_parts.h"
#include "world/objects/hud_status.h"
#include "world/objects/vburst.h"
#include "world/painters/overlay_painters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace worldtest {
namespace {

ObjectPars Pars(const ObjectParsWords& words)
{
    ObjectPars p;
    for (size_t i = 0; i < words.size(); ++i) p.words[i] = words[i];
    return p;
}

// Each test gets its own world, with the unit resources loaded before a unit can be built. The
// tests never delete the units they make: they belong to the object system, even those that have
// not entered its list yet.
class Units : public ::testing::Test {
protected:
    Units() { LoadUnitResources(fixture); }

    // Builds a unit without stepping, so the caller sees the state that construction alone leaves.
    // The record is a by-value parameter and dies when Make returns, so the unit may not keep a
    // pointer into it.
    template <class U = TestWaterUnit>
    U* Make(MapRecord record, Soul* soul = nullptr, int32_t burstKind = 1)
    {
        return new U(fixture.objects.get(), record.bytes.data(), &pars, soul, burstKind);
    }
    // Adds the one step that a new object needs to enter the list. That step also runs for
    // everything already in the world, so frame counts and earlier units move on with every
    // Insert.
    template <class U = TestWaterUnit>
    U* Insert(MapRecord record, Soul* soul = nullptr, int32_t burstKind = 1)
    {
        U* u = Make<U>(std::move(record), soul, burstKind);
        fixture.Step();
        return u;
    }
    // Compares addresses only and never looks into o, so it can be asked about a unit that has
    // already been deleted.
    bool Alive(VOSObject* o)
    {
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (p == o) return true;
        return false;
    }
    // Returns the first object in list order that is a T or derives from it, or null. Because it
    // walks the list, an object created during the last step is not found until the next step lets
    // it in.
    template <class T>
    T* Find()
    {
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (auto* t = dynamic_cast<T*>(p)) return t;
        return nullptr;
    }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Emitters pile up over a test, so a caller that wants only new sounds passes the count
    // it saved earlier as from.
    bool SoundPlayed(const std::string& prefix, int from = 0)
    {
        for (int i = from; i < fixture.sources.Count(); ++i)
            if (std::string(fixture.sources.Emitter(i).name).rfind(prefix, 0) == 0) return true;
        return false;
    }
    // The second word of the answer is the health, already clamped by the unit; tests that need
    // the raw value read think.health instead.
    int32_t Health(VOSObject* o)
    {
        int32_t h[2] = {};
        o->HandleMessage(OM_GET_HEALTH, reinterpret_cast<intptr_t>(h));
        return h[1];
    }
    // Delivers one hit directly, without a burst. The unit only adds it to pendingDamage while
    // handling the message; health changes in its next step, so tests of the damage rule read
    // pendingDamage before stepping again.
    intptr_t Hit(VOSObject* victim, int32_t flags, int32_t altitude = -1, VOSObject* attacker = nullptr,
                 int32_t damageClass = 0)
    {
        HitRecord hit;
        hit.damageClass = damageClass;
        hit.altitude = altitude;
        hit.attacker = attacker;
        hit.flags = flags;
        return victim->HandleMessage(OM_HIT, reinterpret_cast<intptr_t>(&hit));
    }

    FixtureWorld fixture;
    // Units receive the address of these defaults, so a test that wants other values changes them
    // before it makes the unit.
    ObjectPars pars = Pars(TestUnitPars());
};

// ---- Construction ----

TEST_F(Units, ParametersComeFromTheDefaultsTheRecordOrStopTheGame)
{
    TestWaterUnit* byDefault = Make(UnitRecord(0, 0));
    EXPECT_EQ(byDefault->parameters.At(0x3C), 0x640000);

    // Word 0xEC decides where the parameters come from. With 7 they are read from the record
    // itself, starting at 0x178, so 0x178 + 0x3C is the same word that At(0x3C) reads. The
    // 0x320000 is 50.0, half of the default maximum, which shows which source was used.
    MapRecord own = UnitRecord(0, 0);
    own.Set(0xEC, 7).Set(0x178 + 0x3C, 0x320000).Set(0x178 + 0x94, 2);
    TestWaterUnit* fromRecord = Make(own);
    EXPECT_EQ(fromRecord->think.maxHealth, 0x320000);
    EXPECT_EQ(fromRecord->parametersBackup.At(0x94), 2);

    // These two record words land in words 0x94 and 0x98 of the live parameters while the rest
    // still comes from the defaults; a 0 in the first is expected to arrive as 0.
    MapRecord armour = UnitRecord(0, 0);
    armour.Set(0xA0, 0).Set(0xA4, 5);
    TestWaterUnit* overridden = Make(armour);
    EXPECT_EQ(overridden->parameters.At(0x94), 0);
    EXPECT_EQ(overridden->parameters.At(0x98), 5);

    MapRecord none = UnitRecord(0, 0);
    none.Set(0xEC, 0);
    // Outside the object system: the fatal error leaves nothing behind.
    EXPECT_FATAL(TestWaterUnit(nullptr, none.bytes.data(), &pars, nullptr), "ORP not found!", "OBJECTS\\vbase");
}

TEST_F(Units, ConstructionTakesTheRecordsWords)
{
    MapRecord r = UnitRecord(10, 20, 64);
    r.Set(0xDC, 100).Set(0xE0, 10).Set(0x04, 0x02);
    TestGroundUnit* u = Make<TestGroundUnit>(r);
    // Record words are whole numbers and the unit keeps 16.16, so the 10 in word 0xE0 becomes
    // 0xA0000.
    EXPECT_EQ(u->think.health, 0xA0000);
    EXPECT_EQ(u->think.maxHealth, 0x640000);
    EXPECT_EQ(u->partFlags, 0x106u);
    EXPECT_EQ(u->borderPasses, 10);
    EXPECT_EQ(u->motion.x, 10 << 16);
    EXPECT_EQ(u->motion.heading, 64 << 16);
    EXPECT_EQ(u->altitudeBody.x, kFixedOne); // a ground unit starts at 1.0
    // The ordinary turn rate of 2.0 divided by the fast one of 4.0, so 0.5.
    EXPECT_EQ(u->frameMatrix.turnFactor, FixedDiv(0x20000, 0x40000));
    EXPECT_EQ(u->gunSound, -1);
    EXPECT_EQ(u->gunFiring, -1);
    EXPECT_EQ(Make<TestAirUnit>(UnitRecord(0, 0))->altitudeBody.x, 256 << 16);
}

TEST_F(Units, AFastTurnRateOfZeroGivesATurnFactorOfZero)
{
    // Word 0x18 is the divisor of the turn factor, so a zero has to be caught before the division.
    pars.At(0x18) = 0;
    EXPECT_EQ(Make(UnitRecord(0, 0))->frameMatrix.turnFactor, 0);
}

TEST_F(Units, MoreThanFourGunsIsTheFatalErrorOfTheMapsObjects)
{
    MapRecord r = UnitRecord(0, 0);
    // Word 0x100 is the number of guns. The count comes from the map, so the error names the map's
    // object resource and not the unit.
    r.Set(0x100, 5);
    EXPECT_FATAL(TestWaterUnit(nullptr, r.bytes.data(), &pars, nullptr), "Broken resource TESTMAP.MapObjects!",
                 "vornmisc");
}

TEST_F(Units, RegenerationStopsAtItsLimit)
{
    // The limit is compared before the addition, so health can end above it by less than one step:
    // 10.0 is below 12.0 and gains 4.0, and 14.0 is no longer below it.
    pars.At(0x40) = 0xC0000; // 12.0
    pars.At(0x44) = 0x40000; // 4.0 a step
    MapRecord r = UnitRecord(0, 0);
    r.Set(0xE0, 10);
    TestWaterUnit* u = Insert(r);
    for (int i = 0; i < 5; ++i) fixture.Step();
    EXPECT_EQ(u->think.health, 0xE0000); // 10 + 4, then no more
}

TEST_F(Units, LifeBarsShowForEverOnlyWithTheMissionsSwitch)
{
    // The switch is read during construction: both countdowns are checked without a step, and the
    // world's value changes only between the two units. A million steps stands for ever; otherwise
    // the bar starts at 2.
    auto* soul = new ScriptedSoul;
    fixture.world().lifeBars = 1;
    EXPECT_EQ(Make(UnitRecord(0, 0), soul)->lifeBar->countdown, 1000000);
    auto* other = new ScriptedSoul;
    fixture.world().lifeBars = 0;
    EXPECT_EQ(Make(UnitRecord(0, 0), other)->lifeBar->countdown, 2);
}

TEST_F(Units, OnlyPlayersWearALabel)
{
    // A label needs a soul with a player number of 0 or more. Number -1 gets none, and neither
    // does a unit without a soul.
    EXPECT_EQ(Make(UnitRecord(0, 0), new ScriptedSoul(-1))->label, nullptr);
    TestWaterUnit* player = Make(UnitRecord(0, 0), new ScriptedSoul(0, "Ace"));
    ASSERT_NE(player->label, nullptr);
    EXPECT_STREQ(player->label->text, "Ace");
    EXPECT_EQ(Make(UnitRecord(0, 0))->label, nullptr);
}

TEST_F(Units, AUnitBornInTheLastStepReleasesItsSoulWhenTheWorldGoes)
{
    // The flag lives outside the soul because the soul may be gone by the time it is read. No step
    // runs after Make, so the unit is still waiting to enter when the object system is destroyed,
    // and it has to be cleaned up from there too.
    bool released = false;
    auto* soul = new ScriptedSoul;
    soul->released = &released;
    Make(UnitRecord(0, 0), soul);
    fixture.objects.reset();
    EXPECT_TRUE(released);
}

// ---- Controls ----

struct ControlCase {
    int32_t word;
    int32_t x, y; // after three steps, 16.16
    // Headings are 16.16 with 256 units to a full turn, so they wrap at 0x1000000.
    int32_t heading;
};

TEST_F(Units, MoveControlsSetTheEntriesByBit)
{
    // Forward with backward ends exactly where forward alone does, so the forward bits win. The
    // fast right turn adds up to 10.0 over three steps and, counting down from 0, wraps to
    // 0x1000000 - 0xA0000.
    const ControlCase cases[] = {
        {0, 0, 0, 0},
        {CB_FORWARD, 0x30000, 0, 0},        // 1.0 a step from the first
        {CB_FAST_FORWARD, 0x50000, 0, 0},   // 1, 2, 2
        {CB_BACKWARD, -0x18000, 0, 0},      // 0.5 a step
        {CB_FAST_FORWARD | CB_BACKWARD, 0x50000, 0, 0},
        {CB_STRAFE_LEFT, 0, -0x30000, 0},   // a quarter turn left is up
        {CB_STRAFE_RIGHT, 0, 0x30000, 0},
        {CB_TURN_LEFT, 0, 0, 0x60000},
        {CB_FAST_TURN_RIGHT, 0, 0, 0x1000000 - 0xA0000},
    };
    for (const ControlCase& c : cases) {
        // A fresh body for each case, so that no speed or heading carries over from the one
        // before.
        PhysBody body;
        const int32_t forward[6] = {1, 0, 0, 0, 0, -1};
        // The direction 0x400000 is 64.0, a quarter of the 256-unit turn. At heading 0 a positive
        // strafe speed therefore moves along +y, to the right, and a negative one along -y.
        const int32_t strafe[6] = {1, 0x400000, 0, 0, 0, -1};
        const int32_t turn[3] = {0, 0, -1};
        body.AddDirMove(forward);
        body.AddDirMove(strafe);
        body.AddTurn(turn);
        for (int i = 0; i < 3; ++i) {
            ApplyMoveControls(c.word, &body, &pars);
            body.Step();
        }
        EXPECT_EQ(body.x, c.x) << std::hex << c.word;
        EXPECT_EQ(body.y, c.y) << std::hex << c.word;
        EXPECT_EQ(body.heading, c.heading) << std::hex << c.word;
    }
}

TEST_F(Units, ASoulWithoutControlsLeavesTheUnitStill)
{
    auto* soul = new ScriptedSoul;
    soul->giveControls = false;
    TestWaterUnit* u = Insert(UnitRecord(0, 0), soul);
    for (int i = 0; i < 3; ++i) fixture.Step();
    EXPECT_EQ(u->motion.x, 0);
    // A null control block is still accepted and answered with 1.
    EXPECT_EQ(u->HandleMessage(OM_SET_INPUT, 0), 1);
}

TEST_F(Units, TheSoulsControlWordMovesTheUnitAndItsPartsFollowEveryThirdStep)
{
    auto* soul = new ScriptedSoul;
    TestWaterUnit* u = Insert(UnitRecord(100, 100), soul);
    auto* body = static_cast<ObjectBody*>(u->think.partBodies[0]);
    const int32_t start = body->rect.x;
    soul->controlWord = CB_FORWARD;
    fixture.Step(); // the controls take effect at the next pre-step
    // Letting go brings the unit to rest. The part trails the unit by up to two steps, so the
    // comparison of the two positions at the end holds only once the unit has stopped.
    soul->controlWord = 0;
    int32_t moves = 0, last = body->rect.x;
    for (int i = 0; i < 12; ++i) {
        fixture.Step();
        if (body->rect.x != last) ++moves, last = body->rect.x;
    }
    EXPECT_GT(last, start);
    // The rectangle stores its left edge, so half the width is added to get the centre, which must
    // match the unit's rounded position.
    EXPECT_EQ(last + body->rect.width / 2, FixedRound(u->motion.x));
    // Twelve steps with a move on every third give at most four.
    EXPECT_LE(moves, 4);
}

// ---- Life and death ----

TEST_F(Units, AKilledUnitExplodesInTheStepItsSoulFinishes)
{
    auto* soul = new ScriptedSoul;
    soul->finishAfterDeath = 3;
    TestWaterUnit* u = Insert(UnitRecord(0, 0), soul, 2);
    // No attacker is given, and the burst is later checked to name none either.
    Hit(u, kWholeHealthHit);
    fixture.Step(); // the damage lands; the soul's first dead think
    fixture.Step();
    fixture.Step();
    EXPECT_TRUE(Alive(u));
    EXPECT_EQ(Find<VBurst>(), nullptr);
    fixture.Step(); // the soul finishes: death
    fixture.Step(); // the burst enters
    EXPECT_FALSE(Alive(u));
    VBurst* burst = Find<VBurst>();
    ASSERT_NE(burst, nullptr);
    // The burst kind 2 handed to the constructor ends up in the low bits of the burst's flags,
    // beside the bits that a death adds.
    EXPECT_EQ(static_cast<uint32_t>(burst->flags), 2u | 0x2800000u);
    EXPECT_EQ(burst->attacker.Get(), nullptr);
}

TEST_F(Units, DeathPlaysOneOfTheExplosionSounds)
{
    TestWaterUnit* u = Insert(UnitRecord(0, 0));
    // Writing the health directly goes round the damage rule. A unit without a soul has nobody to
    // delay its end, so it dies in the very next step.
    u->think.health = 0;
    fixture.Step();
    // One of the three is picked at random, so any of them is accepted.
    EXPECT_TRUE(SoundPlayed("Snd3") || SoundPlayed("Snd4") || SoundPlayed("Snd5"));
    EXPECT_FALSE(SoundPlayed("Snd0") || SoundPlayed("Snd2"));
}

TEST_F(Units, ASoulFinishingAtFullHealthRemovesTheUnitQuietly)
{
    auto* soul = new ScriptedSoul;
    // The soul ends while health is still full, which counts as leaving and not as dying: the unit
    // goes, but without burst, explosion sound or change of the mission state.
    soul->finishAt = 2;
    MapRecord r = UnitRecord(0, 0);
    r.Set(0x24, 4); // the state mask it would set at death
    TestWaterUnit* u = Insert(r, soul);
    while (Alive(u) && fixture.world().frameCounter < 10) fixture.Step();
    EXPECT_FALSE(Alive(u));
    EXPECT_EQ(Find<VBurst>(), nullptr);
    EXPECT_FALSE(SoundPlayed("Snd3") || SoundPlayed("Snd4") || SoundPlayed("Snd5"));
    EXPECT_EQ(fixture.world().missionState, 0u);
}

TEST_F(Units, DeathChangesTheMissionStateOnlyWithTheRequiredBits)
{
    MapRecord r = UnitRecord(0, 0);
    // Word 0x20 holds the bits that must all be present at death and word 0x24 the bits then
    // added. State 0x1 lacks one of 0x3 and stays as it is; state 0x3 becomes 0x3 | 0x10 = 0x13.
    r.Set(0x20, 0x3).Set(0x24, 0x10);
    TestWaterUnit* early = Insert(r);
    fixture.world().missionState = 0x1;
    early->think.health = 0;
    fixture.Step();
    EXPECT_EQ(fixture.world().missionState, 0x1u);
    TestWaterUnit* late = Insert(r);
    fixture.world().missionState = 0x3;
    late->think.health = 0;
    fixture.Step();
    EXPECT_EQ(fixture.world().missionState, 0x13u);
}

TEST_F(Units, AnAirUnitBelowFourGoesQuietAndComesBack)
{
    pars.At(0x30) = 0x40000; // 4.0 a step
    pars.At(0x2C) = 0x40000;
    MapRecord r = UnitRecord(0, 0);
    r.Set(0x04, UF_ALTITUDE_CONTROLS).Set(0xE8, 20);
    auto* soul = new ScriptedSoul;
    TestAirUnit* u = Insert<TestAirUnit>(r, soul);
    for (int i = 0; i < 8; ++i) fixture.Step();
    EXPECT_EQ(u->engineState, 1);
    soul->controlWord = CB_DOWN;
    for (int i = 0; i < 34; ++i) fixture.Step();
    EXPECT_LT(u->altitudeBody.x, 4 << 16);
    // State 2 is the quiet one: the engine's sound is given up and its handle goes back to -1.
    // Climbing again has to bring back state 1.
    EXPECT_EQ(u->engineState, 2);
    EXPECT_EQ(u->engineSound, -1);
    soul->controlWord = CB_UP;
    for (int i = 0; i < 70; ++i) fixture.Step();
    EXPECT_EQ(u->engineState, 1);
}

// ---- Messages ----

TEST_F(Units, MessagesAnswerByTheirTable)
{
    MapRecord r = UnitRecord(16, 32, 64);
    // The words all differ from one another, so an answer taken from the wrong place in the record
    // would show.
    r.Set(0xFC, 0x4).Set(0xF8, 0x2).Set(0xD8, 77).Set(0x1C, 9).Set(0xF0, 0x30).Set(0xCC, 5).Set(0xC8, 0x3);
    TestWaterUnit* u = Insert(r);
    int32_t t[3] = {};
    EXPECT_EQ(u->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(t)), 1);
    EXPECT_EQ(t[0], 16 << 16);
    // The place is answered in 16.16 but the heading in whole units, 64 and not 64 << 16.
    EXPECT_EQ(t[2], 64);
    EXPECT_EQ(u->HandleMessage(OM_GET_MEDIUM, 0), 3);
    EXPECT_EQ(u->HandleMessage(OM_GET_SIDE, 0), 4);
    EXPECT_EQ(u->HandleMessage(OM_GET_HOSTILE_MASK, 0), 2);
    EXPECT_EQ(u->HandleMessage(OM_GET_SCORE_VALUE, 0), 77);
    EXPECT_EQ(u->HandleMessage(OM_GET_RECORD_ID, 0), 9);
    EXPECT_EQ(u->HandleMessage(OM_GET_LOCK_CLASS, 0), 0x30);
    EXPECT_EQ(u->HandleMessage(OM_GET_PART_FLAGS, 0), 3);
    EXPECT_EQ(u->HandleMessage(OM_GET_ALTITUDE, 0), 1);
    // A code the unit does not know is answered with 0.
    EXPECT_EQ(u->HandleMessage(17, 0), 0);
    EXPECT_EQ(u->HandleMessage(OM_GET_ATTACKER, 0), 0);
    int32_t pair[2] = {};
    u->HandleMessage(OM_GET_ORP_PAIR, reinterpret_cast<intptr_t>(pair));
    EXPECT_EQ(pair[0], 8);
    int32_t score[2] = {3, 400};
    u->HandleMessage(OM_SET_SCORE, reinterpret_cast<intptr_t>(score));
    int32_t back[2] = {};
    u->HandleMessage(OM_GET_SCORE, reinterpret_cast<intptr_t>(back));
    EXPECT_EQ(back[1], 400);
    u->HandleMessage(OM_SELECT_GUN, 2);
    u->HandleMessage(OM_SELECT_ROCKET, 1);
    u->HandleMessage(OM_SET_FIRE_MODE, 3);
    EXPECT_EQ(u->think.gunSlot, 2);
    EXPECT_EQ(u->think.rocketSlot, 1);
    EXPECT_EQ(u->think.rocketFireMode, 3);
    EXPECT_EQ(u->HandleMessage(OM_GET_THINK_BLOCK, 0), reinterpret_cast<intptr_t>(&u->think));
    EXPECT_EQ(u->HandleMessage(OM_GET_ORP, 0), reinterpret_cast<intptr_t>(&u->parameters));
    // Spoils one live parameter so that the restore has something to undo; it copies back from the
    // backup taken at construction.
    u->parameters.At(0x08) = 1;
    u->HandleMessage(OM_RESTORE_ORP, 0);
    EXPECT_EQ(u->parameters.At(0x08), pars.At(0x08));
    EXPECT_EQ(u->HandleMessage(OM_SET_TARGET_IF, reinterpret_cast<intptr_t>(t)), 0); // flags bit 3 clear
}

// Asks a unit for its place and motion in its own step.
class Asker : public VObjectL {
public:
    Asker(VOS_System* s, VOSObject* unit) : VObjectL(s), unit(unit) {}
    // The questions are asked from inside a step because a removed unit is unlinked at the start
    // of a frame step, and only an object running later in that same frame can meet it in this
    // state.
    void Step() override
    {
        targetAnswer = unit->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target));
        positionAnswer = unit->HandleMessage(OM_GET_POSITION, reinterpret_cast<intptr_t>(position));
        setAnswer = unit->HandleMessage(OM_SET_TARGET, reinterpret_cast<intptr_t>(target));
    }
    VOSObject* unit;
    // The 7 is a marker: it tells an array the unit left alone from one it filled with zeros.
    int32_t target[3] = {7, 7, 7};
    int32_t position[2] = {7, 7};
    intptr_t targetAnswer = -1, positionAnswer = -1, setAnswer = -1;
};

TEST_F(Units, TargetAndPositionOfAUnitRemovedInThisFrame)
{
    TestWaterUnit* u = Insert(UnitRecord(5, 5));
    auto* asker = new Asker(fixture.objects.get(), u);
    fixture.Step(); // the asker enters
    fixture.Step(); // and asks a unit that is there
    EXPECT_EQ(asker->targetAnswer, 1);
    // The successful question before has overwritten the marker, so it is put back.
    asker->target[0] = 7;
    u->Remove();
    fixture.Step(); // unlinked at the start of this frame step
    EXPECT_EQ(asker->targetAnswer, 0);
    EXPECT_EQ(asker->target[0], 7);
    EXPECT_EQ(asker->positionAnswer, 0);
    // Unlike the target, the position is cleared when the unit is gone: the array still held the
    // place from the earlier answer and now reads 0.
    EXPECT_EQ(asker->position[0], 0);
    EXPECT_EQ(asker->setAnswer, 0);
}

TEST_F(Units, SetTargetTurnsTheUnit)
{
    TestWaterUnit* u = Insert(UnitRecord(0, 0));
    // The message takes the heading in whole units and the unit stores it as 16.16. It also marks
    // the motion as changed.
    int32_t t[3] = {1 << 16, 2 << 16, 64};
    EXPECT_EQ(u->HandleMessage(OM_SET_TARGET, reinterpret_cast<intptr_t>(t)), 1);
    EXPECT_EQ(u->motion.heading, 64 << 16);
    EXPECT_EQ(u->motion.changed, 1);
}

TEST_F(Units, HealthIsClampedToZeroAndTheMaximum)
{
    TestWaterUnit* u = Insert(UnitRecord(0, 0));
    u->think.health = -5;
    EXPECT_EQ(Health(u), 0);
    // This is 112.0 against a maximum of 100.0. The clamp applies to the answer, so think.health
    // itself may lie outside the range.
    u->think.health = 0x700000;
    EXPECT_EQ(Health(u), 0x640000);
}

TEST_F(Units, FindIdFindsTheFirstOfTwo)
{
    MapRecord r = UnitRecord(0, 0);
    r.Set(0xCC, 42);
    // Both units carry id 42 and enter in the order they were made. The broadcast reaches both, so
    // the second must not overwrite a find that is already filled in.
    TestWaterUnit* first = Make(r);
    Make(r);
    fixture.Step();
    FindIdRecord find{42, nullptr};
    fixture.objects->Broadcast(OM_FIND_ID, reinterpret_cast<intptr_t>(&find), 0);
    EXPECT_EQ(find.object, first);
    first->HandleMessage(OM_SET_ID, 43);
    EXPECT_EQ(first->objectId, 43);
}

TEST_F(Units, LifeBarsShowOnlyForSoulsWithoutAStatusBar)
{
    TestWaterUnit* soulless = Insert(UnitRecord(0, 0));
    // Construction leaves a countdown above 0, so it is cleared first to make a refusal visible.
    // The message is answered with 1 even when no bar is shown.
    soulless->lifeBar->countdown = 0;
    EXPECT_EQ(soulless->HandleMessage(OM_SHOW_LIFEBAR, 50), 1);
    EXPECT_EQ(soulless->lifeBar->countdown, 0);
    auto* soul = new ScriptedSoul(0);
    soul->controls.statusBar = &fixture.statusBar;
    TestWaterUnit* local = Insert(UnitRecord(0, 0), soul);
    local->lifeBar->countdown = 0;
    local->HandleMessage(OM_SHOW_LIFEBAR, 50);
    EXPECT_EQ(local->lifeBar->countdown, 0);
    TestWaterUnit* ai = Insert(UnitRecord(0, 0), new ScriptedSoul);
    ai->HandleMessage(OM_SHOW_LIFEBAR, 50);
    EXPECT_EQ(ai->lifeBar->countdown, 50);
}

TEST_F(Units, SetSoulMakesAndDropsTheLabel)
{
    TestWaterUnit* u = Insert(UnitRecord(0, 0));
    auto* player = new ScriptedSoul(1, "Hawk");
    EXPECT_EQ(u->HandleMessage(OM_SET_SOUL, reinterpret_cast<intptr_t>(player)), 1);
    ASSERT_NE(u->label, nullptr);
    EXPECT_STREQ(u->label->text, "Hawk");
    EXPECT_EQ(u->HandleMessage(OM_GET_CONTROLS, 0), reinterpret_cast<intptr_t>(&player->controls));
    u->HandleMessage(OM_SET_SOUL, 0);
    EXPECT_EQ(u->label, nullptr);
    EXPECT_EQ(u->controls, nullptr);
    EXPECT_EQ(u->HandleMessage(OM_TO_SOUL, 1), 0);
    // Setting the soul to null only detached this one, so the test gives it up itself; a soul
    // still attached is released by its unit.
    player->Release();
}

TEST_F(Units, StatusWordsOfTheCockpit)
{
    MapRecord r = UnitRecord(0, 0, 200);
    // Gun kinds start at 0x104, one word for each slot, so choosing slot 1 reports the 12 from
    // 0x108. The rocket slot stays 0 and reports the 21 from 0x138.
    r.Set(0x104, 11).Set(0x108, 12).Set(0x138, 21).Set(0x148, 6).Set(0x14C, 7);
    TestWaterUnit* u = Insert(r);
    u->think.health = 0x320000;
    u->HandleMessage(OM_SELECT_GUN, 1);
    HudStatus status;
    EXPECT_EQ(u->HandleMessage(OM_GET_STATUS, reinterpret_cast<intptr_t>(&status)), 1);
    EXPECT_EQ(status.life, 50);
    EXPECT_EQ(status.heading, 200);
    EXPECT_EQ(status.gunKind, 12);
    EXPECT_EQ(status.rocketKind, 21);
    EXPECT_EQ(status.ammunition[0], 6);
    EXPECT_EQ(status.ammunition[1], 7);
    EXPECT_EQ(HealthPercent(0x7FFF, 0x10000), 0); // a maximum that rounds to 0
    // Negative health is passed through as a negative percentage: -20.0 of 100.0 gives -20, where
    // OM_GET_HEALTH would answer 0.
    EXPECT_EQ(HealthPercent(0x640000, -0x140000), -20);
}

TEST_F(Units, HiddenModeSwitches)
{
    auto* soul = new ScriptedSoul(0);
    soul->controls.statusBar = &fixture.statusBar;
    TestWaterUnit* u = Insert(UnitRecord(0, 0), soul);
    u->think.health = 5;
    u->HandleMessage(OM_CHEAT, 0x80000);
    // The health is lowered again so that the second use is seen to refill it as well, although
    // that use switches the invulnerability off.
    u->think.health = 5;
    u->HandleMessage(OM_CHEAT, 0x80000);
    EXPECT_EQ(u->think.health, 0x640000);
    EXPECT_EQ(u->hiddenSwitches & HS_INVULNERABLE, 0u);
    EXPECT_EQ(fixture.statusBar.log.back().rfind("AddMessageId ", 0), 0u);
    EXPECT_NE(fixture.statusBar.log.back().find("|250|0|0"), std::string::npos);
    u->HandleMessage(OM_CHEAT, 0x80001);
    EXPECT_EQ(u->weapons.At(0x48), 99);
    fixture.world().missionState = 0xAB;
    fixture.world().objectivesMask = 0x3;
    // This report goes to the world's status bar, not to the one in the soul's controls, and it is
    // dropped without an error when the world has none.
    fixture.world().statusBar = &fixture.statusBar;
    u->HandleMessage(OM_CHEAT, 0x80004);
    EXPECT_EQ(fixture.statusBar.log.back(), "AddMessage AB:3:0||400|0");
    fixture.world().statusBar = nullptr;
    const size_t before = fixture.statusBar.log.size();
    u->HandleMessage(OM_CHEAT, 0x80004);
    EXPECT_EQ(fixture.statusBar.log.size(), before);

    TestWaterUnit* victim = Insert(UnitRecord(0, 0));
    soul->target = victim;
    // Level 0 gives the factor of 1.5 against a victim that is not a player, so a whole-health hit
    // on 100.0 becomes 150.0.
    fixture.world().difficultyLevel = 0;
    u->HandleMessage(OM_CHEAT, 0x80003);
    EXPECT_EQ(victim->pendingDamage, 0x960000); // 1.5 times its whole health
}

TEST_F(Units, HiddenSwitchFourPassesWalls)
{
    vorn::test::ArchiveWriter archive;
    GridLayerSpec layer;
    layer.width = 12;
    layer.height = 12;
    // A wall along x = 100. Both units start at x = 130 with heading 128, half a turn, so they
    // drive straight at it, in separate rows to stay out of each other's way.
    layer.segments = {{100, 0, 100, 250, 1, 64, 192}};
    AddMapGrid(archive, "WALLMAP", {layer});
    // The name has to be set and the archive opened before the grid is loaded, and the grid loaded
    // before the units are made.
    fixture.services.own().mapName = "WALLMAP";
    fixture.resources.Open(archive, "wallmap.rta");
    LoadMapGrid(1);

    auto* stopped = new ScriptedSoul;
    auto* passing = new ScriptedSoul;
    TestWaterUnit* a = Make(UnitRecord(130, 60, 128), stopped);
    TestWaterUnit* b = Make(UnitRecord(130, 120, 128), passing);
    fixture.Step();
    b->HandleMessage(OM_CHEAT, 0x80002);
    stopped->controlWord = passing->controlWord = CB_FORWARD;
    for (int i = 0; i < 60; ++i) fixture.Step();
    EXPECT_GE(FixedRound(a->motion.x), 103);
    EXPECT_LT(FixedRound(b->motion.x), 90);
    // The switch toggles, so the second use takes the ability away again.
    b->HandleMessage(OM_CHEAT, 0x80002);
    EXPECT_EQ(b->hiddenSwitches & HS_THROUGH_BORDERS, 0u);
}

// ---- Damage ----

TEST_F(Units, AHitCostsItsFractionTimesTheDifficultyFactor)
{
    // Every hit is 25.0 before the factor. Against a player the factors are 0.625, 0.8125, 1 and
    // 1.5 for levels 0 to 3; against others 1.5, 1.25, 1 and 1. Levels outside the range act like
    // the nearest end: 7 like 3, and -2 like 0.
    struct Case {
        int32_t level;
        bool player;
        int32_t pending;
    } const cases[] = {
        {0, true, 0x0FA000},  {1, true, 0x145000}, {2, true, 0x190000}, {3, true, 0x258000},
        {0, false, 0x258000}, {1, false, 0x1F4000}, {2, false, 0x190000}, {3, false, 0x190000},
        {7, false, 0x190000}, {-2, false, 0x258000},
    };
    for (const Case& c : cases) {
        fixture.world().difficultyLevel = c.level;
        TestWaterUnit* u = Insert(UnitRecord(0, 0), c.player ? new ScriptedSoul(0) : nullptr);
        EXPECT_EQ(Hit(u, 0, -1), 1);
        EXPECT_EQ(u->pendingDamage, c.pending) << c.level << " " << c.player;
    }
}

TEST_F(Units, VetoesAndInvulnerabilityTakeNothing)
{
    auto* soul = new ScriptedSoul;
    soul->acceptDamage = false;
    TestWaterUnit* vetoing = Insert(UnitRecord(0, 0), soul);
    // Cleared to show that a vetoed hit does not bring up the life bar either.
    vetoing->lifeBar->countdown = 0;
    Hit(vetoing, 0);
    EXPECT_EQ(vetoing->pendingDamage, 0);
    EXPECT_EQ(vetoing->lifeBar->countdown, 0);
    TestWaterUnit* shielded = Insert(UnitRecord(0, 0));
    // While this timer runs the unit takes no damage, with no soul needed to refuse it.
    shielded->bonusTimers[2] = 10;
    Hit(shielded, 0);
    EXPECT_EQ(shielded->pendingDamage, 0);
}

TEST_F(Units, OnlyTheHitThatCrossesZeroCreditsTheKill)
{
    fixture.world().difficultyLevel = 2;
    MapRecord hunterRecord = UnitRecord(0, 0);
    hunterRecord.Set(0xF8, 0x1);
    TestWaterUnit* hunter = Insert(hunterRecord);
    MapRecord preyRecord = UnitRecord(0, 0);
    preyRecord.Set(0xFC, 0x1).Set(0xD8, 10).Set(0xE0, 40);
    TestWaterUnit* prey = Insert(preyRecord);
    // No step runs between the three hits, so the kill has to be judged from health less the
    // damage already pending: 40 - 25 = 15, then -10, which crosses zero, then -35, which was
    // below already.
    Hit(prey, 0, -1, hunter); // 25 of 40
    EXPECT_EQ(hunter->kills, 0);
    Hit(prey, 0, -1, hunter); // crosses zero
    Hit(prey, 0, -1, hunter); // already below
    EXPECT_EQ(hunter->kills, 1);
    EXPECT_EQ(hunter->score, 20); // 10 x 2.0
    // The same prey with burst kind 0: even a hit for its whole health earns the hunter no kill.
    TestWaterUnit* quietPrey = Insert(preyRecord, nullptr, 0);
    Hit(quietPrey, kWholeHealthHit, -1, hunter);
    EXPECT_EQ(hunter->kills, 1); // burst kind 0
}

TEST_F(Units, HitsReachOnlyTheirLayer)
{
    TestAirUnit* heli = Insert<TestAirUnit>(UnitRecord(0, 0));
    TestWaterUnit* boat = Insert(UnitRecord(0, 0));
    // The border between the layers lies between altitudes 5 and 12. Each unit first gets the hit
    // meant for the other and must ignore it, then the altitudes are swapped.
    Hit(heli, 0, 5);
    Hit(boat, 0, 12);
    EXPECT_EQ(heli->pendingDamage, 0);
    EXPECT_EQ(boat->pendingDamage, 0);
    Hit(heli, 0, 12);
    Hit(boat, 0, 5);
    EXPECT_NE(heli->pendingDamage, 0);
    EXPECT_NE(boat->pendingDamage, 0);
}

TEST_F(Units, DamageFlashLevelsFollowTheThresholds)
{
    auto* soul = new ScriptedSoul(0);
    soul->controls.statusBar = &fixture.statusBar;
    TestWaterUnit* u = Insert(UnitRecord(0, 0), soul);
    // The upper end of each level belongs to it: exactly 4.0 is level 1 and the smallest amount
    // more is level 2. Above 56.0 the level stays at 7.
    const std::pair<int32_t, int> cases[] = {{0x40000, 1}, {0x40001, 2}, {0x380000, 7}, {0x380001, 7}, {1, 1}};
    for (auto [damage, level] : cases) {
        fixture.statusBar.log.clear();
        u->OnDamage(damage);
        ASSERT_EQ(fixture.statusBar.log.size(), 1u);
        EXPECT_EQ(fixture.statusBar.log[0], "AddDamageFlash " + std::to_string(level)) << damage;
    }
    TestWaterUnit* ai = Insert(UnitRecord(0, 0), new ScriptedSoul);
    fixture.statusBar.log.clear();
    ai->OnDamage(0x40000);
    EXPECT_TRUE(fixture.statusBar.log.empty());
}

// ---- Bursts ----

TEST_F(Units, ABurstHitsEachBodyEnteringOnceItsAttackerIncluded)
{
    fixture.world().difficultyLevel = 2;
    TestWaterUnit* shooter = Insert(UnitRecord(200, 200));
    TestWaterUnit* victim = Insert(UnitRecord(210, 200));
    TestWaterUnit* far = Insert(UnitRecord(400, 200));
    WeaponPars weapon;
    // Centred at x = 205, the blast reaches from 185 to 225, which covers the units at 200 and 210
    // but not the one at 400.
    weapon.blastWidth = 40;
    weapon.blastHeight = 40;
    auto* burst = new VBurst(fixture.objects.get(), shooter, victim, weapon, 205 << 16, 200 << 16,
                             BF_DYING | BF_NO_PICTURE, -1);
    EXPECT_EQ(burst->HandleMessage(OM_GET_ATTACKER, 0), reinterpret_cast<intptr_t>(shooter));
    for (int i = 0; i < 8; ++i) fixture.Step();
    // One hit of 25.0 each, however long they stay in the blast.
    EXPECT_EQ(Health(shooter), 0x4B0000);
    EXPECT_EQ(Health(victim), 0x4B0000);
    EXPECT_EQ(Health(far), 0x640000);
    EXPECT_FALSE(Alive(burst));
}

// A unit that logs the flags of the hits it takes.
class HitLogger : public TestWaterUnit {
public:
    using TestWaterUnit::TestWaterUnit;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        // The flags are noted before the message is passed on, so the normal damage rule still
        // runs and the log shows them as they arrived.
        if (code == OM_HIT) flagsSeen.push_back(reinterpret_cast<HitRecord*>(argument)->flags);
        return TestWaterUnit::HandleMessage(code, argument);
    }
    std::vector<int32_t> flagsSeen;
};

TEST_F(Units, OnlyTheDirectVictimSeesTheDirectHitBit)
{
    HitLogger* victim = Insert<HitLogger>(UnitRecord(200, 200));
    HitLogger* bystander = Insert<HitLogger>(UnitRecord(204, 200));
    WeaponPars weapon;
    weapon.blastWidth = 40;
    weapon.blastHeight = 40;
    // Both units stand inside the blast, but only the one passed as victim gets BF_DIRECT_HIT
    // added to its copy of the flags.
    new VBurst(fixture.objects.get(), nullptr, victim, weapon, 200 << 16, 200 << 16, BF_DYING | BF_NO_PICTURE, -1);
    for (int i = 0; i < 8; ++i) fixture.Step();
    ASSERT_EQ(victim->flagsSeen.size(), 1u);
    ASSERT_EQ(bystander->flagsSeen.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(victim->flagsSeen[0]), BF_DYING | BF_NO_PICTURE | BF_DIRECT_HIT);
    EXPECT_EQ(static_cast<uint32_t>(bystander->flagsSeen[0]), BF_DYING | BF_NO_PICTURE);
}

TEST_F(Units, TheBurstCounterGrowsForBurstsWithoutTheBigFlame)
{
    WeaponPars weapon;
    // The counter is read through a free function, not from the fixture, so the test measures
    // growth from its present value. Of the three bursts below only two count.
    const uint32_t before = BurstCounter();
    new VBurst(fixture.objects.get(), nullptr, nullptr, weapon, 0, 0, BF_DYING, 1);
    new VBurst(fixture.objects.get(), nullptr, nullptr, weapon, 0, 0, BF_DYING | BF_NO_PICTURE, 1);
    new VBurst(fixture.objects.get(), nullptr, nullptr, weapon, 0, 0, BF_DYING | BF_GUN, 1);
    fixture.Step();
    EXPECT_EQ(BurstCounter(), before + 2);
}

TEST_F(Units, BurstSoundsFollowTheirBits)
{
    GameTables& t = CurrentGameTables();
    t.rocketWeapons.assign(1, WeaponPars{});
    t.rocketFx.assign(6, WeaponSoundRec{});
    for (int i = 0; i < 6; ++i) std::snprintf(t.rocketFx[static_cast<size_t>(i)].name, 32, "Rocket%d", i);
    struct Case {
        // Walls choose the second pair of sounds, while the dying and chain bits silence the
        // rocket sounds altogether; a chained burst on a wall stays silent, so the chain bit goes
        // before the wall bit.
        uint32_t flags;
        const char* first; // one of two sounds, or none
        const char* second;
    } const cases[] = {
        {0, "Rocket2", "Rocket3"},
        {BF_ON_WALL, "Rocket4", "Rocket5"},
        {BF_DYING, nullptr, nullptr},
        {BF_CHAIN | BF_ON_WALL, nullptr, nullptr},
        {BF_GUN | BF_NO_PICTURE | BF_DYING, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Sounds of earlier cases stay in the list, so each case looks only at emitters added
        // after this count.
        const int before = fixture.sources.Count();
        new VBurst(fixture.objects.get(), nullptr, nullptr, WeaponPars{}, 100 << 16, 100 << 16,
                   static_cast<int32_t>(c.flags), 1);
        fixture.Step();
        if (c.first) {
            EXPECT_TRUE(SoundPlayed(c.first, before) || SoundPlayed(c.second, before)) << std::hex << c.flags;
        } else {
            EXPECT_FALSE(SoundPlayed("Rocket", before)) << std::hex << c.flags;
        }
    }
}

// ---- The armour table ----

TEST(ArmorTable, ListsAreCheckedWhenTheTableIsBuilt)
{
    vorn::test::ScopedFatalThrow fatal;
    ArmorTable table;
    EXPECT_FATAL(InitArmorTable(&table, WriteArmorTable(1, 1, 0, 0, {{{0, 1, 1}}})),
                 "Armor init: zero probability", "OBJECTS\\hit");
    // The probabilities add up to 90.
    EXPECT_FATAL(InitArmorTable(&table, WriteArmorTable(1, 1, 0, 0, {{{60, 1, 1}, {30, 1, 1}}})),
                 "Armor init: full probability != 100", "OBJECTS\\hit");
    std::vector<uint8_t> cut = WriteUniformArmorTable(2, 1, 1, 1, 1, 1);
    cut.resize(cut.size() - 4);
    EXPECT_FATAL(InitArmorTable(&table, cut), "Broken resource GAME.ArmorTable!", "vornmisc");
    // The two counts multiply to 2 to the power 32, which wraps to 0 in 32 bits. Checked that way,
    // the table would seem to need no entries, so the size test has to notice the overflow.
    EXPECT_FATAL(InitArmorTable(&table, WriteArmorTable(0x40000000, 4, 0, 0, {})), "Broken resource GAME.ArmorTable!",
                 "vornmisc");
    InitArmorTable(&table, WriteArmorTable(1, 1, 0, 0, {{{40, 1, 1}, {60, 2, 2}}}));
    // The table was built with a single entry in each direction, so only index 0 exists, and an
    // index of 1 must stop the game instead of reading past the end.
    EXPECT_FATAL(ArmorLookup(table, 1, ARMOR_GUN, 0), "Broken resource GAME.ArmorTable!", "vornmisc");
    EXPECT_FATAL(ArmorLookup(table, 0, ARMOR_GUN, 1), "Broken resource GAME.ArmorTable!", "vornmisc");
}

TEST(ArmorTable, TheRollWalksTheTriplesAndStopsAtTheLast)
{
    ScopedMissionWorld mission;
    ArmorTable table;
    // Probabilities that add up to 100 through a negative one.
    InitArmorTable(&table, WriteArmorTable(1, 1, 0, 0, {{{150, 7, 7}, {-50, 8, 8}}}));
    for (uint32_t frame = 0; frame < 101; ++frame) {
        mission->frameCounter = frame;
        // The roll depends on the frame counter, so asking again within the same frame gives the
        // number that ArmorLookup is about to use, and the test can predict its choice.
        const int32_t r = SyncRandom(0, 100);
        const int32_t v = ArmorLookup(table, 0, ARMOR_GUN, 0);
        EXPECT_EQ(v, r <= 150 ? 7 : 8);
    }
    ArmorTable split;
    InitArmorTable(&split, WriteArmorTable(1, 1, 0, 0, {{{30, 1, 1}, {70, 2, 2}}}));
    for (uint32_t frame = 0; frame < 101; ++frame) {
        mission->frameCounter = frame;
        // A roll equal to the running sum still belongs to the entry: 30 gives the first value and
        // 31 the second.
        EXPECT_EQ(ArmorLookup(split, 0, ARMOR_GUN, 0), SyncRandom(0, 100) <= 30 ? 1 : 2);
    }
}

TEST(ArmorTable, GroupsByFlags)
{
    // The order of the tests matters when several bits are set: dying goes before gun, and gun
    // before the direct hit. Without these bits the hit counts as a blast.
    EXPECT_EQ(ArmorGroupOf(static_cast<int32_t>(BF_DYING | BF_GUN)), ARMOR_DEATH_BURST);
    EXPECT_EQ(ArmorGroupOf(static_cast<int32_t>(BF_GUN | BF_DIRECT_HIT)), ARMOR_GUN);
    EXPECT_EQ(ArmorGroupOf(static_cast<int32_t>(BF_DIRECT_HIT)), ARMOR_DIRECT_HIT);
    EXPECT_EQ(ArmorGroupOf(0), ARMOR_BLAST);
}

TEST_F(Units, APoweredHitIsMultipliedButTheWholeHealthHitIsNot)
{
    HitRecord hit;
    hit.flags = static_cast<int32_t>(BF_POWERED);
    // The uniform table gives 25.0 of the maximum of 100.0, and the multiplier is rolled in the
    // same frame, so the call here yields the same number.
    EXPECT_EQ(ArmorDamage(0, 0, hit, 0x640000), 0x190000 * SyncRandom(2, 4));
    hit.flags = kWholeHealthHit;
    EXPECT_EQ(ArmorDamage(0, 0, hit, 0x640000), 0x640000);
}

} // namespace
} // namespace worldtest
