// The AI soul in the fixture world: units that move by their record's
// behaviour and leave when it runs out, attacks started by a hit, the hits
// a unit takes by its flags, a trigger zone's behaviour and the path
// resumed after it, the radio lines, and the attack factory.
#include "world/ai/ai_soul.h"

#include "common/fixed.h"
#include "support/fixture_world.h"
#include "support/test_units.h"
#include "support/world_tables_writer.h"
#include "world/ai/attack_behaviors.h"
#include "world/ai/behavior_factories.h"
#include "world/ai/movement_behaviors.h"
#include "world/data/map_objects.h"
#include "world/data/speech.h"
#include "world/objects/vburst.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace worldtest {
namespace {

// The behaviour data starts with the number of points, and the points follow that word.
constexpr int32_t kPoints = MR_BEHAVIOUR_DATA + 4;
constexpr uint32_t kOwnSide = 0x1;
constexpr uint32_t kAlliedSide = 0x2;
constexpr uint32_t kEnemySide = 0x4;

struct AISpec {
    int32_t x = 100;
    int32_t y = 100;
    int32_t altitude = 10;
    int32_t behaviour = 3;
    std::vector<std::pair<int32_t, int32_t>> points;
    uint32_t flags = 0;
    uint32_t side = kOwnSide;
    uint32_t hostile = kEnemySide;
};

// Builds the record of a flying unit with an AI soul. The n points take 8 bytes each, and one
// 64-byte block per point follows them, with the leg speed in its second word. With two points the
// blocks start at kPoints + 16, so the speeds are at kPoints + 20 and kPoints + 84.
MapRecord AIRecord(const AISpec& s)
{
    MapRecord r(1, kMaxMapRecordSize);
    r.Set(MR_X, s.x).Set(MR_Y, s.y).Set(MR_ORP_SOURCE, -1).Set(MR_ALTITUDE, s.altitude);
    r.Set(MR_FLAGS, UF_ALTITUDE_CONTROLS).Set(MR_SOUL_KIND, 1);
    r.Set(MR_AI_FLAGS, static_cast<int32_t>(s.flags)).Set(MR_BEHAVIOUR_KIND, s.behaviour);
    r.Set(MR_SIDE_BITS, static_cast<int32_t>(s.side)).Set(MR_HOSTILE_MASK, static_cast<int32_t>(s.hostile));
    const auto n = static_cast<int32_t>(s.points.size());
    r.Set(MR_BEHAVIOUR_DATA, n);
    for (int32_t i = 0; i < n; ++i) {
        r.Set(static_cast<size_t>(kPoints + 8 * i), s.points[static_cast<size_t>(i)].first);
        r.Set(static_cast<size_t>(kPoints + 8 * i + 4), s.points[static_cast<size_t>(i)].second);
        r.Set(static_cast<size_t>(kPoints + 8 * n + 64 * i + 4), 0x10000); // leg speed one pixel
    }
    return r;
}

// Finishes after `steps` steps; counts its steps.
class TriggerBehavior : public BehaviorA {
public:
    // The counter belongs to the test, so it can be read after the soul has finished with the
    // behaviour.
    TriggerBehavior(int32_t steps, int32_t* count) : steps_(steps), count_(count) {}
    BehaviorS* ToStored() override { return nullptr; }
    int32_t Act(ThinkBlock*, Soul*, QueueD** output) override
    {
        if (output) *output = nullptr;
        ++*count_;
        // Returns 1 on the call that uses up the last step: made with 30, the first 29 calls
        // return 0 and the 30th returns 1.
        return --steps_ <= 0 ? 1 : 0;
    }
    int32_t Kind() const override { return BK_MOVEMENT; }

private:
    int32_t steps_;
    int32_t* count_;
};

// Holds the world, the unit parameters and the map records for the tests, and builds units from
// them. Units and souls are given raw pointers to the records' bytes and to pars, so these stay in
// the fixture for the length of a test.
class AISouls : public ::testing::Test {
protected:
    AISouls()
    {
        LoadUnitResources(fixture);
        fixture.world().statusBar = &fixture.statusBar;
        // With one id in a group there is nothing to choose between, so a test can expect an exact
        // line: group 5 can only give id 105.
        ReadSpeechGroups(WriteSpeechGroups({{100}, {101}, {102}, {103}, {104}, {105}, {106}}), "GAME.SpeechGroups");
        pars = TestUnitObjectPars();
        pars.At(0x58) = 1000000; // give up only far away
    }
    // The world's pointer leads to a member of the fixture, so it is cleared before the members
    // are destroyed.
    ~AISouls() override { fixture.world().statusBar = nullptr; }

    // The unit built the factory's way: the soul first, attached after.
    TestAirUnit* Unit(const AISpec& s, AI_Soul** soulOut = nullptr)
    {
        records.push_back(AIRecord(s));
        // The address is that of the byte buffer and not of the MapRecord, so it stays good when a
        // later push_back moves the records. The record must not grow from here on.
        uint8_t* record = records.back().bytes.data();
        auto* soul = new AI_Soul(record);
        auto* unit = new TestAirUnit(fixture.objects.get(), record, &pars, soul);
        // The soul exists before its unit, whose constructor takes it, so the link back to the
        // unit has to be made afterwards.
        soul->Attach(unit);
        if (soulOut) *soulOut = soul;
        return unit;
    }
    TestWaterUnit* Other(uint32_t side, int32_t x = 140, int32_t y = 100)
    {
        records.push_back(UnitRecord(x, y));
        // The side is written before the unit is built from the bytes. The unit gets no soul and
        // serves as an attacker or a target.
        records.back().Set(MR_SIDE_BITS, static_cast<int32_t>(side));
        return new TestWaterUnit(fixture.objects.get(), records.back().bytes.data(), &pars, nullptr);
    }
    // Compares addresses and never reads through o, so it may be asked about a unit that is
    // already deleted.
    bool Alive(const VOSObject* o) const
    {
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (p == o) return true;
        return false;
    }
    int32_t Count(const std::string& prefix) const
    {
        int32_t n = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this
        // counts the lines that begin with the prefix.
        for (const std::string& line : fixture.statusBar.log) n += line.rfind(prefix, 0) == 0;
        return n;
    }
    VOSObject* AttackTarget(AI_Soul* soul)
    {
        return reinterpret_cast<VOSObject*>(soul->HandleMessage(SM_GET_TARGET, 0));
    }
    int32_t Bursts() const
    {
        int32_t n = 0;
        for (VOSObject* p = fixture.objects->First(); p; p = p->next) n += dynamic_cast<VBurst*>(p) != nullptr;
        return n;
    }

    FixtureWorld fixture;
    ObjectPars pars;
    std::vector<MapRecord> records;
};

// The single point is two pixels from the start and the leg speed is one pixel, so the unit should
// be gone within a few steps; the limit of 100 only keeps a failure from looping forever.
TEST_F(AISouls, APathRunOnceEndsItsUnitQuietlyWithNobodyScoring)
{
    AISpec s;
    s.behaviour = 1;
    s.points = {{102, 100}};
    TestAirUnit* unit = Unit(s);
    const uint32_t state = MissionState();
    int steps = 0;
    while (Alive(unit) && steps < 100) {
        fixture.Step();
        // Looked at after every step, because a burst could come and go before the loop ends.
        EXPECT_EQ(Bursts(), 0);
        ++steps;
    }
    EXPECT_FALSE(Alive(unit));
    EXPECT_LT(steps, 10);
    EXPECT_EQ(MissionState(), state);
    EXPECT_EQ(Count("AddMessageId"), 0);
}

TEST_F(AISouls, ADiveUnitLeavesAfterOneDiveAndAStillOneNeverEnds)
{
    AISpec dive;
    dive.behaviour = 2;
    // The record is built by hand because AISpec has no fields for the waypoint values, which must
    // be in place before the soul is made from it.
    MapRecord r = AIRecord(dive);
    // The first waypoint record: low 2, high 10, hold 5.
    r.Set(kPoints + 0x10, 2).Set(kPoints + 0x18, 10).Set(kPoints + 0x0C, 5);
    records.push_back(r);
    auto* soul = new AI_Soul(records.back().bytes.data());
    auto* diver = new TestAirUnit(fixture.objects.get(), records.back().bytes.data(), &pars, soul);
    soul->Attach(diver);
    AISpec still;
    TestAirUnit* stander = Unit(still);

    // Starts well above the altitude of 10 the diver is given, so the check below fails if no
    // altitude was ever read.
    int32_t lowest = 100, steps = 0;
    fixture.Step();
    while (Alive(diver) && steps < 200) {
        fixture.Step();
        // The step may have removed the diver, so it is looked for again before its altitude is
        // read.
        if (Alive(diver)) lowest = std::min(lowest, FixedRound(diver->altitudeBody.x));
        ++steps;
    }
    EXPECT_FALSE(Alive(diver));
    EXPECT_LE(lowest, 4);
    EXPECT_GT(steps, 15); // down, five steps held, up again
    // The other unit has the default behaviour 3 and must outlast the diver by 500 more steps.
    for (int i = 0; i < 500; ++i) fixture.Step();
    EXPECT_TRUE(Alive(stander));
    EXPECT_EQ(Bursts(), 0);
}

TEST_F(AISouls, AHitByANewAttackerSwitchesTheAttackButTheSameOneKeepsIt)
{
    AI_Soul* soul = nullptr;
    Unit(AISpec{}, &soul);
    TestWaterUnit* b = Other(kEnemySide, 150, 100);
    TestWaterUnit* c = Other(kEnemySide, 100, 150);
    fixture.Step();
    // The hit only links the attacker as the target. The attack itself starts in the next step,
    // which is why the link is checked before it and the attack after it.
    EXPECT_EQ(soul->HandleMessage(SM_NOTIFY, reinterpret_cast<intptr_t>(b)), 1);
    EXPECT_EQ(soul->targetLink, 1);
    fixture.Step();
    EXPECT_EQ(AttackTarget(soul), b);
    // While the attack runs, the movement exists only in its stored form.
    EXPECT_EQ(soul->movement, nullptr);
    EXPECT_NE(soul->storedMovement, nullptr);
    EXPECT_EQ(soul->targetLink, 0); // handed to the attack
    EXPECT_EQ(soul->tauntTimer, 4096 + 0); // set when the attack started, counted next think

    soul->HandleMessage(SM_NOTIFY, reinterpret_cast<intptr_t>(c));
    fixture.Step();
    EXPECT_EQ(AttackTarget(soul), c);
    // The pointer is kept to show that a second hit by the same attacker leaves the running attack
    // alone, instead of starting a new one on the same target.
    BehaviorA* attack = soul->attack;
    soul->HandleMessage(SM_NOTIFY, reinterpret_cast<intptr_t>(c));
    fixture.Step();
    EXPECT_EQ(soul->attack, attack);
    EXPECT_EQ(AttackTarget(soul), c);

    // The target leaves: the attack ends and the movement comes back.
    c->Remove();
    fixture.Step();
    fixture.Step();
    EXPECT_EQ(soul->attack, nullptr);
    // The default behaviour 3 moves as a NullBehaviorA, so finding one here shows that the stored
    // movement was brought back.
    EXPECT_NE(dynamic_cast<NullBehaviorA*>(soul->movement), nullptr);
}

TEST_F(AISouls, TheFlagsDecideWhichHitsTheUnitTakesAndWhoBecomesTheTarget)
{
    // takes is the soul's answer to the hit. targets and hitFlag differ where 0x02 is set: an
    // enemy's hit, or a friend's with 0x08, raises hitFlag but names no target. With 0x10 a
    // friend's hit is taken without the retarget step, so hitFlag stays 0, as in the row with
    // 0x12.
    struct Case {
        uint32_t flags;
        int attacker; // 0 none, 1 itself, 2 friend, 3 enemy
        int32_t takes;
        bool targets;
        int32_t hitFlag; // set by the retarget step
    };
    // Its own hit with 0x04 counts as a friend's: taken with 0x10, or with
    // 0x08, which retargets and then takes a hit of the unit itself.
    const Case cases[] = {
        {0x00, 0, 1, false, 0}, {0x00, 1, 0, false, 0}, {0x00, 2, 0, false, 0}, {0x00, 3, 1, true, 1},
        {0x04, 1, 0, false, 0}, {0x14, 1, 1, false, 0}, {0x10, 2, 1, false, 0}, {0x08, 2, 1, true, 1},
        {0x08, 1, 0, false, 0}, {0x0C, 1, 1, false, 0}, {0x02, 3, 1, false, 1}, {0x12, 2, 1, false, 0},
        {0x0A, 2, 1, false, 1},
    };
    TestWaterUnit* friendly = Other(kOwnSide);
    TestWaterUnit* enemy = Other(kEnemySide);
    for (const Case& c : cases) {
        AISpec s;
        s.flags = c.flags;
        AI_Soul* soul = nullptr;
        // Every case gets a unit of its own, so a target or hitFlag left by one row cannot reach
        // the next.
        TestAirUnit* unit = Unit(s, &soul);
        // Indexed by the attacker number of the case; entry 1 is the unit under test itself.
        VOSObject* attackers[] = {nullptr, unit, friendly, enemy};
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " attacker " << c.attacker);
        EXPECT_EQ(soul->HandleMessage(SM_NOTIFY, reinterpret_cast<intptr_t>(attackers[c.attacker])), c.takes);
        // Read before any step, since a step would hand the link to an attack and clear it.
        EXPECT_EQ(soul->targetLink == 1, c.targets);
        if (c.targets) {
            EXPECT_EQ(soul->target, attackers[c.attacker]);
        }
        EXPECT_EQ(soul->hitFlag, c.hitFlag);
        // A passive unit never finds anything hostile; others by the mask.
        EXPECT_EQ(soul->HandleMessage(SM_IS_HOSTILE, reinterpret_cast<intptr_t>(enemy)), (c.flags & 0x02) ? 0 : 1);
        EXPECT_EQ(soul->HandleMessage(SM_IS_HOSTILE, reinterpret_cast<intptr_t>(friendly)), 0);
        EXPECT_EQ(soul->HandleMessage(SM_IS_HOSTILE, reinterpret_cast<intptr_t>(unit)), 0);
        unit->Remove();
    }
    fixture.Step();
}

TEST_F(AISouls, ATriggerZonesBehaviourSuspendsThePathWhichResumesAtItsPoint)
{
    AISpec s;
    s.behaviour = 0;
    s.points = {{100, 100}, {100, 300}, {300, 300}};
    AI_Soul* soul = nullptr;
    TestAirUnit* unit = Unit(s, &soul);
    TestWaterUnit* enemy = Other(kEnemySide, 400, 400);
    // The first point is where the unit starts, so after 20 steps it has passed that and is
    // heading for point 1, still far off at 200 pixels.
    for (int i = 0; i < 20; ++i) fixture.Step();
    auto* path = dynamic_cast<PathBehaviorA*>(soul->movement);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->current, 1);
    // Kept for comparison: the value is overwritten while the trigger's behaviour runs and must be
    // back when that ends.
    const int32_t speed = unit->parameters.At(0x08);

    int32_t acts = 0;
    EXPECT_EQ(soul->HandleMessage(SM_SET_BEHAVIOR, reinterpret_cast<intptr_t>(new TriggerBehavior(30, &acts))), 1);
    fixture.Step();
    EXPECT_EQ(soul->movement, nullptr);
    ASSERT_NE(soul->storedMovement, nullptr);
    // Hits still count but name no target while it runs.
    EXPECT_EQ(soul->HandleMessage(SM_NOTIFY, reinterpret_cast<intptr_t>(enemy)), 1);
    unit->parameters.At(0x08) = 0x50000;
    // With the step above this makes 30, exactly the length of the trigger's behaviour.
    for (int i = 0; i < 29; ++i) fixture.Step();
    EXPECT_EQ(acts, 30);
    EXPECT_EQ(soul->installed, nullptr);
    EXPECT_EQ(soul->attack, nullptr);
    EXPECT_EQ(soul->targetLink, 0);
    EXPECT_EQ(unit->parameters.At(0x08), speed); // restored
    // The trigger's behaviour has ended by now, but the path is looked for only after one more
    // step.
    fixture.Step();
    // The path is fetched again because the earlier object gave way to its stored form; the old
    // pointer must not be used.
    path = dynamic_cast<PathBehaviorA*>(soul->movement);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->current, 1); // flying again to the point it was heading for
    EXPECT_EQ(path->loop, 1);
}

TEST_F(AISouls, AWoundedAllySpeaksAtMostOncePer1025StepsWhateverTheClock)
{
    AISpec s;
    s.flags = 0x80 | 0x02 | 0x100 | 0x400; // wounded line; passive and otherwise quiet
    s.side = kAlliedSide;
    AI_Soul* soul = nullptr;
    TestAirUnit* unit = Unit(s, &soul);
    TestWaterUnit* enemy = Other(kEnemySide);
    fixture.Step(); // in; the soul's first think is next
    // Health is a 16.16 number: 0x320000 is 50, half of 100, and the 0x31FFFF set later is the
    // smallest step below it.
    unit->think.health = 0x320000; // exactly half: not below it yet
    std::vector<int32_t> spoken;
    for (int32_t think = 1; think <= 2200; ++think) {
        if (think == 1500) unit->think.health = 0x31FFFF;
        // The unit is hit before every think, so a missing hit can never be the reason for
        // silence.
        soul->HandleMessage(SM_NOTIFY, reinterpret_cast<intptr_t>(enemy));
        // Only lines added by this step are read, which ties a spoken line to the think that
        // caused it.
        const size_t before = fixture.statusBar.log.size();
        fixture.Step();
        for (size_t i = before; i < fixture.statusBar.log.size(); ++i) {
            EXPECT_EQ(fixture.statusBar.log[i], "AddMessageId 105|256|2|0");
            spoken.push_back(think);
        }
    }
    // The timer passed 1024 long before the health fell below half; then
    // the line waits 1025 thinks for the next one.
    EXPECT_EQ(spoken, (std::vector<int32_t>{1500}));
    // The first line came at think 1500, so the next is due at 1500 + 1025 = 2525, the last think
    // of this loop.
    for (int32_t think = 2201; think <= 2525; ++think) {
        soul->HandleMessage(SM_NOTIFY, reinterpret_cast<intptr_t>(enemy));
        fixture.Step();
    }
    EXPECT_EQ(Count("AddMessageId"), 2);
}

TEST_F(AISouls, TheAttackFactoryChoosesByTheFlags)
{
    TestWaterUnit* enemy = Other(kEnemySide);
    ThinkBlock block;
    // A copy, so the values set here do not touch the fixture's parameters; the block points to
    // it, so it has to outlive the block's use.
    ObjectPars p = pars;
    p.At(0x58) = 5000;
    p.At(0x6C) = 40;
    block.parameters = &p;
    // A 0 here gives the attack 0x10000000 as its time left, while any other value, such as the 77
    // below, is expected to be taken as it is.
    block.soulParameters[1] = 0;
    // The test owns the behaviours the factory makes, as no soul takes them over here.
    std::unique_ptr<BehaviorA> plain(MakeAttackBehavior(0, enemy, &block));
    auto* t1 = dynamic_cast<Target1BehaviorA*>(plain.get());
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->giveUp, 5000);
    EXPECT_EQ(t1->timeLeft, 0x10000000);
    block.soulParameters[1] = 77;
    std::unique_ptr<BehaviorA> climb(MakeAttackBehavior(0x20, enemy, &block));
    auto* z = dynamic_cast<Target1BehaviorA_Z*>(climb.get());
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->timeLeft, 77);
    EXPECT_EQ(z->attackAltitude, 40);
    // 0x60 holds the 0x20 of the case before as well, so this also shows that adding 0x40 changes
    // the choice.
    std::unique_ptr<BehaviorA> turret(MakeAttackBehavior(0x60, enemy, &block));
    EXPECT_NE(dynamic_cast<Target2BehaviorA*>(turret.get()), nullptr);
}

TEST_F(AISouls, TheFactoryMakesAnAISoulForSoulKind1)
{
    AISpec s;
    s.behaviour = 3;
    MapRecord r = AIRecord(s);
    r.Set(MR_PLAYER_SLOT, -1);
    SetMapObjectBuilder(1, [](VOS_System* system, uint8_t* record, const ObjectPars* p, Soul* soul) -> VOSObject* {
        (void)p;
        // Static, so the parameters are still there after the builder has returned the unit made
        // from their address.
        static ObjectPars unitPars;
        unitPars = TestUnitObjectPars();
        return new TestAirUnit(system, record, &unitPars, soul);
    });
    auto* unit = reinterpret_cast<TestAirUnit*>(
        BuildMapObjects(1, static_cast<int32_t>(r.bytes.size()), r.bytes.data(), nullptr, nullptr, -1));
    // The builder is taken out before the first ASSERT, which would leave the test on failure and
    // keep it registered for later tests.
    SetMapObjectBuilder(1, nullptr);
    ASSERT_NE(unit, nullptr);
    auto* soul = dynamic_cast<AI_Soul*>(unit->soul);
    ASSERT_NE(soul, nullptr);
    EXPECT_EQ(soul->object, unit);
    // The unit reads its controls inside the soul, so the soul has to live as long as the unit
    // uses them.
    EXPECT_EQ(unit->controls, &soul->controls);
    EXPECT_EQ(soul->controls.playerIndex, -1);
    EXPECT_EQ(unit->label, nullptr);
}

} // namespace
} // namespace worldtest
