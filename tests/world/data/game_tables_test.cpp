// The parameter tables: entries read field by field with the radii
// squared, the weapons' sounds preloaded only with digital sound, the map's
// shared data by type, the map objects handed to the factory, the free
// order, and every broken resource a fatal error naming it.
#include "world/data/game_tables.h"

#include "engine/vss/view_services.h"
#include "world/data/speech.h"
#include "world_data_fixture.h"

#include <functional>

namespace worldtest {
namespace {

// Fills each word with 1000 plus its index, so an untouched word shows where it came from: offset
// 0x54 is word 21 and holds 1021. The five radii at byte offsets 0x58 to 0x68 are words 22 to 26.
ObjectParsWords Radii(int32_t v58, int32_t v5c, int32_t v60, int32_t v64, int32_t v68)
{
    ObjectParsWords w{};
    for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<int32_t>(1000 + i);
    w[0x58 / 4] = v58;
    w[0x5C / 4] = v5c;
    w[0x60 / 4] = v60;
    w[0x64 / 4] = v64;
    w[0x68 / 4] = v68;
    return w;
}

using GameTablesTest = WorldDataTest;

// The radius at 0x58 is stored as twice its square, so 3 gives 18, and the four after it as plain
// squares, so -4 gives 16. The words on both sides, 0x54 and 0x6C, must come through unchanged.
// Rocket entries follow the same rule: 10 gives 200.
TEST_F(GameTablesTest, RadiiBecomeSquaresWrappingIn32Bits)
{
    WorldTablesSpec spec;
    spec.objectsPars = {Radii(3, -4, 0x10000, 5, 6), Radii(0x8000, 0x10001, 7, 0, -1)};
    spec.rocketsPars = {Radii(10, 2, 3, 4, 5)};
    OpenTables(spec);
    EXPECT_EQ(LoadGameTables(1, world->playerSpots, nullptr), 1) << "the one start place";
    // Start places are given in whole units and kept in 16.16 fixed point.
    EXPECT_EQ(world->playerSpots[0].x, 100 << 16);
    const ObjectPars& a = ObjectParsEntry(0);
    EXPECT_EQ(a.At(0x58), 18);
    EXPECT_EQ(a.At(0x5C), 16);
    EXPECT_EQ(a.At(0x60), 0) << "0x10000 squared wraps to 0";
    EXPECT_EQ(a.At(0x64), 25);
    EXPECT_EQ(a.At(0x68), 36);
    EXPECT_EQ(a.At(0x54), 1000 + 0x54 / 4);
    EXPECT_EQ(a.At(0x6C), 1000 + 0x6C / 4);
    const ObjectPars& b = ObjectParsEntry(1);
    EXPECT_EQ(b.At(0x58), INT32_MIN) << "2 x 0x8000 x 0x8000 wraps";
    // 0x10001 squared is 2^32 + 0x20000 + 1, and the low 32 bits keep 0x20001.
    EXPECT_EQ(b.At(0x5C), 0x20001);
    EXPECT_EQ(b.At(0x68), 1);
    EXPECT_EQ(RocketParsEntry(0).At(0x58), 200);
    EXPECT_EQ(world->eventCounters[0], 0u);
}

TEST_F(GameTablesTest, WeaponEntriesAreReadFieldByField)
{
    WorldTablesSpec spec;
    WeaponParsWords gun{};
    // Word i holds 3i + 1, so each expected value names its word: delay 10 is word 3, damageClass
    // 43 is word 14, kind 52 is word 17. A field read from the wrong place would show a
    // neighbour's number.
    for (size_t i = 0; i < gun.size(); ++i) gun[i] = static_cast<int32_t>(i * 3 + 1);
    spec.guns = {WeaponParsWords{}, gun};
    // Each weapon owns six sound records in a row, so two guns need 12. Records 6 and 11 are the
    // first and last of gun 1.
    spec.gunFx.resize(12);
    spec.gunFx[6] = {"GUN.Fire", 7, 9};
    // At 31 characters the name just fits its field of 32 with the closing zero.
    spec.gunFx[11] = {std::string(31, 'x'), 1, 2};
    OpenTables(spec);
    LoadGameTables(1, world->playerSpots, nullptr);
    const WeaponPars& w = GunEntry(1);
    EXPECT_EQ(w.speed, 1);
    EXPECT_EQ(w.delay, 10);
    EXPECT_EQ(w.blastWidth, 28);
    EXPECT_EQ(w.damageClass, 43);
    EXPECT_EQ(w.weaponFlags, 49);
    EXPECT_EQ(w.kind, 52);
    const WeaponSoundRec* s = GunSounds(1);
    EXPECT_STREQ(s[0].name, "GUN.Fire");
    EXPECT_EQ(s[0].a, 7u);
    EXPECT_EQ(s[0].b, 9u);
    EXPECT_EQ(std::string(s[5].name), std::string(31, 'x'));
    EXPECT_STREQ(GunSounds(0)[0].name, "");
}

TEST_F(GameTablesTest, AnIndexOutsideATableIsFatalNamingIt)
{
    OpenTables();
    LoadGameTables(1, world->playerSpots, nullptr);
    // The default tables hold 11 object entries, so 11 is the first index past the end.
    EXPECT_FATAL(ObjectParsEntry(11), "Entry 11 outside GAME.ObjectsPars!", "vornmisc");
    EXPECT_FATAL(OWPParsEntry(-1), "Entry -1 outside GAME.ObjectsOWPPars!", "vornmisc");
    // The index counts weapons, not sound records.
    EXPECT_FATAL(RocketWeaponSounds(1), "Entry 1 outside GAME.WRocketsPars.FX!", "vornmisc");
    EXPECT_FATAL(ObjectBurstEntry(3), "Entry 3 outside GAME.WObjectsBursts!", "vornmisc");
}

class Preloads : public GameTablesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Preloads, SoundsAreCachedOnlyWithDigitalSound)
{
    const bool digital = GetParam();
    // Must come before the tables are loaded, because the load decides by the sound system's state
    // whether to preload samples.
    MakeGameSound(digital);
    ASSERT_EQ(GetGameSoundSystem()->GetDigitalState() != -1, digital);
    RecordingManager rtimep;
    // Type 34 is answered by this recorder, so MAP.Picture needs no entry in the archive below.
    RegisterSharedManager(34, &rtimep);
    WorldTablesSpec spec;
    spec.rocketFx[0] = {"RKT.Fire"};
    spec.gunFx[3] = {"GUN.Boom"};
    // One entry for each way of handling: a plain type 4, a run-time picture 34, a sample 35 and a
    // plain type 5. The sample is cached under type 5, where it shares the cache with MAP.Locked,
    // yet it alone depends on digital sound.
    spec.sharedData = {{4, "MAP.File", 0}, {34, "MAP.Picture", 0}, {35, "MAP.Sample", 0}, {5, "MAP.Locked", 0}};
    vorn::test::ArchiveWriter extra;
    for (const char* n : {"RKT.Fire", "GUN.Boom", "MAP.File", "MAP.Sample", "MAP.Locked"})
        extra.Add(n, std::vector<uint8_t>(64, 0x80));
    OpenTables(spec, extra);
    LoadGameTables(1, world->playerSpots, nullptr);
    EXPECT_EQ(Cached(5, "RKT.Fire"), digital);
    EXPECT_EQ(Cached(5, "GUN.Boom"), digital);
    EXPECT_EQ(Cached(5, "MAP.Sample"), digital) << "type 35 is a sample, skipped without digital sound";
    EXPECT_TRUE(Cached(4, "MAP.File"));
    EXPECT_TRUE(Cached(5, "MAP.Locked"));
    ASSERT_EQ(rtimep.loads.size(), 1u);
    EXPECT_EQ(rtimep.loads[0].name, "MAP.Picture");
    // The tables give up their resources first, then the cache is emptied, and the manager is
    // withdrawn last, while the recorder on this stack still exists.
    FreeGameTables();
    PurgeSharedCache(-1);
    UnregisterSharedManager(34);
}

INSTANTIATE_TEST_SUITE_P(Sound, Preloads, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Digital" : "Silent"; });

// The pilot's resolution, as the game flow reports it.
class Resolution : public ViewServices {
public:
    // The resolution is the one answer this fake varies; the screen geometry is left empty.
    explicit Resolution(int32_t r) : r_(r) {}
    int32_t PilotResolution() override { return r_; }
    ScreenGeometry GetScreenGeometry() override { return {}; }

private:
    int32_t r_;
};

TEST_F(GameTablesTest, RunTimePicturesTakeThePilotsResolutionAsArgument)
{
    RecordingManager rtimep;
    RegisterSharedManager(34, &rtimep);
    WorldTablesSpec spec;
    // The 77 must not reach the manager: type 34 gets its argument from the resolution, while type
    // 40 keeps its own 5.
    spec.sharedData = {{34, "MAP.A", 77}, {40, "MAP.B", 5}};
    RecordingManager high;
    RegisterSharedManager(40, &high);
    OpenTables(spec);
    for (int32_t resolution : {1, 0, 2}) {
        Resolution view(resolution);
        // The view lives for one round of the loop, so the previous services are put back before
        // it goes out of scope.
        ViewServices* previous = InstallViewServices(&view);
        LoadGameTables(1, world->playerSpots, nullptr);
        FreeGameTables();
        // Without emptying the cache a later round could find the picture already loaded, and the
        // three loads expected below would not come about.
        PurgeSharedCache(-1);
        InstallViewServices(previous);
    }
    ASSERT_EQ(rtimep.loads.size(), 3u);
    EXPECT_EQ(rtimep.loads[0].argument, 1u);
    EXPECT_EQ(rtimep.loads[1].argument, 0u);
    // Resolution 2 gives 0 like resolution 0; of the three values tried, 1 alone gives 1.
    EXPECT_EQ(rtimep.loads[2].argument, 0u);
    ASSERT_EQ(high.loads.size(), 3u);
    EXPECT_EQ(high.loads[0].argument, 5u) << "types above 35 as they stand";
    UnregisterSharedManager(34);
    UnregisterSharedManager(40);
}

// The factory and the armour table as they are called.
struct PartsLog {
    // The callbacks capture nothing, so they reach the test's vector through this static pointer.
    // It has to be set before the tables are loaded, since Add uses it unchecked.
    static inline std::vector<std::string>* log = nullptr;
    static void Add(const std::string& s) { log->push_back(s); }
};

TEST_F(GameTablesTest, RecordsReachTheFactoryAndTheFreeOrderHolds)
{
    std::vector<std::string> log;
    PartsLog::log = &log;
    GameTableParts parts;
    parts.loadArmorTable = [] { PartsLog::Add("armor"); };
    parts.buildMapObjects = [](int32_t kind, int32_t size, uint8_t* record, PlayerSpot*, const MissionParams*,
                               int32_t argument) -> intptr_t {
        // Each line holds kind, size, byte 8, the argument and one far byte. The last is byte
        // 16383 for smaller records, which can be read because the buffer is full size whatever
        // the record's length.
        PartsLog::Add("build " + std::to_string(kind) + " " + std::to_string(size) + " " +
                      std::to_string(record[8]) + " " + std::to_string(argument) + " " +
                      std::to_string(record[size < 16384 ? 16383 : 0]));
        // The load returns the sum of these answers, so the two start places of kind 0 make 2.
        return kind == 0 ? 1 : 0;
    };
    parts.freeArmorTable = [] {
        // Records what still exists when the armour table is freed: the gun sounds are already
        // gone, while the speech and the object entries are still there.
        PartsLog::Add("free armor, guns " + std::to_string(CurrentGameTables().gunFx.size()) + ", speech \"" +
                      GetSpeechEntry(1) + "\", objects " + std::to_string(CurrentGameTables().objectsPars.size()));
    };
    const GameTableParts previous = InstallGameTableParts(parts);
    WorldTablesSpec spec;
    // Only 4 bytes long, so byte 8 still shows the 5 of the start place before it: the records
    // share one buffer that is not cleared in between. The empty record of kind 3 shows the 7 in
    // the same way.
    MapRecord unit(1, 4);
    // The largest size accepted; one byte more is the fatal case MapRecordTooBig.
    MapRecord big(1, 16384);
    spec.mapObjects = {StartPlace(0, 5, 6), unit, StartPlace(1, 7, 8), MapRecord(3, 0), big};
    OpenTables(spec);
    // A count left from an earlier mission, which the load has to set back to 0.
    world->eventCounters[3] = 9;
    EXPECT_EQ(LoadGameTables(1, world->playerSpots, nullptr), 2);
    EXPECT_EQ(world->eventCounters[3], 0u);
    FreeGameTables();
    InstallGameTableParts(previous);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "armor", "build 0 656 5 -1 0", "build 1 4 5 -1 0", "build 0 656 7 -1 0",
                       "build 3 0 7 -1 0", "build 1 16384 0 -1 0",
                       "free armor, guns 0, speech \"Line one\", objects 11"}));
    EXPECT_TRUE(CurrentGameTables().objectsPars.empty());
    EXPECT_STREQ(GetSpeechEntry(1), "");
}

TEST_F(GameTablesTest, TheSpeechTableTakesTheLanguageSuffix)
{
    // Text 69 supplies the suffix, so the table is looked up as GAME.Speech.ENG. The spec must
    // write it under the same suffix.
    services.own().texts[69] = "ENG";
    WorldTablesSpec spec;
    spec.languageSuffix = "ENG";
    spec.speech = {{3, "Hello"}};
    OpenTables(spec);
    LoadGameTables(1, world->playerSpots, nullptr);
    EXPECT_STREQ(GetSpeechEntry(3), "Hello");
    // The mission number passed to the load is the one the map name is asked for, and it is asked
    // for once.
    EXPECT_EQ(services.own().mapNameRequests, std::vector<int32_t>{1});
}

// A case either spoils the spec, for faults the table writers can express, or adds raw bytes under
// a resource's name to the archive that is searched first.
struct BrokenCase {
    std::string name;
    std::function<void(WorldTablesSpec&, vorn::test::ArchiveWriter&)> breakIt;
    std::string message;
};

class BrokenTables : public GameTablesTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenTables, AreFatalNamingTheResource)
{
    WorldTablesSpec spec;
    vorn::test::ArchiveWriter first;
    GetParam().breakIt(spec, first);
    // Cases that change the spec alone add nothing to this archive, so one unrelated entry keeps
    // it from being empty.
    first.Add("GAME.Unused", {0});
    Open(first);
    OpenTables(spec);
    EXPECT_FATAL(LoadGameTables(1, world->playerSpots, nullptr), GetParam().message, "vornmisc");
}

// Writes each word as four bytes, lowest first: 1 becomes 01 00 00 00.
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

// A broken entry goes into an archive opened before the tables', so it wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTables,
    ::testing::Values(
        BrokenCase{"CountBeyondTheEntries",
                   [](WorldTablesSpec&, vorn::test::ArchiveWriter& a) {
                       auto bytes = WriteObjectPars({ObjectParsWords{}});
                       // The table holds one entry, but the low byte of its count now says 2, so
                       // the second entry would lie past the end.
                       bytes[0] = 2;
                       a.Add("GAME.ObjectsPars", bytes);
                   },
                   "Broken resource GAME.ObjectsPars!"},
        BrokenCase{"HugeCount",
                   [](WorldTablesSpec&, vorn::test::ArchiveWriter& a) {
                       // The count stands alone with no entries behind it. Multiplied by an entry
                       // size in 32 bits it would wrap, so a length check has to hold for such
                       // values too.
                       a.Add("GAME.WGunsPars", Bytes({0xFFFFFFFFu}));
                   },
                   "Broken resource GAME.WGunsPars!"},
        BrokenCase{"EmptyTable", [](WorldTablesSpec&, vorn::test::ArchiveWriter& a) { a.Add("GAME.RocketsPars", {}); },
                   "Broken resource GAME.RocketsPars!"},
        BrokenCase{"FxNameOf32Characters",
                   [](WorldTablesSpec& s, vorn::test::ArchiveWriter&) { s.gunFx[2].name = std::string(32, 'n'); },
                   "Broken resource GAME.WGunsPars.FX!"},
        BrokenCase{"FxShortOfSixRecords",
                   [](WorldTablesSpec& s, vorn::test::ArchiveWriter&) { s.rocketFx.pop_back(); },
                   "Broken resource GAME.WRocketsPars.FX!"},
        BrokenCase{"FxWithARecordTooMany",
                   [](WorldTablesSpec& s, vorn::test::ArchiveWriter&) { s.gunFx.push_back({}); },
                   "Broken resource GAME.WGunsPars.FX!"},
        BrokenCase{"SharedNameLongerThan40",
                   [](WorldTablesSpec& s, vorn::test::ArchiveWriter&) {
                       // Forty characters and the closing zero make 41 bytes, one over the limit.
                       s.sharedData = {{4, std::string(40, 'k'), 0}};
                   },
                   "Broken resource TESTMAP.MapSharedData!"},
        BrokenCase{"SharedNameOfLength0",
                   [](WorldTablesSpec& s, vorn::test::ArchiveWriter&) { s.sharedData = {{4, "A", 0, 0}}; },
                   "Broken resource TESTMAP.MapSharedData!"},
        BrokenCase{"SharedNameWithoutItsEnd",
                   [](WorldTablesSpec& s, vorn::test::ArchiveWriter&) { s.sharedData = {{4, "ABCD", 0, 3}}; },
                   "Broken resource TESTMAP.MapSharedData!"},
        BrokenCase{"SpeechTextWithoutItsEnd",
                   [](WorldTablesSpec& s, vorn::test::ArchiveWriter& a) {
                       auto bytes = WriteSpeechTable({{1, "abc"}});
                       // Drops the text's closing zero, the last byte of the table.
                       bytes.pop_back();
                       a.Add("GAME.Speech." + s.languageSuffix, bytes);
                   },
                   "Broken resource GAME.Speech.RUS!"},
        BrokenCase{"SpeechGroupPastTheEnd",
                   [](WorldTablesSpec&, vorn::test::ArchiveWriter& a) {
                       a.Add("GAME.SpeechGroups", Bytes({1, 3, 0, 5, 6}));
                   },
                   "Broken resource GAME.SpeechGroups!"},
        BrokenCase{"MapRecordPastTheEnd",
                   [](WorldTablesSpec& s, vorn::test::ArchiveWriter& a) {
                       auto bytes = WriteMapObjects({StartPlace(0, 1, 1)});
                       // Cuts the last byte of the record, so its stated size reaches one past the
                       // end of the resource.
                       bytes.resize(bytes.size() - 1);
                       a.Add(s.mapName + ".MapObjects", bytes);
                   },
                   "Broken resource TESTMAP.MapObjects!"},
        BrokenCase{"MapRecordTooBig",
                   [](WorldTablesSpec& s, vorn::test::ArchiveWriter&) { s.mapObjects = {MapRecord(1, 16385)}; },
                   "Too big object!"}),
    [](const auto& info) { return info.param.name; });

TEST_F(GameTablesTest, AMissingTableIsTheResourceLayersFatalError)
{
    // The archive opens properly but holds none of the tables. GAME.ObjectsPars is the first one
    // asked for, and the error carries the resource module's name instead of vornmisc, which the
    // broken tables report.
    Open(vorn::test::ArchiveWriter().Add("GAME.Nothing", {1}));
    EXPECT_FATAL(LoadGameTables(1, world->playerSpots, nullptr), "Resource/file GAME.ObjectsPars not found!",
                 ".\\mem_res\\fileres");
}

} // namespace
} // namespace worldtest
