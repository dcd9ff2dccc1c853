// Barrels and boxes for the world's tests: their sound lists ("Barrels.FX",
// "Boxes.FX"), ground and wreck pictures, and object bursts up to kind 15,
// opened in a fixture world on top of the units' resources; and their map
// records.
#pragma once

#include "support/fixture_world.h"
#include "support/world_tables_writer.h"

#include <cstdint>

namespace worldtest {

void LoadWareResources(FixtureWorld& fixture);
// The same without the units' resources (already loaded): the ware stacks'
// own resources, and the object bursts grown to kind 15 when shorter.
void OpenWareResources(FixtureWorld& fixture);

// A kind-15 (boxes) or kind-16 (barrels) record at whole pixels.
MapRecord WareRecord(int32_t kind, int32_t x, int32_t y, int32_t width = 16, int32_t height = 16);

} // namespace worldtest
