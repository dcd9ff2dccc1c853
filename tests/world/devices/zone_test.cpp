// Trigger zones: activation, the object of its class followed to the
// centre, the wait of flag bit 0, giving up beyond 48 pixels, the behaviour
// made from the stored template handed over or deleted when refused, the
// report without a template, and alternatives.
#include "world/objects/devices/vauto_behavior.h"

#include "support/behavior_soul.h"
#include "support/fixture_world.h"
#include "support/test_units.h"
#include "support/world_tables_writer.h"
#include "world/data/map_objects.h"
#include "world/devices/traveller.h"

#include <gtest/gtest.h>

namespace worldtest {
namespace {

// Carries only a tag, by which a test recognises the template record it was made from.
class ScriptedBehavior : public BehaviorA {
public:
    explicit ScriptedBehavior(int32_t tag) : tag(tag) {}
    BehaviorS* ToStored() override { return nullptr; }
    int32_t Act(ThinkBlock*, Soul*, QueueD** output) override
    {
        if (output) *output = nullptr;
        return 0;
    }
    int32_t Kind() const override { return BK_MOVEMENT; }
    int32_t tag;
};

// The maker is handed over as a plain function and cannot carry state, so the count is a global,
// set back to 0 for each test.
int makes = 0;
BehaviorA* ScriptedMaker(uint8_t* record)
{
    ++makes;
    // The tag comes from the record id word, which StoreBehaviorTemplate fills. The caller owns
    // the new behaviour.
    return new ScriptedBehavior(RecordWord(record, MR_RECORD_ID));
}

// A zone at (200, 200), 60 by 60 (centre for the distances (230, 230)),
// class 2, template 40.
MapRecord ZoneRecord(uint32_t flags, int32_t stateBits = 0x80)
{
    MapRecord r(MAP_TRIGGER_ZONE);
    // The class word 0x22 has an extra upper digit on purpose: objects with ids 2 and 0x12 both
    // have to match it.
    r.Set(0x08, 200).Set(0x0C, 200).Set(0x18, -1).Set(0x1C, 0x22).Set(0x24, stateBits);
    r.Set(0x28, 60).Set(0x2C, 60).Set(0x30, static_cast<int32_t>(flags)).Set(0x34, 40);
    return r;
}

class Zones : public ::testing::Test {
protected:
    // The maker is a setting outside the fixture, so the one found here is kept and put back in
    // the destructor. Otherwise later tests would go on using the scripted one.
    Zones() : previous(SetZoneBehaviorMaker(ScriptedMaker)) { makes = 0; }
    ~Zones() override { SetZoneBehaviorMaker(previous); }

    VAutoBehavior* Zone(const MapRecord& r)
    {
        return static_cast<VAutoBehavior*>(
            BuildAutoBehavior(fixture.objects.get(), const_cast<uint8_t*>(r.bytes.data()), nullptr, nullptr));
    }
    void StoreBehaviorTemplate(int32_t templateId, int32_t tag)
    {
        MapRecord r = UnitRecord(0, 0);
        // The id in 0xF4 is what a zone's record names in its word 0x34. The tag goes into the
        // record id word.
        r.Set(0x18, -1).Set(0xF4, templateId).Set(0x1C, tag);
        StoreMapTemplate(MAP_MI24, static_cast<int32_t>(r.bytes.size()), r.bytes.data());
    }
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) fixture.Step();
    }
    bool Alive(VOSObject* o)
    {
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (p == o) return true;
        return false;
    }

    FixtureWorld fixture;
    ZoneBehaviorMaker previous;
};

TEST_F(Zones, AnObjectOfItsClassAtTheCentreGetsTheTemplatesBehaviour)
{
    StoreBehaviorTemplate(40, 555);
    VAutoBehavior* zone = Zone(ZoneRecord(0));
    auto* wrong = new Traveller(fixture.objects.get(), 226, 226, 3);
    // About 6 pixels from (230, 230), near enough to count as at the centre. The object beside it
    // stands equally close but has class 3.
    auto* t = new Traveller(fixture.objects.get(), 225, 226, 0x12);
    Run(3); // inserted; armed; the entry
    ASSERT_EQ(zone->state, ZONE_APPROACH);
    EXPECT_EQ(t->linkCount, 1);
    Run(2); // at the centre, then handed over
    ASSERT_EQ(t->behaviors.size(), 1u);
    EXPECT_EQ(static_cast<ScriptedBehavior*>(t->behaviors[0].get())->tag, 555);
    EXPECT_TRUE(wrong->behaviors.empty());
    EXPECT_EQ(MissionState(), 0x80u);
    // After handing over, the zone arms itself again and stays in the world, although it has
    // reported its state bits.
    EXPECT_EQ(zone->state, ZONE_ARMED);
    EXPECT_EQ(t->linkCount, 0);
    EXPECT_TRUE(Alive(zone));
}

TEST_F(Zones, ARefusedBehaviourIsDeletedAndAMissingTemplateStillReports)
{
    StoreBehaviorTemplate(40, 1);
    Zone(ZoneRecord(0));
    auto* refuses = new Traveller(fixture.objects.get(), 230, 230, 2);
    // The object answers 0 without taking the pointer, so the behaviour still belongs to the zone,
    // which has to delete it.
    refuses->acceptBehaviors = false;
    Run(6);
    EXPECT_EQ(makes, 1); // deleted by the zone: the sanitizer would see a leak
    EXPECT_EQ(MissionState(), 0x80u);

    MissionState() = 0;
    MapRecord r = ZoneRecord(0, 0x100);
    // No template 41 is stored. The zone is moved to x = 400 so that the object at (230, 230)
    // cannot enter it.
    r.Set(0x34, 41).Set(0x08, 400);
    Zone(r);
    auto* t = new Traveller(fixture.objects.get(), 430, 230, 2);
    Run(6);
    EXPECT_TRUE(t->behaviors.empty());
    EXPECT_EQ(MissionState(), 0x100u);
}

TEST_F(Zones, FlagBit0WaitsFiftyStepsAtTheCentre)
{
    StoreBehaviorTemplate(40, 1);
    VAutoBehavior* zone = Zone(ZoneRecord(1));
    auto* t = new Traveller(fixture.objects.get(), 230, 230, 2);
    Run(3);
    const uint32_t entered = FrameCounter();
    // Longer than the 100 steps needed, so a second round or a repeated question would show in the
    // lists below.
    Run(120);
    ASSERT_EQ(t->behaviors.size(), 1u);
    // 50 steps to the first look, 50 more at the centre.
    EXPECT_EQ(t->asked, (std::vector<uint32_t>{entered + 50, entered + 100}));
    EXPECT_EQ(zone->state, ZONE_ARMED);
}

TEST_F(Zones, ItWaitsForItsBitsAndGivesUpOnAnObjectBeyond48Pixels)
{
    StoreBehaviorTemplate(40, 1);
    MapRecord r = ZoneRecord(0);
    r.Set(0x20, 0x2);
    VAutoBehavior* zone = Zone(r);
    auto* t = new Traveller(fixture.objects.get(), 205, 205, 2);
    Run(5);
    EXPECT_EQ(zone->state, ZONE_INACTIVE);
    // An inactive zone keeps its sensor centred on -100. Half of 60 is 30, which gives a corner of
    // -130.
    EXPECT_EQ(zone->sensor->rect.x, -100 - 30);
    MissionState() = 0x2;
    Run(2);
    ASSERT_EQ(zone->state, ZONE_APPROACH);
    // The new place is still inside the zone's rectangle of 170 to 230, so it is the distance of
    // about 53 that ends the approach and not a lost contact. No new entry follows either.
    t->MoveTo(195, 190); // 35 + 40: beyond 48 pixels from the centre
    Run(30);
    EXPECT_EQ(zone->state, ZONE_ARMED);
    EXPECT_EQ(t->linkCount, 0);
    EXPECT_TRUE(t->behaviors.empty());
    // Activation has replaced the record's required bits 0x2.
    EXPECT_EQ(zone->requiredState, 0x0FFFFFFFu);
}

TEST_F(Zones, OfAlternativesOnlyTheDrawnOneStaysAndAZoneRemovedLetsGo)
{
    std::vector<VAutoBehavior*> zones;
    for (int32_t i = 0; i < 4; ++i) {
        MapRecord r = ZoneRecord(0);
        r.Set(0x38, i).Set(0x3C, 4);
        // All four are created before the first step and so are inserted together and share one
        // draw.
        zones.push_back(Zone(r));
    }
    Run(3);
    int alive = 0;
    VAutoBehavior* kept = nullptr;
    for (VAutoBehavior* z : zones)
        if (Alive(z)) {
            ++alive;
            kept = z;
        }
    ASSERT_EQ(alive, 1);
    // The object arrives only after the draw is settled. At about 28 pixels from the centre it
    // keeps the zone in its approach, so the link is held when the zone is removed.
    auto* t = new Traveller(fixture.objects.get(), 210, 210, 2);
    Run(2);
    ASSERT_EQ(kept->state, ZONE_APPROACH);
    EXPECT_EQ(t->linkCount, 1);
    kept->Remove();
    Run(1);
    EXPECT_EQ(t->linkCount, 0);
}

TEST_F(Zones, AUnitAtTheCentreGetsItsSoulsNextBehaviourFromTheAIFactory)
{
    // Undoes the constructor's exchange, so that the stored template goes through the real
    // factory. The destructor sets the same maker again.
    SetZoneBehaviorMaker(previous); // the AI soul's factory
    LoadUnitResources(fixture);
    MapRecord stand = UnitRecord(0, 0);
    // The template's id 40 is the one the zone asks for, and kind 3 in 0xE4 decides which
    // behaviour the factory makes.
    stand.Set(0x18, -1).Set(0xF4, 40).Set(0xE4, 3);
    StoreMapTemplate(MAP_MI24, static_cast<int32_t>(stand.bytes.size()), stand.bytes.data());
    Zone(ZoneRecord(0));
    ObjectPars pars;
    for (size_t i = 0; i < 40; ++i) pars.words[i] = TestUnitPars()[i];
    MapRecord r = UnitRecord(228, 228);
    r.Set(0x1C, 2);
    auto* soul = new BehaviorSoul;
    auto* unit = new TestAirUnit(fixture.objects.get(), r.bytes.data(), &pars, soul);
    Run(6);
    ASSERT_NE(soul->movement, nullptr);
    EXPECT_EQ(soul->movement->Kind(), BK_NONE); // standing still, kind 3 of the template
    EXPECT_EQ(MissionState(), 0x80u);
    EXPECT_TRUE(Alive(unit));
}

TEST_F(Zones, ASoulTheFactoryAttachedIsReleasedWithTheZone)
{
    bool released = false;
    auto* soul = new ScriptedSoul;
    soul->released = &released;
    VAutoBehavior* zone = Zone(ZoneRecord(0));
    // Once attached, the soul belongs to the zone. The test never deletes it and only watches the
    // flag that its release sets.
    soul->Attach(zone);
    // The zone has to be inserted before it is removed.
    Run(1);
    zone->Remove();
    Run(1);
    EXPECT_TRUE(released);
}

} // namespace
} // namespace worldtest
