// Troopers, gun kids, Vipers and escape boats for the world's tests: their
// sound lists, pictures (22 frames for the trooper's idle and launcher
// frames, 9 for the gun kid, 49 for the Viper's 7 x 7 matrix), death
// pictures and gun descriptions, opened in a fixture world on top of the
// units' resources with the default parameter blocks; and their records.
#pragma once

#include "support/fixture_world.h"
#include "support/world_tables_writer.h"

#include <cstdint>

namespace worldtest {

void LoadGroundUnitResources(FixtureWorld& fixture);
// The same without the units' resources and parameter blocks.
void OpenGroundUnitResources(FixtureWorld& fixture);

// A record of map kind 3, 5, 6 or 11 at whole pixels.
MapRecord GroundUnitRecord(int32_t kind, int32_t x, int32_t y, int32_t heading = 0);

} // namespace worldtest
