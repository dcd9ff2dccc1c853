// The object factory over every kind with recording builders: start places,
// the kinds that build nothing, templates, the player-count gate, respawn
// copies, the AI-flag rules, activations, the bonus flag, the souls made and
// deleted, and a respawn copy that moves the store.
#include "world/data/map_objects.h"

#include "support/fatal_expect.h"
#include "support/recording_world.h"
#include "support/resource_fixture.h"
#include "support/world_tables_writer.h"
#include "world/ai/soul.h"
#include "world/core/vobject_l.h"
#include "world/data/game_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace worldtest {
namespace {

// Tests how map records become objects, with fakes in place of the real builders and souls. The
// fixture installs one recording builder per kind and a counting soul maker, then passes records
// to the factory, which builds an object, stores a template or does nothing. The fakes write to
// the static log and counters here, which outlive a test, so the fixture clears them at the start.
// Tests compare the log with the returned value, the changed record and the template store.
struct FactoryLog {
    static inline std::vector<std::string> events;
    static inline int soulsMade = 0;
    static inline int soulsDeleted = 0;
};

// Counts its own destruction, so a test can tell a soul the factory deleted from one an object
// took over.
class RecSoul : public Soul {
public:
    ~RecSoul() override { ++FactoryLog::soulsDeleted; }
};

// Logs what the factory passed in. The number after "pars" is the first field of the parameter
// entry, which the fixture sets to the entry's index, so "build 17 pars2" means kind 17 was given
// entry 2.
class Built : public VObjectL {
public:
    Built(VOS_System* s, int32_t kind, Soul* soul, const ObjectPars* pars) : VObjectL(s), kind(kind), given(soul)
    {
        FactoryLog::events.push_back("build " + std::to_string(kind) + (soul ? " soul" : "") +
                                     (pars ? " pars" + std::to_string(pars->At(0)) : ""));
    }
    // Owns only the soul that arrived by message. The constructor's soul may be the same pointer,
    // so deleting both would free it twice.
    ~Built() override { delete attached; }
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        // The soul pointer travels as the integer argument of the message.
        if (code == OM_SET_SOUL) {
            attached = reinterpret_cast<Soul*>(argument);
            FactoryLog::events.push_back("attach " + std::to_string(kind));
            return 1;
        }
        return VObjectL::HandleMessage(code, argument);
    }
    int32_t kind;
    Soul* given;
    Soul* attached = nullptr;
};

// The builder signature carries no kind, so the kind is a template argument and each kind gets a
// function of its own.
template <int Kind>
VOSObject* Builder(VOS_System* system, uint8_t*, const ObjectPars* pars, Soul* soul)
{
    return new Built(system, Kind, soul, pars);
}

template <int... Kinds>
void InstallBuilders(std::integer_sequence<int, Kinds...>)
{
    (SetMapObjectBuilder(Kinds, &Builder<Kinds>), ...);
}

class Factory : public ::testing::Test {
protected:
    Factory()
    {
        FactoryLog::events.clear();
        FactoryLog::soulsMade = FactoryLog::soulsDeleted = 0;
        InstallBuilders(std::make_integer_sequence<int, MAP_KIND_COUNT>{});
        SetAISoulMaker([](uint8_t*) -> Soul* {
            ++FactoryLog::soulsMade;
            return new RecSoul;
        });
        world->objects = &objects;
        world->players.count = 1;
        auto& pars = CurrentGameTables().objectsPars;
        pars.resize(11);
        for (int i = 0; i < 11; ++i) pars[static_cast<size_t>(i)].At(0) = i;
    }
    ~Factory() override
    {
        // Builders and soul maker are registered outside the fixture, so they are taken out again
        // before the next test.
        for (int k = 0; k < MAP_KIND_COUNT; ++k) SetMapObjectBuilder(k, nullptr);
        SetAISoulMaker(nullptr);
    }
    static MapRecord Unit(int32_t kind, int32_t soulKind = 0)
    {
        MapRecord r(kind);
        // Slot -1 marks a record that belongs to no player; a record with slot 0 builds nothing.
        r.Set(MR_PLAYER_SLOT, -1).Set(MR_SOUL_KIND, soulKind);
        return r;
    }
    // The factory writes its changes into the caller's record, so tests can read flags back and
    // build the same record twice. Flags of -1 mean none are given: they are not merged in, or
    // 0x40 would not come out as 0x10040.
    intptr_t Build(MapRecord& r, int32_t flags = -1)
    {
        r.bytes.resize(16384);
        return BuildMapObjects(r.kind, 0x290, r.bytes.data(), world->playerSpots, &params, flags);
    }

    vorn::test::ScopedFatalThrow fatal;
    ScopedMissionWorld world;
    ScopedWorldServices services;
    VOS_System objects{128};
    MissionParams params;
};

TEST_F(Factory, StartPlacesFillTheirSlotAndTheLaterWins)
{
    // -1 means no ship was chosen, which lets slot 1 keep the ship 8 of its record.
    for (int32_t& c : params.shipChoice) c = -1;
    params.shipChoice[2] = 44;
    MapRecord a = StartPlace(1, 10, 20, 64, 7, 9);
    MapRecord b = StartPlace(1, 30, 40, 128, 8, 10);
    MapRecord c = StartPlace(2, 1, 2, 0, 5, 0);
    EXPECT_EQ(Build(a), 1);
    EXPECT_EQ(Build(b), 1);
    EXPECT_EQ(Build(c), 1);
    const PlayerSpot& s = world->playerSpots[1];
    EXPECT_EQ(s.x, 30 << 16);
    EXPECT_EQ(s.y, 40 << 16);
    EXPECT_EQ(s.heading, 128);
    EXPECT_EQ(s.shipTemplateId, 8);
    EXPECT_EQ(s.objectId, 10);
    EXPECT_EQ(world->playerSpots[2].shipTemplateId, 44) << "the mission's ship choice wins";
    MapRecord bad = StartPlace(10, 0, 0);
    EXPECT_FATAL(Build(bad), "Wrong player slot 10 in TESTMAP.MapObjects!", "vornmisc");
    MapRecord negative = StartPlace(-1, 0, 0);
    EXPECT_FATAL(Build(negative), "Wrong player slot -1 in TESTMAP.MapObjects!", "vornmisc");
    EXPECT_TRUE(FactoryLog::events.empty());
}

TEST_F(Factory, KindsWithoutObjectsAndPlayerSlotsGiveNothing)
{
    for (int32_t kind : {2, 4, 12, 25}) {
        // Soul kind 1 asks for a soul, so the zero count below shows that these kinds leave early.
        MapRecord r = Unit(kind, 1);
        EXPECT_EQ(Build(r), 0) << kind;
    }
    EXPECT_EQ(FactoryLog::soulsMade, 0) << "these return before any soul is made";
    MapRecord slotted = Unit(MAP_MI24, 1);
    slotted.Set(MR_PLAYER_SLOT, 0);
    EXPECT_EQ(Build(slotted), 0);
    EXPECT_TRUE(FactoryLog::events.empty());
}

TEST_F(Factory, TemplatesAreStoredWithoutThePlayerGate)
{
    MapRecord t = Unit(MAP_TROOPER);
    // A non-zero template id sends the record to the store instead of a builder. The minimum of 5
    // players does not stop that; it is checked when the template is activated.
    t.Set(MR_TEMPLATE_ID, 77).Set(MR_MIN_PLAYERS, 5).Set(MR_RESPAWN_DELAY, 1);
    EXPECT_EQ(Build(t), 0);
    EXPECT_TRUE(FactoryLog::events.empty());
    int32_t kind = -1, size = -1;
    uint8_t* stored = FindMapTemplate(77, &kind, &size);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(kind, MAP_TROOPER);
    EXPECT_EQ(size, 0x290);
    EXPECT_EQ(FindMapTemplate(78, &kind, &size), nullptr);
    EXPECT_EQ(kind, MAP_TROOPER) << "outs untouched";
    EXPECT_EQ(ActivateMapTemplates(78, 1, -1), 0);
    EXPECT_EQ(ActivateMapTemplates(77, 0, -1), 0) << "gated when built: five players needed";
}

TEST_F(Factory, AParameterTableTooShortForTheKindGivesNoEntry)
{
    // Leaves entries 0 and 1. Kind 1 still finds entry 1, while kind 3 gets a null entry and logs
    // no "pars".
    CurrentGameTables().objectsPars.resize(2);
    MapRecord trooper = Unit(MAP_TROOPER);
    MapRecord chopper = Unit(MAP_MI24);
    EXPECT_NE(Build(trooper), 0) << "a record with its own block still builds";
    EXPECT_NE(Build(chopper), 0);
    EXPECT_EQ(FactoryLog::events, (std::vector<std::string>{"build 3", "build 1 pars1"}));
}

TEST_F(Factory, MinimumPlayersGateUnitsOnly)
{
    MapRecord one = Unit(MAP_MI24);
    // There is one player, so a minimum of 1 already blocks the unit: the count must exceed the
    // field, not just reach it.
    one.Set(MR_MIN_PLAYERS, 1);
    EXPECT_EQ(Build(one), 0);
    MapRecord none = Unit(MAP_MI24);
    EXPECT_NE(Build(none), 0);
    MapRecord spot = Unit(MAP_TELEPORT);
    spot.Set(MR_MIN_PLAYERS, 1);
    EXPECT_NE(Build(spot), 0) << "not a unit: no gate";
    EXPECT_EQ(FactoryLog::events, (std::vector<std::string>{"build 1 pars1", "build 19"}));
}

TEST_F(Factory, ARespawningUnitLeavesOneCopyUnderItsIdPlus0x100000)
{
    MapRecord r = Unit(MAP_VIPER);
    r.Set(MR_RESPAWN_DELAY, 1).Set(MR_OBJECT_ID, 5).Set(MR_FLAGS, 0x40);
    EXPECT_NE(Build(r), 0);
    // The factory adds bit 16 to the record itself, 0x40 | 0x10000, to mark that its respawn copy
    // exists.
    EXPECT_EQ(r.Get(MR_FLAGS), 0x10040);
    // The copy's id is not left behind in the record, or the next build would store the record as
    // a template.
    EXPECT_EQ(r.Get(MR_TEMPLATE_ID), 0);
    int32_t kind = 0, size = 0;
    uint8_t* copy = FindMapTemplate(0x100005, &kind, &size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RecordWord(copy, MR_FLAGS), 0x10040);
    EXPECT_NE(Build(r), 0);
    EXPECT_EQ(CurrentTemplateStore().count, 1u) << "bit 16 stops a second copy";
}

struct AiCase {
    int32_t kind, difficulty;
    uint32_t flags;
    int32_t altitude;
    uint32_t want;
};

TEST_F(Factory, AIFlagsFollowTheKindAndTheDifficulty)
{
    // Levels 0, 1 and 2 give a helicopter 0x1C, 0x18 and 0 in bits 2 to 4, unless bit 16 is set.
    // For the gun kid, 0xFFFEFFFF loses its top 12 bits, giving 0x000EFFFF, and level 1 then turns
    // bits 2 to 4 into 0x18, giving 0x000EFFFB.
    const AiCase cases[] = {
        {MAP_MI24, 0, 0, 0, 0x1C},
        {MAP_MI24, 1, 0, 0, 0x18},
        {MAP_MI24, 2, 0, 0, 0},
        {MAP_MI24, 3, 0xFFF0001Cu, 0, 0},
        {MAP_MI24, 0, 0x10003u, 0, 0x10003u},
        {MAP_TROOPER, 2, 0, 0, 0x100},
        {MAP_GUN_KID, 1, 0xFFFFFFFFu & ~0x10000u, 0, 0x000EFFFBu},
        {MAP_GUN_TURRET, 2, 0, 1, 0x500},
        {MAP_ROCKET_TURRET, 2, 0, 0, 0xD00},
        {MAP_ROCKET_TURRET, 0, 0x10000u, 2, 0x10D00u},
    };
    for (const AiCase& c : cases) {
        world->difficultyLevel = c.difficulty;
        MapRecord r = Unit(c.kind);
        r.Set(MR_AI_FLAGS, static_cast<int32_t>(c.flags)).Set(MR_ALTITUDE, c.altitude);
        Build(r);
        EXPECT_EQ(static_cast<uint32_t>(r.Get(MR_AI_FLAGS)), c.want) << c.kind << " at level " << c.difficulty;
    }
}

TEST_F(Factory, ActivationsOrTheirFlagsAndBit30TakesTheSoulAway)
{
    MapRecord t = Unit(MAP_HERO, 1);
    t.Set(MR_TEMPLATE_ID, 3).Set(MR_FLAGS, 0x100);
    Build(t);
    // Bit 30 withholds the soul from this build. All the passed flags are merged into the stored
    // 0x100, giving 0x40000103.
    auto* ship = reinterpret_cast<Built*>(ActivateMapTemplates(3, 0, 0x40000003));
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->given, nullptr);
    EXPECT_EQ(FactoryLog::soulsMade, 0);
    uint8_t* stored = FindMapTemplate(3, nullptr, nullptr);
    ASSERT_NE(stored, nullptr) << "the id is put back";
    EXPECT_EQ(static_cast<uint32_t>(RecordWord(stored, MR_FLAGS)), 0x40000103u) << "kept in the store";
    // The stored flags still hold bit 30, yet a soul is made, so it is the flags passed to the
    // call that decide.
    auto* ai = reinterpret_cast<Built*>(ActivateMapTemplates(3, 0, 0));
    ASSERT_NE(ai, nullptr);
    EXPECT_NE(ai->given, nullptr);
    EXPECT_EQ(ai->attached, ai->given);
    EXPECT_EQ(FactoryLog::events,
              (std::vector<std::string>{"build 13 pars0", "build 13 soul pars0", "attach 13"}));
}

TEST_F(Factory, SoulsGoWhereTheTableSaysAndAreDeletedOtherwise)
{
    struct Case {
        int32_t kind;
        bool returnsObject;
        bool attached;
    };
    const Case cases[] = {
        {MAP_MI24, true, true},  {MAP_MINE, true, true},      {MAP_SPOT, false, false},
        {MAP_BONUS, false, false}, {MAP_BOXES, false, false}, {MAP_BARRELS, false, false},
        {14, false, false},      {18, false, false},          {26, false, false},
        {MAP_SPAWNER, true, true}, {MAP_ROCKET_TURRET, true, true},
    };
    // Without the flag the bonus row would build nothing.
    world->bonusFlag = 1;
    for (const Case& c : cases) {
        FactoryLog::events.clear();
        const int deletedBefore = FactoryLog::soulsDeleted;
        MapRecord r = Unit(c.kind, 1);
        const intptr_t result = Build(r);
        EXPECT_EQ(result != 0, c.returnsObject) << c.kind;
        // rfind with position 0 tests for a prefix. The attach message follows the build, so it is
        // the last event.
        const bool attached = !FactoryLog::events.empty() && FactoryLog::events.back().rfind("attach", 0) == 0;
        EXPECT_EQ(attached, c.attached) << c.kind;
        // Each soul either goes to an object or is deleted once by the factory; neither may happen
        // to the same soul.
        EXPECT_EQ(FactoryLog::soulsDeleted - deletedBefore, c.attached ? 0 : 1) << c.kind;
    }
    // One soul per row, including rows whose result is 0.
    EXPECT_EQ(FactoryLog::soulsMade, 11);
}

TEST_F(Factory, BonusesNeedTheBonusFlag)
{
    MapRecord r = Unit(MAP_BONUS);
    world->bonusFlag = 0;
    EXPECT_EQ(Build(r), 0);
    EXPECT_TRUE(FactoryLog::events.empty());
    world->bonusFlag = 1;
    // The result is 0 with or without the flag, so only the log shows that a bonus was built.
    EXPECT_EQ(Build(r), 0);
    EXPECT_EQ(FactoryLog::events, std::vector<std::string>{"build 10"});
}

TEST_F(Factory, ARespawnCopyThatMovesTheStoreKeepsEveryChangeInTheStoredEntry)
{
    // Fill the store to its capacity less a few bytes, so the copy must grow it.
    MapRecord filler = Unit(MAP_MI24);
    filler.Set(MR_TEMPLATE_ID, 900);
    Build(filler);
    const uint32_t room = CurrentTemplateStore().capacity - CurrentTemplateStore().used;
    // Room for the template itself and 100 bytes more, not for its copy.
    const uint32_t padSize = room - 8 - (0x290 + 8) - 100;
    MapRecord pad(MAP_MI24, padSize);
    pad.Set(MR_PLAYER_SLOT, -1).Set(MR_TEMPLATE_ID, 901);
    pad.bytes.resize(16384);
    // Called directly because Build always passes the size 0x290.
    BuildMapObjects(pad.kind, static_cast<int32_t>(padSize), pad.bytes.data(), nullptr, nullptr, -1);
    MapRecord t = Unit(MAP_GUN_TURRET, 1);
    t.Set(MR_TEMPLATE_ID, 7).Set(MR_RESPAWN_DELAY, 1).Set(MR_OBJECT_ID, 3).Set(MR_ALTITUDE, 0);
    Build(t);
    const uint8_t* before = CurrentTemplateStore().buffer.data();
    ASSERT_NE(ActivateMapTemplates(7, 0, 0x20), 0);
    EXPECT_NE(CurrentTemplateStore().buffer.data(), before) << "the copy moved the store";
    // Looked up again, since growing the store leaves earlier pointers into it dangling.
    uint8_t* stored = FindMapTemplate(7, nullptr, nullptr);
    ASSERT_NE(stored, nullptr);
    // 0x20 from the activation and bit 16 for the copy must both be in the moved entry, not in the
    // old buffer.
    EXPECT_EQ(static_cast<uint32_t>(RecordWord(stored, MR_FLAGS)), 0x10020u);
    EXPECT_EQ(static_cast<uint32_t>(RecordWord(stored, MR_AI_FLAGS)), 0xD00u | 0x1Cu);
    uint8_t* copy = FindMapTemplate(0x100003, nullptr, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RecordWord(copy, MR_TEMPLATE_ID), 0x100003);
    const uint32_t count = CurrentTemplateStore().count;
    // Bit 16 was kept in the stored entry, so this activation finds the copy already made.
    ActivateMapTemplates(7, 0, 0);
    EXPECT_EQ(CurrentTemplateStore().count, count) << "a second activation adds no copy";
}

TEST_F(Factory, ActivatingAllVisitsEntriesAppendedDuringTheWalk)
{
    // The respawn copy of template 4 carries id 0x100004; activating that id
    // with "all" walks on into copies appended meanwhile.
    MapRecord a = Unit(MAP_MI24);
    a.Set(MR_TEMPLATE_ID, 4).Set(MR_RESPAWN_DELAY, 1).Set(MR_OBJECT_ID, 4);
    Build(a);
    MapRecord b = Unit(MAP_MI99);
    b.Set(MR_TEMPLATE_ID, 4);
    Build(b);
    FactoryLog::events.clear();
    ActivateMapTemplates(4, 1, -1);
    EXPECT_EQ(FactoryLog::events, (std::vector<std::string>{"build 1 pars1", "build 17 pars2"}));
    // Two templates share id 4 and the first adds one copy. The copy's id is 0x100004, so this
    // activation does not build it.
    EXPECT_EQ(CurrentTemplateStore().count, 3u);
}

TEST_F(Factory, AStoredHeadOverwrittenByAShortRecordEndsTheWalks)
{
    // A build that wrote past a short record can leave the next entry's size
    // leading out of the store: the walks stop there instead of reading on.
    MapRecord a = Unit(MAP_TROOPER);
    a.Set(MR_TEMPLATE_ID, 5);
    Build(a);
    MapRecord b = Unit(MAP_TROOPER);
    b.Set(MR_TEMPLATE_ID, 6);
    Build(b);
    int32_t kind = 0, size = 0;
    ASSERT_NE(FindMapTemplate(6, &kind, &size), nullptr);
    MapTemplateStore& store = CurrentTemplateStore();
    // The second head follows the first entry's 8-byte head and record; the record size is the
    // word at byte 4 of a head.
    const uint32_t second = 8 + static_cast<uint32_t>(RecordWord(store.buffer.data(), 4));
    SetRecordWord(store.buffer.data() + second, 4, 0x40000000);
    // Entry 6 keeps its id but is not found, so the size must be checked before the entry is
    // matched.
    EXPECT_EQ(FindMapTemplate(6, &kind, &size), nullptr);
    FactoryLog::events.clear();
    EXPECT_EQ(ActivateMapTemplates(6, 1, -1), 0);
    EXPECT_TRUE(FactoryLog::events.empty());
    EXPECT_NE(FindMapTemplate(5, &kind, &size), nullptr) << "entries before it are still found";
}

} // namespace
} // namespace worldtest
