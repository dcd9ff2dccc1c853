/*
 * Packs small generated pictures, sound lists and gun descriptions into one archive and opens it
 * in the fixture world. LoadGroundUnitResources adds the units' resources and fills the game
 * tables around that step, while OpenGroundUnitResources does the archive part alone. The records
 * are made separately and touch neither.
 */
#include "support/ground_units_fixture.h"

#include "support/archive_writer.h"
#include "support/unit_pictures.h"
#include "support/test_units.h"
#include "support/unit_fx_writer.h"
#include "support/world_pictures.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"

#include <string>
#include <vector>

namespace worldtest {

void LoadGroundUnitResources(FixtureWorld& fixture)
{
    LoadUnitResources(fixture);
    GameTables& tables = CurrentGameTables();
    // A table that is too short is replaced whole, existing entries included; the bursts below are
    // instead extended, and entries already there are kept.
    if (tables.objectsPars.size() < 11) tables.objectsPars.assign(11, TestUnitObjectPars());
    OpenGroundUnitResources(fixture);
    WeaponPars burst;
    burst.blastWidth = burst.blastHeight = 40;
    std::vector<WeaponPars>& bursts = tables.objectBursts;
    if (bursts.size() < 16) bursts.resize(16, burst);
}

void OpenGroundUnitResources(FixtureWorld& fixture)
{
    UseRuntimePictures(fixture);
    vorn::test::ArchiveWriter archive;
    const struct {
        const char* name;
        int frames;
    } pictures[] = {{"EnemyTrooper", 22}, {"G.EnemyTrooper", 9}, {"Viper", 49}, {"EscapeBoat", 1}};
    // A unit's sound list and picture share its name, so a new row here supplies both.
    for (const auto& p : pictures) {
        archive.Add(std::string(p.name) + ".FX", WriteDefaultUnitFx());
        archive.Add(p.name, SquarePicture(10, p.frames, 30, 3));
    }
    for (int i = 0; i < 4; ++i) archive.Add("EnemyTrooper.Blow" + std::to_string(i), SquarePicture(10, 3, 80 + i, 3));
    for (int i = 0; i < 2; ++i) archive.Add("G.EnemyTrooper.Blow" + std::to_string(i), SquarePicture(10, 3, 90 + i, 3));
    archive.Add("Viper.Blow", SquarePicture(12, 3, 100, 3));
    archive.Add("EscapeBoat.Blow", SquarePicture(12, 3, 110, 3));
    archive.Add("GunkidGuns.Data", FlashGuns("UnitFlash", 1, 1));
    archive.Add("ViperGuns.Data", FlashGuns("UnitFlash", 4, 49));
    archive.Add("UnitFlash", SquarePicture(4, 4, 120, 3));
    fixture.resources.Open(archive, "ground.rta");
}

// The kind is not checked here. HeroRecord sets the same fields and adds a template id.
MapRecord GroundUnitRecord(int32_t kind, int32_t x, int32_t y, int32_t heading)
{
    MapRecord r(kind);
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_HEADING, heading).Set(MR_ORP_SOURCE, -1).Set(MR_PLAYER_SLOT, -1);
    r.Set(MR_OWP_BLOCK + 4, 0);
    return r;
}

} // namespace worldtest
