#include "support/ground_units_fixture.h"

#include "support/archive_writer.h"
#include "support/gun_description_writer.h"
#include "support/runtime_picture_writer.h"
#include "support/test_units.h"
#include "support/unit_fx_writer.h"
#include "support/world_pictures.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"

#include <string>
#include <utility>
#include <vector>

namespace worldtest {
namespace {

std::vector<uint8_t> Picture(uint32_t size, int frames, int colour)
{
    vorn::test::RuntimePictureDesc desc;
    desc.width = desc.height = size;
    for (int f = 0; f < frames; ++f) desc.frames.push_back(vorn::test::MakeRuntimeFrame(size, size, colour + 3 * f));
    return vorn::test::BuildRuntimePictureResource(desc);
}

std::vector<uint8_t> Guns(int guns, int cells)
{
    std::vector<vorn::test::GunDesc> desc(static_cast<size_t>(guns), vorn::test::GunDesc{"UnitFlash", 1, 1});
    std::vector<std::pair<int8_t, int8_t>> table;
    for (int cell = 0; cell < cells; ++cell)
        for (int g = 0; g < guns; ++g) table.push_back({int8_t(2 * g - 3), int8_t(5 - g)});
    return vorn::test::BuildGunDescription(desc, 1, table);
}

} // namespace

void LoadGroundUnitResources(FixtureWorld& fixture)
{
    LoadUnitResources(fixture);
    GameTables& tables = CurrentGameTables();
    if (tables.objectsPars.size() < 11) {
        ObjectPars pars;
        const ObjectParsWords words = TestUnitPars();
        for (size_t i = 0; i < words.size(); ++i) pars.words[i] = words[i];
        tables.objectsPars.assign(11, pars);
    }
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
    for (const auto& p : pictures) {
        archive.Add(std::string(p.name) + ".FX", WriteDefaultUnitFx());
        archive.Add(p.name, Picture(10, p.frames, 30));
    }
    for (int i = 0; i < 4; ++i) archive.Add("EnemyTrooper.Blow" + std::to_string(i), Picture(10, 3, 80 + i));
    for (int i = 0; i < 2; ++i) archive.Add("G.EnemyTrooper.Blow" + std::to_string(i), Picture(10, 3, 90 + i));
    archive.Add("Viper.Blow", Picture(12, 3, 100));
    archive.Add("EscapeBoat.Blow", Picture(12, 3, 110));
    archive.Add("GunkidGuns.Data", Guns(1, 1));
    archive.Add("ViperGuns.Data", Guns(4, 49));
    archive.Add("UnitFlash", Picture(4, 4, 120));
    fixture.resources.Open(archive, "ground.rta");
}

MapRecord GroundUnitRecord(int32_t kind, int32_t x, int32_t y, int32_t heading)
{
    MapRecord r(kind);
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_HEADING, heading).Set(MR_ORP_SOURCE, -1).Set(MR_PLAYER_SLOT, -1);
    r.Set(MR_OWP_BLOCK + 4, 0);
    return r;
}

} // namespace worldtest
