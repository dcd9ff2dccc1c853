// The spawner of map kind 20: once the mission state holds its required
// bits it builds stored map templates entry by entry, each after its own
// delay, in order or at random, and then leaves or starts over. A dying
// unit that respawns leaves one of a single entry behind.
#pragma once

#include "engine/vos/vos_system.h"
#include "world/objects/devices/kept_soul.h"

#include <cstdint>
#include <vector>

class Soul;
struct ObjectPars;

// Offsets of the spawner's record words.
constexpr int32_t kNestRequiredState = 0x28;
constexpr int32_t kNestFlags = 0x2C;
constexpr int32_t kNestCount = 0x30;
constexpr int32_t kNestEntries = 0x100; // n pairs {delay, template id}

enum NestFlags : uint32_t {
    NEST_REPEAT = 0x1,
    NEST_RANDOM = 0x2,
    NEST_ALL_OF_ID = 0x4,
};

class VNest : public VOSObject {
public:
    // The record's table must fit in its 16384 bytes: a larger or negative
    // count is fatal naming the map's "%s.MapObjects".
    VNest(VOS_System* system, const uint8_t* record);

    void PreStep() override;
    void Step() override;
    void OnInsert() override {}
    // The table goes with the nest.
    void OnRemove() override;
    // Answers 0; keeps a soul the factory attached (OM_SET_SOUL).
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    struct Entry {
        int32_t delay = 0;
        int32_t templateId = 0;
    };
    uint32_t requiredState = 0;
    uint32_t flags = 0;
    int32_t n = 0;
    std::vector<Entry> entries;
    std::vector<uint8_t> used;
    int32_t current = 0; // 1 to n; 0 not started
    int32_t countdown = 0;
    int32_t built = 0;

private:
    KeptSoul keptSoul_;
    void Choose(int32_t from);
};

VOSObject* BuildNest(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
