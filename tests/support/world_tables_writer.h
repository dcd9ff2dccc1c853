// Builds the game world's per-mission resources: the parameter tables, the
// weapons' sound lists, "%s.MapSharedData", the speech table and groups, the
// armour table, map-object records and "%s.MapObjects"; and a complete
// minimal set (WorldTablesSpec) that LoadGameTables accepts.
#pragma once

#include "support/archive_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace worldtest {

using ObjectParsWords = std::array<int32_t, 40>;  // 160 bytes
using OWPParsWords = std::array<int32_t, 30>;     // 120 bytes
using WeaponParsWords = std::array<int32_t, 18>;  // 72 bytes

std::vector<uint8_t> WriteObjectPars(const std::vector<ObjectParsWords>& entries);
std::vector<uint8_t> WriteOWPPars(const std::vector<OWPParsWords>& entries);
std::vector<uint8_t> WriteWeaponPars(const std::vector<WeaponParsWords>& entries);

struct FxRecord {
    std::string name; // written with its terminator
    uint32_t a = 0;
    uint32_t b = 0;
};
// Packed records, six per weapon.
std::vector<uint8_t> WriteWeaponFx(const std::vector<FxRecord>& records);

struct SharedItemSpec {
    int32_t type = 4;
    std::string name;
    uint32_t argument = 0;
    // The stored name length; -1: the name's length with its terminator.
    int32_t storedLength = -1;
};
std::vector<uint8_t> WriteMapSharedData(const std::vector<SharedItemSpec>& items);

std::vector<uint8_t> WriteSpeechTable(const std::vector<std::pair<uint32_t, std::string>>& entries);
std::vector<uint8_t> WriteSpeechGroups(const std::vector<std::vector<int32_t>>& groups);

struct ArmorTriple {
    int32_t probability = 100;
    int32_t low = 0;  // 16.16 fraction of the maximum health
    int32_t high = 0;
};
// N armour classes, A gun, B rocket and C death-burst damage classes; the
// lists in resource order (per armour class: A lists, B pairs, C lists).
std::vector<uint8_t> WriteArmorTable(int32_t n, int32_t a, int32_t b, int32_t c,
                                     const std::vector<std::vector<ArmorTriple>>& lists);
// Every list one triple {100, low, high}.
std::vector<uint8_t> WriteUniformArmorTable(int32_t n, int32_t a, int32_t b, int32_t c, int32_t low, int32_t high);

// One map-object record, words by byte offset.
class MapRecord {
public:
    explicit MapRecord(int32_t kind, size_t size = 0x290) : kind(kind), bytes(size, 0) {}
    MapRecord& Set(size_t offset, int32_t value);
    int32_t Get(size_t offset) const;
    int32_t kind;
    std::vector<uint8_t> bytes;
};
// A start place of a player slot at whole pixels (x, y).
MapRecord StartPlace(int32_t slot, int32_t x, int32_t y, int32_t heading = 0, int32_t shipTemplate = 1,
                     int32_t objectId = 0);
std::vector<uint8_t> WriteMapObjects(const std::vector<MapRecord>& records);

// Every resource LoadGameTables reads, small and valid.
struct WorldTablesSpec {
    std::string mapName = "TESTMAP";
    std::string languageSuffix = "RUS";
    std::vector<ObjectParsWords> objectsPars = std::vector<ObjectParsWords>(11, ObjectParsWords{});
    std::vector<OWPParsWords> owpPars = std::vector<OWPParsWords>(1, OWPParsWords{});
    std::vector<ObjectParsWords> rocketsPars = std::vector<ObjectParsWords>(1, ObjectParsWords{});
    std::vector<WeaponParsWords> objectBursts = std::vector<WeaponParsWords>(1, WeaponParsWords{});
    std::vector<WeaponParsWords> rocketWeapons = std::vector<WeaponParsWords>(1, WeaponParsWords{});
    std::vector<FxRecord> rocketFx = std::vector<FxRecord>(6);
    std::vector<WeaponParsWords> guns = std::vector<WeaponParsWords>(1, WeaponParsWords{});
    std::vector<FxRecord> gunFx = std::vector<FxRecord>(6);
    std::vector<uint8_t> armorTable = WriteUniformArmorTable(1, 1, 1, 1, 0x4000, 0x8000);
    std::vector<std::pair<uint32_t, std::string>> speech = {{1, "Line one"}};
    std::vector<std::vector<int32_t>> speechGroups = {{1}};
    std::vector<SharedItemSpec> sharedData;
    std::vector<MapRecord> mapObjects = {StartPlace(0, 100, 100)};
};
// Adds every resource the description holds to the archive.
void AddWorldTables(vorn::test::ArchiveWriter& archive, const WorldTablesSpec& spec);

} // namespace worldtest
