// Barrels and boxes: what the factory builds for kinds 15 and 16, their
// answers and pictures, hits from the ground only, one destruction however
// many lethal hits a step brings, and the burst that reaches the air.
#include "world/objects/units/vware_stuff.h"

#include "support/fixture_world.h"
#include "support/world_queries.h"
#include "support/test_units.h"
#include "support/ware_fixture.h"
#include "world/data/map_objects.h"
#include "world/objects/collision_parts.h"
#include "world/objects/hit_record.h"
#include "world/objects/vburst.h"
#include "world/painters/overlay_painters.h"
#include "world/painters/static_painters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace worldtest {
namespace {

// A unit that counts the kills credited to it.
class Hunter : public TestWaterUnit {
public:
    using TestWaterUnit::TestWaterUnit;
    // Logs the victim passed in the argument, then hands the message to the base, so the unit
    // still answers as an ordinary water unit.
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code == OM_KILL_CREDIT) credits.push_back(reinterpret_cast<VOSObject*>(argument));
        return TestWaterUnit::HandleMessage(code, argument);
    }
    std::vector<VOSObject*> credits;
};

// Places barrels or boxes through the factory and plays hits on them by message. Build inserts the
// ware and finds it, Hit delivers a hit at a chosen altitude and Health reads the outcome. A
// lethal hit shows its effects in stages: the kill credit at once, the counter and mission state
// after the next step, the burst a step later. The checks have to keep to that order.
class WareStuff : public ::testing::Test {
protected:
    WareStuff() { LoadWareResources(fixture); }

    // Built by the factory (which answers 0 for these kinds) and inserted.
    VWareStuff* Build(MapRecord record)
    {
        records.push_back(std::move(record));
        MapRecord& r = records.back();
        // The factory gives no pointer back, so the wares already present are noted and the one
        // not among them is returned; if none is new, the answer is null.
        const std::vector<VWareStuff*> before = All<VWareStuff>();
        EXPECT_EQ(BuildMapObjects(r.kind, static_cast<int32_t>(r.bytes.size()), r.bytes.data(), nullptr, nullptr, -1),
                  0);
        fixture.Step();
        for (VWareStuff* w : All<VWareStuff>())
            if (std::find(before.begin(), before.end(), w) == before.end()) return w;
        return nullptr;
    }
    template <class T>
    std::vector<T*> All()
    {
        return ObjectsOf<T>(fixture);
    }
    template <class T>
    std::vector<T*> Painters()
    {
        return PaintersOf<T>(fixture);
    }
    static intptr_t Hit(VOSObject* victim, int32_t altitude, VOSObject* attacker)
    {
        // The hit record lives on the stack, so its address is good for the length of the message
        // call alone.
        HitRecord hit;
        hit.altitude = altitude;
        hit.attacker = attacker;
        return victim->HandleMessage(OM_HIT, reinterpret_cast<intptr_t>(&hit));
    }
    // The message fills a pair: index 0 is the maximum, index 1 the current health, which is what
    // callers get by default.
    static int32_t Health(VOSObject* o, int32_t which = 1)
    {
        int32_t h[2] = {};
        o->HandleMessage(OM_GET_HEALTH, reinterpret_cast<intptr_t>(h));
        return h[which];
    }

    FixtureWorld fixture;
    std::vector<MapRecord> records;
    // Copies the test words into an ObjectPars one by one; its words array must be at least as
    // long as w.
    ObjectPars unitPars = [] {
        ObjectPars p;
        const ObjectParsWords w = TestUnitPars();
        for (size_t i = 0; i < w.size(); ++i) p.words[i] = w[i];
        return p;
    }();
};

TEST_F(WareStuff, TheFactoryBuildsBoxesAndBarrelsWithTheirAnswersAndPictures)
{
    // Each kind appears without and with a score in its record: with 0 it answers its own default,
    // 64 or 128, and otherwise the record's 1234.
    struct Row {
        int32_t kind;
        int32_t score;
        const char* name;
        intptr_t burst, scoreAnswer, picture;
        const char* ground;
        const char* firstSound;
    } rows[] = {
        {MAP_BARRELS, 0, "Barrels", 13, 64, 8, "Barrel0.Surf", "Bar0"},
        {MAP_BARRELS, 1234, "Barrels", 13, 1234, 8, "Barrel0.Surf", "Bar0"},
        {MAP_BOXES, 0, "Boxes", 14, 128, 7, "Box0.Surf", "Snd0"},
        {MAP_BOXES, 1234, "Boxes", 14, 1234, 7, "Box0.Surf", "Snd0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.score));
        MapRecord r = WareRecord(row.kind, 100, 120, 24, 10);
        r.Set(MR_SCORE_VALUE, row.score).Set(MR_HEADING, 77).Set(MR_RECORD_ID, 9).Set(MR_LOCK_CLASS, 5);
        VWareStuff* w = Build(r);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->variant, row.kind == MAP_BOXES ? 1 : 0);
        EXPECT_EQ(w->HandleMessage(OM_GET_MEDIUM, 0), 0);
        EXPECT_EQ(w->HandleMessage(7, 0), 3);
        EXPECT_EQ(w->HandleMessage(OM_GET_BURST_KIND, 0), row.burst);
        EXPECT_EQ(w->HandleMessage(OM_GET_SCORE_VALUE, 0), row.scoreAnswer);
        EXPECT_EQ(w->HandleMessage(OM_GET_TARGET_PICTURE, 0), row.picture);
        EXPECT_STREQ(reinterpret_cast<const char*>(w->HandleMessage(OM_GET_NAME, 0)), row.name);
        EXPECT_EQ(w->HandleMessage(OM_GET_RECORD_ID, 0), 9);
        EXPECT_EQ(w->HandleMessage(OM_GET_LOCK_CLASS, 0), 5);
        EXPECT_EQ(w->HandleMessage(OM_GET_ALTITUDE, 0), 1);
        int32_t pair[2] = {};
        EXPECT_EQ(w->HandleMessage(OM_GET_ORP_PAIR, reinterpret_cast<intptr_t>(pair)), 1);
        EXPECT_EQ(pair[0], 10);
        EXPECT_EQ(pair[1], 10);
        int32_t target[3] = {};
        EXPECT_EQ(w->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target)), 1);
        // The position is in 16.16 fixed point, while the heading in target[2] is the record's
        // plain number.
        EXPECT_EQ(target[0], 100 << 16);
        EXPECT_EQ(target[2], 77);
        EXPECT_STREQ(w->soundEffects[0].name, row.firstSound);
        ASSERT_NE(w->ground, nullptr);
        EXPECT_STREQ(w->ground->name, row.ground);
        EXPECT_EQ(w->ground->priority, 0x100);
        EXPECT_EQ(w->ground->altitude, 0x60000);
        EXPECT_EQ(w->ground->shadowFlag, 1);
        ASSERT_NE(w->firstBody, nullptr);
        EXPECT_EQ(w->firstBody->owner, w);
        // Cleared before the next row, which puts its ware on the same spot.
        w->Remove();
        fixture.Step();
    }
}

TEST_F(WareStuff, HealthIs32WhenTheRecordGivesNoneAndStartsWhereTheRecordSays)
{
    VWareStuff* plain = Build(WareRecord(MAP_BARRELS, 0, 0));
    EXPECT_EQ(Health(plain, 0), 0x200000);
    EXPECT_EQ(Health(plain), 0x200000);
    MapRecord half = WareRecord(MAP_BOXES, 50, 0);
    // 64 and 16 in 16.16 fixed point, so the two can be told from each other and from the default
    // of 32.
    half.Set(MR_MAX_HEALTH, 0x400000).Set(MR_INITIAL_HEALTH, 0x100000);
    VWareStuff* w = Build(half);
    EXPECT_EQ(Health(w, 0), 0x400000);
    EXPECT_EQ(Health(w), 0x100000);
}

TEST_F(WareStuff, TwoLethalHitsInAStepDestroyItOnce)
{
    auto* hunter = new Hunter(fixture.objects.get(), UnitRecord(300, 300).bytes.data(), &unitPars, nullptr);
    MapRecord r = WareRecord(MAP_BARRELS, 100, 100);
    // Every hit takes a quarter of the maximum (the fixture's armour): 1.0
    // of the 0.5 left.
    r.Set(MR_MAX_HEALTH, 0x40000).Set(MR_INITIAL_HEALTH, 0x8000);
    // One destruction raises counter 2 to its target of 1, and bit 0x40 appears in the mission
    // state. A second destruction would show as a count of 2.
    r.Set(MR_STATE_MASK, 0x40).Set(MR_COUNTER_INDEX, 2).Set(MR_COUNTER_TARGET, 1);
    VWareStuff* barrels = Build(r);
    fixture.Paint();
    const int wrecksBefore = static_cast<int>(Painters<StaticPainterS>().size());

    // From the air: nothing.
    EXPECT_EQ(Hit(barrels, 10, hunter), 1);
    fixture.Step();
    EXPECT_EQ(Health(barrels), 0x8000);

    // The first hit takes the health from 0.5 to -0.5 and earns the credit. The second, with no
    // attacker, arrives before the step in which the ware goes.
    Hit(barrels, 0, hunter);
    Hit(barrels, -1, nullptr);
    EXPECT_EQ(hunter->credits, std::vector<VOSObject*>{barrels}) << "only the hit crossing zero";
    fixture.Step();
    EXPECT_EQ(fixture.world().eventCounters[2], 1u);
    EXPECT_EQ(fixture.world().missionState & 0x40u, 0x40u);
    fixture.Step(); // the burst enters
    const std::vector<VBurst*> bursts = All<VBurst>();
    ASSERT_EQ(bursts.size(), 1u);
    // 13 is the burst kind that barrels also answer by message.
    EXPECT_EQ(static_cast<uint32_t>(bursts[0]->flags), 13u | 0x2800000u);
    EXPECT_EQ(bursts[0]->altitude, -1);
    fixture.Paint();
    const std::vector<StaticPainterS*> wrecks = Painters<StaticPainterS>();
    // Compared with the earlier number, so that two destructions would show as two new pictures.
    ASSERT_EQ(static_cast<int>(wrecks.size()), wrecksBefore + 1);
    EXPECT_STREQ(wrecks.back()->name, "Barrel0.Blow");
    EXPECT_EQ(wrecks.back()->priority, 0xFFF);
    EXPECT_TRUE(All<VWareStuff>().empty());
    EXPECT_TRUE(Painters<StaticPainterI>().empty()) << "the ground picture left with it";
}

TEST_F(WareStuff, TheBlastReachesAHelicopterOverhead)
{
    MapRecord air = UnitRecord(100, 100);
    air.Set(MR_ALTITUDE, 256);
    // The unit hangs right above the boxes, at the same x and y.
    auto* chopper = new TestAirUnit(fixture.objects.get(), air.bytes.data(), &unitPars, nullptr);
    MapRecord r = WareRecord(MAP_BOXES, 100, 100);
    r.Set(MR_MAX_HEALTH, 0x40000).Set(MR_INITIAL_HEALTH, 0x8000);
    VWareStuff* boxes = Build(r);
    // Read after Build, whose step inserted both the helicopter and the boxes.
    const int32_t before = Health(chopper);
    Hit(boxes, 0, nullptr);
    // The destruction and the burst's entry take a step each; the rest gives the blast time to
    // reach the helicopter.
    for (int i = 0; i < 10; ++i) fixture.Step();
    EXPECT_LT(Health(chopper), before);
}

} // namespace
} // namespace worldtest
