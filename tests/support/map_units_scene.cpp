/*
 * Sets up a fixture world in which map units can be built from records and flown by souls with
 * repeatable behaviour. The tables and pictures are loaded first; a record then carries a seed in
 * its first soul parameter, and the soul maker reads that seed back when the record's soul is
 * built. From there the control word depends on the seed and the think count, so equal seeds give
 * equal programmes.
 */
#include "support/map_units_scene.h"

#include "support/chopper_fixture.h"
#include "support/ground_units_fixture.h"
#include "support/test_weapons.h"
#include "support/turret_fixture.h"
#include "support/ware_fixture.h"
#include "world/data/game_tables.h"
#include "world/objects/vbase_object.h"

namespace worldtest {
namespace {

Soul* MakeProgrammedSoul(uint8_t* record)
{
    auto* soul = new ProgrammedSoul(static_cast<uint32_t>(RecordWord(record, MR_SOUL_PARAMETERS)));
    soul->finishAfterDeath = 1;
    return soul;
}

} // namespace

void LoadMapUnitResources(FixtureWorld& fixture)
{
    LoadUnitResources(fixture);
    GameTables& tables = CurrentGameTables();
    ObjectPars pars = TestUnitObjectPars();
    pars.At(0x2C) = pars.At(0x30) = 0x4000; // climbing a quarter of a unit a step
    // Eleven equal entries, so indices 0 to 10 all find the same slow-climbing defaults.
    tables.objectsPars.assign(11, pars);
    OpenWareResources(fixture);
    OpenChopperResources(fixture);
    OpenGroundUnitResources(fixture);
    OpenTurretResources(fixture);
    // A shot every 10 steps flying 16: a couple in the air per gunner.
    WeaponPars gun = TestWeapon(0);
    gun.reload = 10;
    gun.flightTime = 16;
    WeaponPars rocket = TestWeapon(0);
    rocket.reload = 24;
    InstallWeapons({gun}, {rocket});
    OpenMunitionPictures(fixture);
}

MapRecord MapUnitRecord(int32_t kind, int32_t x, int32_t y, int32_t heading, int32_t seed)
{
    MapRecord r(kind);
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_HEADING, heading).Set(MR_PLAYER_SLOT, -1).Set(MR_ORP_SOURCE, -1);
    r.Set(MR_FLAGS, UF_ALTITUDE_CONTROLS).Set(MR_SOUL_KIND, 1).Set(MR_SOUL_PARAMETERS, seed);
    if (kind == MAP_BOXES || kind == MAP_BARRELS) r.Set(0x38, 16).Set(0x3C, 16);
    if (kind == MAP_MI24 || kind == MAP_MI24_CPF || kind == MAP_MI99 || kind == MAP_MI666) r.Set(MR_ALTITUDE, 20);
    // One gun and one rocket slot of the tables' first weapons.
    r.Set(MR_OWP_BLOCK, 1).Set(MR_OWP_BLOCK + 0x04, 0);
    r.Set(MR_OWP_BLOCK + 0x34, 1).Set(MR_OWP_BLOCK + 0x38, 0).Set(MR_OWP_BLOCK + 0x48, 50);
    return r;
}

int32_t ProgrammedSoul::Think(ThinkBlock* block)
{
    const int32_t answer = ScriptedSoul::Think(block);
    if (answer != 0) return answer;
    // A new word is drawn when thinks is 1, 17, 33 and so on; in between this override leaves
    // controlWord alone.
    if ((thinks & 15) == 1) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after a few draws, so they are dropped. With s =
        // 0xC3 the word is forward, turn right and rocket.
        const uint32_t s = state >> 8;
        int32_t word = (s & 1) ? CB_FORWARD : 0;
        if (s & 2) word |= (s & 4) ? CB_TURN_LEFT : CB_TURN_RIGHT;
        if (s & 8) word |= (s & 16) ? CB_UP : CB_DOWN;
        if (s & 32) word |= CB_GUN;
        if ((s & 0xC0) == 0xC0) word |= CB_ROCKET;
        controlWord = word;
    }
    return 0;
}

void AttachProgrammedSoul(VOSObject* unit, uint32_t seed)
{
    auto* soul = new ProgrammedSoul(seed);
    soul->finishAfterDeath = 1;
    soul->Attach(unit);
    // A unit that took the soul answers with the address of its controls. After any other answer
    // nothing holds the soul, so it is freed here.
    if (unit->HandleMessage(OM_GET_CONTROLS, 0) != reinterpret_cast<intptr_t>(&soul->controls)) delete soul;
}

// The replaced maker is kept for the destructor, so nested scopes must end in reverse order.
ScopedProgrammedSouls::ScopedProgrammedSouls() : previous_(SetAISoulMaker(MakeProgrammedSoul)) {}

ScopedProgrammedSouls::~ScopedProgrammedSouls() { SetAISoulMaker(previous_); }

} // namespace worldtest
