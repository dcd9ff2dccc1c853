// Turrets for the world's tests: their sound lists ("GTurret.FX",
// "RTurret.FX"), rising pictures of five frames, death pictures, the gun
// turret's flash description and the object bursts of their kinds, opened in
// a fixture world on top of the units' resources; the default parameter
// blocks as the kinds' entries of GAME.ObjectsPars; and their map records.
#pragma once

#include "support/fixture_world.h"
#include "support/world_tables_writer.h"

#include <cstdint>

namespace worldtest {

constexpr int kTurretFrames = 5;

void LoadTurretResources(FixtureWorld& fixture);
// The same without the units' resources and parameter blocks.
void OpenTurretResources(FixtureWorld& fixture);

// A record of map kind 23 or 24 at whole pixels; altitude word 1 starts it down.
MapRecord TurretRecord(int32_t kind, int32_t x, int32_t y, int32_t altitudeWord, int32_t heading = 0);

} // namespace worldtest
