// Reads the input as a path: a byte of the point count (1 to 16), a byte of
// the loop flag, a byte of the start point, then per point its x and y
// (whole pixels, 4 bytes each) and its 64-byte waypoint record. The path
// steers a body of its own through the units' control rules for 1,000
// steps, is stored and resumed half-way, and must keep its point within the
// path and its state among its own.
#include "fuzz_common.h"
#include "world/ai/movement_behaviors.h"
#include "world/ai/soul.h"
#include "world/core/mission_world.h"
#include "world/core/phys_body.h"
#include "world/core/think_block.h"
#include "world/data/game_tables.h"
#include "world/objects/vbase_object.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class WordSoul : public Soul {
public:
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code == SM_GET_CONTROL_WORD) return reinterpret_cast<intptr_t>(&word);
        return Soul::HandleMessage(code, argument);
    }
    int32_t word = 0;
};

int32_t Word(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

bool KnownState(int32_t s)
{
    switch (s) {
    case PathBehaviorA::FLY:
    case PathBehaviorA::TURN:
    case PathBehaviorA::WAIT:
    case PathBehaviorA::ALTITUDE:
    case PathBehaviorA::FINISHED:
    case PathBehaviorA::WAIT_MISSION:
    case PathBehaviorA::WAIT_JUMP:
    case PathBehaviorA::GO_TO:
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const int32_t n = 1 + data[0] % 16;
    const int32_t loop = data[1] & 1;
    const int32_t start = data[2] % n;
    constexpr size_t kPerPoint = 8 + kWaypointRecSize;
    if (size < 3 + static_cast<size_t>(n) * kPerPoint) return 0;
    std::vector<int32_t> points;
    std::vector<WaypointRec> records;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* p = data + 3 + static_cast<size_t>(i) * kPerPoint;
        points.push_back(IntToFixed(Word(p) % 4096));
        points.push_back(IntToFixed(Word(p + 4) % 4096));
        records.push_back(ReadWaypointRec(p + 8));
    }
    ScopedMissionWorld world;
    ObjectPars pars;
    for (int i = 0; i < 40; ++i) pars.words[i] = 0x10000;
    PhysBody motion, altitude;
    const int32_t forward[6] = {1, 0, 0, 0, 0, -1};
    const int32_t strafe[6] = {1, 0x400000, 0, 0, 0, -1};
    const int32_t turn[3] = {0, 0, -1};
    motion.AddDirMove(forward);
    motion.AddDirMove(strafe);
    motion.AddTurn(turn);
    altitude.AddDirMove(forward);
    altitude.x = IntToFixed(10);
    ThinkBlock block;
    block.parameters = &pars;
    block.motion = &motion;
    block.altitude = &altitude;
    block.health = block.maxHealth = 0x10000;
    WordSoul soul;
    auto path = std::make_unique<PathBehaviorA>(points.data(), records.data(), n, loop, &start);
    vorn::fuzz::Guarded([&] {
        for (int32_t step = 0; step < 1000; ++step) {
            FrameCounter() += 1;
            if (step == 500) {
                std::unique_ptr<BehaviorS> stored(path->ToStored());
                path.reset(static_cast<PathBehaviorA*>(stored->ToActive()));
            }
            const int32_t answer = path->Act(&block, &soul, nullptr);
            vorn::fuzz::Check(answer == 0 || answer == 1);
            vorn::fuzz::Check(path->current >= 0 && path->current < n);
            vorn::fuzz::Check(KnownState(path->state));
            if (answer == 1) {
                vorn::fuzz::Check(!loop);
                break;
            }
            ApplyMoveControls(soul.word, &motion, &pars);
            ApplyAltitudeControls(soul.word, &altitude, &pars);
            motion.Step();
            altitude.Step();
        }
    });
    return 0;
}
