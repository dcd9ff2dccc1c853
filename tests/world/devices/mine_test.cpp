// Mines: hidden and floating, rising for hostile ships and ground units
// only, the pulse that keeps a resting threat in sight, sinking after a
// quiet while, contact and hits with their credit, the explosion and its
// report, and the parts on their planes.
#include "world/objects/devices/vmine.h"

#include "common/fixed.h"
#include "support/fatal_expect.h"
#include "support/fixture_world.h"
#include "support/test_units.h"
#include "support/unit_fx_writer.h"
#include "world/data/map_objects.h"
#include "world/objects/collision_parts.h"
#include "world/objects/hit_record.h"
#include "world/objects/vburst.h"

#include <gtest/gtest.h>

#include <string>

namespace worldtest {
namespace {

// Plays mines against units in a fixture world and checks their state, the places of their
// collision parts and what an explosion leaves behind. A mine has a body, a contact sensor and a
// proximity sensor, and a part not in use is parked off the map at x = -256, which is how the
// tests see what can be touched. Units are placed by message and the world is then stepped, so a
// mine reacts through the normal collision pass. Map records and parameter blocks are written as
// words at byte offsets.
ObjectParsWords MinePars()
{
    ObjectParsWords p{};
    auto at = [&](int offset) -> int32_t& { return p[static_cast<size_t>(offset / 4)]; };
    at(0x2C) = 0x1000; // vertical acceleration
    at(0x30) = 0x2000; // an eighth of a unit per step
    // Maximum health, 20.0 in fixed point.
    at(0x3C) = 0x140000;
    // Sizes of the parts: 10 puts the body's left edge 5 from the centre, and 80 puts the
    // proximity's 40 from it.
    at(0x48) = 10;
    at(0x4C) = 10;
    at(0x50) = 80;
    at(0x54) = 80;
    return p;
}

// A mine at (300, 300) reacting to side 2.
MapRecord MineRecord(bool hidden, int32_t x = 300, int32_t y = 300)
{
    MapRecord r(MAP_MINE);
    // 0xFC is the mine's own side and 0xF8 the mask of sides it reacts to. The -1 at 0xEC makes it
    // use the parameters handed to the builder; 0 there is fatal.
    r.Set(0x08, x).Set(0x0C, y).Set(0x18, -1).Set(0xEC, -1).Set(0xF8, 2).Set(0xFC, 1).Set(0xE8, hidden ? 1 : 0);
    return r;
}

class Mines : public ::testing::Test {
protected:
    Mines()
    {
        LoadUnitResources(fixture);
        fixture.resources.Open(vorn::test::ArchiveWriter().Add("Mine.FX", WriteDefaultUnitFx()), "mine.rta");
        // A mine explodes with burst kind 12, so the table needs an entry at index 12. The new
        // entries are copies of the first.
        CurrentGameTables().objectBursts.resize(13, CurrentGameTables().objectBursts[0]);
        for (size_t i = 0; i < 40; ++i) {
            minePars.words[i] = MinePars()[i];
            unitPars.words[i] = TestUnitPars()[i];
        }
    }
    VMine* Mine(const MapRecord& r)
    {
        return static_cast<VMine*>(BuildMine(fixture.objects.get(), const_cast<uint8_t*>(r.bytes.data()), &minePars, nullptr));
    }
    // A unit of side `side` standing at (x, y) with a body on the third plane.
    template <class U = TestWaterUnit>
    U* Unit(int32_t x, int32_t y, int32_t side = 2)
    {
        MapRecord r = UnitRecord(x, y);
        // Sides are bits tested against the mine's mask of 2, so a unit of side 1 or 4 is no
        // threat. The unit's own mask is 1, the mine's side.
        r.Set(0xFC, side).Set(0xC8, 0x107).Set(0xF8, 1);
        return new U(fixture.objects.get(), r.bytes.data(), &unitPars, new ScriptedSoul);
    }
    void MoveTo(VOSObject* o, int32_t x, int32_t y)
    {
        int32_t to[3] = {IntToFixed(x), IntToFixed(y), 0};
        o->HandleMessage(OM_SET_TARGET, reinterpret_cast<intptr_t>(to));
    }
    int Sounds(const std::string& name)
    {
        int n = 0;
        for (int i = 0; i < fixture.sources.Count(); ++i) n += name == fixture.sources.Emitter(i).name;
        return n;
    }
    bool Alive(VOSObject* o)
    {
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (p == o) return true;
        return false;
    }
    // Gives the first match in list order, or null if there is none.
    template <class T>
    T* Find()
    {
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (auto* t = dynamic_cast<T*>(p)) return t;
        return nullptr;
    }
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) fixture.Step();
    }

    FixtureWorld fixture;
    ObjectPars minePars, unitPars;
};

TEST_F(Mines, AHiddenMineRisesOncePerPassingShipWithOneSound)
{
    VMine* mine = Mine(MineRecord(true));
    auto* boat = Unit(600, 300);
    Run(3);
    EXPECT_EQ(mine->state, MINE_DOWN);
    // Body and contact sensor are both parked while the mine is down, so neither ships nor bursts
    // can reach it.
    EXPECT_EQ(mine->body->rect.x, -256 - 5);
    EXPECT_EQ(mine->contact->rect.x, -256 - 5);
    MoveTo(boat, 330, 300); // inside the proximity, off the contact sensor
    Run(30);
    EXPECT_EQ(Sounds("SFX.Game_MineUp"), 1);
    EXPECT_EQ(mine->state, MINE_UP);
    EXPECT_GE(mine->altitude.x, 0x1A000);
    EXPECT_EQ(mine->body->rect.x, 300 - 5);
    // It leaves: 100 quiet steps, then the mine sinks and lies down again.
    MoveTo(boat, 700, 300);
    // -1 means not seen yet. The loop ends as soon as the mine is down, or after 300 steps if it
    // never gets there.
    int sinking = -1, down = -1;
    for (int i = 1; i <= 300 && down < 0; ++i) {
        fixture.Step();
        if (sinking < 0 && mine->state == MINE_SINKING) sinking = i;
        if (mine->state == MINE_DOWN) down = i;
    }
    // 100 steps after the last threat it saw (at its entry or a pulse).
    EXPECT_GE(sinking, 1);
    // The last sighting may lie some steps before the boat left, so part of the 100 steps can
    // already have passed and only a range is certain.
    EXPECT_LE(sinking, 101);
    ASSERT_GT(down, sinking);
    EXPECT_EQ(mine->body->rect.x, -256 - 5);
    // Back again: a second rise, a second sound.
    MoveTo(boat, 330, 300);
    Run(30);
    EXPECT_EQ(Sounds("SFX.Game_MineUp"), 2);
    EXPECT_TRUE(Alive(mine));
}

TEST_F(Mines, AThreatRestingInsideKeepsItUpThroughThePulse)
{
    VMine* mine = Mine(MineRecord(true));
    // 30 and 10 away from the mine: within the proximity's 40, but clear of the 10 by 10 body.
    Unit(330, 310);
    Run(40);
    int sinkingSteps = 0, longest = 0;
    for (int i = 0; i < 1000; ++i) {
        fixture.Step();
        ASSERT_NE(mine->state, MINE_DOWN) << i;
        // The run starts over whenever the mine is not sinking, so `longest` is the longest
        // unbroken stretch and not a total.
        sinkingSteps = mine->state == MINE_SINKING ? sinkingSteps + 1 : 0;
        longest = std::max(longest, sinkingSteps);
    }
    // The stay-up time ends a step before the pulse sees the boat again.
    EXPECT_LE(longest, 2);
    // Turning back up from a short sinking is no new rise and makes no second sound.
    EXPECT_EQ(Sounds("SFX.Game_MineUp"), 1);
}

TEST_F(Mines, HelicoptersAndFriendsNeverRaiseOrSetItOff)
{
    VMine* hidden = Mine(MineRecord(true));
    VMine* floating = Mine(MineRecord(false, 500, 500));
    // The helicopters are of side 2, which the mask covers, and sit right over the mines. Only
    // their flying keeps them from counting.
    auto* chopper = Unit<TestAirUnit>(300, 300);
    auto* friendBoat = Unit(310, 300, 1);
    auto* chopper2 = Unit<TestAirUnit>(500, 500);
    // Side 4 is neither the mine's own side nor in its mask, so it is ignored as well.
    auto* friend2 = Unit(500, 500, 4);
    Run(300);
    EXPECT_EQ(hidden->state, MINE_DOWN);
    EXPECT_EQ(Sounds("SFX.Game_MineUp"), 0);
    EXPECT_TRUE(Alive(floating));
    EXPECT_EQ(floating->state, MINE_UP);
    for (VOSObject* u : {static_cast<VOSObject*>(chopper), static_cast<VOSObject*>(friendBoat),
                         static_cast<VOSObject*>(chopper2), static_cast<VOSObject*>(friend2)})
        EXPECT_TRUE(Alive(u));
}

TEST_F(Mines, AFloatingMineBobsWhereverItStartsAndItsProximityStaysOut)
{
    VMine* mine = Mine(MineRecord(false));
    // The starting height varies between 1.625 and 2.0, hence a range here.
    EXPECT_GE(mine->altitude.x, 0x1A000);
    EXPECT_LE(mine->altitude.x, 0x20000);
    EXPECT_EQ(mine->state, MINE_UP);
    int32_t low = 0x7FFFFFFF, high = 0;
    for (int i = 0; i < 200; ++i) {
        fixture.Step();
        low = std::min(low, mine->altitude.x);
        high = std::max(high, mine->altitude.x);
        // A floating mine is up from the start and has nothing to detect, so its proximity sensor
        // stays parked.
        ASSERT_EQ(mine->proximity->rect.x, -256 - 40);
        ASSERT_EQ(mine->body->rect.x, 300 - 5);
    }
    // Passing below 1.75 and above 1.875 within 200 steps shows that it moves both ways, whatever
    // height it began at.
    EXPECT_LT(low, 0x1C000);
    EXPECT_GT(high, 0x1E000);
}

TEST_F(Mines, ContactExplodesItCreditingNobodyAndReportsWhenItsBitsAreSet)
{
    MapRecord r = MineRecord(false);
    // 0x20 holds the mission bits that must be set for a report, 0x24 the bits the report adds and
    // 0xD0 the event counter it raises.
    r.Set(0x20, 0x1).Set(0x24, 0x40).Set(0xD0, 3).Set(0xD4, 1);
    VMine* mine = Mine(r);
    auto* boat = Unit(600, 300);
    Run(3);
    MissionState() = 0x1;
    MoveTo(boat, 300, 300);
    Run(10);
    EXPECT_FALSE(Alive(mine));
    // 0x1 was there already and the report added 0x40.
    EXPECT_EQ(MissionState(), 0x41u);
    EXPECT_EQ(fixture.world().eventCounters[3], 1u);
    VBurst* burst = Find<VBurst>();
    ASSERT_NE(burst, nullptr);
    // The low bits carry the burst kind, 12.
    EXPECT_EQ(static_cast<uint32_t>(burst->flags), 12u | BF_DYING | BF_NO_PICTURE);
    EXPECT_EQ(burst->altitude, 1);
    EXPECT_EQ(boat->kills, 0);
    // One of the three sounds is picked, so only their sum is certain.
    int blasts = 0;
    for (const char* s : {"Snd3", "Snd4", "Snd5"}) blasts += Sounds(s);
    EXPECT_EQ(blasts, 1);
}

TEST_F(Mines, AHitFromTheWaterDestroysItForItsAttackerAndAirShotsDoNothing)
{
    VMine* mine = Mine(MineRecord(false));
    auto* attacker = Unit(600, 600);
    Run(2);
    HitRecord air;
    air.altitude = 10;
    air.attacker = attacker;
    air.flags = kWholeHealthHit;
    mine->HandleMessage(OM_HIT, reinterpret_cast<intptr_t>(&air));
    Run(1);
    EXPECT_TRUE(Alive(mine));
    EXPECT_EQ(mine->pendingDamage, 0);
    // Same attacker and strength as the shot from the air. Only the altitude differs, so it alone
    // decides whether the hit counts.
    HitRecord water = air;
    water.altitude = 1;
    mine->HandleMessage(OM_HIT, reinterpret_cast<intptr_t>(&water));
    // Both hits arrive before the next step, while the mine still exists, so the single kill must
    // come from the mine's own bookkeeping.
    mine->HandleMessage(OM_HIT, reinterpret_cast<intptr_t>(&water)); // a second one credits nobody
    Run(2);
    EXPECT_FALSE(Alive(mine));
    EXPECT_EQ(attacker->kills, 1);
}

TEST_F(Mines, ADownMineCannotBeHitByABurst)
{
    VMine* mine = Mine(MineRecord(true));
    Run(2);
    new VBurst(fixture.objects.get(), nullptr, nullptr, CurrentGameTables().objectBursts[0], IntToFixed(300),
               IntToFixed(300), static_cast<int32_t>(BF_DYING | BF_NO_PICTURE), 1);
    Run(8);
    EXPECT_TRUE(Alive(mine));
    int32_t h[2] = {};
    mine->HandleMessage(OM_GET_HEALTH, reinterpret_cast<intptr_t>(h));
    // Health is still the full 20.0: the burst went off at the mine's place, but the body is
    // parked elsewhere.
    EXPECT_EQ(h[1], 0x140000);
}

TEST_F(Mines, MessagesAndTheRecordsItTakes)
{
    MapRecord r = MineRecord(true);
    // 0xDC sets a maximum health of 30 in place of the parameters' 20, and 0xE0 asks for 50 to
    // start with. 0xCC is the id that OM_FIND_ID compares.
    r.Set(0x1C, 0x35).Set(0xCC, 8).Set(0xD8, 0).Set(0xDC, 30).Set(0xE0, 50).Set(0xA4, 3).Set(0x10, 20);
    VMine* mine = Mine(r);
    EXPECT_EQ(mine->HandleMessage(OM_GET_MEDIUM, 0), 6);
    EXPECT_EQ(mine->HandleMessage(OM_GET_SIDE, 0), 1);
    EXPECT_EQ(mine->HandleMessage(OM_GET_HOSTILE_MASK, 0), 2);
    EXPECT_EQ(mine->HandleMessage(OM_GET_BURST_KIND, 0), 12);
    EXPECT_EQ(mine->HandleMessage(OM_GET_SCORE_VALUE, 0), 256);
    EXPECT_EQ(mine->HandleMessage(OM_GET_TARGET_PICTURE, 0), 13);
    EXPECT_EQ(mine->HandleMessage(OM_GET_ALTITUDE, 0), 1);
    EXPECT_EQ(mine->HandleMessage(OM_GET_RECORD_ID, 0), 0x35);
    EXPECT_STREQ(reinterpret_cast<const char*>(mine->HandleMessage(OM_GET_NAME, 0)), "Mine");
    EXPECT_EQ(mine->parameters.At(0x94), 0);
    EXPECT_EQ(mine->parameters.At(0x98), 3);
    int32_t h[2] = {};
    mine->HandleMessage(OM_GET_HEALTH, reinterpret_cast<intptr_t>(h));
    EXPECT_EQ(h[0], IntToFixed(30));
    EXPECT_EQ(h[1], IntToFixed(30)); // clamped to the maximum
    int32_t pair[2] = {};
    mine->HandleMessage(OM_GET_ORP_PAIR, reinterpret_cast<intptr_t>(pair));
    EXPECT_EQ(pair[0], 10);
    // The 7s make sure that the 0 expected below was written by the mine.
    int32_t motion[2] = {7, 7};
    EXPECT_EQ(mine->HandleMessage(OM_GET_POSITION, reinterpret_cast<intptr_t>(motion)), 1);
    EXPECT_EQ(motion[0], 0);
    int32_t at[3] = {};
    mine->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(at));
    // The height from 0x10 comes back as the plain 20, not as fixed point.
    EXPECT_EQ(at[2], 20);
    FindIdRecord wrong{9, nullptr}, right{8, nullptr};
    EXPECT_EQ(mine->HandleMessage(OM_FIND_ID, reinterpret_cast<intptr_t>(&wrong)), 0);
    EXPECT_EQ(mine->HandleMessage(OM_FIND_ID, reinterpret_cast<intptr_t>(&right)), 1);
    EXPECT_EQ(right.object, mine);
    EXPECT_EQ(mine->HandleMessage(OM_SHOW_LIFEBAR, 5), 1);

    MapRecord none = MineRecord(true);
    none.Set(0xEC, 0);
    EXPECT_FATAL(VMine(nullptr, none.bytes.data(), &minePars), "ORP not found!", "OBJECTS\\vmine");
    MapRecord own = MineRecord(true);
    // With 4 at 0xEC the mine reads its parameters from the record itself, from 0x178 on. The
    // maximum health is then 5.0 and not the 20.0 of `minePars`.
    own.Set(0xEC, 4).Set(0x178 + 0x3C, 0x50000);
    EXPECT_EQ(Mine(own)->maxHealth, 0x50000);
}

} // namespace
} // namespace worldtest
