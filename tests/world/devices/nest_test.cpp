// Spawners: the order and delays of their builds, starting over, random
// order without repeats, the tables that do not fit their record, and the
// nest a respawning unit leaves behind.
#include "world/objects/devices/vnest.h"

#include "support/fatal_expect.h"
#include "support/fixture_world.h"
#include "support/test_units.h"
#include "world/data/map_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace worldtest {
namespace {

// Checks what a nest builds and in which frame, by putting a test builder in the place of a map
// object kind. Templates are stored under an id, a nest record lists pairs of delay and template
// id, and each build the nest starts ends in the test builder, which logs the record id with the
// current frame. Most tests compare that log with frames counted from the nest's first active
// step. The log and the builder table outlive a single test, so the fixture clears the one and
// restores the other.
struct Build {
    int32_t recordId;
    uint32_t frame;
    bool operator==(const Build&) const = default;
};
// File-wide because builders are plain functions with no way to reach the fixture.
std::vector<Build> builds;
ObjectPars unitPars;

VOSObject* RecordingBuilder(VOS_System*, uint8_t* record, const ObjectPars*, Soul*)
{
    builds.push_back({RecordWord(record, MR_RECORD_ID), FrameCounter()});
    // Nothing enters the world, so the log is the only trace of a build. The nest carries on with
    // its next entry all the same.
    return nullptr;
}

VOSObject* UnitBuilder(VOS_System* system, uint8_t* record, const ObjectPars*, Soul*)
{
    builds.push_back({RecordWord(record, MR_RECORD_ID), FrameCounter()});
    return new TestWaterUnit(system, record, &unitPars, new ScriptedSoul);
}

MapRecord NestRecord(uint32_t flags, const std::vector<std::pair<int32_t, int32_t>>& table, uint32_t required = 0)
{
    MapRecord r(MAP_SPAWNER);
    r.Set(0x18, -1).Set(0x28, static_cast<int32_t>(required)).Set(0x2C, static_cast<int32_t>(flags));
    r.Set(0x30, static_cast<int32_t>(table.size()));
    // Entries are 8 bytes each from 0x100 on, delay first and then template id, so the third one
    // lies at 0x110 and 0x114.
    for (size_t i = 0; i < table.size(); ++i) r.Set(0x100 + 8 * i, table[i].first).Set(0x104 + 8 * i, table[i].second);
    return r;
}

class Nests : public ::testing::Test {
protected:
    // Setting a builder returns the one it replaces, which is kept here for the destructor to put
    // back.
    Nests() : previous(SetMapObjectBuilder(MAP_MI24, RecordingBuilder))
    {
        builds.clear();
        LoadUnitResources(fixture);
        for (size_t i = 0; i < 40; ++i) unitPars.words[i] = TestUnitPars()[i];
    }
    ~Nests() override { SetMapObjectBuilder(MAP_MI24, previous); }

    // A template of kind 1 under `templateId` whose record id is `recordId`.
    void Template(int32_t templateId, int32_t recordId)
    {
        MapRecord r = UnitRecord(100, 100);
        r.Set(0x18, -1).Set(0xF4, templateId).Set(0x1C, recordId).Set(0x28, -1);
        StoreMapTemplate(MAP_MI24, static_cast<int32_t>(r.bytes.size()), r.bytes.data());
    }
    VNest* Nest(MapRecord r) { return static_cast<VNest*>(BuildNest(fixture.objects.get(), r.bytes.data(), nullptr, nullptr)); }
    bool Alive(VOSObject* o)
    {
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (p == o) return true;
        return false;
    }
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) fixture.Step();
    }

    FixtureWorld fixture;
    MapObjectBuilder previous;
};

TEST_F(Nests, BuildsItsEntriesInOrderEachAfterItsDelayAndLeaves)
{
    Template(7, 1);
    Template(8, 2);
    Template(9, 3);
    VNest* nest = Nest(NestRecord(0, {{5, 7}, {0, 8}, {3, 9}}));
    fixture.Step(); // inserted: its first pre-step comes with the next step
    const uint32_t start = FrameCounter() + 1;
    Run(20);
    // A later entry's countdown starts in the build's step: a delay of 0
    // still waits for the next step.
    EXPECT_EQ(builds, (std::vector<Build>{{1, start + 5}, {2, start + 6}, {3, start + 9}}));
    EXPECT_FALSE(Alive(nest));
}

TEST_F(Nests, WaitsForItsRequiredBitsAndWithRepeatStartsOverAtOnce)
{
    Template(7, 1);
    Template(8, 2);
    VNest* nest = Nest(NestRecord(NEST_REPEAT, {{2, 7}, {4, 8}}, 0x6));
    Run(10);
    EXPECT_TRUE(builds.empty());
    // Only one of the two bits in 0x6 is set, and the nest needs both. Further bits, as in 0xE
    // below, do no harm.
    MissionState() = 0x4;
    Run(10);
    EXPECT_TRUE(builds.empty());
    MissionState() = 0xE;
    const uint32_t start = FrameCounter() + 1;
    Run(13);
    // The 20 steps of waiting did not count towards the first delay, which runs only from `start`.
    // The second round follows without a pause: 6 + 2 = 8, then 8 + 4 = 12, the last of the 13
    // steps.
    EXPECT_EQ(builds, (std::vector<Build>{{1, start + 2}, {2, start + 6}, {1, start + 8}, {2, start + 12}}));
    EXPECT_TRUE(Alive(nest));
}

TEST_F(Nests, BuildsEveryTemplateOfAnIdWithFlagBit2AndTheFirstOtherwise)
{
    Template(7, 1);
    Template(7, 2);
    Nest(NestRecord(0, {{0, 7}}));
    Nest(NestRecord(NEST_ALL_OF_ID, {{0, 7}}));
    Run(3);
    // The first nest builds one record and the second both, in the order they were stored.
    ASSERT_EQ(builds.size(), 3u);
    EXPECT_EQ(builds[0].recordId, 1);
    EXPECT_EQ(builds[1].recordId, 1);
    EXPECT_EQ(builds[2].recordId, 2);
}

TEST_F(Nests, InRandomOrderNoEntryComesTwiceBeforeAllHaveBeen)
{
    std::vector<std::pair<int32_t, int32_t>> table;
    for (int32_t i = 0; i < 7; ++i) {
        // The record id is the entry's index, so it can serve as the index into `seen`.
        Template(100 + i, i);
        table.push_back({i % 3, 100 + i});
    }
    Nest(NestRecord(NEST_RANDOM | NEST_REPEAT, table));
    Run(200);
    // Three full rounds of seven are read below, up to index 20.
    ASSERT_GE(builds.size(), 21u);
    for (size_t round = 0; round < 3; ++round) {
        std::vector<int> seen(7, 0);
        for (size_t k = 0; k < 7; ++k) ++seen[static_cast<size_t>(builds[7 * round + k].recordId)];
        EXPECT_EQ(seen, std::vector<int>(7, 1)) << "round " << round;
    }
}

TEST_F(Nests, ATableThatDoesNotFitItsRecordStopsTheGame)
{
    MapRecord big = NestRecord(0, {});
    // Each entry takes 8 bytes after the first 0x100, so 2016 of them end at 256 + 16128 = 16384.
    // One more would run past the record.
    big.Set(0x30, 2017);
    EXPECT_FATAL(Nest(big), "Broken resource TESTMAP.MapObjects!", "vornmisc");
    big.Set(0x30, -1);
    EXPECT_FATAL(Nest(big), "Broken resource TESTMAP.MapObjects!", "vornmisc");
    // 2016 entries fill the record to its end.
    MapRecord full(MAP_SPAWNER, 16384);
    // 16380 is the template id of the last entry: 0x104 + 8 * 2015.
    full.Set(0x18, -1).Set(0x30, 2016).Set(16380, 7);
    VNest* last = Nest(full);
    EXPECT_EQ(last->entries.back().templateId, 7);
    last->Remove();
    fixture.Step();
    // No entries: fatal once the nest would pick its first one.
    VNest* empty = Nest(NestRecord(0, {}, 0x1));
    Run(3);
    MissionState() = 1;
    EXPECT_FATAL(fixture.Step(), "Broken resource TESTMAP.MapObjects!", "vornmisc");
    empty->Remove();
}

TEST_F(Nests, ARespawningUnitIsBuiltAgainOncePerDeath2000StepsAfterItsNestStarts)
{
    // The builder returned here is the recording one and can be dropped, since `previous` still
    // holds the one to restore.
    SetMapObjectBuilder(MAP_MI24, UnitBuilder);
    MapRecord r = UnitRecord(100, 100);
    r.Set(0x18, -1).Set(0x28, -1).Set(0x94, 1).Set(0xCC, 5).Set(0x1C, 77);
    auto* unit = reinterpret_cast<TestWaterUnit*>(
        BuildMapObjects(MAP_MI24, static_cast<int32_t>(r.bytes.size()), r.bytes.data(), nullptr, nullptr, -1));
    ASSERT_NE(unit, nullptr);
    fixture.Step();
    for (int death = 0; death < 2; ++death) {
        // Drops the unit's first build, or that of the round before, so that only the respawn is
        // counted.
        builds.clear();
        unit->think.health = 0;
        fixture.Step(); // dies: the nest is born
        fixture.Step(); // the nest is inserted
        const uint32_t start = FrameCounter() + 1;
        Run(2100);
        ASSERT_EQ(builds.size(), 1u) << death;
        EXPECT_EQ(builds[0], (Build{77, start + 2000}));
        unit = nullptr;
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (auto* u = dynamic_cast<TestWaterUnit*>(p)) unit = u;
        ASSERT_NE(unit, nullptr);
        // The rebuilt unit keeps the raw value 1, which becomes 2000 only in the nest it leaves.
        // Without it the second death would have no respawn.
        EXPECT_EQ(unit->respawnDelay, 1);
    }
    int nests = 0;
    for (VOSObject* p = fixture.objects->First(); p; p = p->next) nests += dynamic_cast<VNest*>(p) != nullptr;
    EXPECT_EQ(nests, 0);
}

} // namespace
} // namespace worldtest
