#include "world/data/map_objects.h"

#include "common/fixed.h"
#include "engine/mem_res/mem_pool.h"
#include "world/ai/soul.h"
#include "world/core/world_services.h"
#include "world/data/game_tables.h"
#include "world/data/world_resource.h"

#include <algorithm>
#include <cstring>
#include <vector>

// ---- MapObjectRec ----

MapObjectRec::MapObjectRec(uint8_t* bytes, size_t available)
    : bytes_(bytes), available_(std::min<size_t>(available, kMapRecordView))
{
}

MapObjectRec::MapObjectRec(MapTemplateStore* store, size_t offset) : store_(store), offset_(offset) {}

uint8_t* MapObjectRec::Data() const { return store_ ? store_->buffer + offset_ : bytes_; }

size_t MapObjectRec::Available() const
{
    if (!store_) return available_;
    if (!store_->buffer || store_->used <= offset_) return 0;
    return std::min<size_t>(store_->used - offset_, kMapRecordView);
}

uint8_t MapObjectRec::Byte(int32_t offset) const
{
    if (offset < 0 || static_cast<size_t>(offset) >= Available()) return 0;
    return Data()[offset];
}

int32_t MapObjectRec::Get(int32_t offset) const
{
    uint32_t v = 0;
    for (int32_t i = 3; i >= 0; --i) v = (v << 8) | Byte(offset + i);
    return static_cast<int32_t>(v);
}

void MapObjectRec::Set(int32_t offset, int32_t value)
{
    const size_t available = Available();
    uint8_t* data = Data();
    const auto v = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t at = offset + i;
        if (at >= 0 && static_cast<size_t>(at) < available) data[at] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void MapObjectRec::CopyOut(uint8_t* out, size_t n) const
{
    const size_t inView = std::min(n, Available());
    if (inView) std::memcpy(out, Data(), inView);
    if (n > inView) std::memset(out + inView, 0, n - inView);
}

// ---- Kinds ----

namespace {

struct KindRow {
    bool built;
    int32_t entry; // GAME.ObjectsPars entry, -1 none
    bool takesSoul;
};

constexpr KindRow kKindRows[kMapKindCount] = {
    {false, -1, false}, // 0 start place
    {true, 1, true},    // 1 helicopter
    {false, -1, false}, // 2
    {true, 3, true},    // 3 trooper
    {false, -1, false}, // 4
    {true, 5, true},    // 5 escape boat
    {true, 4, true},    // 6 armed trooper
    {true, 10, false},  // 7 mine
    {true, 1, true},    // 8 helicopter, second variant
    {true, -1, false},  // 9 map spot
    {true, -1, false},  // 10 bonus
    {true, 6, true},    // 11 enemy boat
    {false, -1, false}, // 12
    {true, 0, true},    // 13 hero ship
    {false, -1, false}, // 14
    {true, -1, false},  // 15 boxes
    {true, -1, false},  // 16 barrels
    {true, 2, true},    // 17 helicopter
    {false, -1, false}, // 18
    {true, -1, false},  // 19 teleport
    {true, -1, false},  // 20 spawner
    {true, -1, false},  // 21 trigger zone
    {true, 7, true},    // 22 helicopter
    {true, 8, true},    // 23 gun turret
    {true, 9, true},    // 24 rocket turret
};

const KindRow* Row(int32_t kind)
{
    if (kind < 0 || kind >= kMapKindCount || !kKindRows[kind].built) return nullptr;
    return &kKindRows[kind];
}

// The kinds that are built but hand back no object.
bool ReturnsNothing(int32_t kind)
{
    return kind == kMapSpot || kind == kMapBonus || kind == kMapBoxes || kind == kMapBarrels;
}

MapFactoryParts& Parts()
{
    static MapFactoryParts parts = DefaultMapFactoryParts();
    return parts;
}

[[noreturn]] void WrongSlot(int32_t slot)
{
    WorldDataFatal(__LINE__, "Wrong player slot %d in %.80s.MapObjects!", slot,
                   GetMissionMapName(CurrentMission().missionId));
}

void FillPlayerSpot(MapObjectRec record, PlayerSpot* spots, const MissionParams* params)
{
    const int32_t slot = record.Get(maprec::kPlayerSlot);
    if (slot < 0 || slot >= kMaxPlayers) WrongSlot(slot);
    if (!spots) return;
    PlayerSpot& spot = spots[slot];
    spot.x = static_cast<int32_t>(static_cast<uint32_t>(record.Get(maprec::kX)) << 16);
    spot.y = static_cast<int32_t>(static_cast<uint32_t>(record.Get(maprec::kY)) << 16);
    spot.heading = record.Get(maprec::kHeading);
    const int32_t choice = params ? params->shipChoice[slot] : -1;
    spot.shipTemplateId = choice != -1 ? choice : record.Get(maprec::kFlags);
    spot.soulKind = record.Get(maprec::kSoulKind);
    spot.objectId = record.Get(maprec::kRecordId);
}

void AdjustAIFlags(int32_t kind, MapObjectRec record)
{
    uint32_t ai = static_cast<uint32_t>(record.Get(maprec::kAIFlags));
    if (kind == kMapTrooper || kind == kMapGunKid || kind == kMapGunTurret || kind == kMapRocketTurret) ai |= 0x100;
    if (kind == kMapGunTurret || kind == kMapRocketTurret) ai |= 0x400;
    if (!(ai & 0x10000)) {
        ai &= 0x000FFFE3;
        const int32_t level = DifficultyLevel();
        if (level == 0) ai |= 0x1C;
        if (level == 1) ai |= 0x18;
    }
    record.Set(maprec::kAIFlags, static_cast<int32_t>(ai));
}

const ObjectPars* ParsEntry(int32_t index)
{
    if (index < 0) return nullptr;
    const std::vector<ObjectPars>& table = CurrentGameTables().objectsPars;
    return static_cast<size_t>(index) < table.size() ? &table[static_cast<size_t>(index)] : nullptr;
}

} // namespace

bool IsUnitMapKind(int32_t kind)
{
    return (kind >= 1 && kind <= 8) || kind == 11 || kind == 13 || kind == 17 || kind == 22 || kind == 23 ||
           kind == 24;
}

int32_t MapKindParsEntry(int32_t kind)
{
    const KindRow* row = Row(kind);
    return row ? row->entry : -1;
}

bool MapKindTakesSoul(int32_t kind)
{
    const KindRow* row = Row(kind);
    return row && row->takesSoul;
}

MapFactoryParts InstallMapFactoryParts(const MapFactoryParts& parts)
{
    const MapFactoryParts previous = Parts();
    Parts() = parts;
    return previous;
}

// ---- The template store ----

MapTemplateStore::~MapTemplateStore() { MemFree(buffer); }

MapTemplateStore& CurrentTemplateStore() { return CurrentMission().Get<MapTemplateStore>(); }

void ClearMapTemplateStore()
{
    MapTemplateStore& store = CurrentTemplateStore();
    MemFree(store.buffer);
    store.buffer = nullptr;
    store.count = 0;
    store.used = 0;
    store.capacity = 0;
}

namespace {

uint32_t StoreWord(const MapTemplateStore& store, uint32_t at)
{
    const uint8_t* p = store.buffer + at;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void PutStoreWord(MapTemplateStore& store, uint32_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) store.buffer[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

void StoreMapTemplate(int32_t kind, int32_t size, MapObjectRec record)
{
    MapTemplateStore& store = CurrentTemplateStore();
    const uint32_t bytes = size < 0 ? 0u : static_cast<uint32_t>(std::min(size, kMapRecordView));
    // The copy is taken first: the record may lie in the buffer that moves.
    std::vector<uint8_t> copy(bytes);
    record.CopyOut(copy.data(), bytes);
    const uint64_t needed = static_cast<uint64_t>(store.used) + bytes + 8;
    if (needed > store.capacity) {
        const uint64_t capacity = needed + 0x2000;
        auto* grown = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(capacity)));
        if (!grown) WorldDataFatal(__LINE__, "Could not allocate %u bytes", static_cast<unsigned>(capacity));
        if (store.used) std::memcpy(grown, store.buffer, store.used);
        MemFree(store.buffer);
        store.buffer = grown;
        store.capacity = static_cast<uint32_t>(capacity);
    }
    PutStoreWord(store, store.used, static_cast<uint32_t>(kind));
    PutStoreWord(store, store.used + 4, bytes);
    if (bytes) std::memcpy(store.buffer + store.used + 8, copy.data(), bytes);
    store.used += bytes + 8;
    ++store.count;
}

intptr_t ActivateMapTemplates(int32_t id, int32_t all, int32_t flags)
{
    MapTemplateStore& store = CurrentTemplateStore();
    intptr_t result = 0;
    uint32_t at = 0;
    // By position: a build may append entries and move the buffer.
    for (int32_t i = 0; i < store.count; ++i) {
        const auto kind = static_cast<int32_t>(StoreWord(store, at));
        const uint32_t size = StoreWord(store, at + 4);
        MapObjectRec record(&store, at + 8);
        if (record.Get(maprec::kTemplateId) == id) {
            record.Set(maprec::kTemplateId, 0);
            result = BuildMapObjects(kind, static_cast<int32_t>(size), record, nullptr, nullptr, flags);
            record.Set(maprec::kTemplateId, id);
            if (!all) break;
        }
        at += size + 8;
    }
    return result;
}

MapObjectRec FindMapTemplate(int32_t id, int32_t* outKind, int32_t* outSize)
{
    MapTemplateStore& store = CurrentTemplateStore();
    uint32_t at = 0;
    for (int32_t i = 0; i < store.count; ++i) {
        const uint32_t size = StoreWord(store, at + 4);
        MapObjectRec record(&store, at + 8);
        if (record.Get(maprec::kTemplateId) == id) {
            if (outKind) *outKind = static_cast<int32_t>(StoreWord(store, at));
            if (outSize) *outSize = static_cast<int32_t>(size);
            return record;
        }
        at += size + 8;
    }
    return {};
}

// ---- The factory ----

intptr_t BuildMapObjects(int32_t kind, int32_t size, MapObjectRec record, PlayerSpot* spots,
                         const MissionParams* params, int32_t flags)
{
    if (kind == 2 || kind == 4 || kind == 12 || kind == 25) return 0;
    if (kind == kMapStartPlace) {
        FillPlayerSpot(record, spots, params);
        return 1;
    }
    if (record.Get(maprec::kPlayerSlot) != -1) return 0;
    if (record.Get(maprec::kTemplateId) != 0) {
        StoreMapTemplate(kind, size, record);
        return 0;
    }
    const bool unit = IsUnitMapKind(kind);
    if (unit) {
        if (GetSessionPlayers().count <= record.Get(maprec::kMinPlayers)) return 0;
        if (record.Get(maprec::kRespawnDelay) != 0 &&
            !(static_cast<uint32_t>(record.Get(maprec::kFlags)) & kRespawnCopyBit)) {
            record.Or(maprec::kFlags, kRespawnCopyBit);
            record.Set(maprec::kTemplateId, WrapAdd(record.Get(maprec::kObjectId), kRespawnTemplateBase));
            StoreMapTemplate(kind, size, record);
            record.Set(maprec::kTemplateId, 0);
        }
        AdjustAIFlags(kind, record);
    }
    if ((kind == kMapGunTurret || kind == kMapRocketTurret) && record.Get(maprec::kAltitude) != 1)
        record.Or(maprec::kAIFlags, 0x800);
    if (flags != kNoActivationFlags) record.Or(maprec::kFlags, static_cast<uint32_t>(flags));

    const MapFactoryParts& parts = Parts();
    Soul* soul = nullptr;
    const bool noSoul = flags != kNoActivationFlags && (static_cast<uint32_t>(flags) & kActivationNoSoul);
    if (!noSoul && record.Get(maprec::kSoulKind) == 1 && parts.makeAISoul) soul = parts.makeAISoul(record);

    const KindRow* row = Row(kind);
    VOSObject* object = nullptr;
    if (row && !(kind == kMapBonus && BonusFlag() == 0)) {
        MapKindBuilder build = parts.builders[kind];
        if (build)
            object = build(CurrentMission().objects, record, ParsEntry(row->entry), row->takesSoul ? soul : nullptr);
    }
    // A soul that no object takes is deleted.
    if (!row || ReturnsNothing(kind) || !object) {
        ReleaseSoul(soul);
        return 0;
    }
    if (soul) soul->Attach(object);
    return reinterpret_cast<intptr_t>(object);
}
