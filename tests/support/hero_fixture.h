// The hero ship's world for tests: everything a VVorn reads (its sound list,
// its picture, wreck picture and gun description, the gun table with flash
// kinds 0 and 4) opened in a fixture world on top of the units' resources,
// the default parameter block as entry 0 of GAME.ObjectsPars, and the map
// records of a start place with its ship template kept in the store. The
// same resources, tables and ship template also go into a mission's archive
// for a run whose players fly hero ships.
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
// The hero template's object class and side.
constexpr int32_t kHeroClass = 1;
constexpr int32_t kHeroSide = 2;

// The hero's resources (sound list, pictures, bonus sprites, gun
// description) as archive entries.
void AddHeroResources(vorn::test::ArchiveWriter& archive);

// The players' ship template: a kind-13 record of the players' class and
// side, hostile to sides 4 and 8, flying with part flags 0x107.
MapRecord HeroTemplate(int32_t templateId);

// A mission's tables for hero ships: the default parameter block in each of
// the 11 object classes, the gun table of the fixture's three guns, four
// rocket weapons, the units' armour classes and bursts 40 pixels wide.
void SetHeroTables(WorldTablesSpec& spec);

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
