// Soldiers and boats in the soak: a trooper, a gun kid, a Viper and an
// escape boat at a time, steered and firing under SyncRandom (the trooper
// raising his launcher before each rocket), worn down by bursts until they
// die into their animations; a new set comes when all four are gone.
#include "support/soak_scenario.h"

#include "common/fixed.h"
#include "support/ground_units_fixture.h"
#include "support/test_units.h"
#include "world/core/mission_world.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/objects/units/vground_units.h"
#include "world/objects/vburst.h"

namespace worldtest {
namespace {

constexpr int kUnits = 4;

// Kept per mission. A unit's place in units is also its index in the kinds table, and so sets its
// position and its firing rhythm.
struct GroundSoakState {
    ObjectLink units[kUnits];
    ObjectPars pars;
    int32_t sets = 0;
};

void NewSet(FixtureWorld& fixture)
{
    GroundSoakState& s = CurrentMission().Get<GroundSoakState>();
    const int32_t kinds[kUnits] = {MAP_TROOPER, MAP_GUN_KID, MAP_VIPER, MAP_ESCAPE_BOAT};
    for (int i = 0; i < kUnits; ++i) {
        // Places start 60 apart and shift by at most 20 + i, so units of a new set never start on
        // the same spot. The ranges differ by i because within a step SyncRandom gives equal
        // results for equal ranges.
        MapRecord r = GroundUnitRecord(kinds[i], 700 + 60 * i + SyncRandom(0, 20 + i), 300 + SyncRandom(0, 40 + i),
                                       SyncRandom(0, 255 + i));
        // The units are on side 2 and hostile to side 1, so they are not hostile to each other.
        r.Set(MR_HOSTILE_MASK, 1).Set(MR_SIDE_BITS, 2);
        r.Set(0x100, 1).Set(0x104, 0).Set(0x114, -4).Set(0x118, 4);  // one gun
        r.Set(0x134, 1).Set(0x138, 0).Set(0x148, 3 + SyncRandom(0, 4 + i)); // one rocket slot
        auto* soul = new ScriptedSoul;
        soul->finishAfterDeath = 1;
        VBaseObject* u = nullptr;
        // The default stands for the escape boat, the one kind left; a kind added to the table
        // needs its own case here or it becomes a boat.
        switch (kinds[i]) {
        case MAP_TROOPER: u = new VTrooper(fixture.objects.get(), r.bytes.data(), &s.pars, soul); break;
        case MAP_GUN_KID: u = new VGunKid(fixture.objects.get(), r.bytes.data(), &s.pars, soul); break;
        case MAP_VIPER: u = new VViper(fixture.objects.get(), r.bytes.data(), &s.pars, soul); break;
        default: u = new VEBoat(fixture.objects.get(), r.bytes.data(), &s.pars, soul); break;
        }
        s.units[i].Set(u);
    }
    ++s.sets;
}

} // namespace

// The set made at the start is included, so 2 means that all four units of the first set have
// gone.
int32_t SoakGroundUnitSets() { return CurrentMission().Get<GroundSoakState>().sets; }

SoakContributor GroundUnitContributor()
{
    return {"ground units",
            [](FixtureWorld& fixture) {
                OpenGroundUnitResources(fixture);
                GroundSoakState& s = CurrentMission().Get<GroundSoakState>();
                // Filled before NewSet, since the units are constructed with a pointer to it.
                s.pars = TestUnitObjectPars();
                NewSet(fixture);
            },
            [](FixtureWorld& fixture) {
                GroundSoakState& s = CurrentMission().Get<GroundSoakState>();
                const uint32_t frame = CurrentMission().frameCounter;
                int alive = 0;
                for (int i = 0; i < kUnits; ++i) {
                    VOSObject* u = s.units[i].Get();
                    if (!u) continue;
                    ++alive;
                    const int32_t pick = SyncRandom(0, 6 + i);
                    // Built afresh in each step, so a turn or trigger lasts only while it is
                    // chosen again.
                    int32_t word = CB_FORWARD;
                    if (pick == 0) word |= CB_TURN_LEFT;
                    if (pick == 1) word |= CB_TURN_RIGHT;
                    // Holds the gun for 12 steps in every 40, shifted by 7 for each unit: unit 0
                    // fires in frames 0 to 11, unit 1 from 33 to 44.
                    if ((frame + 7 * i) % 40 < 12) word |= CB_GUN;
                    // A single step in every 90, so the trigger is released between rockets; unit
                    // 2 presses it at frames 68 and 158.
                    if ((frame + 11 * i) % 90 == 0) word |= CB_ROCKET;
                    // A unit without controls is not steered, but it has been counted as alive and
                    // can still be hit below.
                    if (auto* controls = reinterpret_cast<SoulControls*>(u->HandleMessage(OM_GET_CONTROLS, 0)))
                        *controls->controlWord = word;
                    int32_t at[3] = {};
                    // The shift of 5 spreads the bursts: units 0 to 3 are hit first at frames 0,
                    // 18, 13 and 8, then every 23 frames.
                    if ((frame + 5 * i) % 23 == 0 && u->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(at))) {
                        WeaponPars blast;
                        blast.blastWidth = blast.blastHeight = 16;
                        new VBurst(fixture.objects.get(), nullptr, u, blast, at[0], at[1], 0, -1);
                    }
                }
                // All four must be gone, and the check passes only at multiples of 64, so up to 63
                // frames can go by with no units.
                if (alive == 0 && (frame & 63) == 0) NewSet(fixture);
            },
            [](FixtureWorld&) {
                GroundSoakState& s = CurrentMission().Get<GroundSoakState>();
                for (ObjectLink& link : s.units) link.Reset();
            }};
}

} // namespace worldtest
