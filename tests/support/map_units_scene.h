// The map's units of every kind the factory builds (helicopters, troopers,
// gun kids, boats, Vipers, barrels, boxes and turrets) in a fixture world,
// for the units' fuzz target and benchmark: every class's resources, one gun
// and one rocket weapon with their pictures, and a soul maker whose souls
// move, turn, climb and fire in stretches drawn from their record.
#pragma once

#include "support/fixture_world.h"
#include "support/test_units.h"
#include "support/world_tables_writer.h"
#include "world/data/map_objects.h"

#include <cstdint>

namespace worldtest {

constexpr int32_t kMapUnitKinds[] = {MAP_MI24,  MAP_TROOPER, MAP_ESCAPE_BOAT, MAP_GUN_KID,    MAP_MI24_CPF,
                                     MAP_VIPER, MAP_BOXES,   MAP_BARRELS,     MAP_MI99,       MAP_MI666,
                                     MAP_GUN_TURRET, MAP_ROCKET_TURRET};
constexpr int kMapUnitKindCount = sizeof kMapUnitKinds / sizeof kMapUnitKinds[0];

// Everything the classes read, opened in the fixture world.
void LoadMapUnitResources(FixtureWorld& fixture);

// A record of the kind at whole pixels: defaults from GAME.ObjectsPars, a gun
// and a rocket slot of 50, altitude controls, soul kind 1 with the given
// programme seed in its first soul parameter.
MapRecord MapUnitRecord(int32_t kind, int32_t x, int32_t y, int32_t heading, int32_t seed);

// A soul that changes its control word every 16 thinks: forward, a turn,
// up or down, the gun and the rocket, each by bits of a running value
// seeded from the record's first soul parameter.
class ProgrammedSoul : public ScriptedSoul {
public:
    explicit ProgrammedSoul(uint32_t seed) : state(seed) {}
    int32_t Think(ThinkBlock* block) override;
    uint32_t state;
};

// Gives the unit a ProgrammedSoul of that seed (none to what takes no soul).
void AttachProgrammedSoul(VOSObject* unit, uint32_t seed);

// Installs the maker of ProgrammedSoul for the scope.
class ScopedProgrammedSouls {
public:
    ScopedProgrammedSouls();
    ~ScopedProgrammedSouls();
    ScopedProgrammedSouls(const ScopedProgrammedSouls&) = delete;
    ScopedProgrammedSouls& operator=(const ScopedProgrammedSouls&) = delete;

private:
    AISoulMaker previous_;
};

} // namespace worldtest
