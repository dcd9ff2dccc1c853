/*
 * Prepares a fixture world for turrets in two layers. LoadTurretResources loads the units'
 * resources and parameter blocks, then calls OpenTurretResources, which adds the turret archive
 * and extends the burst table. Tests that have their own unit data can call the second alone.
 */
#include "support/turret_fixture.h"

#include "support/archive_writer.h"
#include "support/test_units.h"
#include "support/unit_fx_writer.h"
#include "support/unit_pictures.h"
#include "support/world_pictures.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"

#include <vector>

namespace worldtest {

void LoadTurretResources(FixtureWorld& fixture)
{
    LoadUnitResources(fixture);
    GameTables& tables = CurrentGameTables();
    // A table with fewer than 11 entries is replaced whole, including entries it already had; a
    // larger one is left alone.
    if (tables.objectsPars.size() < 11) tables.objectsPars.assign(11, TestUnitObjectPars());
    OpenTurretResources(fixture);
}

void OpenTurretResources(FixtureWorld& fixture)
{
    // Runtime pictures are set up before the archive that holds them is opened.
    UseRuntimePictures(fixture);
    fixture.resources.Open(vorn::test::ArchiveWriter()
                               .Add("GTurret.FX", WriteDefaultUnitFx())
                               .Add("RTurret.FX", WriteDefaultUnitFx())
                               .Add("GunTurret", SquarePicture(12, kTurretFrames, 24))
                               .Add("RocketTurret", SquarePicture(12, kTurretFrames, 64))
                               .Add("GunTurret.Blow", SquarePicture(14, 3, 104))
                               .Add("RocketTurret.Blow", SquarePicture(14, 3, 134))
                               .Add("GunTurret.Data", FlashGuns("TurretFlash", 2, 1))
                               .Add("TurretFlash", SquarePicture(4, 4, 164)),
                           "turrets.rta");
    WeaponPars burst;
    burst.blastWidth = 32;
    burst.blastHeight = 32;
    std::vector<WeaponPars>& bursts = CurrentGameTables().objectBursts;
    // Growing keeps the existing entries: after LoadUnitResources the first four stay 40 x 40 and
    // the eight new ones are 32 x 32.
    if (bursts.size() < 12) bursts.resize(12, burst);
}

MapRecord TurretRecord(int32_t kind, int32_t x, int32_t y, int32_t altitudeWord, int32_t heading)
{
    MapRecord r(kind);
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_HEADING, heading).Set(MR_ALTITUDE, altitudeWord);
    r.Set(MR_ORP_SOURCE, -1).Set(MR_PLAYER_SLOT, -1).Set(MR_OWP_BLOCK + 4, 0);
    return r;
}

} // namespace worldtest
