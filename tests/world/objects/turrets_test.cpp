// The turrets: down at 1.0 or below (hidden, off the small map, out of
// reach), up above it, the transitions taken a step after the altitude
// crosses 1.0, the life bar left alone while down, the gun turret's flashes
// and the death animation that stays on the ground.
#include "world/objects/units/vturret.h"

#include "common/fixed.h"
#include "engine/vss/sprite.h"
#include "support/fixture_world.h"
#include "support/test_units.h"
#include "support/turret_fixture.h"
#include "support/world_queries.h"
#include "world/data/map_objects.h"
#include "world/objects/collision_parts.h"
#include "world/objects/vburst.h"
#include "world/painters/guns_painter.h"
#include "world/painters/object_painters.h"
#include "world/painters/overlay_painters.h"
#include "world/painters/static_painters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace worldtest {
namespace {

// Where a turret's bodies are put on both axes while it is down, away from the places used in
// these tests, so that a burst on the turret finds nothing to hit.
constexpr int32_t kParked = -256;

// Turrets are made in two ways here: through the map's factory, as a level would, or directly with
// a soul whose controls the test sets. The helpers then ask where the bodies and sensors are, how
// much health a burst takes and whether the small map shows the turret.
class Turrets : public ::testing::Test {
protected:
    Turrets() { LoadTurretResources(fixture); }

    // Goes through the general factory, which picks the turret by the record's kind and hands back
    // its address as a plain value. It does not step, so the caller decides when, or whether, the
    // turret enters the world.
    VTurret* Build(MapRecord record)
    {
        // The record is stored first and its bytes are passed from there, so they are still around
        // after this call.
        records.push_back(std::move(record));
        MapRecord& r = records.back();
        return reinterpret_cast<VTurret*>(
            BuildMapObjects(r.kind, static_cast<int32_t>(r.bytes.size()), r.bytes.data(), nullptr, nullptr, -1));
    }
    // Built with a scripted soul whose control word the test sets, inserted
    // and painted once.
    VTurret* Insert(int32_t kind, int32_t x, int32_t y, int32_t altitudeWord, ScriptedSoul** soulOut = nullptr)
    {
        // The altitude word picks the starting state: 1 starts the turret down, 0 starts it up.
        MapRecord r = TurretRecord(kind, x, y, altitudeWord);
        // Without this flag the test could not count on the soul's up control moving the altitude.
        r.Set(MR_FLAGS, UF_ALTITUDE_CONTROLS);
        records.push_back(std::move(r));
        auto* soul = new ScriptedSoul;
        // Each kind goes with its own entry of the object table, 8 for the gun turret and 9 for
        // the rocket turret. Any kind other than the gun turret's is built as a rocket turret.
        VTurret* t = kind == MAP_GUN_TURRET
                         ? static_cast<VTurret*>(BuildGunTurret(fixture.objects.get(), records.back().bytes.data(),
                                                                &CurrentGameTables().objectsPars[8], soul))
                         : static_cast<VTurret*>(BuildRocketTurret(fixture.objects.get(),
                                                                   records.back().bytes.data(),
                                                                   &CurrentGameTables().objectsPars[9], soul));
        if (soulOut) *soulOut = soul;
        // The step inserts the turret and the paint updates its picture and marker, so tests may
        // look at both right away.
        fixture.Step();
        fixture.Paint();
        return t;
    }
    template <class T>
    std::vector<T*> Painters()
    {
        return PaintersOf<T>(fixture);
    }
    static int32_t Health(VOSObject* o)
    {
        // The message writes two numbers, so the buffer needs room for both; the tests measure
        // damage on the second.
        int32_t h[2] = {};
        o->HandleMessage(OM_GET_HEALTH, reinterpret_cast<intptr_t>(h));
        return h[1];
    }
    // Whether the rectangle (its centre, or its corner once its plane was
    // told) is the one centred on (x, y).
    static bool CentredOn(const ShapeRectData& r, int32_t x, int32_t y)
    {
        // The same rectangle can be stored either way, so both are accepted. One 20 wide and
        // centred on 200 has x at 200 or at 190.
        return (r.x == x && r.y == y) || (r.x == x - r.width / 2 && r.y == y - r.height / 2);
    }
    static bool BodiesAt(const VTurret* t, int32_t x, int32_t y)
    {
        int bodies = 0;
        for (int part = 0; part <= 2; ++part) {
            const auto* b = static_cast<const ObjectBody*>(t->think.partBodies[part]);
            // A turret need not have all three parts, so a missing one is passed over rather than
            // counted as misplaced.
            if (!b) continue;
            ++bodies;
            if (!CentredOn(b->rect, x, y)) return false;
        }
        // With no body at all the answer is false, so a turret that lost its bodies passes neither
        // as parked nor as standing in place.
        return bodies > 0;
    }
    static bool BodiesParked(const VTurret* t) { return BodiesAt(t, kParked, kParked); }
    static bool SensorsAt(const VTurret* t, int32_t x, int32_t y)
    {
        // Unlike the body test, this one is also true when there is no sensor, since it only looks
        // for one out of place.
        for (int part = 0; part < t->think.partCount; ++part) {
            const auto* s = static_cast<const ObjectSensor*>(t->think.partSensors[part]);
            if (s && !CentredOn(s->rect, x, y)) return false;
        }
        return true;
    }
    // A blast on the place, stepped until it is gone: the health taken.
    int32_t BurstOn(VTurret* t, int32_t x, int32_t y)
    {
        // Read before the blast, so that the result is the loss alone: 0 means that the burst
        // missed.
        const int32_t before = Health(t);
        WeaponPars blast;
        // The blast is 24 pixels on each side and set by hand, so the result does not hang on an
        // entry of the weapon tables.
        blast.blastWidth = blast.blastHeight = 24;
        new VBurst(fixture.objects.get(), nullptr, nullptr, blast, IntToFixed(x), IntToFixed(y), BF_DYING, -1);
        for (int i = 0; i < 6; ++i) fixture.Step();
        return before - Health(t);
    }
    // A handle of -1 means that there is no marker. It is brought up to date by a paint, so a step
    // alone is not enough before asking.
    bool MarkerShown(const VTurret* t) { return t->Picture()->markerHandle != -1; }

    FixtureWorld fixture;
    std::vector<MapRecord> records;
};

TEST_F(Turrets, TheFactoryBuildsBothWithTheirAnswersAndPainters)
{
    // Both words that are not 1, 0 and 7, start the turret up at 2.0; 1 starts it down at 1.0.
    struct Row {
        int32_t kind;
        int32_t altitudeWord;
        const char* name;
        const char* picture;
        intptr_t burst, score;
        const char* guns;
        Fixed altitude;
        int32_t up;
    } rows[] = {
        {MAP_GUN_TURRET, 1, "GTurret", "GunTurret", 10, 0x400, "GunTurret.Data", 0x10000, 0},
        {MAP_GUN_TURRET, 0, "GTurret", "GunTurret", 10, 0x400, "GunTurret.Data", 0x20000, 1},
        {MAP_ROCKET_TURRET, 1, "RTurret", "RocketTurret", 11, 0x800, nullptr, 0x10000, 0},
        {MAP_ROCKET_TURRET, 7, "RTurret", "RocketTurret", 11, 0x800, nullptr, 0x20000, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " word " + std::to_string(row.altitudeWord));
        MapRecord r = TurretRecord(row.kind, 100, 100, row.altitudeWord);
        r.Set(MR_PART_FLAGS, 0x50);
        VTurret* t = Build(r);
        ASSERT_NE(t, nullptr);
        fixture.Step();
        // The answer is an address carried in a number, so it is turned back into text before
        // comparing.
        EXPECT_STREQ(reinterpret_cast<const char*>(t->HandleMessage(OM_GET_NAME, 0)), row.name);
        EXPECT_STREQ(t->soundEffects[0].name, "Snd0") << "the list named by the answer was read";
        EXPECT_EQ(t->HandleMessage(OM_GET_MEDIUM, 0), 3);
        EXPECT_EQ(t->HandleMessage(OM_GET_BURST_KIND, 0), row.burst);
        EXPECT_EQ(t->HandleMessage(OM_GET_SCORE_VALUE, 0), row.score);
        EXPECT_EQ(t->HandleMessage(OM_GET_TARGET_PICTURE, 0), 12);
        EXPECT_EQ(t->altitudeBody.x, row.altitude);
        EXPECT_EQ(t->up, row.up);
        // The turret has no main painter; its picture is reached through its own call instead.
        EXPECT_EQ(t->mainPainter, nullptr);
        EXPECT_EQ(t->frameMatrix.n, 1);
        StillPainter_OS* picture = t->Picture();
        ASSERT_NE(picture, nullptr);
        EXPECT_STREQ(picture->name, row.picture);
        EXPECT_EQ(picture->priority, 0x1000);
        EXPECT_EQ(picture->markerKind, 5u);
        EXPECT_EQ(picture->low, 0x10000);
        EXPECT_EQ(picture->high, 0x20000);
        // The picture points at the turret's own altitude body, so a change of altitude reaches it
        // without being copied. The low and high marks above are 1.0 and 2.0 in 16.16.
        EXPECT_EQ(picture->stateBody, &t->altitudeBody);
        EXPECT_EQ(picture->shadowFlag, 1);
        EXPECT_EQ(picture->altitude, 0x60000);
        if (row.guns) {
            ASSERT_NE(t->guns, nullptr);
            EXPECT_EQ(t->guns->descriptionName, row.guns);
            // One above the turret's own picture at 0x1000.
            EXPECT_EQ(t->guns->priority, 0x1001);
            EXPECT_EQ(t->guns->unitPainter, nullptr);
        } else {
            EXPECT_EQ(t->guns, nullptr) << "no guns painter on the rocket turret";
        }
        fixture.Paint();
        EXPECT_EQ(MarkerShown(t), row.up == 1);
        // Removed, stepped and painted so that the next row does not share the place with this
        // turret.
        t->Remove();
        fixture.Step();
        fixture.Paint();
    }
    MapRecord scored = TurretRecord(MAP_ROCKET_TURRET, 0, 0, 1);
    // A score in the record takes the place of the kind's own, which for a rocket turret with none
    // set is 0x800.
    scored.Set(MR_SCORE_VALUE, 1234);
    EXPECT_EQ(Build(scored)->HandleMessage(OM_GET_SCORE_VALUE, 0), 1234);
}

TEST_F(Turrets, OneStartingDownIsHiddenOffTheMapAndOutOfReachUntilRaised)
{
    ScriptedSoul* soul = nullptr;
    // The soul is kept so that the same turret can be raised later on, which lets the test compare
    // its two states on one object.
    VTurret* t = Insert(MAP_GUN_TURRET, 200, 150, 1, &soul);
    fixture.Paint();
    int32_t sx = 0, sy = 0;
    t->Picture()->sprite->GetPosition(&sx, &sy);
    EXPECT_EQ(sx, -4096) << "hidden";
    EXPECT_EQ(sy, -4096);
    EXPECT_FALSE(MarkerShown(t)) << "off the small map";
    EXPECT_TRUE(BodiesParked(t));
    // Only the bodies leave. The sensors remain on the turret's place, so lowering it must not
    // move them too.
    EXPECT_TRUE(SensorsAt(t, 200, 150)) << "the sensors stay";
    // The same burst is repeated at the end of the test on the raised turret, which proves that
    // this miss is due to the state and not to the blast.
    EXPECT_EQ(BurstOn(t, 200, 150), 0) << "a burst on its place misses it";

    // Raised a quarter of a unit per step by its soul.
    t->parameters.At(0x30) = 0x4000;
    soul->controlWord = CB_UP;
    // Stays -1 until the altitude has passed 1.0, so a turret that never rises fails the check
    // after the loop instead of looping on.
    int passedAt = -1;
    for (int step = 1; step <= 12 && passedAt < 0; ++step) {
        fixture.Step();
        // Strictly above, since 1.0 itself still counts as down. The loop ends on the very step of
        // the crossing, which the next checks depend on.
        if (t->altitudeBody.x > 0x10000) passedAt = step;
    }
    ASSERT_GT(passedAt, 0);
    EXPECT_EQ(t->up, 0) << "the altitude passed 1.0 in this step's pre-step, after the test";
    EXPECT_TRUE(BodiesParked(t));
    // This step sees the altitude the last one left behind and makes the change: state and bodies
    // go together.
    fixture.Step();
    EXPECT_EQ(t->up, 1);
    EXPECT_TRUE(BodiesAt(t, 200, 150)) << "the bodies return a step later";
    // Let go before the burst below, which takes six more steps, so that the turret is no longer
    // being driven up.
    soul->controlWord = 0;
    // The marker and the sprite's place follow only with a paint, although the bodies are already
    // back.
    fixture.Paint();
    EXPECT_TRUE(MarkerShown(t));
    t->Picture()->sprite->GetPosition(&sx, &sy);
    EXPECT_NE(sx, -4096) << "shown";
    EXPECT_GT(BurstOn(t, 200, 150), 0) << "the next burst hits";
}

TEST_F(Turrets, ExactlyOnePointZeroIsDown)
{
    struct Case {
        Fixed altitude;
        int32_t up;
    } cases[] = {{0x10000, 0}, {0x10001, 1}, {0xFFFF, 0}, {0x20000, 1}};
    // 0x10001 is the smallest value above 1.0 in 16.16 and 0xFFFF the largest below it, so the
    // limit is tested from both sides without a gap.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.altitude);
        // Both ways into the state: from up and from down.
        for (int32_t word : {0, 1}) {
            VTurret* t = Insert(MAP_ROCKET_TURRET, 120, 120, word);
            // Written directly and without any control set, so the next step tests exactly this
            // value and one step is enough.
            t->altitudeBody.x = c.altitude;
            fixture.Step();
            EXPECT_EQ(t->up, c.up);
            EXPECT_EQ(BodiesParked(t), c.up == 0);
            fixture.Paint();
            EXPECT_EQ(MarkerShown(t), c.up == 1);
            // Eight turrets are built on the same spot, so each has to leave before the next is
            // inserted.
            t->Remove();
            fixture.Step();
            fixture.Paint();
        }
    }
}

TEST_F(Turrets, TheLifeBarMessageIsIgnoredWhileDown)
{
    VTurret* down = Insert(MAP_GUN_TURRET, 100, 100, 1);
    VTurret* up = Insert(MAP_GUN_TURRET, 200, 100, 0);
    ASSERT_NE(down->lifeBar, nullptr);
    // Kept because the answer to the message cannot tell the two apart: it is 1 whether the bar
    // was set or not.
    const int32_t downBefore = down->lifeBar->countdown;
    EXPECT_EQ(down->HandleMessage(OM_SHOW_LIFEBAR, 1000000), 1);
    EXPECT_EQ(up->HandleMessage(OM_SHOW_LIFEBAR, 1000000), 1);
    EXPECT_EQ(down->lifeBar->countdown, downBefore);
    // No step lies between the message and this check, so the countdown is still the exact number
    // sent.
    EXPECT_EQ(up->lifeBar->countdown, 1000000);
    // Raised, the base handles it again.
    down->altitudeBody.x = 0x18000;
    // Writing 1.5 into the altitude is not enough: the state changes only in a step, and until
    // then the message would still be ignored.
    fixture.Step();
    down->HandleMessage(OM_SHOW_LIFEBAR, 777);
    EXPECT_EQ(down->lifeBar->countdown, 777);
}

TEST_F(Turrets, WithLifeBarsOnOneStartingDownKeepsItsBarHidden)
{
    // Set before the turrets are built, because the test looks at the bars they start with.
    fixture.world().lifeBars = 1;
    VTurret* down = Insert(MAP_ROCKET_TURRET, 100, 100, 1);
    VTurret* up = Insert(MAP_ROCKET_TURRET, 200, 100, 0);
    // Limits rather than exact numbers, as inserting the turrets has already run steps. The one
    // that is up must be far from running out, the other almost at its end.
    EXPECT_LE(down->lifeBar->countdown, 2);
    EXPECT_GT(up->lifeBar->countdown, 1000);
}

TEST_F(Turrets, OnlyTheGunTurretFlashes)
{
    VTurret* gun = Insert(MAP_GUN_TURRET, 100, 100, 0);
    VTurret* rocket = Insert(MAP_ROCKET_TURRET, 200, 100, 0);
    gun->OnGunFired(3);
    // The rocket turret has no guns painter, so this call and the stop below must do nothing
    // instead of reaching for one.
    rocket->OnGunFired(0);
    // One call with 3 sets both flashes to 1, and stopping with 3 moves both on to 3 rather than
    // back to 0.
    EXPECT_EQ(std::vector<int32_t>(gun->guns->states, gun->guns->states + 2), (std::vector<int32_t>{1, 1}));
    gun->OnGunStopped(3);
    rocket->OnGunStopped(0);
    EXPECT_EQ(std::vector<int32_t>(gun->guns->states, gun->guns->states + 2), (std::vector<int32_t>{3, 3}));
    // Counted before the removal, so the drop of exactly one belongs to the gun turret; the rocket
    // turret leaves at the same time and takes none away.
    const size_t gunsPainters = Painters<GunsPainter>().size();
    rocket->Remove();
    gun->Remove();
    fixture.Step();
    fixture.Paint();
    // A painter is deleted only a paint after its removal, so the second paint lets that finish
    // before the count.
    fixture.Paint();
    EXPECT_EQ(Painters<GunsPainter>().size(), gunsPainters - 1) << "the gun turret's flashes leave with it";
}

TEST_F(Turrets, KilledWhileDownTheAnimationStaysOnTheGround)
{
    // A quiet death makes no animation. The loud case runs first and ends with its animation gone,
    // so the quiet one starts from none.
    struct Case {
        int32_t quiet;
        size_t animations;
    } cases[] = {{0, 1}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quiet);
        // Counted for each case, since the stamp left by an earlier death stays in the world.
        const size_t stampsBefore = Painters<StaticSMPainter>().size();
        VTurret* t = Insert(MAP_GUN_TURRET, 300, 200, 1);
        // Set on the turret in 16.16 so that the animation can be seen to take it over, there as
        // the whole number 40.
        t->motion.heading = IntToFixed(40);
        t->Die(c.quiet);
        fixture.Step();
        fixture.Paint();
        const std::vector<StaticPainterS*> deaths = Painters<StaticPainterS>();
        ASSERT_EQ(deaths.size(), c.animations);
        if (c.animations) {
            StaticPainterS* death = deaths[0];
            EXPECT_STREQ(death->name, "GunTurret.Blow");
            // One below the 0x1000 of a turret's picture, so the animation ranks under turrets
            // that still stand.
            EXPECT_EQ(death->priority, 0xFFF);
            EXPECT_EQ(death->x, IntToFixed(300));
            EXPECT_EQ(death->y, IntToFixed(200));
            EXPECT_EQ(death->heading, 40);
            EXPECT_EQ(death->clock.period, 4u);
            // Long enough for the animation to run out, with a paint after every step as in normal
            // play.
            for (int i = 0; i < 20; ++i) {
                fixture.Step();
                fixture.Paint();
            }
            EXPECT_TRUE(Painters<StaticPainterS>().empty());
            // When the animation ends, its painter is replaced by a single lasting stamp.
            EXPECT_EQ(Painters<StaticSMPainter>().size(), stampsBefore + 1) << "the last frame stays";
        }
    }
}

// There is nothing to check by value: the test passes if the fixture's teardown gets through. One
// turret was built but never stepped, the others were inserted, one up and one down with its
// bodies parked, and none was removed first.
TEST_F(Turrets, OnesDeletedUnremovedFreeNothingTheyDoNotOwn)
{
    Build(TurretRecord(MAP_GUN_TURRET, 100, 100, 1));
    Insert(MAP_GUN_TURRET, 120, 100, 0);
    Insert(MAP_ROCKET_TURRET, 140, 100, 1);
}

} // namespace
} // namespace worldtest
