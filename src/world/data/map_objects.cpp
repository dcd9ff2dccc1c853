/*
 * Turns map records into objects of the current mission. BuildMapObjects sorts them: start places
 * fill a PlayerSpot, records with a template id go into the store, and the others are adjusted and
 * handed to the builder of their kind, with a soul if they ask for one. ActivateMapTemplates later
 * sends stored records through the same factory. The store is one buffer of packed entries, 8
 * bytes of kind and size before each record. It moves when it grows, so a pointer into it must be
 * found again by its offset after a call that may store.
 */
#include "world/data/map_objects.h"

#include "engine/vos/vos_system.h"
#include "world/ai/ai_soul.h"
#include "world/ai/soul.h"
#include "world/core/world_services.h"
#include "world/data/game_tables.h"
#include "world/data/world_resource.h"
#include "world/objects/devices/vauto_behavior.h"
#include "world/objects/devices/vbonus.h"
#include "world/objects/devices/vmine.h"
#include "world/objects/devices/vnest.h"
#include "world/objects/devices/vspot.h"
#include "world/objects/devices/vteleport.h"
#include "world/objects/units/vchopters.h"
#include "world/objects/units/vground_units.h"
#include "world/objects/units/vturret.h"
#include "world/objects/units/vware_stuff.h"
#include "world/objects/vvorn.h"

#include <array>
#include <cstring>

namespace {

// Spare room added at each growth, so a run of small templates does not move the buffer every
// time.
constexpr uint32_t kStoreGrowth = 0x2000;

// The builders of the kinds; a class puts its builder here.
constexpr std::array<MapObjectBuilder, MAP_KIND_COUNT> DefaultBuilders()
{
    // The slots start as null, and a kind without a builder here builds nothing until
    // SetMapObjectBuilder gives it one.
    std::array<MapObjectBuilder, MAP_KIND_COUNT> b{};
    b[MAP_MINE] = BuildMine;
    b[MAP_SPOT] = BuildSpot;
    b[MAP_BONUS] = BuildBonus;
    b[MAP_TELEPORT] = BuildTeleport;
    b[MAP_SPAWNER] = BuildNest;
    b[MAP_TRIGGER_ZONE] = BuildAutoBehavior;
    b[MAP_HERO] = BuildVVorn;
    b[MAP_BOXES] = BuildBoxes;
    b[MAP_BARRELS] = BuildBarrels;
    b[MAP_MI24] = BuildMI24;
    b[MAP_MI24_CPF] = BuildMI24CPF;
    b[MAP_MI99] = BuildMI99;
    b[MAP_MI666] = BuildMI666;
    b[MAP_TROOPER] = BuildTrooper;
    b[MAP_GUN_KID] = BuildGunKid;
    b[MAP_VIPER] = BuildViper;
    b[MAP_ESCAPE_BOAT] = BuildEscapeBoat;
    b[MAP_GUN_TURRET] = BuildGunTurret;
    b[MAP_ROCKET_TURRET] = BuildRocketTurret;
    return b;
}
constexpr std::array<MapObjectBuilder, MAP_KIND_COUNT> kDefaultBuilders = DefaultBuilders();
constexpr AISoulMaker kDefaultSoulMaker = MakeAISoul;

struct FactoryTable {
    MapObjectBuilder builders[MAP_KIND_COUNT];
    AISoulMaker soulMaker;
    FactoryTable() : soulMaker(kDefaultSoulMaker)
    {
        for (int i = 0; i < MAP_KIND_COUNT; ++i) builders[i] = kDefaultBuilders[i];
    }
};

FactoryTable& Factory()
{
    // Made on first use, so it is ready even for a call during static initialisation. It belongs
    // to no mission: a replaced builder or soul maker stays until it is set back.
    static FactoryTable table;
    return table;
}

// The kind's entry of GAME.ObjectsPars; -1 for none.
int32_t ParsEntry(int32_t kind)
{
    // The numbers are positions in the resource, so a change in its order must be followed here.
    switch (kind) {
    case MAP_MI24:
    case MAP_MI24_CPF:
        return 1;
    case MAP_TROOPER:
        return 3;
    case MAP_ESCAPE_BOAT:
        return 5;
    case MAP_GUN_KID:
        return 4;
    case MAP_MINE:
        return 10;
    case MAP_VIPER:
        return 6;
    case MAP_HERO:
        return 0;
    case MAP_MI99:
        return 2;
    case MAP_MI666:
        return 7;
    case MAP_GUN_TURRET:
        return 8;
    case MAP_ROCKET_TURRET:
        return 9;
    default:
        return -1;
    }
}

// Whether the kind's constructor takes the soul.
bool TakesSoul(int32_t kind)
{
    // For other kinds BuildMapObjects passes a null soul to the builder and deals with the soul
    // after the build.
    return IsUnitMapKind(kind) && kind != MAP_MINE;
}

bool HasRow(int32_t kind)
{
    // The range test also guards the builder array, which BuildMapObjects indexes only after this
    // call. The kinds listed below it build nothing even with a builder installed.
    if (kind < 0 || kind >= MAP_KIND_COUNT) return false;
    return kind != 2 && kind != 4 && kind != 12 && kind != 14 && kind != 18;
}

// Where the record lies in the store, so it can be found again after the
// store's buffer moved; -1 for a record outside it.
int64_t StoreOffset(const uint8_t* record)
{
    const MapTemplateStore& s = CurrentTemplateStore();
    if (s.buffer.empty()) return -1;
    const uint8_t* begin = s.buffer.data();
    if (record < begin || record >= begin + s.used) return -1;
    return record - begin;
}

// A record outside the store did not move, so its old pointer is still right.
uint8_t* AtOffset(int64_t offset, uint8_t* fallback)
{
    return offset < 0 ? fallback : CurrentTemplateStore().buffer.data() + offset;
}

} // namespace

bool IsUnitMapKind(int32_t kind)
{
    // The range includes 2 and 4, which BuildMapObjects turns away before it asks.
    return (kind >= 1 && kind <= 8) || kind == MAP_VIPER || kind == MAP_HERO || kind == MAP_MI99 ||
           kind == MAP_MI666 || kind == MAP_GUN_TURRET || kind == MAP_ROCKET_TURRET;
}

MapTemplateStore& CurrentTemplateStore() { return CurrentMission().Get<MapTemplateStore>(); }

void ClearTemplateStore() { CurrentTemplateStore() = MapTemplateStore{}; }

// A null builder empties the slot. Null comes back both for a kind out of range and for a slot
// that was empty.
MapObjectBuilder SetMapObjectBuilder(int32_t kind, MapObjectBuilder builder)
{
    if (kind < 0 || kind >= MAP_KIND_COUNT) return nullptr;
    MapObjectBuilder previous = Factory().builders[kind];
    Factory().builders[kind] = builder;
    return previous;
}

AISoulMaker SetAISoulMaker(AISoulMaker maker)
{
    AISoulMaker previous = Factory().soulMaker;
    Factory().soulMaker = maker;
    return previous;
}

void StoreMapTemplate(int32_t kind, int32_t size, const uint8_t* record)
{
    MapTemplateStore& s = CurrentTemplateStore();
    const auto bytes = static_cast<uint32_t>(size);
    if (s.used + bytes + 8 > s.capacity) {
        // The copy is made before the old buffer goes, so a record that lies
        // in the store itself is copied whole.
        const uint32_t capacity = s.used + bytes + 8 + kStoreGrowth;
        // The buffer is 16384 bytes longer than the capacity, so a full-size record can be read
        // from the start of even the last entry without leaving it. The first template of 200
        // bytes gives a capacity of 8400 and a buffer of 24784.
        std::vector<uint8_t> grown(static_cast<size_t>(capacity) + kMaxMapRecordSize, 0);
        if (s.used) std::memcpy(grown.data(), s.buffer.data(), s.used);
        // The offset must be taken while s.buffer is still the old buffer, since afterwards the
        // address would no longer match.
        const int64_t from = StoreOffset(record);
        if (from >= 0) record = grown.data() + from;
        std::vector<uint8_t> old;
        old.swap(s.buffer);
        s.buffer.swap(grown);
        s.capacity = capacity;
        uint8_t* at = s.buffer.data() + s.used;
        SetRecordWord(at, 0, kind);
        SetRecordWord(at, 4, size);
        std::memmove(at + 8, record, bytes);
    } else {
        uint8_t* at = s.buffer.data() + s.used;
        SetRecordWord(at, 0, kind);
        SetRecordWord(at, 4, size);
        std::memmove(at + 8, record, bytes);
    }
    s.used += bytes + 8;
    s.count += 1;
}

intptr_t BuildMapObjects(int32_t kind, int32_t size, uint8_t* record, PlayerSpot* spots,
                         const MissionParams* params, int32_t flags)
{
    MissionWorld& m = CurrentMission();
    // These kinds return before the template test, so they are not stored either.
    if (kind == 2 || kind == 4 || kind == 12 || kind == 25) return 0;
    if (kind == MAP_START_PLACE) {
        const int32_t slot = RecordWord(record, MR_PLAYER_SLOT);
        if (slot < 0 || slot >= kMaxPlayers)
            WorldDataFatal(__LINE__, "Wrong player slot %d in %.80s.MapObjects!", slot,
                           GetMissionMapName(m.missionId));
        // Activating a template passes no spots; the slot is checked all the same.
        if (spots) {
            PlayerSpot& spot = spots[slot];
            // Whole pixels become 16.16, 100 giving 6553600. The shift is done unsigned so that
            // negative coordinates are well defined.
            spot.x = static_cast<int32_t>(static_cast<uint32_t>(RecordWord(record, MR_X)) << 16);
            spot.y = static_cast<int32_t>(static_cast<uint32_t>(RecordWord(record, MR_Y)) << 16);
            spot.heading = RecordWord(record, MR_HEADING);
            const int32_t choice = params ? params->shipChoice[slot] : -1;
            // The player's choice goes first. Without params, or with a choice of -1, the record's
            // flags word supplies the ship's template id.
            spot.shipTemplateId = choice != -1 ? choice : RecordWord(record, MR_FLAGS);
            spot.soulKind = RecordWord(record, MR_SOUL_KIND);
            spot.objectId = RecordWord(record, MR_RECORD_ID);
        }
        return 1;
    }
    if (RecordWord(record, MR_PLAYER_SLOT) != -1) return 0;
    // A record with a template id is only stored. ActivateMapTemplates sets the id to 0 before it
    // calls, which is how a stored record gets past this test.
    if (RecordWord(record, MR_TEMPLATE_ID) != 0) {
        StoreMapTemplate(kind, size, record);
        return 0;
    }
    const bool unit = IsUnitMapKind(kind);
    if (unit) {
        // The player count must exceed the stored number: 1 needs two players. As this comes
        // before the respawn copy, a unit left out leaves no respawn template.
        if (!(m.players.count > RecordWord(record, MR_MIN_PLAYERS))) return 0;
        const auto recordFlags = static_cast<uint32_t>(RecordWord(record, MR_FLAGS));
        if (RecordWord(record, MR_RESPAWN_DELAY) != 0 && !(recordFlags & kRespawnCopied)) {
            // The flag is set before the copy is stored, so the copy carries it and does not store
            // another copy when it is activated.
            SetRecordWord(record, MR_FLAGS, static_cast<int32_t>(recordFlags | kRespawnCopied));
            // Ids come from the map: the respawn id wraps in 32 bits.
            SetRecordWord(record, MR_TEMPLATE_ID,
                          static_cast<int32_t>(static_cast<uint32_t>(RecordWord(record, MR_OBJECT_ID)) +
                                               static_cast<uint32_t>(kRespawnTemplateOffset)));
            // The record may itself lie in the store, when a template is being activated, so its
            // offset is taken before the store can grow.
            const int64_t at = StoreOffset(record);
            StoreMapTemplate(kind, size, record);
            record = AtOffset(at, record); // the store may have moved
            // Only the stored copy keeps the respawn id; the record being built goes back to 0.
            SetRecordWord(record, MR_TEMPLATE_ID, 0);
        }
        auto ai = static_cast<uint32_t>(RecordWord(record, MR_AI_FLAGS));
        if (kind == MAP_TROOPER || kind == MAP_GUN_KID || kind == MAP_GUN_TURRET || kind == MAP_ROCKET_TURRET)
            ai |= 0x100;
        if (kind == MAP_GUN_TURRET || kind == MAP_ROCKET_TURRET) ai |= 0x400;
        // A record with bit 0x10000 keeps its own AI bits. For the others the mask clears 0x1C and
        // all bits from 0x100000 up, then the difficulty sets its share: at level 1, 0x105 becomes
        // 0x101 and then 0x119. Levels other than 0 and 1 leave the three bits clear.
        if (!(ai & 0x10000)) {
            ai &= 0x000FFFE3u;
            if (m.difficultyLevel == 0) ai |= 0x1C;
            else if (m.difficultyLevel == 1) ai |= 0x18;
        }
        SetRecordWord(record, MR_AI_FLAGS, static_cast<int32_t>(ai));
    }
    if ((kind == MAP_GUN_TURRET || kind == MAP_ROCKET_TURRET) && RecordWord(record, MR_ALTITUDE) != 1)
        SetRecordWord(record, MR_AI_FLAGS, RecordWord(record, MR_AI_FLAGS) | 0x800);
    // During the map load flags is -1, and merging that would set every bit of the word.
    if (flags != -1) SetRecordWord(record, MR_FLAGS, RecordWord(record, MR_FLAGS) | flags);

    Soul* soul = nullptr;
    // The test for -1 must come first, because -1 has all bits set and would otherwise count as
    // kNoSoulActivation.
    const bool noSoul = flags != -1 && (static_cast<uint32_t>(flags) & kNoSoulActivation);
    // Made before the object, since the builders of units take it, and after the changes above, so
    // the maker sees the final AI flags.
    if (!noSoul && RecordWord(record, MR_SOUL_KIND) == 1 && Factory().soulMaker) soul = Factory().soulMaker(record);

    VOSObject* object = nullptr;
    // HasRow must stay first, as it keeps a bad kind away from the builder array. Bonuses also
    // need the mission's bonus flag.
    if (HasRow(kind) && (kind != MAP_BONUS || m.bonusFlag != 0)) {
        if (MapObjectBuilder build = Factory().builders[kind]) {
            const int32_t entry = ParsEntry(kind);
            // A table too short for the kind gives null: only a constructor
            // that takes the default block reads the entry, and reports it.
            const std::vector<ObjectPars>& table = CurrentGameTables().objectsPars;
            const ObjectPars* pars =
                entry >= 0 && static_cast<size_t>(entry) < table.size() ? &table[static_cast<size_t>(entry)] : nullptr;
            object = build(m.objects, record, pars, TakesSoul(kind) ? soul : nullptr);
        }
    }
    // These kinds return 0 even when an object was built, so the caller cannot tell. A soul made
    // for one of them is deleted.
    const bool returnsNothing = kind == MAP_SPOT || kind == MAP_BONUS || kind == MAP_BOXES || kind == MAP_BARRELS;
    if (soul) {
        if (object && !returnsNothing) {
            soul->Attach(object);
        } else {
            delete soul;
        }
    }
    if (returnsNothing) return 0;
    return reinterpret_cast<intptr_t>(object);
}

bool TemplateFits(const MapTemplateStore& s, uint32_t position, int32_t size)
{
    // The sum is taken in 64 bits so that it cannot wrap. With 300 bytes used and an entry at 200,
    // a size of 92 just fits and 93 does not.
    return size >= 0 && uint64_t{position} + 8 + static_cast<uint32_t>(size) <= s.used;
}

intptr_t ActivateMapTemplates(int32_t templateId, int32_t all, int32_t flags)
{
    intptr_t result = 0;
    uint32_t position = 0;
    // The count and the buffer are fetched anew in each round, because a build can append entries
    // and move the store. Appended entries are walked too.
    for (uint32_t i = 0; i < CurrentTemplateStore().count; ++i) {
        MapTemplateStore& s = CurrentTemplateStore();
        uint8_t* entry = s.buffer.data() + position;
        const int32_t kind = RecordWord(entry, 0);
        const int32_t size = RecordWord(entry, 4);
        // A build that wrote past a short record into the next entry's head
        // leaves a size that leads out of the store: the walk ends there.
        if (!TemplateFits(s, position, size)) break;
        // Worked out before the build, which may change the entry's head or move the buffer.
        const uint32_t next = position + 8 + static_cast<uint32_t>(size);
        if (RecordWord(entry + 8, MR_TEMPLATE_ID) == templateId) {
            // With its id still set the record would only be stored again. The id is put back
            // after the build, so the template can be activated more than once.
            SetRecordWord(entry + 8, MR_TEMPLATE_ID, 0);
            // The factory works on the stored bytes, not on a copy, so the flags and AI bits it
            // sets remain in the template. With all set, the result is that of the last match.
            result = BuildMapObjects(kind, size, entry + 8, nullptr, nullptr, flags);
            // The build may have grown the store.
            SetRecordWord(CurrentTemplateStore().buffer.data() + position + 8, MR_TEMPLATE_ID, templateId);
            if (!all) break;
        }
        position = next;
    }
    return result;
}

// Returns the first match, or null with kind and size left untouched. The pointer leads into the
// store and is valid only until the store grows or is cleared.
uint8_t* FindMapTemplate(int32_t templateId, int32_t* kind, int32_t* size)
{
    MapTemplateStore& s = CurrentTemplateStore();
    uint32_t position = 0;
    for (uint32_t i = 0; i < s.count; ++i) {
        uint8_t* entry = s.buffer.data() + position;
        const int32_t entrySize = RecordWord(entry, 4);
        if (!TemplateFits(s, position, entrySize)) break;
        if (RecordWord(entry + 8, MR_TEMPLATE_ID) == templateId) {
            if (kind) *kind = RecordWord(entry, 0);
            if (size) *size = entrySize;
            return entry + 8;
        }
        position += 8 + static_cast<uint32_t>(entrySize);
    }
    return nullptr;
}
