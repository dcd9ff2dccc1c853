// The mission's parameter tables: object, weapon and rocket parameters and
// the weapons' sound names, read field by field from "GAME.*" resources by
// LoadGameTables once per mission (which also preloads the map's shared data
// and builds the map's objects) and dropped by FreeGameTables. Objects read
// the entries through the accessors below; an index outside a table is the
// fatal error naming it.
#pragma once

#include "world/core/mission_world.h"

#include <cstdint>
#include <string>
#include <vector>

// The 160-byte object parameter (ORP) block: 40 words, by byte offset.
struct ObjectPars {
    int32_t words[40] = {};
    int32_t& At(int offset) { return words[offset / 4]; }
    int32_t At(int offset) const { return words[offset / 4]; }
};

// The 120-byte OWP block of a unit's weapons: 30 words, by byte offset.
struct OWPPars {
    int32_t words[30] = {};
    int32_t& At(int offset) { return words[offset / 4]; }
    int32_t At(int offset) const { return words[offset / 4]; }
};

// A gun, a rocket weapon or the explosion of a dying object (72 bytes).
struct WeaponPars {
    int32_t speed = 0;        // 0x00 target speed of the flight, 16.16
    int32_t acceleration = 0; // 0x04
    int32_t direction = 0;    // 0x08 relative to the shooter, 8.16
    int32_t delay = 0;        // 0x0C
    int32_t arming = 0;       // 0x10
    int32_t flightTime = 0;   // 0x14
    int32_t reload = 0;       // 0x18
    int32_t word1C = 0;
    int32_t word20 = 0;
    int32_t blastWidth = 0;  // 0x24
    int32_t blastHeight = 0; // 0x28
    int32_t lockCone = 0;    // 0x2C
    int32_t hitWidth = 0;    // 0x30
    int32_t hitLength = 0;   // 0x34
    int32_t damageClass = 0; // 0x38
    int32_t word3C = 0;
    int32_t weaponFlags = 0; // 0x40
    int32_t kind = 0;        // 0x44
};

constexpr int kWeaponSoundNameSize = 32;
constexpr int kSoundsPerWeapon = 6;

// One sound of a weapon: 0 firing, 2 and 3 explosion, 4 and 5 explosion on a
// wall or the ground; an empty name is no sound.
struct WeaponSoundRec {
    char name[kWeaponSoundNameSize] = {};
    uint32_t a = 0;
    uint32_t b = 0;
};

struct GameTables {
    std::vector<ObjectPars> objectsPars;
    std::vector<OWPPars> owpPars;
    std::vector<ObjectPars> rocketsPars;
    std::vector<WeaponPars> objectBursts;
    std::vector<WeaponPars> rocketWeapons;
    std::vector<WeaponSoundRec> rocketFx; // 6 per rocket weapon
    std::vector<WeaponPars> guns;
    std::vector<WeaponSoundRec> gunFx; // 6 per gun
};

// The steps of the load that other parts of the world supply: the armour
// table (skipped while null) and, for tests of the loader, a stand-in for
// BuildMapObjects (the factory of map_objects.h when null).
struct GameTableParts {
    void (*loadArmorTable)() = nullptr;
    void (*freeArmorTable)() = nullptr;
    intptr_t (*buildMapObjects)(int32_t kind, int32_t size, uint8_t* record, PlayerSpot* spots,
                                const MissionParams* params, int32_t flags) = nullptr;
};
GameTableParts InstallGameTableParts(const GameTableParts& parts);

constexpr int32_t kMaxMapRecordSize = 16384;

// Loads every table, preloads the map's shared data and builds the map's
// objects; returns the count of records the factory built (start places).
// Sets the event counters to 0.
int32_t LoadGameTables(int32_t missionId, PlayerSpot* spots, const MissionParams* params);
void FreeGameTables();

// The readers behind LoadGameTables, one resource's bytes each; broken data
// is the fatal error naming the resource.
void ReadObjectParsTable(const std::vector<uint8_t>& bytes, const char* name, std::vector<ObjectPars>* out);
void ReadOWPParsTable(const std::vector<uint8_t>& bytes, const char* name, std::vector<OWPPars>* out);
void ReadWeaponParsTable(const std::vector<uint8_t>& bytes, const char* name, std::vector<WeaponPars>* out);
void ReadWeaponSoundTable(const std::vector<uint8_t>& bytes, const char* name, size_t weapons,
                          std::vector<WeaponSoundRec>* out);
struct MapSharedItem {
    int32_t type = 0;
    std::string name;
    uint32_t argument = 0;
};
std::vector<MapSharedItem> ReadMapSharedData(const std::vector<uint8_t>& bytes, const std::string& name);
// Hands each record to the factory; the count it built.
int32_t BuildMapObjectsFrom(const std::vector<uint8_t>& bytes, const std::string& name, PlayerSpot* spots,
                            const MissionParams* params);

GameTables& CurrentGameTables();
const ObjectPars& ObjectParsEntry(int32_t index);
const OWPPars& OWPParsEntry(int32_t index);
const ObjectPars& RocketParsEntry(int32_t index);
const WeaponPars& ObjectBurstEntry(int32_t index);
const WeaponPars& RocketWeaponEntry(int32_t index);
const WeaponPars& GunEntry(int32_t index);
// The six sound records of a weapon.
const WeaponSoundRec* RocketWeaponSounds(int32_t index);
const WeaponSoundRec* GunSounds(int32_t index);
