/*
 * Packs sound lists and square pictures made on the spot into one archive, opens it in the
 * fixture's resource set, and pads the current table of object bursts. The picture manager is
 * registered before the archive is opened. WareRecord builds the matching map records on its own
 * and needs none of this loaded.
 */
#include "support/ware_fixture.h"

#include "support/archive_writer.h"
#include "support/unit_pictures.h"
#include "support/test_units.h"
#include "support/unit_fx_writer.h"
#include "support/world_pictures.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"

namespace worldtest {

void LoadWareResources(FixtureWorld& fixture)
{
    LoadUnitResources(fixture);
    OpenWareResources(fixture);
}

void OpenWareResources(FixtureWorld& fixture)
{
    UseRuntimePictures(fixture);
    fixture.resources.Open(vorn::test::ArchiveWriter()
                               .Add("Barrels.FX", WriteUnitFx({{"Bar0"}, {"Bar1"}, {"Bar2"}, {"Bar3"}, {"Bar4"}, {"Bar5"}}))
                               .Add("Boxes.FX", WriteDefaultUnitFx())
                               .Add("Barrel0.Surf", SquarePicture(16, 2, 31, 9))
                               .Add("Barrel0.Blow", SquarePicture(16, 3, 61, 9))
                               .Add("Box0.Surf", SquarePicture(16, 2, 91, 9))
                               .Add("Box0.Blow", SquarePicture(16, 3, 121, 9)),
                           "ware.rta");
    WeaponPars burst;
    burst.blastWidth = 40;
    burst.blastHeight = 40;
    std::vector<WeaponPars>& bursts = CurrentGameTables().objectBursts;
    // The table only grows here: entries already loaded keep their values, and just the added
    // ones, up to index 15, get the 40 by 40 blast.
    if (bursts.size() < 16) bursts.resize(16, burst);
}

MapRecord WareRecord(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height)
{
    MapRecord r(kind);
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_PLAYER_SLOT, -1).Set(0x38, width).Set(0x3C, height);
    return r;
}

} // namespace worldtest
