// The muzzle flashes of a unit's guns. A gun description resource (such as
// "VornGuns.Data") names each gun's flash picture with its start and end
// frames and gives, per matrix cell of the unit's picture, gun and position,
// where the flash sits relative to the unit; the flashes run through start,
// loop and end as the unit switches its guns on and off.
#pragma once

#include "engine/vos/view_context.h"
#include "engine/vss/runtime_p_pattern.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSprite;
class MatrixPainter_PD;
class PhysBody;
class SattView;

constexpr int32_t kMaxGuns = 4;

struct GunRecord {
    std::string flashName;
    uint8_t startFrames = 0; // a
    uint8_t endFrames = 0;   // b
};

// A gun description read field by field:
//   u8 n (guns, at most 4), u8 m (positions per gun), n records of a
//   zero-terminated picture name, u8 a and u8 b, then the position table of
//   i8 sideways and i8 forward offsets indexed by ((cell x n) + gun) x m +
//   position.
struct GunDescription {
    int32_t guns = 0;
    int32_t positions = 0;
    GunRecord records[kMaxGuns];
    std::vector<uint8_t> table; // 2 bytes per entry
    size_t Entries() const { return table.size() / 2; }
};

// Parses bytes for a unit whose picture has `cells` matrix cells (1 without
// a unit painter). Returns "" on success, else what is wrong.
std::string ParseGunDescription(const uint8_t* data, size_t size, uint32_t cells, GunDescription* out);

class GunsPainter : public Painter {
public:
    // Reads the description whole; a broken one is a fatal error naming it.
    GunsPainter(SattView* view, PhysBody* body, const MatrixPainter_PD* unitPainter, const char* descriptionName,
                int32_t priority);

    void OnInsert() override;
    void Paint() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    void GunOn(int32_t gun);
    void GunOff(int32_t gun);
    void Advance(int32_t steps);

    PhysBody* body = nullptr;
    SattView* view = nullptr;
    const MatrixPainter_PD* unitPainter = nullptr;
    int32_t guns = 0;
    int32_t positions = 0;
    int32_t priority = 0;
    std::string descriptionName;
    std::unique_ptr<GunDescription> description;
    Runtime_P_Pattern* pictures[kMaxGuns] = {};
    CSprite* sprites[kMaxGuns] = {};
    int32_t accumulator = 0;
    int32_t frameCounters[kMaxGuns] = {};
    int32_t states[kMaxGuns] = {};
    int32_t positionIndexes[kMaxGuns] = {};
    int32_t startFrames[kMaxGuns] = {}; // a
    int32_t loopEnds[kMaxGuns] = {};    // c
    int32_t endFrames[kMaxGuns] = {};   // b
    uint32_t lastClock = 0;

private:
    uint32_t UnitCells() const;
};
