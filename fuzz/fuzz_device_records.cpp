// Builds one mission device (spot, bonus, teleport, spawner or trigger
// zone, chosen by the first byte) from the input as its map record, with the
// mission state from the next three bytes, beside a drifting object of
// every class, and steps the world for a while: no record may crash a
// device or leave anything behind.
#include "fuzz_common.h"

#include "engine/vos/plane.h"
#include "engine/vos/vos_system.h"
#include "world/core/mission_world.h"
#include "world/core/vobject_l.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/objects/collision_parts.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The first input byte modulo 5 indexes this list, so a new entry needs that divisor raised too. A
// byte of 7 gives index 2, the teleport.
constexpr int32_t kKinds[] = {MAP_SPOT, MAP_BONUS, MAP_TELEPORT, MAP_SPAWNER, MAP_TRIGGER_ZONE};

// Walks across the zone the record names, answering what the devices ask.
class Drifter : public VObjectL {
public:
    Drifter(VOS_System* system, int32_t x, int32_t y, int32_t cls) : VObjectL(system), x(x), y(y), cls(cls) {}
    void OnInsert() override
    {
        // The body goes on plane 0 of the current mission, so the world's planes must be set
        // before a drifter is inserted.
        body = new ObjectBody;
        body->rect = {x, y, 8, 8};
        body->AttachWithOwner(CurrentMission().planes[0], this);
    }
    void OnRemove() override
    {
        if (body) body->RemoveFromPlane();
        body = nullptr;
        VObjectL::OnRemove();
    }
    void Step() override
    {
        // The two low bits of the class choose one of four diagonals: class 2 has bit 1 alone, so
        // x falls and y rises by one each step.
        x += (cls & 1) ? 1 : -1;
        y += (cls & 2) ? 1 : -1;
        body->rect = {x, y, 8, 8};
        body->MarkMoved();
    }
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        auto* words = reinterpret_cast<int32_t*>(argument);
        switch (code) {
        case OM_GET_TARGET:
            if (inactive) return 0;
            // Positions travel as 16.16 fixed point: x = 3 is answered as 196608, and
            // OM_SET_TARGET_IF divides by 65536 to get back to whole units.
            words[0] = x * 65536;
            words[1] = y * 65536;
            words[2] = 0;
            return 1;
        case OM_GET_RECORD_ID:
            return cls;
        case OM_SET_TARGET_IF:
            x = words[0] / 65536;
            y = words[1] / 65536;
            return 1;
        case OM_FIND_ID: {
            auto* r = reinterpret_cast<FindIdRecord*>(argument);
            if (r->id != cls) return 0;
            r->object = this;
            return 1;
        }
        default:
            return VObjectL::HandleMessage(code, argument);
        }
    }
    ObjectBody* body = nullptr;
    int32_t x, y, cls;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const int32_t kind = kKinds[data[0] % 5];
    // The three bytes are taken low first, so 1, 2, 3 give 0x030201 and the top eight bits start
    // clear.
    const uint32_t state = uint32_t{data[1]} | (uint32_t{data[2]} << 8) | (uint32_t{data[3]} << 16);
    // Input shorter than a full record leaves zeros behind it; longer input is cut at the record's
    // size.
    std::vector<uint8_t> record(kMaxMapRecordSize, 0);
    std::memcpy(record.data(), data + 4, std::min<size_t>(size - 4, record.size()));
    // Written after the copy, so the input cannot change these two words.
    SetRecordWord(record.data(), MR_PLAYER_SLOT, -1);
    SetRecordWord(record.data(), MR_TEMPLATE_ID, 0);

    ScopedMissionWorld world;
    std::unique_ptr<Plane> planes[kMissionPlanes];
    for (int i = 0; i < kMissionPlanes; ++i) {
        planes[i] = std::make_unique<Plane>(GridCellRect{0, 0, 72, 72}, 256, 256);
        world->planes[i] = planes[i].get();
    }
    auto system = std::make_unique<VOS_System>(128);
    world->objects = system.get();
    world->bonusFlag = 1;
    world->missionState = state;
    vorn::fuzz::Guarded([&] {
        BuildMapObjects(kind, kMaxMapRecordSize, record.data(), nullptr, nullptr, -1);
        const int32_t x = RecordWord(record.data(), MR_X), y = RecordWord(record.data(), MR_Y);
        // The mask keeps the start within 0 to 2047 even for a negative record word. With x and y
        // both 100, class 5 starts at 85, 90.
        for (int32_t cls = 0; cls < 16; ++cls)
            new Drifter(system.get(), (x & 0x7FF) - 20 + cls, (y & 0x7FF) - 20 + 2 * cls, cls);
        for (int step = 0; step < 400; ++step) {
            // Halfway through, every state bit flips, so the device meets both values of each.
            if (step == 200) world->missionState = ~state;
            AdvanceFrameCounter();
            StepWorldObjects();
        }
    });
    // A fatal error above still reaches this cleanup. The system goes first, while the planes its
    // objects' bodies were attached to still exist.
    system.reset();
    world->objects = nullptr;
    for (auto& p : planes) p->Update();
    ClearTemplateStore();
    return 0;
}
