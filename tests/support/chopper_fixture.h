// Helicopters for the world's tests: the sound lists, pictures (50 frames for
// the two rotor sets of the 5 x 5 matrix, 9 for the MI666), wreck pictures
// and gun descriptions of the three classes, and "SmokeCloud0", opened in a
// fixture world on top of the units' resources; the default parameter block
// as the kinds' entries of GAME.ObjectsPars; and their map records.
#pragma once

#include "support/fixture_world.h"
#include "support/world_tables_writer.h"

#include <cstdint>

namespace worldtest {

void LoadChopperResources(FixtureWorld& fixture);
// The same without the units' resources and parameter blocks.
void OpenChopperResources(FixtureWorld& fixture);

// A record of map kind 1, 8, 17 or 22 at whole pixels and altitude.
MapRecord ChopperRecord(int32_t kind, int32_t x, int32_t y, int32_t altitude, int32_t heading = 0);

} // namespace worldtest
