/*
 * Supplies what a unit needs to live in a fixture world: a parameter block, a map record,
 * resources and a soul under the test's control. LoadUnitResources opens its archive first and
 * then fills the mission's tables from it. The soul counts its thinks, answers messages from its
 * public fields and deletes itself when its finishing condition is met.
 */
#include "support/test_units.h"

#include <cstdio>
#include "support/fixture_world.h"
#include "support/runtime_picture_writer.h"
#include "world/data/game_tables.h"
#include "world/objects/armor_table.h"

namespace worldtest {

ObjectParsWords TestUnitPars()
{
    ObjectParsWords p{};
    // Offsets are in bytes while the block is an array of 32-bit words, so at(0x3C) is word 15.
    auto at = [&](int offset) -> int32_t& { return p[static_cast<size_t>(offset / 4)]; };
    // Speeds are 16.16 fixed point: 0x10000 is 1.0, 0x8000 is 0.5.
    at(0x00) = 0x10000;  // forward acceleration
    at(0x04) = 0x20000;  // fast forward
    at(0x08) = 0x10000;  // forward
    at(0x0C) = 0x20000;  // fast backward
    at(0x10) = 0x8000;   // backward
    at(0x14) = 0x20000;  // turn acceleration
    at(0x18) = 0x40000;  // fast turn
    at(0x1C) = 0x20000;  // turn
    at(0x20) = 0x10000;  // strafe acceleration
    at(0x24) = 0x20000;  // fast strafe
    at(0x28) = 0x10000;  // strafe
    at(0x2C) = 0x10000;  // vertical acceleration
    at(0x30) = 0x10000;  // vertical speed
    at(0x3C) = 0x640000; // maximum health 100.0
    at(0x48) = 8;
    at(0x4C) = 8;
    at(0x50) = 64;
    at(0x54) = 64;
    return p;
}

ObjectPars TestUnitObjectPars()
{
    ObjectPars pars;
    const ObjectParsWords words = TestUnitPars();
    for (size_t i = 0; i < words.size(); ++i) pars.words[i] = words[i];
    return pars;
}

MapRecord UnitRecord(int32_t x, int32_t y, int32_t heading)
{
    MapRecord r(1);
    r.Set(0x08, x).Set(0x0C, y).Set(0x10, heading).Set(0xEC, -1);
    return r;
}

void AddBurstFlames(vorn::test::ArchiveWriter& archive)
{
    for (const char* flame : {"FireBurst0", "FireBurst3"}) {
        vorn::test::RuntimePictureDesc desc;
        desc.width = desc.height = 12;
        // The seeds 5, 22 and 39 make the three frames differ, and both flames get the same
        // frames.
        for (int f = 0; f < 3; ++f) desc.frames.push_back(vorn::test::MakeRuntimeFrame(12, 12, f * 17 + 5));
        archive.Add(flame, vorn::test::BuildRuntimePictureResource(desc));
    }
}

void LoadUnitResources(FixtureWorld& fixture, int32_t armorLow, int32_t armorHigh)
{
    vorn::test::ArchiveWriter archive;
    archive.Add(std::string(kTestUnitName) + ".FX", WriteDefaultUnitFx());
    archive.Add("GAME.ArmorTable", WriteUniformArmorTable(4, 4, 4, 4, armorLow, armorHigh));
    AddBurstFlames(archive);
    // The archive must be open before LoadArmorTable looks the table up by name.
    fixture.resources.Open(archive, "units.rta");
    LoadArmorTable("GAME.ArmorTable");
    WeaponPars burst;
    burst.blastWidth = 40;
    burst.blastHeight = 40;
    CurrentGameTables().objectBursts.assign(4, burst);
}

ScriptedSoul::ScriptedSoul(int32_t playerIndex, const char* name)
{
    controls.playerIndex = playerIndex;
    std::snprintf(controls.name, sizeof controls.name, "%s", name);
    // The controls point at the soul's own word, so a test changes controlWord and readers of
    // controls see it at once.
    controls.controlWord = &controlWord;
}

int32_t ScriptedSoul::Think(ThinkBlock* block)
{
    ++thinks;
    // deadThinks advances only while health is 0 or less. With finishAfterDeath 0 the first such
    // think finishes; with 2 it is the third.
    if (block->health <= 0 && ++deadThinks > finishAfterDeath) {
        // Release deletes this object, so nothing after it may touch a member.
        Release();
        return 1;
    }
    // thinks already includes the current call, so finishAt 3 finishes on the third think.
    if (finishAt >= 0 && thinks >= finishAt) {
        Release();
        return 1;
    }
    return 0;
}

intptr_t ScriptedSoul::HandleMessage(int32_t code, intptr_t argument)
{
    switch (code) {
    case SM_CONTROLS:
        return giveControls ? reinterpret_cast<intptr_t>(&controls) : 0;
    case SM_NOTIFY:
        return acceptDamage ? 1 : 0;
    case SM_GET_TARGET:
        return reinterpret_cast<intptr_t>(target);
    default:
        return Soul::HandleMessage(code, argument);
    }
}

void ScriptedSoul::Release()
{
    // The flag lives outside the soul and so can still be read once the soul is gone.
    if (released) *released = true;
    delete this;
}

} // namespace worldtest
