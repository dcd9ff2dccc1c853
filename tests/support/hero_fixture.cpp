/*
 * Builds what a hero ship reads in a test, in two forms: archive entries and table specs for a
 * mission, and resources and tables put straight into a fixture world. LoadHeroResources shares
 * AddHeroResources with the mission form and sets the same three gun kinds as SetHeroTables, so
 * the two table set-ups have to change together. PlaceHeroStart links a start place to a ship
 * template through a common template id.
 */
#include "support/hero_fixture.h"

#include "support/archive_writer.h"
#include "support/gun_description_writer.h"
#include "support/runtime_picture_writer.h"
#include "support/test_units.h"
#include "support/unit_fx_writer.h"
#include "support/world_pictures.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/objects/vvorn.h"

#include <string>
#include <utility>
#include <vector>

namespace worldtest {
namespace {

std::vector<uint8_t> HeroPicture(uint32_t w, uint32_t h, int frames)
{
    vorn::test::RuntimePictureDesc desc;
    desc.width = w;
    desc.height = h;
    for (int f = 0; f < frames; ++f) desc.frames.push_back(vorn::test::MakeRuntimeFrame(w, h, f * 13 + 7));
    return vorn::test::BuildRuntimePictureResource(desc);
}

} // namespace

void AddHeroResources(vorn::test::ArchiveWriter& archive)
{
    std::vector<std::pair<int8_t, int8_t>> table;
    // The table is ordered by cell, then gun, so the gun loop must be the inner one. With one
    // position per gun it holds 81 x 4 = 324 pairs, the same four in each cell: (-5, 4), (-2, 3),
    // (1, 2) and (4, 1).
    for (int cell = 0; cell < 81; ++cell)
        for (int gun = 0; gun < 4; ++gun) table.push_back({int8_t(gun * 3 - 5), int8_t(4 - gun)});
    for (int bonus : {32, 33, 48, 49, 50, 51, 256})
        archive.Add("BonusSprite" + std::to_string(bonus), HeroPicture(6, 6, 2));
    archive.Add("HeroShip.FX", WriteDefaultUnitFx())
        .Add(kHeroShipName, HeroPicture(10, 10, 9))
        .Add("HeroShip.Blow", HeroPicture(14, 14, 3))
        .Add("HeroFlash", HeroPicture(4, 4, 6))
        .Add("SmokeCloud0", HeroPicture(8, 8, 4))
        .Add("TeleportImage", HeroPicture(12, 12, 4))
        .Add("VornGuns.Data", vorn::test::BuildGunDescription(
                                  {{"HeroFlash", 2, 2}, {"HeroFlash", 2, 2}, {"HeroFlash", 1, 1}, {"HeroFlash", 1, 1}},
                                  1, table));
}

MapRecord HeroTemplate(int32_t templateId)
{
    MapRecord hero = UnitRecord(0, 0);
    // The unit record serves as the base; the fields in which a hero differs are overwritten here.
    hero.kind = MAP_HERO;
    hero.Set(MR_PLAYER_SLOT, -1).Set(MR_TEMPLATE_ID, templateId);
    hero.Set(MR_FLAGS, UF_TARGET_IF).Set(MR_RECORD_ID, kHeroClass);
    hero.Set(MR_SIDE_BITS, kHeroSide).Set(MR_HOSTILE_MASK, 4 | 8).Set(MR_PART_FLAGS, 0x107);
    hero.Set(0x104, 0).Set(0x100 + 0x34, 1).Set(0x100 + 0x38, 1).Set(0x100 + 0x48, 3);
    return hero;
}

void SetHeroTables(WorldTablesSpec& spec)
{
    spec.objectsPars.assign(11, TestUnitPars());
    WeaponParsWords gun{};
    spec.guns.assign(3, gun);
    // The words are indexed by byte offset / 4, so 0x44 is word 17. The values 0, 4 and 1 are
    // those LoadHeroResources gives to kind.
    spec.guns[kHeroGunKind0][0x44 / 4] = 0;
    spec.guns[kHeroGunKind4][0x44 / 4] = 4;
    spec.guns[kHeroGunNoFlash][0x44 / 4] = 1;
    // A run of kSoundsPerWeapon entries per gun, so this size has to follow the number of guns.
    spec.gunFx.assign(3 * kSoundsPerWeapon, FxRecord{});
    spec.rocketWeapons.assign(4, WeaponParsWords{});
    spec.rocketFx.assign(4 * kSoundsPerWeapon, FxRecord{});
    WeaponParsWords blast{};
    blast[0x24 / 4] = blast[0x28 / 4] = 40;
    spec.objectBursts.assign(4, blast);
    spec.armorTable = WriteUniformArmorTable(4, 4, 4, 4, 0x4000, 0x8000);
}

void LoadHeroResources(FixtureWorld& fixture, bool withUnits)
{
    struct Loaded {
        bool done = false;
    };
    // The flag is kept in the fixture's world, so a second call with the same world opens no
    // archive and ignores withUnits. The tables below are checked on every call and filled just
    // where they are too short, which leaves larger tables of a mission alone.
    Loaded& loaded = fixture.world().Get<Loaded>();
    if (!loaded.done) {
        loaded.done = true;
        if (withUnits) LoadUnitResources(fixture);
        UseRuntimePictures(fixture);
        vorn::test::ArchiveWriter archive;
        AddHeroResources(archive);
        fixture.resources.Open(archive, "hero.rta");
    }
    GameTables& tables = CurrentGameTables();
    if (tables.objectsPars.empty()) tables.objectsPars.assign(11, TestUnitObjectPars());
    if (tables.guns.size() < 3) {
        tables.guns.assign(3, WeaponPars{});
        tables.guns[kHeroGunKind0].kind = 0;
        tables.guns[kHeroGunKind4].kind = 4;
        tables.guns[kHeroGunNoFlash].kind = 1;
        tables.gunFx.assign(3 * kSoundsPerWeapon, WeaponSoundRec{});
    }
    if (tables.rocketWeapons.size() < 4) {
        tables.rocketWeapons.assign(4, WeaponPars{});
        tables.rocketFx.assign(4 * kSoundsPerWeapon, WeaponSoundRec{});
    }
    if (tables.rocketsPars.empty()) tables.rocketsPars.assign(1, ObjectPars{});
}

MapRecord HeroRecord(int32_t x, int32_t y, int32_t heading, int32_t templateId)
{
    MapRecord r(MAP_HERO);
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_HEADING, heading).Set(MR_ORP_SOURCE, -1).Set(MR_PLAYER_SLOT, -1);
    r.Set(MR_OWP_BLOCK + 4, 0).Set(MR_TEMPLATE_ID, templateId);
    return r;
}

void PlaceHeroStart(int32_t slot, int32_t x, int32_t y, int32_t heading, int32_t templateId, int32_t objectId,
                    const MapRecord& ship)
{
    MapRecord spot = StartPlace(slot, x, y, heading, templateId, objectId);
    BuildMapObjects(MAP_START_PLACE, static_cast<int32_t>(spot.bytes.size()), spot.bytes.data(),
                    PlayerSpotTable(), nullptr, -1);
    // The copy takes the template id, so the stored ship matches the start place whatever id the
    // caller's record carried, and that record stays unchanged.
    MapRecord stored = ship;
    stored.Set(MR_TEMPLATE_ID, templateId);
    StoreMapTemplate(MAP_HERO, static_cast<int32_t>(stored.bytes.size()), stored.bytes.data());
}

} // namespace worldtest
