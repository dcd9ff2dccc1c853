#include "support/turret_fixture.h"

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
    for (int f = 0; f < frames; ++f) desc.frames.push_back(vorn::test::MakeRuntimeFrame(size, size, colour + 7 * f));
    return vorn::test::BuildRuntimePictureResource(desc);
}

} // namespace

void LoadTurretResources(FixtureWorld& fixture)
{
    LoadUnitResources(fixture);
    GameTables& tables = CurrentGameTables();
    if (tables.objectsPars.size() < 11) {
        ObjectPars pars;
        const ObjectParsWords words = TestUnitPars();
        for (size_t i = 0; i < words.size(); ++i) pars.words[i] = words[i];
        tables.objectsPars.assign(11, pars);
    }
    OpenTurretResources(fixture);
}

void OpenTurretResources(FixtureWorld& fixture)
{
    UseRuntimePictures(fixture);
    // One cell (no unit painter), two flash points a few pixels either side.
    const std::vector<vorn::test::GunDesc> guns(2, vorn::test::GunDesc{"TurretFlash", 1, 1});
    fixture.resources.Open(vorn::test::ArchiveWriter()
                               .Add("GTurret.FX", WriteDefaultUnitFx())
                               .Add("RTurret.FX", WriteDefaultUnitFx())
                               .Add("GunTurret", Picture(12, kTurretFrames, 24))
                               .Add("RocketTurret", Picture(12, kTurretFrames, 64))
                               .Add("GunTurret.Blow", Picture(14, 3, 104))
                               .Add("RocketTurret.Blow", Picture(14, 3, 134))
                               .Add("GunTurret.Data", vorn::test::BuildGunDescription(guns, 1, {{-4, 6}, {4, 6}}))
                               .Add("TurretFlash", Picture(4, 4, 164)),
                           "turrets.rta");
    WeaponPars burst;
    burst.blastWidth = 32;
    burst.blastHeight = 32;
    std::vector<WeaponPars>& bursts = CurrentGameTables().objectBursts;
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
