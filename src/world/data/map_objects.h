// The map's object records and the object factory. "%s.MapObjects" holds
// records {kind, size, bytes}; BuildMapObjects turns one into a player's
// start place, a template kept in the mission's MapTemplateStore, or a live
// object of its kind (with an AI soul when it asks for one). Spawners,
// trigger zones and the player soul build templates later by id.
//
// A record is kept as bytes and read and written at its offsets through a
// MapObjectRec view of up to 16384 bytes: past its own size a record from
// the file shows the rest of the load buffer, a stored template the store's
// following bytes up to the bytes used; beyond, reads give 0 and writes are
// dropped. A view of a stored template follows the store when it moves.
#pragma once

#include "world/core/mission_world.h"

#include <cstddef>
#include <cstdint>

class Soul;
class VOSObject;
class VOS_System;
struct ObjectPars;
struct MapTemplateStore;

// Offsets of the record's words.
namespace maprec {
constexpr int32_t kWord0 = 0x00;
constexpr int32_t kFlags = 0x04;        // kind 0: the ship's template id
constexpr int32_t kX = 0x08;            // whole pixels
constexpr int32_t kY = 0x0C;
constexpr int32_t kHeading = 0x10;      // 0-255
constexpr int32_t kSoulKind = 0x14;     // 1 = AI soul
constexpr int32_t kPlayerSlot = 0x18;   // -1 = an ordinary object
constexpr int32_t kRecordId = 0x1C;
constexpr int32_t kStateBits = 0x20;
constexpr int32_t kStateMask = 0x24;
constexpr int32_t kMinPlayers = 0x28;
constexpr int32_t kAIFlags = 0x30;
constexpr int32_t kRespawnDelay = 0x94;
constexpr int32_t kDropKinds = 0x98;
constexpr int32_t kDropAmount = 0x9C;
constexpr int32_t kParamOverrides = 0xA0; // two words
constexpr int32_t kSoulParams = 0xA8;     // eight words
constexpr int32_t kPartFlags = 0xC8;
constexpr int32_t kObjectId = 0xCC;
constexpr int32_t kStateCounter = 0xD0;
constexpr int32_t kStateTarget = 0xD4;
constexpr int32_t kScoreValue = 0xD8;
constexpr int32_t kMaxHealth = 0xDC;
constexpr int32_t kInitialHealth = 0xE0;
constexpr int32_t kBehaviorKind = 0xE4;
constexpr int32_t kAltitude = 0xE8;
constexpr int32_t kOrpSource = 0xEC;
constexpr int32_t kLockClass = 0xF0;
constexpr int32_t kTemplateId = 0xF4;
constexpr int32_t kHostileMask = 0xF8;
constexpr int32_t kSideBits = 0xFC;
constexpr int32_t kOwpBlock = 0x100;      // 120 bytes
constexpr int32_t kOrpBlock = 0x178;      // 160 bytes
constexpr int32_t kBehaviorData = 0x290;
} // namespace maprec

constexpr int32_t kMapRecordView = 16384;
constexpr uint32_t kRespawnCopyBit = 0x10000;
constexpr int32_t kRespawnTemplateBase = 0x100000;
constexpr int32_t kNoActivationFlags = -1;
constexpr int32_t kActivationNoSoul = 0x40000000;

class MapObjectRec {
public:
    MapObjectRec() = default;
    // Bytes of a load buffer, `available` of them in view (at most 16384).
    MapObjectRec(uint8_t* bytes, size_t available);
    // The record of the store's entry whose record starts at `offset`.
    MapObjectRec(MapTemplateStore* store, size_t offset);

    explicit operator bool() const { return store_ || bytes_; }
    int32_t Get(int32_t offset) const;
    void Set(int32_t offset, int32_t value);
    void Or(int32_t offset, uint32_t bits) { Set(offset, static_cast<int32_t>(static_cast<uint32_t>(Get(offset)) | bits)); }
    uint8_t Byte(int32_t offset) const;
    // n bytes from the record's start, zeros beyond the view.
    void CopyOut(uint8_t* out, size_t n) const;
    // The bytes in view from the record's start.
    size_t Available() const;

private:
    uint8_t* Data() const;
    MapTemplateStore* store_ = nullptr;
    size_t offset_ = 0;
    uint8_t* bytes_ = nullptr;
    size_t available_ = 0;
};

enum MapObjectKind : int32_t {
    kMapStartPlace = 0,
    kMapChopterMI24 = 1,
    kMapTrooper = 3,
    kMapEBoat = 5,
    kMapGunKid = 6,
    kMapMine = 7,
    kMapChopterMI24CPF = 8,
    kMapSpot = 9,
    kMapBonus = 10,
    kMapViper = 11,
    kMapVorn = 13,
    kMapBoxes = 15,
    kMapBarrels = 16,
    kMapChopterMI99 = 17,
    kMapTeleport = 19,
    kMapNest = 20,
    kMapAutoBehavior = 21,
    kMapChopterMI666 = 22,
    kMapGunTurret = 23,
    kMapRocketTurret = 24,
    kMapKindCount = 25,
};

// 1 to 8, 11, 13, 17, 22, 23 and 24.
bool IsUnitMapKind(int32_t kind);
// The kind's GAME.ObjectsPars entry, -1 for none.
int32_t MapKindParsEntry(int32_t kind);
// Whether the kind's constructor is given the record's soul.
bool MapKindTakesSoul(int32_t kind);

// The map records kept to be built later: entries {u32 kind, u32 size,
// size bytes} back to back in a buffer of the memory pool.
struct MapTemplateStore {
    MapTemplateStore() = default;
    ~MapTemplateStore();
    MapTemplateStore(const MapTemplateStore&) = delete;
    MapTemplateStore& operator=(const MapTemplateStore&) = delete;

    uint8_t* buffer = nullptr;
    int32_t count = 0;
    uint32_t used = 0;
    uint32_t capacity = 0;
};

// The current mission's store.
MapTemplateStore& CurrentTemplateStore();
// Frees the buffer; pointer, count, bytes used and capacity 0.
void ClearMapTemplateStore();

// Builds one kind of object: the mission's object system, the record, the
// kind's GAME.ObjectsPars entry (null when the kind has none or the table
// lacks it) and the soul for the kinds that take one. Null when nothing
// was made.
using MapKindBuilder = VOSObject* (*)(VOS_System* system, MapObjectRec record, const ObjectPars* entry, Soul* soul);
// Makes the AI soul of a record whose soul kind is 1; null for none.
using MapSoulMaker = Soul* (*)(MapObjectRec record);

struct MapFactoryParts {
    MapKindBuilder builders[kMapKindCount] = {};
    MapSoulMaker makeAISoul = nullptr;
};
// The classes of the world's kinds, as the program builds them.
MapFactoryParts DefaultMapFactoryParts();
// Installs other builders (tests) and returns the previous ones.
MapFactoryParts InstallMapFactoryParts(const MapFactoryParts& parts);

// The object built, 1 for a start place, or 0. Spots and params are read
// for kind 0 only; flags are ORed into the record (-1 for none).
intptr_t BuildMapObjects(int32_t kind, int32_t size, MapObjectRec record, PlayerSpot* spots,
                         const MissionParams* params, int32_t flags);
// Appends a copy of the record's first size bytes to the store.
void StoreMapTemplate(int32_t kind, int32_t size, MapObjectRec record);
// Builds the stored entries whose template id is `id` (the first only
// unless all), with the id cleared during the build; what the last build
// returned, 0 when none matched.
intptr_t ActivateMapTemplates(int32_t id, int32_t all, int32_t flags);
// The first stored record with this template id, its kind and size; an
// empty view (outs untouched) when none.
MapObjectRec FindMapTemplate(int32_t id, int32_t* outKind, int32_t* outSize);
