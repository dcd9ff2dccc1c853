// Troopers, gun kids, Vipers and escape boats: what the factory builds for
// kinds 3, 6, 11 and 5, the trooper's launcher raised before each launch,
// the flashes, the Viper's rocking and hovering shadow, and the deaths.
#include "world/objects/units/vground_units.h"

#include "common/fixed.h"
#include "support/fixture_world.h"
#include "support/world_queries.h"
#include "support/ground_units_fixture.h"
#include "support/test_units.h"
#include "support/test_weapons.h"
#include "world/core/mission_world.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/objects/vrocket.h"
#include "world/painters/guns_painter.h"
#include "world/painters/object_painters.h"
#include "world/painters/overlay_painters.h"
#include "world/painters/static_painters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace worldtest {
namespace {

class GroundUnits : public ::testing::Test {
protected:
    GroundUnits() { LoadGroundUnitResources(fixture); }

    // Stores the record before handing its bytes to the factory, then steps once so the unit
    // enters the world. The cast to T is unchecked, so T must fit the record's kind or be a base
    // such as VBaseObject.
    template <class T>
    T* Insert(MapRecord record)
    {
        records.push_back(std::move(record));
        MapRecord& r = records.back();
        auto* u = reinterpret_cast<T*>(
            BuildMapObjects(r.kind, static_cast<int32_t>(r.bytes.size()), r.bytes.data(), nullptr, nullptr, -1));
        fixture.Step();
        return u;
    }
    template <class T>
    std::vector<T*> Objects()
    {
        return ObjectsOf<T>(fixture);
    }
    template <class T>
    std::vector<T*> Painters()
    {
        return PaintersOf<T>(fixture);
    }
    // Copies the first n flash states, so a later change in the painter does not alter a saved
    // result. The caller must keep n within the painter's flash points.
    static std::vector<int32_t> States(GunsPainter* g, int n) { return std::vector<int32_t>(g->states, g->states + n); }

    FixtureWorld fixture;
    std::vector<MapRecord> records;
};

TEST_F(GroundUnits, TheFactoryBuildsEachClassWithItsAnswersAndPainters)
{
    struct Row {
        int32_t kind;
        const char* name;
        intptr_t medium, burst, score, picture;
        uint8_t matrix;
        Fixed shadow;
        bool guns;
        int32_t high, low;
    } rows[] = {
        {MAP_TROOPER, "EnemyTrooper", 2, 4, 0x200, 6, 1, 0x16A00, false, 70, 40},
        {MAP_GUN_KID, "G.EnemyTrooper", 2, 5, 0x100, 6, 1, 0x16A00, true, 70, 40},
        {MAP_VIPER, "Viper", 3, 7, 0xC00, 11, 7, 0x2D40F, true, 50, 20},
        {MAP_ESCAPE_BOAT, "EscapeBoat", 3, 8, 0x2000, 4, 1, 0x38000, false, 50, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MapRecord r = GroundUnitRecord(row.kind, 100, 100);
        r.Set(MR_PART_FLAGS, 0x206);
        auto* u = Insert<VBaseObject>(r);
        ASSERT_NE(u, nullptr);
        EXPECT_STREQ(reinterpret_cast<const char*>(u->HandleMessage(OM_GET_NAME, 0)), row.name);
        EXPECT_EQ(u->HandleMessage(OM_GET_MEDIUM, 0), row.medium);
        EXPECT_EQ(u->HandleMessage(OM_GET_BURST_KIND, 0), row.burst);
        EXPECT_EQ(u->HandleMessage(OM_GET_SCORE_VALUE, 0), row.score);
        EXPECT_EQ(u->HandleMessage(OM_GET_TARGET_PICTURE, 0), row.picture);
        EXPECT_EQ(u->frameMatrix.n, row.matrix);
        auto* painter = dynamic_cast<MatrixPainter_OS*>(u->mainPainter);
        ASSERT_NE(painter, nullptr);
        EXPECT_STREQ(painter->name, row.name);
        EXPECT_EQ(painter->priority, 0x1000);
        EXPECT_EQ(painter->markerKind, 0u);
        // The Viper's shadow moves in every step and Insert has already run one, so it has no
        // fixed value to compare. Its course is followed in a test of its own.
        if (row.kind != MAP_VIPER) {
            EXPECT_EQ(painter->altitude, row.shadow);
        }
        // The bar is read on the next lines, so a missing one must end the test here.
        ASSERT_NE(u->lifeBar, nullptr);
        EXPECT_EQ(u->lifeBar->bar.highThreshold, row.high);
        EXPECT_EQ(u->lifeBar->bar.lowThreshold, row.low);
        u->Remove();
        fixture.Step();
    }
    // As a value in the record goes before the class's own, the Viper answers 1234 here and not
    // 0xC00.
    MapRecord scored = GroundUnitRecord(MAP_VIPER, 0, 0);
    scored.Set(MR_SCORE_VALUE, 1234);
    EXPECT_EQ(Insert<VViper>(scored)->HandleMessage(OM_GET_SCORE_VALUE, 0), 1234);
}

// A trooper with one rocket slot of a plain rocket, fired by its soul.
class Troopers : public GroundUnits {
protected:
    // Pictures and weapon tables are set up before a trooper is made, so the rocket slot finds its
    // weapon.
    Troopers()
    {
        OpenMunitionPictures(fixture);
        InstallWeapons({TestWeapon(0)}, {TestWeapon(1)});
    }
    VTrooper* Make()
    {
        // The soul member is replaced on each call and then steers only the newest trooper. Any
        // order meant for an earlier one must be given before Make is called again.
        soul = new ScriptedSoul;
        MapRecord r = GroundUnitRecord(MAP_TROOPER, 100, 100);
        r.Set(0x134, 1).Set(0x138, 0).Set(0x148, 20);
        records.push_back(r);
        // The unit is constructed directly and not through the factory, so that the test can pass
        // in its own soul and control it.
        auto* t = new VTrooper(fixture.objects.get(), records.back().bytes.data(), &CurrentGameTables().objectsPars[3],
                               soul);
        fixture.Step();
        return t;
    }
    ScriptedSoul* soul = nullptr;
};

TEST_F(Troopers, TheLauncherRisesFrames10To21ThenTheRocketLeavesThenItLowers)
{
    VTrooper* t = Make();
    soul->controlWord = CB_ROCKET;
    std::vector<int> frames;
    int launchedAt = -1;
    // The loop runs until a rocket has been seen and the trooper is idle again. The limit of 400
    // steps keeps a launcher that never finishes from hanging the test.
    for (int i = 0; i < 400 && (launchedAt < 0 || t->state != TS_IDLE); ++i) {
        fixture.Step();
        // The request is held for one step only, so a single launch follows and the launcher can
        // come to rest.
        if (i == 0) soul->controlWord = 0;
        const int f = t->frameMatrix.cells[0];
        // Only changes of frame are recorded, so the test fixes their order and not how many steps
        // each one lasts.
        if (frames.empty() || frames.back() != f) frames.push_back(f);
        // This stores the length of the list at launch, one more than the index of the frame then
        // shown, which is why 1 is taken off when it is used.
        if (launchedAt < 0 && !Objects<VRocket>().empty()) launchedAt = static_cast<int>(frames.size());
    }
    // The idle frame first, then up, the launch at the top, then down.
    std::vector<int> expected;
    for (int f = 10; f <= 21; ++f) expected.push_back(f);
    // The way up shows 12 frames, 10 to 21. The way down starts at 20, since 21 is already shown,
    // and ends on the idle frame 9, which gives 12 more.
    for (int f = 20; f >= 9; --f) expected.push_back(f);
    ASSERT_GE(frames.size(), expected.size());
    // Only the last 24 entries are compared, because the list opens with the idle frame seen
    // before the launcher moves.
    EXPECT_EQ(std::vector<int>(frames.end() - static_cast<long>(expected.size()), frames.end()), expected);
    EXPECT_EQ(frames[static_cast<size_t>(launchedAt) - 1], 21) << "launched at the top";
    EXPECT_EQ(t->state, TS_IDLE);
}

TEST_F(Troopers, NoSecondRequestWhileRaisingAndNoneFromOneKilledRaising)
{
    VTrooper* t = Make();
    soul->controlWord = CB_ROCKET; // held: the base asks again only after the launch
    std::vector<int> raising;
    for (int i = 0; i < 400 && Objects<VRocket>().empty(); ++i) {
        fixture.Step();
        const int f = t->frameMatrix.cells[0];
        if (t->state == TS_RAISING && (raising.empty() || raising.back() != f)) raising.push_back(f);
        if (t->state == TS_RAISING) {
            // The interval must stay at 0x10000 for as long as the launcher rises, although the
            // control word keeps asking for a rocket.
            EXPECT_EQ(t->think.rocketInterval, 0x10000);
        }
    }
    ASSERT_FALSE(Objects<VRocket>().empty());
    std::vector<int> expected;
    for (int f = 10; f <= 21; ++f) expected.push_back(f);
    // Frame 21 is left out because the trooper is no longer in TS_RAISING when it shows. The last
    // 11 entries are therefore 10 to 20.
    EXPECT_EQ(std::vector<int>(raising.end() - 11, raising.end()), std::vector<int>(expected.begin(), expected.end() - 1))
        << "one raising, never restarted";
    // This must come before the next Make, which replaces soul; the first trooper would otherwise
    // go on firing.
    soul->controlWord = 0;

    VTrooper* doomed = Make();
    soul->controlWord = CB_ROCKET;
    fixture.Step();
    soul->controlWord = 0;
    ASSERT_EQ(doomed->state, TS_RAISING);
    // The trooper is killed after the request was taken but before the launch. The 200 steps that
    // follow give a rocket still on its way time to appear.
    doomed->think.health = 0;
    for (int i = 0; i < 200; ++i) fixture.Step();
    int rocketsFromDoomed = 0;
    // Rockets of the first trooper may still be flying, so each is counted by its launcher. The
    // doomed trooper is compared by address only and not read, as it may be gone by now.
    for (VRocket* r : Objects<VRocket>()) rocketsFromDoomed += r->launcher.Get() == doomed;
    EXPECT_EQ(rocketsFromDoomed, 0);
}

TEST_F(GroundUnits, FlashPointsFollowTheGunsProjectileKind)
{
    GameTables& tables = CurrentGameTables();
    // One gun for each case: kinds 0 and 4 each light a pair of the Viper's points, the first two
    // and the last two, and kind 2 lights none.
    tables.guns.assign(3, WeaponPars{});
    tables.guns[0].kind = 0;
    tables.guns[1].kind = 4;
    tables.guns[2].kind = 2;
    auto* viper = Insert<VViper>(GroundUnitRecord(MAP_VIPER, 100, 100));
    viper->OnGunFired(0);
    EXPECT_EQ(States(viper->guns, 4), (std::vector<int32_t>{1, 1, 0, 0}));
    viper->OnGunFired(1);
    EXPECT_EQ(States(viper->guns, 4), (std::vector<int32_t>{1, 1, 1, 1}));
    viper->OnGunStopped(0);
    viper->OnGunStopped(1);
    // Stopped points do not have to read 0, so their states are saved and compared with those
    // after the kind 2 shot.
    const std::vector<int32_t> dimmed = States(viper->guns, 4);
    viper->OnGunFired(2);
    EXPECT_EQ(States(viper->guns, 4), dimmed) << "kind 2: no flash";

    auto* kid = Insert<VGunKid>(GroundUnitRecord(MAP_GUN_KID, 200, 100));
    // The gun kid flashes even for gun 2, whose kind leaves the Viper dark: it does not go by the
    // kind. Its state is 1 while it fires and 0 once it has stopped.
    kid->OnGunFired(2);
    EXPECT_EQ(kid->state, 1);
    EXPECT_EQ(States(kid->guns, 1), (std::vector<int32_t>{1}));
    kid->OnGunStopped(2);
    EXPECT_EQ(kid->state, 0);
}

TEST_F(GroundUnits, TheViperRocksEvery67StepsAndItsShadowSwingsUnclamped)
{
    auto* viper = Insert<VViper>(GroundUnitRecord(MAP_VIPER, 100, 100));
    auto* painter = dynamic_cast<MatrixPainter_OS*>(viper->mainPainter);
    // The formulas, from the first pre-step.
    int frame = 24, direction = 0, timer = 0;
    int32_t shadow = 0x21F0B, step = 0x380;
    for (int i = 0; i < 400; ++i) {
        // The step that reloads the timer counts too, so 66 waiting steps make a period of 67. The
        // frame changes at steps 0, 67, 134, 201 and so on and runs 25, 24, 23, 24, 25.
        if (timer > 0) {
            --timer;
        } else {
            timer = 66;
            if (direction == 1) {
                if (--frame < 24) direction = 0;
            } else if (++frame > 24) {
                direction = 1;
            }
        }
        shadow -= step;
        // The direction turns only after a limit has been passed, and the value is not pulled
        // back. The shadow first turns at 0xBD8B, below 0xC000, and then at 0x2D50B, above
        // 0x2D400, so 400 steps cover both ends.
        if (shadow < 0xC000 || shadow > 0x2D400) step = -step;
        fixture.Step();
        // Cell 24 is the middle of the 7 x 7 matrix, 3 * 7 + 3.
        ASSERT_EQ(viper->frameMatrix.cells[24], frame) << i;
        ASSERT_EQ(painter->altitude, shadow) << i;
    }
    // One step can pass the upper limit by less than 0x380, so the overshoot stays below that.
    EXPECT_LT(viper->shadowAltitude, 0x2D400 + 0x380);
}

TEST_F(GroundUnits, DeathsLeaveTheirAnimationSilentOnesNone)
{
    struct Case {
        int32_t kind;
        const char* prefix;
        uint32_t period;
        int32_t hold;
    } cases[] = {
        {MAP_TROOPER, "EnemyTrooper.Blow", 4, -500},
        {MAP_GUN_KID, "G.EnemyTrooper.Blow", 4, -500},
        {MAP_VIPER, "Viper.Blow", 6, -300},
        {MAP_ESCAPE_BOAT, "EscapeBoat.Blow", 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        fixture.Paint();
        // Animations of earlier cases may still be there, so the painters are noted first. The new
        // one is then found as the pointer that is not among them.
        const std::vector<StaticPainterS*> before = Painters<StaticPainterS>();
        auto* quiet = Insert<VBaseObject>(GroundUnitRecord(c.kind, 300, 300));
        // The silent death comes first and must leave the number of painters as it was, so the one
        // counted later belongs to the loud death.
        quiet->Die(1);
        fixture.Step();
        fixture.Paint();
        EXPECT_EQ(Painters<StaticPainterS>().size(), before.size());
        auto* loud = Insert<VBaseObject>(GroundUnitRecord(c.kind, 300, 300, 64));
        loud->Die(0);
        fixture.Step();
        fixture.Paint();
        StaticPainterS* p = nullptr;
        for (StaticPainterS* q : Painters<StaticPainterS>())
            if (std::find(before.begin(), before.end(), q) == before.end()) p = q;
        ASSERT_EQ(Painters<StaticPainterS>().size(), before.size() + 1);
        ASSERT_NE(p, nullptr);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and lets the name carry an ending.
        EXPECT_EQ(std::string(p->name).rfind(c.prefix, 0), 0u) << p->name;
        EXPECT_EQ(p->priority, 0xFFF);
        EXPECT_EQ(p->clock.period, c.period);
        // The clock holds eight times the value in the table: -500 becomes -4000, and the boat's 2
        // becomes 16.
        EXPECT_EQ(p->clock.hold, 8 * c.hold);
    }
}

} // namespace
} // namespace worldtest
