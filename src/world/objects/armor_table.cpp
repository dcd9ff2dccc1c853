/*
 * Turns the armour resource into a flat word array plus an index of where each probability list
 * starts, then rolls damage from it. InitArmorTable checks the whole layout while it builds the
 * index, and ArmorLookup relies on that when it steps through triples up to a zero word.
 * ArmorDamage picks the list from the hit's flags and scales the rolled fraction by the victim's
 * maximum health. The rolls use SyncRandom, so machines in step get the same damage. The table
 * belongs to the mission and must be loaded before a hit that needs a roll.
 */
#include "world/objects/armor_table.h"

#include "engine/system/fatal.h"
#include "world/core/mission_world.h"
#include "world/data/random_numbers.h"
#include "world/data/world_resource.h"

#include <memory>
#include <string>

namespace {

struct ArmorState {
    std::unique_ptr<ArmorTable> table;
};

// 16.16 factors by level: 0.625, 0.8125, 1 and 1.5 here; the next row runs 1.5, 1.25, 1, 1 and the
// score row 1, 1.5, 2, 2.5.
constexpr int32_t kPlayerFactors[4] = {0xA000, 0xD000, 0x10000, 0x18000};
constexpr int32_t kOtherFactors[4] = {0x18000, 0x14000, 0x10000, 0x10000};
constexpr int32_t kScoreFactors[4] = {0x10000, 0x18000, 0x20000, 0x28000};

int32_t ClampLevel(int32_t level) { return level < 0 ? 0 : level > 3 ? 3 : level; }

[[noreturn]] void Broken(int line) { BrokenResource(line, kArmorTableName); }

} // namespace

void InitArmorTable(ArmorTable* table, const std::vector<uint8_t>& data)
{
    const size_t count = data.size() / 4;
    table->words.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &data[i * 4];
        table->words[i] = static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                                               (uint32_t{p[3]} << 24));
    }
    const std::vector<int32_t>& w = table->words;
    if (count < 4) Broken(__LINE__);
    table->n = w[0];
    table->a = w[1];
    table->b = w[2];
    table->c = w[3];
    const int64_t n = table->n, a = table->a, b = table->b, c = table->c;
    if (n < 0 || a < 0 || b < 0 || c < 0) Broken(__LINE__);
    // Every list takes at least four words.
    const int64_t room = static_cast<int64_t>(count - 4) / 4;
    // The b classes count twice because each has both a blast and a direct-hit list. Testing n and
    // perClass against room first keeps their product from overflowing 64 bits.
    const int64_t perClass = a + 2 * b + c;
    if (n > 0 && perClass > 0 && (n > room || perClass > room || n * perClass > room)) Broken(__LINE__);
    table->lists[ARMOR_GUN].assign(static_cast<size_t>(a * n), 0);
    table->lists[ARMOR_DIRECT_HIT].assign(static_cast<size_t>(b * n), 0);
    table->lists[ARMOR_BLAST].assign(static_cast<size_t>(b * n), 0);
    table->lists[ARMOR_DEATH_BURST].assign(static_cast<size_t>(c * n), 0);

    size_t at = 4;
    // Checks one list, records its start and leaves the shared cursor after the closing zero. The
    // calls must therefore follow the order of the lists in the resource.
    auto walk = [&](std::vector<uint32_t>& index, int64_t damageClass, int64_t armorClass) {
        if (at >= count) Broken(__LINE__);
        if (w[at] == 0) FatalError("Armor init: zero probability", kArmorModule, __LINE__);
        index[static_cast<size_t>(damageClass * n + armorClass)] = static_cast<uint32_t>(at);
        int64_t sum = 0;
        while (at < count && w[at] != 0) {
            if (count - at < 3) Broken(__LINE__);
            sum += w[at];
            at += 3;
        }
        // The closing zero must exist, since ArmorLookup reads the word after a triple to see
        // whether another follows.
        if (at >= count) Broken(__LINE__);
        if (sum != 100) FatalError("Armor init: full probability != 100", kArmorModule, __LINE__);
        ++at;
    };
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t k = 0; k < a; ++k) walk(table->lists[ARMOR_GUN], k, i);
        for (int64_t k = 0; k < b; ++k) {
            // Blast comes before direct hit for each damage class in the data, the reverse of
            // their enum order.
            walk(table->lists[ARMOR_BLAST], k, i);
            walk(table->lists[ARMOR_DIRECT_HIT], k, i);
        }
        for (int64_t k = 0; k < c; ++k) walk(table->lists[ARMOR_DEATH_BURST], k, i);
    }
}

void LoadArmorTable(const char* resourceName)
{
    const std::vector<uint8_t> bytes = LoadWholeResource(resourceName);
    auto table = std::make_unique<ArmorTable>();
    InitArmorTable(table.get(), bytes);
    // Installed only once fully checked; the assignment frees the table loaded before.
    CurrentMission().Get<ArmorState>().table = std::move(table);
}

void FreeArmorTable() { CurrentMission().Get<ArmorState>().table.reset(); }

const ArmorTable& CurrentArmorTable()
{
    const std::unique_ptr<ArmorTable>& table = CurrentMission().Get<ArmorState>().table;
    if (!table) Broken(__LINE__);
    return *table;
}

int32_t ArmorLookup(const ArmorTable& table, int32_t armorClass, int32_t group, int32_t damageClass)
{
    const int32_t classes = group == ARMOR_GUN ? table.a : group == ARMOR_DEATH_BURST ? table.c : table.b;
    if (group < 0 || group > 3 || armorClass < 0 || armorClass >= table.n || damageClass < 0 ||
        damageClass >= classes)
        Broken(__LINE__);
    const std::vector<int32_t>& w = table.words;
    // With n = 5, damage class 2 and armour class 3 use entry 2 * 5 + 3 = 13.
    size_t at = table.lists[group][static_cast<size_t>(int64_t{damageClass} * table.n + armorClass)];
    // The draw includes both ends. With probabilities 30 and 70, a roll of 30 stays on the first
    // triple, while 31 leaves 1 and takes the second.
    int32_t r = SyncRandom(0, 100);
    // Never past the list's last triple, whatever the probabilities.
    while (r > w[at] && w[at + 3] != 0) {
        r -= w[at];
        at += 3;
    }
    return SyncRandom(w[at + 1], w[at + 2]);
}

int32_t ArmorGroupOf(int32_t flags)
{
    // The order decides when several flags are set: dying wins over gun, gun over direct hit, and
    // a hit with none of them counts as blast.
    const auto f = static_cast<uint32_t>(flags);
    if (f & BF_DYING) return ARMOR_DEATH_BURST;
    if (f & BF_GUN) return ARMOR_GUN;
    if (f & BF_DIRECT_HIT) return ARMOR_DIRECT_HIT;
    return ARMOR_BLAST;
}

int32_t ArmorDamage(int32_t armorClass, int32_t, const HitRecord& hit, int32_t maximum)
{
    // Compares the whole flags word and returns before the table is touched, so this hit needs no
    // valid damage class.
    if (hit.flags == kWholeHealthHit) return maximum;
    const int32_t v = ArmorLookup(CurrentArmorTable(), armorClass, ArmorGroupOf(hit.flags), hit.damageClass);
    // The product is taken in 64 bits before the shift: fraction 0x8000 of a maximum of 200 gives
    // 100, which a powered hit raises to between 200 and 400.
    int32_t damage = static_cast<int32_t>((int64_t{v} * maximum) >> 16);
    if (static_cast<uint32_t>(hit.flags) & BF_POWERED)
        damage = static_cast<int32_t>(static_cast<uint32_t>(int64_t{damage} * SyncRandom(2, 4)));
    return damage;
}

int32_t PlayerDamageFactor(int32_t level) { return kPlayerFactors[ClampLevel(level)]; }
int32_t OtherDamageFactor(int32_t level) { return kOtherFactors[ClampLevel(level)]; }
int32_t ScoreFactor(int32_t level) { return kScoreFactors[ClampLevel(level)]; }
