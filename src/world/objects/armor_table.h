// The armour table ("GAME.ArmorTable"): per armour class of a victim and
// damage class of a weapon, lists of {probability, low, high} from which a
// hit's damage is rolled as a fraction of the victim's maximum health; the
// difficulty factors. Loaded and freed with the mission's parameter tables.
#pragma once

#include "world/objects/hit_record.h"

#include <cstdint>
#include <vector>

constexpr const char* kArmorTableName = "GAME.ArmorTable";
constexpr const char* kArmorModule = "OBJECTS\\hit";

enum ArmorGroup : int32_t {
    ARMOR_GUN = 0,
    ARMOR_DIRECT_HIT = 1,
    ARMOR_BLAST = 2,
    ARMOR_DEATH_BURST = 3,
};

struct ArmorTable {
    int32_t n = 0; // armour classes
    int32_t a = 0; // gun damage classes
    int32_t b = 0; // rocket damage classes
    int32_t c = 0; // death-burst damage classes
    // The resource's words; each list is a word index of its first triple.
    std::vector<int32_t> words;
    // Per group, index damage class x n + armour class.
    std::vector<uint32_t> lists[4];
};

// Builds the table from the resource's bytes; a list starting with
// probability 0, probabilities that do not add up to 100, or counts and
// lists that do not fit the bytes are fatal.
void InitArmorTable(ArmorTable* table, const std::vector<uint8_t>& data);
// Reads "GAME.ArmorTable" into the current mission.
void LoadArmorTable(const char* resourceName);
void FreeArmorTable();
// The current mission's table; fatal when none is loaded.
const ArmorTable& CurrentArmorTable();

// One roll of a list: SyncRandom (0, 100) walks the triples, then
// SyncRandom (low, high) of the triple reached. A class outside the table is
// fatal naming it.
int32_t ArmorLookup(const ArmorTable& table, int32_t armorClass, int32_t group, int32_t damageClass);
// The group a hit's flags choose.
int32_t ArmorGroupOf(int32_t flags);
// The damage of a hit (16.16) to a victim of maximum health maximum.
int32_t ArmorDamage(int32_t armorClass, int32_t secondWord, const HitRecord& hit, int32_t maximum);

// Difficulty factors (16.16); the level is clamped to 0 to 3.
int32_t PlayerDamageFactor(int32_t level);
int32_t OtherDamageFactor(int32_t level);
int32_t ScoreFactor(int32_t level);
