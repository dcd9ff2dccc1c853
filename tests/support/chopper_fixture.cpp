/*
 * Opens the helicopters' pictures, sounds and gun data in a fixture world and makes their map
 * records. LoadChopperResources also brings the units' resources and parameter blocks;
 * OpenChopperResources leaves those alone, for a caller that supplies its own.
 */
#include "support/chopper_fixture.h"

#include "support/archive_writer.h"
#include "support/unit_pictures.h"
#include "support/test_units.h"
#include "support/unit_fx_writer.h"
#include "support/world_pictures.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"

#include <vector>

namespace worldtest {

void LoadChopperResources(FixtureWorld& fixture)
{
    LoadUnitResources(fixture);
    GameTables& tables = CurrentGameTables();
    // Kinds index this table, so it needs 11 entries. A shorter one is replaced as a whole, and a
    // longer one keeps its values.
    if (tables.objectsPars.size() < 11) tables.objectsPars.assign(11, TestUnitObjectPars());
    OpenChopperResources(fixture);
}

void OpenChopperResources(FixtureWorld& fixture)
{
    UseRuntimePictures(fixture);
    vorn::test::ArchiveWriter archive;
    for (const char* name : {"MI24_Chopter", "MI24_ChopterCPF", "MI99_Chopter", "MI666_Chopter"}) {
        const std::string n = name;
        archive.Add(n + ".FX", WriteDefaultUnitFx());
        // The MI666 gets 9 frames, the other three 50.
        archive.Add(n, SquarePicture(12, n == "MI666_Chopter" ? 9 : 50, 20, 5));
        archive.Add(n + ".Blow", SquarePicture(14, 3, 70, 5));
    }
    archive.Add("MI24_Guns.Data", FlashGuns("ChopperFlash", 4, 25));
    archive.Add("MI99Guns.Data", FlashGuns("ChopperFlash", 2, 25));
    archive.Add("ChopperFlash", SquarePicture(4, 4, 90, 5));
    archive.Add("SmokeCloud0", SquarePicture(8, 4, 110, 5));
    fixture.resources.Open(archive, "choppers.rta");
}

MapRecord ChopperRecord(int32_t kind, int32_t x, int32_t y, int32_t altitude, int32_t heading)
{
    MapRecord r(kind);
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_HEADING, heading).Set(MR_ALTITUDE, altitude);
    // The block at MR_OWP_BLOCK is addressed by byte offset, so + 4 is its second word.
    r.Set(MR_ORP_SOURCE, -1).Set(MR_PLAYER_SLOT, -1).Set(MR_OWP_BLOCK + 4, 0);
    return r;
}

} // namespace worldtest
