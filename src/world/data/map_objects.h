// The map's objects: the records of "%s.MapObjects", the object factory that
// turns each into a start place, a stored template or a live object of its
// kind (with an AI soul when the record asks for one), and the template
// store from which spawners, trigger zones and the player soul build later.
//
// How a class plugs in: its builder (system, record, the kind's ObjectPars
// entry or null, soul or null) goes into the table kDefaultBuilders in
// map_objects.cpp (the entry is null also when GAME.ObjectsPars is too short
// for the kind: a constructor that takes the default block then stops with
// the fatal error naming the table); the AI soul's maker likewise into
// kDefaultSoulMaker. Until a kind has a builder it builds nothing. Tests override both with
// SetMapObjectBuilder and SetAISoulMaker.
#pragma once

#include "world/core/mission_world.h"

#include <cstdint>
#include <vector>

class Soul;
class VOSObject;
class VOS_System;
struct ObjectPars;

// Offsets of the record's words.
enum MapRecordField : int32_t {
    MR_FLAGS = 0x04, // for kind 0: the ship's template id
    MR_X = 0x08,
    MR_Y = 0x0C,
    MR_HEADING = 0x10,
    MR_SOUL_KIND = 0x14,
    MR_PLAYER_SLOT = 0x18,
    MR_RECORD_ID = 0x1C,
    MR_STATE_BITS = 0x20,
    MR_STATE_MASK = 0x24,
    MR_MIN_PLAYERS = 0x28,
    MR_AI_FLAGS = 0x30,
    MR_RESPAWN_DELAY = 0x94,
    MR_DROP_KINDS = 0x98,
    MR_DROP_AMOUNT = 0x9C,
    MR_ARMOR_OVERRIDE = 0xA0,
    MR_ARMOR_OVERRIDE2 = 0xA4,
    MR_SOUL_PARAMETERS = 0xA8,
    MR_PART_FLAGS = 0xC8,
    MR_OBJECT_ID = 0xCC,
    MR_COUNTER_INDEX = 0xD0,
    MR_COUNTER_TARGET = 0xD4,
    MR_SCORE_VALUE = 0xD8,
    MR_MAX_HEALTH = 0xDC,
    MR_INITIAL_HEALTH = 0xE0,
    MR_BEHAVIOUR_KIND = 0xE4,
    MR_ALTITUDE = 0xE8,
    MR_ORP_SOURCE = 0xEC,
    MR_LOCK_CLASS = 0xF0,
    MR_TEMPLATE_ID = 0xF4,
    MR_HOSTILE_MASK = 0xF8,
    MR_SIDE_BITS = 0xFC,
    MR_OWP_BLOCK = 0x100,
    MR_ORP_BLOCK = 0x178,
    MR_BEHAVIOUR_DATA = 0x290,
};

// The kind word in front of each record.
enum MapObjectKind : int32_t {
    MAP_START_PLACE = 0,
    MAP_MI24 = 1,
    MAP_TROOPER = 3,
    MAP_ESCAPE_BOAT = 5,
    MAP_GUN_KID = 6,
    MAP_MINE = 7,
    MAP_MI24_CPF = 8,
    MAP_SPOT = 9,
    MAP_BONUS = 10,
    MAP_VIPER = 11,
    MAP_HERO = 13,
    MAP_BOXES = 15,
    MAP_BARRELS = 16,
    MAP_MI99 = 17,
    MAP_TELEPORT = 19,
    MAP_SPAWNER = 20,
    MAP_TRIGGER_ZONE = 21,
    MAP_MI666 = 22,
    MAP_GUN_TURRET = 23,
    MAP_ROCKET_TURRET = 24,
    MAP_KIND_COUNT = 25,
};

constexpr int32_t kRespawnTemplateOffset = 0x100000;
constexpr uint32_t kRespawnCopied = 0x10000;
constexpr uint32_t kNoSoulActivation = 0x40000000;

// A record's readable view: 16384 bytes behind the pointer.
inline int32_t RecordWord(const uint8_t* record, int32_t offset)
{
    const uint8_t* p = record + offset;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
inline void SetRecordWord(uint8_t* record, int32_t offset, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool IsUnitMapKind(int32_t kind);

// Entries {u32 kind, u32 size, size bytes} back to back. The buffer keeps
// 16384 zero bytes beyond its capacity, so every stored record reads as a
// full-size view.
struct MapTemplateStore {
    std::vector<uint8_t> buffer;
    uint32_t count = 0;
    uint32_t used = 0;
    uint32_t capacity = 0;
};
MapTemplateStore& CurrentTemplateStore();
void ClearTemplateStore();

using MapObjectBuilder = VOSObject* (*)(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
using AISoulMaker = Soul* (*)(uint8_t* record);
// Return the previous ones.
MapObjectBuilder SetMapObjectBuilder(int32_t kind, MapObjectBuilder builder);
AISoulMaker SetAISoulMaker(AISoulMaker maker);

// True when the stored entry at position, of the given record size, lies
// inside the bytes used (the walks of the store stop at one that does not).
bool TemplateFits(const MapTemplateStore& store, uint32_t position, int32_t size);

// The object built, 1 for a start place, else 0. spots and params serve
// kind 0 only; flags -1 for none.
intptr_t BuildMapObjects(int32_t kind, int32_t size, uint8_t* record, PlayerSpot* spots,
                         const MissionParams* params, int32_t flags);
void StoreMapTemplate(int32_t kind, int32_t size, const uint8_t* record);
// Builds the stored templates with that id (the first only unless all);
// what the last build returned, 0 when none matched.
intptr_t ActivateMapTemplates(int32_t templateId, int32_t all, int32_t flags);
// The first stored record with that id, or null (outs untouched).
uint8_t* FindMapTemplate(int32_t templateId, int32_t* kind, int32_t* size);
