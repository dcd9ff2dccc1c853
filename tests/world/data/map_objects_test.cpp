// The object factory with recording builders: what each kind makes of its
// record, the template store and its activation (also when a respawn copy
// moves the store), the record view of short records, and the fatal errors
// of broken "%s.MapObjects" data.
#include "world/data/map_objects.h"

#include "engine/vos/vos_system.h"
#include "world/ai/soul.h"
#include "world/core/object_messages.h"
#include "world_data_fixture.h"

#include <memory>

namespace worldtest {
namespace {

struct Built {
    int32_t kind;
    uint32_t flags;
    uint32_t aiFlags;
    int32_t recordId;
    const ObjectPars* entry;
    Soul* soul;
    VOSObject* object;
};

class LoggedSoul : public Soul {
public:
    explicit LoggedSoul(std::vector<std::string>* log) : log_(log) {}
    ~LoggedSoul() override { log_->push_back("soul deleted"); }
    void Attach(VOSObject* target) override
    {
        log_->push_back("soul attached");
        Soul::Attach(target);
    }

private:
    std::vector<std::string>* log_;
};

class BuiltObject : public VOSObject {
public:
    using VOSObject::VOSObject;
    // As a unit does when it leaves: the soul it holds goes with it.
    ~BuiltObject() override { ReleaseSoul(soul); }
    void PreStep() override {}
    void Step() override {}
    void OnInsert() override {}
    void OnRemove() override {}
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code == OM_SET_SOUL) soul = reinterpret_cast<Soul*>(argument);
        return 0;
    }
    Soul* soul = nullptr;
};

// The one factory under test; its builders are plain functions.
struct Recorder {
    std::vector<Built> built;
    std::vector<std::string> log;
    // Run inside a build, after it was recorded.
    std::function<void(MapObjectRec)> during;
    static inline Recorder* current = nullptr;
};

VOSObject* RecordBuild(int32_t kind, VOS_System* system, MapObjectRec record, const ObjectPars* entry, Soul* soul)
{
    auto* object = new BuiltObject(system);
    Recorder::current->built.push_back({kind, static_cast<uint32_t>(record.Get(maprec::kFlags)),
                                        static_cast<uint32_t>(record.Get(maprec::kAIFlags)),
                                        record.Get(maprec::kRecordId), entry, soul, object});
    if (Recorder::current->during) Recorder::current->during(record);
    return object;
}

template <int K>
VOSObject* Builder(VOS_System* system, MapObjectRec record, const ObjectPars* entry, Soul* soul)
{
    return RecordBuild(K, system, record, entry, soul);
}

template <int... K>
void FillBuilders(MapFactoryParts& parts, std::integer_sequence<int, K...>)
{
    ((parts.builders[K] = &Builder<K>), ...);
}

Soul* MakeLoggedSoul(MapObjectRec) { return new LoggedSoul(&Recorder::current->log); }

class MapObjectsTest : public WorldDataTest {
protected:
    MapObjectsTest()
    {
        Recorder::current = &recorder;
        MapFactoryParts parts;
        FillBuilders(parts, std::make_integer_sequence<int, kMapKindCount>{});
        parts.makeAISoul = &MakeLoggedSoul;
        previous_ = InstallMapFactoryParts(parts);
        world->objects = &objects;
        world->players.count = 1;
    }
    ~MapObjectsTest() override
    {
        ClearMapTemplateStore();
        InstallMapFactoryParts(previous_);
        Recorder::current = nullptr;
    }

    intptr_t Build(MapRecord& r, int32_t flags = kNoActivationFlags, PlayerSpot* spots = nullptr,
                   const MissionParams* params = nullptr)
    {
        return BuildMapObjects(r.kind, static_cast<int32_t>(r.bytes.size()),
                               MapObjectRec(r.bytes.data(), r.bytes.size()), spots, params, flags);
    }
    uint32_t StoredFlags(int32_t id)
    {
        MapObjectRec rec = FindMapTemplate(id, nullptr, nullptr);
        return rec ? static_cast<uint32_t>(rec.Get(maprec::kFlags)) : 0xDEADu;
    }

    Recorder recorder;
    VOS_System objects{16};
    MapFactoryParts previous_;
};

TEST_F(MapObjectsTest, KindsWithoutARowAndPlayerSlotsBuildNothing)
{
    for (int32_t kind : {2, 4, 12, 25}) {
        MapRecord r = ObjectRecord(kind);
        r.Set(maprec::kTemplateId, 9).Set(maprec::kSoulKind, 1);
        EXPECT_EQ(Build(r), 0) << kind;
    }
    MapRecord slotted = ObjectRecord(kMapChopterMI24);
    slotted.Set(maprec::kPlayerSlot, 2);
    EXPECT_EQ(Build(slotted), 0);
    EXPECT_TRUE(recorder.built.empty());
    EXPECT_EQ(CurrentTemplateStore().count, 0) << "kinds 2, 4, 12 and 25 are never stored";
    EXPECT_TRUE(recorder.log.empty()) << "no soul was made";
}

TEST_F(MapObjectsTest, StartPlacesFillTheSpotTheLaterOneWinning)
{
    PlayerSpot spots[kMaxPlayers];
    MissionParams params;
    for (int32_t& c : params.shipChoice) c = -1;
    params.shipChoice[3] = 77;
    MapRecord first = StartPlace(1, 10, 20, 64, 5, 31);
    MapRecord later = StartPlace(1, -3, 40, 200, 6, 32);
    later.Set(maprec::kSoulKind, 1).Set(maprec::kMinPlayers, 9);
    MapRecord chosen = StartPlace(3, 1, 2, 0, 8, 0);
    EXPECT_EQ(Build(first, kNoActivationFlags, spots, &params), 1);
    EXPECT_EQ(Build(later, kNoActivationFlags, spots, &params), 1) << "never gated by the player count";
    EXPECT_EQ(Build(chosen, kNoActivationFlags, spots, &params), 1);
    EXPECT_EQ(spots[1].x, -3 * 65536);
    EXPECT_EQ(spots[1].y, 40 << 16);
    EXPECT_EQ(spots[1].heading, 200);
    EXPECT_EQ(spots[1].shipTemplateId, 6) << "no ship chosen: the record's template";
    EXPECT_EQ(spots[1].soulKind, 1);
    EXPECT_EQ(spots[1].objectId, 32);
    EXPECT_EQ(spots[3].shipTemplateId, 77) << "the mission's ship choice";
    EXPECT_TRUE(recorder.built.empty());
}

TEST_F(MapObjectsTest, TemplatesAreStoredUngatedAndNotBuilt)
{
    MapRecord r = ObjectRecord(kMapTrooper);
    r.Set(maprec::kTemplateId, 40).Set(maprec::kMinPlayers, 5).Set(maprec::kSoulKind, 1).Set(maprec::kAIFlags, -1);
    EXPECT_EQ(Build(r), 0);
    EXPECT_TRUE(recorder.built.empty());
    EXPECT_TRUE(recorder.log.empty());
    int32_t kind = 0;
    int32_t size = 0;
    MapObjectRec stored = FindMapTemplate(40, &kind, &size);
    ASSERT_TRUE(stored);
    EXPECT_EQ(kind, kMapTrooper);
    EXPECT_EQ(size, 0x290);
    EXPECT_EQ(stored.Get(maprec::kAIFlags), -1) << "stored as it stands";
    EXPECT_EQ(CurrentTemplateStore().used, 0x298u);
    EXPECT_EQ(CurrentTemplateStore().capacity, 0x298u + 0x2000u);
    kind = size = -5;
    EXPECT_FALSE(FindMapTemplate(41, &kind, &size));
    EXPECT_EQ(kind, -5) << "outs untouched";
    EXPECT_EQ(ActivateMapTemplates(41, 1, kNoActivationFlags), 0);
    EXPECT_TRUE(recorder.built.empty());

    // Built when activated: then the player count applies.
    EXPECT_EQ(ActivateMapTemplates(40, 0, kNoActivationFlags), 0);
    EXPECT_TRUE(recorder.built.empty());
    world->players.count = 6;
    EXPECT_NE(ActivateMapTemplates(40, 0, kNoActivationFlags), 0);
    ASSERT_EQ(recorder.built.size(), 1u);
    EXPECT_EQ(FindMapTemplate(40, nullptr, nullptr).Get(maprec::kTemplateId), 40) << "the id is put back";
}

TEST_F(MapObjectsTest, TheMinimumPlayersGateUnits)
{
    MapRecord one = ObjectRecord(kMapViper);
    one.Set(maprec::kMinPlayers, 1);
    MapRecord none = ObjectRecord(kMapViper);
    MapRecord spot = ObjectRecord(kMapSpot);
    spot.Set(maprec::kMinPlayers, 1);
    EXPECT_EQ(Build(one), 0);
    EXPECT_NE(Build(none), 0);
    Build(spot);
    ASSERT_EQ(recorder.built.size(), 2u) << "the gate is for units only";
    EXPECT_EQ(recorder.built[1].kind, kMapSpot);
}

TEST_F(MapObjectsTest, EveryKindBuildsItsClassWithItsEntryAndSoul)
{
    struct Case {
        int32_t kind;
        int32_t entry; // -1 none
        bool soulToBuilder;
        bool returnsObject;
    };
    const Case cases[] = {{1, 1, true, true},   {3, 3, true, true},    {5, 5, true, true},   {6, 4, true, true},
                          {7, 10, false, true}, {8, 1, true, true},    {9, -1, false, false}, {10, -1, false, false},
                          {11, 6, true, true},  {13, 0, true, true},   {15, -1, false, false}, {16, -1, false, false},
                          {17, 2, true, true},  {19, -1, false, true}, {20, -1, false, true}, {21, -1, false, true},
                          {22, 7, true, true},  {23, 8, true, true},   {24, 9, true, true}};
    world->bonusFlag = 1;
    WorldTablesSpec spec;
    OpenTables(spec);
    LoadGameTables(1, world->playerSpots, nullptr);
    recorder.built.clear();
    for (const Case& c : cases) {
        recorder.log.clear();
        MapRecord r = ObjectRecord(c.kind);
        r.Set(maprec::kSoulKind, 1);
        const intptr_t result = Build(r);
        ASSERT_EQ(recorder.built.size(), 1u) << c.kind;
        const Built b = recorder.built.back();
        recorder.built.clear();
        EXPECT_EQ(b.kind, c.kind);
        EXPECT_EQ(b.entry, c.entry < 0 ? nullptr : &ObjectParsEntry(c.entry)) << c.kind;
        EXPECT_EQ(b.soul != nullptr, c.soulToBuilder) << c.kind;
        EXPECT_EQ(result, c.returnsObject ? reinterpret_cast<intptr_t>(b.object) : 0) << c.kind;
        auto* object = static_cast<BuiltObject*>(b.object);
        if (c.returnsObject) {
            EXPECT_EQ(recorder.log, std::vector<std::string>{"soul attached"}) << c.kind;
            ASSERT_NE(object->soul, nullptr);
            EXPECT_EQ(object->soul->object, object);
        } else {
            EXPECT_EQ(recorder.log, std::vector<std::string>{"soul deleted"}) << c.kind << " takes no soul";
        }
    }
    FreeGameTables();
}

TEST_F(MapObjectsTest, KindsWithoutAClassDeleteTheirSoul)
{
    for (int32_t kind : {14, 18, 26, 1000, -7}) {
        recorder.log.clear();
        MapRecord r = ObjectRecord(kind);
        r.Set(maprec::kSoulKind, 1);
        EXPECT_EQ(Build(r), 0) << kind;
        EXPECT_EQ(recorder.log, std::vector<std::string>{"soul deleted"}) << kind;
    }
    EXPECT_TRUE(recorder.built.empty());
}

TEST_F(MapObjectsTest, BonusesOnlyWithTheBonusFlag)
{
    MapRecord r = ObjectRecord(kMapBonus);
    r.Set(maprec::kSoulKind, 1);
    world->bonusFlag = 0;
    EXPECT_EQ(Build(r), 0);
    EXPECT_TRUE(recorder.built.empty());
    EXPECT_EQ(recorder.log, std::vector<std::string>{"soul deleted"});
    world->bonusFlag = 1;
    EXPECT_EQ(Build(r), 0);
    EXPECT_EQ(recorder.built.size(), 1u);
}

TEST_F(MapObjectsTest, AnEmptySlotBuildsNothingAndDeletesTheSoul)
{
    MapFactoryParts parts;
    parts.makeAISoul = &MakeLoggedSoul;
    InstallMapFactoryParts(parts);
    MapRecord r = ObjectRecord(kMapChopterMI24);
    r.Set(maprec::kSoulKind, 1);
    EXPECT_EQ(Build(r), 0);
    EXPECT_EQ(recorder.log, std::vector<std::string>{"soul deleted"});
}

TEST_F(MapObjectsTest, AIFlagsFollowTheKindAndTheDifficulty)
{
    struct Case {
        int32_t kind;
        int32_t level;
        uint32_t in;
        int32_t altitude;
        uint32_t out;
    };
    const Case cases[] = {
        {1, 0, 0xFFFEFFFF, 0, 0x000EFFE3 | 0x1C},
        {1, 1, 0, 0, 0x18},
        {1, 2, 0x00F0001C, 0, 0},
        {1, 3, 0x00000003, 0, 0x3},
        {3, 2, 0, 0, 0x100},
        {6, 0, 0, 0, 0x11C},
        {23, 2, 0, 1, 0x500},
        {23, 2, 0, 0, 0xD00},
        {24, 1, 0, 5, 0xD18},
        {24, 2, 0x10000 | 0xF0000000u, 1, 0xF0010500u},
        {17, 0, 0x10000 | 0x4, 0, 0x10004},
        {9, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        world->difficultyLevel = c.level;
        MapRecord r = ObjectRecord(c.kind);
        r.Set(maprec::kAIFlags, static_cast<int32_t>(c.in)).Set(maprec::kAltitude, c.altitude);
        Build(r);
        ASSERT_FALSE(recorder.built.empty());
        EXPECT_EQ(recorder.built.back().aiFlags, c.out) << "kind " << c.kind << " level " << c.level;
        EXPECT_EQ(static_cast<uint32_t>(r.Get(maprec::kAIFlags)), c.out) << "written into the record";
    }
}

TEST_F(MapObjectsTest, AUnitThatComesBackLeavesOneRespawnCopy)
{
    MapRecord r = ObjectRecord(kMapGunKid);
    r.Set(maprec::kRespawnDelay, 1).Set(maprec::kObjectId, 12).Set(maprec::kFlags, 0x40);
    EXPECT_NE(Build(r), 0);
    EXPECT_EQ(CurrentTemplateStore().count, 1);
    int32_t kind = 0;
    MapObjectRec copy = FindMapTemplate(12 + 0x100000, &kind, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_EQ(kind, kMapGunKid);
    EXPECT_EQ(static_cast<uint32_t>(copy.Get(maprec::kFlags)), 0x10040u);
    EXPECT_EQ(copy.Get(maprec::kAIFlags), 0) << "the copy is taken before the AI flags change";
    EXPECT_EQ(r.Get(maprec::kTemplateId), 0) << "the built record's id goes back to 0";
    EXPECT_EQ(recorder.built[0].flags, 0x10040u);

    // Building the copy makes no further copy: bit 16 is set.
    EXPECT_NE(ActivateMapTemplates(12 + 0x100000, 0, kNoActivationFlags), 0);
    EXPECT_EQ(CurrentTemplateStore().count, 1);
    EXPECT_EQ(recorder.built.size(), 2u);
    EXPECT_EQ(recorder.built[1].recordId, 0);
}

TEST_F(MapObjectsTest, AnActivationWithoutSoulKeepsItsFlagsInTheStore)
{
    MapRecord r = ObjectRecord(kMapVorn);
    r.Set(maprec::kTemplateId, 3).Set(maprec::kSoulKind, 1).Set(maprec::kFlags, 0x20);
    Build(r);
    EXPECT_NE(ActivateMapTemplates(3, 0, 0x40000003), 0);
    ASSERT_EQ(recorder.built.size(), 1u);
    EXPECT_EQ(recorder.built[0].soul, nullptr);
    EXPECT_TRUE(recorder.log.empty()) << "no soul made";
    EXPECT_EQ(recorder.built[0].flags, 0x40000023u);
    EXPECT_EQ(StoredFlags(3), 0x40000023u);
}

TEST_F(MapObjectsTest, ARespawnCopyThatMovesTheStoreLeavesEveryChangeInTheStoredEntry)
{
    // One entry of 9000 bytes: the copy does not fit in the 8192 spare bytes.
    MapRecord r = ObjectRecord(kMapEBoat, 5, 6, 9000);
    r.Set(maprec::kTemplateId, 50).Set(maprec::kRespawnDelay, 3).Set(maprec::kObjectId, 4);
    r.Set(maprec::kAIFlags, 0x7FFEFFFF).Set(maprec::kSoulKind, 1).Set(8996, 0x5A5A5A5A);
    Build(r);
    const uint8_t* before = CurrentTemplateStore().buffer;
    world->difficultyLevel = 1;
    EXPECT_NE(ActivateMapTemplates(50, 1, 0x40000003), 0);
    EXPECT_NE(CurrentTemplateStore().buffer, before) << "the store moved during the build";
    EXPECT_EQ(CurrentTemplateStore().count, 2);
    MapObjectRec stored = FindMapTemplate(50, nullptr, nullptr);
    ASSERT_TRUE(stored);
    EXPECT_EQ(static_cast<uint32_t>(stored.Get(maprec::kFlags)), 0x40010003u);
    EXPECT_EQ(static_cast<uint32_t>(stored.Get(maprec::kAIFlags)), 0x000EFFE3u | 0x18u);
    EXPECT_EQ(stored.Get(maprec::kTemplateId), 50);
    int32_t size = 0;
    MapObjectRec copy = FindMapTemplate(4 + 0x100000, nullptr, &size);
    ASSERT_TRUE(copy);
    EXPECT_EQ(size, 9000);
    EXPECT_EQ(copy.Get(8996), 0x5A5A5A5A);
    EXPECT_EQ(static_cast<uint32_t>(copy.Get(maprec::kFlags)), 0x10000u);

    EXPECT_NE(ActivateMapTemplates(50, 1, 0x40000003), 0);
    EXPECT_EQ(CurrentTemplateStore().count, 2) << "a second activation adds no copy";
    EXPECT_EQ(recorder.built.size(), 2u);
}

TEST_F(MapObjectsTest, TheWalkVisitsEntriesAppendedDuringIt)
{
    MapRecord r = ObjectRecord(kMapMine);
    r.Set(maprec::kTemplateId, 8).Set(maprec::kRecordId, 1);
    Build(r);
    int appended = 0;
    recorder.during = [&](MapObjectRec) {
        if (appended++) return;
        MapRecord more = ObjectRecord(kMapMine);
        more.Set(maprec::kTemplateId, 8).Set(maprec::kRecordId, 2);
        StoreMapTemplate(more.kind, static_cast<int32_t>(more.bytes.size()),
                         MapObjectRec(more.bytes.data(), more.bytes.size()));
    };
    const intptr_t last = ActivateMapTemplates(8, 1, kNoActivationFlags);
    ASSERT_EQ(recorder.built.size(), 2u);
    EXPECT_EQ(recorder.built[0].recordId, 1);
    EXPECT_EQ(recorder.built[1].recordId, 2);
    EXPECT_EQ(last, reinterpret_cast<intptr_t>(recorder.built[1].object)) << "what the last build returned";
    recorder.built.clear();
    ActivateMapTemplates(8, 0, kNoActivationFlags);
    ASSERT_EQ(recorder.built.size(), 1u) << "without all, the first match only";
    EXPECT_EQ(recorder.built[0].recordId, 1);
}

TEST_F(MapObjectsTest, AShortTemplateShowsTheStoresFollowingBytesThenZeros)
{
    MapRecord a = ObjectRecord(kMapSpot);
    a.bytes.resize(0x20);
    MapRecord b(kMapSpot, 0x300);
    b.Set(0xF4 - 0x20 - 8, 0x1234);
    StoreMapTemplate(a.kind, 0x20, MapObjectRec(a.bytes.data(), a.bytes.size()));
    StoreMapTemplate(b.kind, 0x300, MapObjectRec(b.bytes.data(), b.bytes.size()));
    MapObjectRec first(&CurrentTemplateStore(), 8);
    EXPECT_EQ(first.Get(maprec::kTemplateId), 0x1234) << "the next entry's bytes";
    EXPECT_EQ(first.Available(), 0x20u + 8u + 0x300u);
    MapObjectRec second(&CurrentTemplateStore(), 0x28 + 8);
    EXPECT_EQ(second.Get(0x2FC), 0);
    second.Set(0x2FE, -1);
    EXPECT_EQ(second.Get(0x2FC), static_cast<int32_t>(0xFFFF0000u)) << "writes past the bytes used are dropped";
    EXPECT_EQ(second.Get(0x300), 0);
}

TEST_F(MapObjectsTest, LoadedRecordsGoThroughOneBufferAndStartPlacesAreCounted)
{
    WorldTablesSpec spec;
    MapRecord full = ObjectRecord(kMapTrooper);
    full.Set(maprec::kRecordId, 66);
    MapRecord shortOne(kMapTrooper, 8);
    MapRecord kept = ObjectRecord(kMapTrooper);
    kept.Set(maprec::kTemplateId, 5);
    spec.mapObjects = {StartPlace(0, 1, 1), full, shortOne, StartPlace(1, 2, 2), ObjectRecord(kMapSpot), kept};
    OpenTables(spec);
    StoreMapTemplate(kMapMine, 4, MapObjectRec(kept.bytes.data(), 4));
    EXPECT_EQ(LoadGameTables(1, world->playerSpots, nullptr), 2);
    ASSERT_EQ(recorder.built.size(), 3u);
    EXPECT_EQ(recorder.built[1].recordId, 66) << "past its size the short record shows the earlier one's bytes";
    EXPECT_EQ(world->playerSpots[1].x, 2 << 16);
    EXPECT_EQ(CurrentTemplateStore().count, 1) << "emptied when the records are opened";
    EXPECT_TRUE(FindMapTemplate(5, nullptr, nullptr));
    FreeGameTables();
    EXPECT_EQ(CurrentTemplateStore().buffer, nullptr);
    EXPECT_EQ(CurrentTemplateStore().count, 0);
}

struct BrokenRecords {
    std::string name;
    std::vector<MapRecord> records;
    std::vector<uint8_t> tail; // appended to the written file
    int32_t claimExtra;        // added to the record count
    std::string message;
};

class BrokenMapObjects : public MapObjectsTest, public ::testing::WithParamInterface<BrokenRecords> {};

TEST_P(BrokenMapObjects, AreFatalNamingTheMap)
{
    const BrokenRecords& c = GetParam();
    std::vector<uint8_t> file = WriteMapObjects(c.records);
    file.insert(file.end(), c.tail.begin(), c.tail.end());
    file[0] = static_cast<uint8_t>(file[0] + c.claimExtra);
    // The first archive holding a name serves it.
    vorn::test::ArchiveWriter broken;
    broken.Add("TESTMAP.MapObjects", file);
    Open(broken);
    OpenTables();
    EXPECT_FATAL(LoadGameTables(1, world->playerSpots, nullptr), c.message, "vornmisc");
}

INSTANTIATE_TEST_SUITE_P(
    Records, BrokenMapObjects,
    ::testing::Values(
        BrokenRecords{"SlotTen", {StartPlace(10, 0, 0)}, {}, 0, "Wrong player slot 10 in TESTMAP.MapObjects!"},
        BrokenRecords{"SlotMinusOne", {StartPlace(-1, 0, 0)}, {}, 0, "Wrong player slot -1 in TESTMAP.MapObjects!"},
        BrokenRecords{"RecordPastTheEnd",
                      {StartPlace(0, 0, 0)},
                      {3, 0, 0, 0, 16, 0, 0, 0, 1, 2},
                      1,
                      "Broken resource TESTMAP.MapObjects!"},
        BrokenRecords{"HeaderPastTheEnd", {StartPlace(0, 0, 0)}, {}, 1, "Broken resource TESTMAP.MapObjects!"},
        BrokenRecords{"TooBig", {MapRecord(1, 16385)}, {}, 0, "Too big object!"}),
    [](const ::testing::TestParamInfo<BrokenRecords>& info) { return info.param.name; });

} // namespace
} // namespace worldtest
