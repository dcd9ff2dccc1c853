// The hero ship's world for tests: everything a VVorn reads (its sound list,
// its picture, wreck picture and gun description, the gun table with flash
// kinds 0 and 4) opened in a fixture world on top of the units' resources,
// the default parameter block as entry 0 of GAME.ObjectsPars, and the map
// records of a start place with its ship template kept in the store.
#pragma once

#include "support/fixture_world.h"
#include "support/world_tables_writer.h"

#include <cstdint>

namespace worldtest {

// Gun weapon ids of the fixture's table: flash kinds 0 and 4, and one that
// has no flashes.
constexpr int32_t kHeroGunKind0 = 0;
constexpr int32_t kHeroGunKind4 = 1;
constexpr int32_t kHeroGunNoFlash = 2;

// withUnits false: the units' own resources are loaded already (the soak).
void LoadHeroResources(FixtureWorld& fixture, bool withUnits = true);

// A kind-13 record at whole pixels, stored as template templateId when that
// is not 0.
MapRecord HeroRecord(int32_t x, int32_t y, int32_t heading = 0, int32_t templateId = 0);

// Player slot's start place at (x, y) with ship template templateId: the
// spot goes into the mission's table and the template into the store.
void PlaceHeroStart(int32_t slot, int32_t x, int32_t y, int32_t heading, int32_t templateId, int32_t objectId,
                    const MapRecord& ship);

} // namespace worldtest
