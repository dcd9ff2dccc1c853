// Units firing every kind of weapon in the soak: four gunners (two on the
// ground, two in the air) around a point of their own, each with guns of
// every kind (plain with tracers, kind 1, fireballs, kind 4, a looping
// machine gun, a double shot) and rocket slots of every kind (straight,
// grenade, chain explosion, empty launch, guided), switching weapons, fire
// modes and triggers under SyncRandom, aiming their guided rockets at each
// other, until their bursts wear them down; a new gunner takes an empty
// place every 32 steps.
#include "support/soak_scenario.h"

#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "support/test_units.h"
#include "support/test_weapons.h"
#include "world/data/game_tables.h"
#include "world/data/random_numbers.h"
#include "world/objects/projectiles.h"
#include "world/objects/vburst.h"
#include "world/objects/vmega_burst.h"
#include "world/objects/vrocket.h"

#include <cstdio>

namespace worldtest {
namespace {

constexpr int32_t kCentre = 900;
constexpr int kGunners = 4;

struct Gunner {
    ObjectLink unit;
    ScriptedSoul* soul = nullptr;
};

struct MunitionsSoakState {
    Gunner gunners[kGunners];
    ObjectPars pars;
    int32_t gunBase = 0;    // the first of our guns in the tables
    int32_t rocketBase = 0; // and of our rocket weapons
    int32_t entered = 0;
};

WeaponPars Weapon(int32_t kind, int32_t flags, int32_t delay, int32_t reload, int32_t flight)
{
    WeaponPars w = TestWeapon(kind, flags);
    w.delay = delay;
    w.reload = reload;
    w.flightTime = flight;
    w.arming = 2;
    w.lockCone = 40;
    w.blastWidth = w.blastHeight = 20;
    return w;
}

// Appends the weapons to the tables with six sounds each.
int32_t Append(std::vector<WeaponPars>* table, std::vector<WeaponSoundRec>* sounds, const char* prefix,
               const std::vector<WeaponPars>& weapons)
{
    const auto base = static_cast<int32_t>(table->size());
    for (const WeaponPars& w : weapons) {
        table->push_back(w);
        for (int r = 0; r < kSoundsPerWeapon; ++r) {
            WeaponSoundRec s;
            std::snprintf(s.name, sizeof s.name, "%s%zu.%d", prefix, table->size() - 1, r);
            sounds->push_back(s);
        }
    }
    return base;
}

int32_t CountMunitions(FixtureWorld& fixture)
{
    int32_t n = 0;
    for (VOSObject* o = fixture.objects->First(); o; o = o->next)
        n += dynamic_cast<VGunShot*>(o) || dynamic_cast<VGrenade*>(o) || dynamic_cast<VRocket*>(o) ||
             dynamic_cast<VBurst*>(o) || dynamic_cast<VMegaBurst*>(o);
    return n;
}

// Gunner i: four guns of six kinds and four rocket slots of five.
void Enter(FixtureWorld& fixture, int i)
{
    MunitionsSoakState& s = CurrentMission().Get<MunitionsSoakState>();
    const int32_t salt = s.entered % 5;
    MapRecord r = UnitRecord(kCentre - 40 + 80 * (i & 1) + SyncRandom(0, 7 + i),
                             kCentre - 40 + 80 * (i >> 1) + SyncRandom(0, 11 + i), SyncRandom(0, 255 + i));
    r.Set(0xF8, 1).Set(0xFC, 1).Set(0xD8, 40 + s.entered);
    r.Set(0x04, (i & 1) ? int32_t{UF_CONTACT_COLLECTOR} : 0);
    r.Set(0x100, 4);
    for (int g = 0; g < 4; ++g) {
        int32_t id = s.gunBase + (g + i + salt) % 6;
        // A first gun id of 5 would name the weapons of GAME.ObjectsOWPPars.
        if (g == 0 && id == 5) id = s.gunBase + (g + i + salt + 1) % 6;
        r.Set(0x104 + 4 * g, id);
    }
    for (int m = 0; m < 8; ++m) r.Set(0x114 + 4 * m, (m & 1) ? 6 + m : -6 - m);
    r.Set(0x134, 4);
    for (int k = 0; k < 4; ++k) {
        r.Set(0x138 + 4 * k, s.rocketBase + (k + i + salt) % 5);
        r.Set(0x148 + 4 * k, 6 + SyncRandom(0, 9 + k + i));
    }
    for (int m = 0; m < 8; ++m) r.Set(0x158 + 4 * m, (m & 1) ? 8 : -8);
    auto* soul = new ScriptedSoul;
    soul->finishAfterDeath = SyncRandom(0, 2 + i);
    VBaseObject* unit = nullptr;
    if (i < 2) unit = new TestGroundUnit(fixture.objects.get(), r.bytes.data(), &s.pars, soul, 1 + i % 3);
    else unit = new TestAirUnit(fixture.objects.get(), r.bytes.data(), &s.pars, soul, 1 + i % 3);
    s.gunners[i].unit.Set(unit);
    s.gunners[i].soul = soul;
    ++s.entered;
}

void Drive(FixtureWorld& fixture, int i, bool holdFire)
{
    MunitionsSoakState& s = CurrentMission().Get<MunitionsSoakState>();
    Gunner& g = s.gunners[i];
    VOSObject* unit = g.unit.Get();
    auto* controls = reinterpret_cast<SoulControls*>(unit->HandleMessage(OM_GET_CONTROLS, 0));
    if (!controls) return; // its soul has finished
    int32_t me[3] = {};
    unit->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(me));
    int32_t word = SyncRandom(0, 3 + i) == 0 ? CB_FORWARD : 0;
    const int32_t dx = FixedRound(me[0]) - kCentre, dy = FixedRound(me[1]) - kCentre;
    if (dx * dx + dy * dy > 90 * 90) {
        word = CB_FORWARD;
        const int32_t to = DirectionAngle(me[0], me[1], IntToFixed(kCentre), IntToFixed(kCentre));
        word |= ((to - me[2]) & 0xFF) < 128 ? CB_TURN_LEFT : CB_TURN_RIGHT;
    } else if (SyncRandom(0, 5 + i) < 2) {
        word |= CB_TURN_LEFT;
    }
    if (!holdFire) {
        if (SyncRandom(0, 2 + i) != 0) word |= CB_GUN;
        if (SyncRandom(0, 6 + i) == 0) word |= CB_ROCKET;
    }
    *controls->controlWord = word;
    // The next one round aims the guided rockets.
    g.soul->target = nullptr;
    for (int k = 1; k < kGunners && !g.soul->target; ++k) g.soul->target = s.gunners[(i + k) % kGunners].unit.Get();
    // Now and then another gun, slot or fire mode.
    const uint32_t frame = fixture.world().frameCounter;
    if ((frame + static_cast<uint32_t>(7 * i)) % 41 == 0) unit->HandleMessage(OM_SELECT_GUN, SyncRandom(0, 3 + 4 * i) % 4);
    if ((frame + static_cast<uint32_t>(5 * i)) % 53 == 0)
        unit->HandleMessage(OM_SELECT_ROCKET, SyncRandom(0, 7 + 4 * i) % 4);
    if ((frame + static_cast<uint32_t>(3 * i)) % 97 == 0) unit->HandleMessage(OM_SET_FIRE_MODE, SyncRandom(0, 11 + 4 * i) % 4);
}

} // namespace

SoakContributor MunitionsContributor()
{
    return {"munitions",
            [](FixtureWorld& fixture) {
                // The units' block has loaded the armour table and the death bursts.
                fixture.resources.Open(MunitionPictures(false), "soak_munitions.rta");
                MunitionsSoakState& s = CurrentMission().Get<MunitionsSoakState>();
                s.pars = TestUnitObjectPars();
                GameTables& t = CurrentGameTables();
                s.gunBase = Append(&t.guns, &t.gunFx, "SoakGun",
                                   {Weapon(0, 0, 0, 3, 18), Weapon(1, 0, 1, 4, 14), Weapon(2, 0, 3, 9, 16),
                                    Weapon(4, 0, 0, 2, 12), Weapon(0, 0x2, 0, 2, 15), Weapon(1, 0x1, 0, 6, 10)});
                s.rocketBase = Append(&t.rocketWeapons, &t.rocketFx, "SoakRocket",
                                      {Weapon(1, 0, 4, 10, 30), Weapon(3, 0, 2, 14, 24), Weapon(5, 0, 3, 40, 20),
                                       Weapon(6, 0, 0, 8, 10), Weapon(1, 0x4, 5, 12, 60)});
                if (t.rocketsPars.empty()) t.rocketsPars.resize(1);
                ObjectPars& homing = t.rocketsPars[0];
                homing.At(0x00) = homing.At(0x04) = 0x30000;
                homing.At(0x08) = 0x10000;
                homing.At(0x14) = homing.At(0x1C) = 0x40000;
                homing.At(0x20) = 0x10000;
                homing.At(0x58) = 160 * 160;
                for (int i = 0; i < kGunners; ++i) Enter(fixture, i);
            },
            [](FixtureWorld& fixture) {
                MunitionsSoakState& s = CurrentMission().Get<MunitionsSoakState>();
                const bool holdFire = CountMunitions(fixture) >= kSoakMunitionObjects - 12;
                for (int i = 0; i < kGunners; ++i) {
                    if (s.gunners[i].unit.Get()) Drive(fixture, i, holdFire);
                    else if ((fixture.world().frameCounter & 31) == static_cast<uint32_t>(i)) Enter(fixture, i);
                }
            },
            [](FixtureWorld&) {
                MunitionsSoakState& s = CurrentMission().Get<MunitionsSoakState>();
                for (Gunner& g : s.gunners) g.unit.Reset();
            }};
}

int32_t SoakGunnersEntered() { return CurrentMission().Get<MunitionsSoakState>().entered; }

} // namespace worldtest
