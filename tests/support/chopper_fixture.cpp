#include "support/chopper_fixture.h"

#include "support/archive_writer.h"
#include "support/gun_description_writer.h"
#include "support/runtime_picture_writer.h"
#include "support/test_units.h"
#include "support/unit_fx_writer.h"
#include "support/world_pictures.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"

#include <utility>
#include <vector>

namespace worldtest {
namespace {

std::vector<uint8_t> Picture(uint32_t size, int frames, int colour)
{
    vorn::test::RuntimePictureDesc desc;
    desc.width = desc.height = size;
    for (int f = 0; f < frames; ++f) desc.frames.push_back(vorn::test::MakeRuntimeFrame(size, size, colour + 5 * f));
    return vorn::test::BuildRuntimePictureResource(desc);
}

std::vector<uint8_t> Guns(int guns)
{
    std::vector<vorn::test::GunDesc> desc(static_cast<size_t>(guns), vorn::test::GunDesc{"ChopperFlash", 1, 1});
    std::vector<std::pair<int8_t, int8_t>> table;
    for (int cell = 0; cell < 25; ++cell)
        for (int g = 0; g < guns; ++g) table.push_back({int8_t(3 * g - 4), int8_t(6 - g)});
    return vorn::test::BuildGunDescription(desc, 1, table);
}

} // namespace

void LoadChopperResources(FixtureWorld& fixture)
{
    LoadUnitResources(fixture);
    GameTables& tables = CurrentGameTables();
    if (tables.objectsPars.size() < 11) {
        ObjectPars pars;
        const ObjectParsWords words = TestUnitPars();
        for (size_t i = 0; i < words.size(); ++i) pars.words[i] = words[i];
        tables.objectsPars.assign(11, pars);
    }
    OpenChopperResources(fixture);
}

void OpenChopperResources(FixtureWorld& fixture)
{
    UseRuntimePictures(fixture);
    vorn::test::ArchiveWriter archive;
    for (const char* name : {"MI24_Chopter", "MI24_ChopterCPF", "MI99_Chopter", "MI666_Chopter"}) {
        const std::string n = name;
        archive.Add(n + ".FX", WriteDefaultUnitFx());
        archive.Add(n, Picture(12, n == "MI666_Chopter" ? 9 : 50, 20));
        archive.Add(n + ".Blow", Picture(14, 3, 70));
    }
    archive.Add("MI24_Guns.Data", Guns(4));
    archive.Add("MI99Guns.Data", Guns(2));
    archive.Add("ChopperFlash", Picture(4, 4, 90));
    archive.Add("SmokeCloud0", Picture(8, 4, 110));
    fixture.resources.Open(archive, "choppers.rta");
}

MapRecord ChopperRecord(int32_t kind, int32_t x, int32_t y, int32_t altitude, int32_t heading)
{
    MapRecord r(kind);
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_HEADING, heading).Set(MR_ALTITUDE, altitude);
    r.Set(MR_ORP_SOURCE, -1).Set(MR_PLAYER_SLOT, -1).Set(MR_OWP_BLOCK + 4, 0);
    return r;
}

} // namespace worldtest
