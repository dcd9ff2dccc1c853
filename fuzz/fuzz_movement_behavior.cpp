// Reads the input as a unit record's behaviour: the first byte chooses the
// kind (0 to 4, 4 unknown), the rest is the behaviour data at +0x290 of a
// record of the full 16,384-byte view. A behaviour made must hold what its
// record promised, and a path or dive made must run a few hundred steps on a
// unit of its own.
#include "fuzz_common.h"
#include "world/ai/behavior_factories.h"
#include "world/ai/movement_behaviors.h"
#include "world/core/mission_world.h"
#include "world/core/phys_body.h"
#include "world/core/think_block.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::vector<uint8_t> record(kMaxMapRecordSize, 0);
    SetRecordWord(record.data(), MR_BEHAVIOUR_KIND, data[0] % 5);
    const size_t rest = std::min(size - 1, record.size() - MR_BEHAVIOUR_DATA);
    std::memcpy(record.data() + MR_BEHAVIOUR_DATA, data + 1, rest);
    const int32_t n = RecordWord(record.data(), MR_BEHAVIOUR_DATA);

    ScopedMissionWorld world;
    std::unique_ptr<BehaviorA> behavior;
    vorn::fuzz::Guarded([&] { behavior.reset(MakeMovementBehavior(record.data())); });
    if (!behavior) return 0;
    if (auto* path = dynamic_cast<PathBehaviorA*>(behavior.get())) {
        const int32_t points = n == 0 ? 1 : n;
        vorn::fuzz::Check(path->n == points);
        vorn::fuzz::Check(path->points.size() == 2 * static_cast<size_t>(points));
        vorn::fuzz::Check(path->records.size() == static_cast<size_t>(points));
    }
    ObjectPars pars;
    PhysBody motion, altitude;
    ThinkBlock block;
    block.parameters = &pars;
    block.motion = &motion;
    block.altitude = &altitude;
    block.health = block.maxHealth = 0x10000;
    // A path's actions may name a point it lacks, which is fatal too.
    vorn::fuzz::Guarded([&] {
        for (int step = 0; step < 300; ++step) {
            FrameCounter() += 1;
            if (behavior->Act(&block, nullptr, nullptr) == 1) break;
            motion.Step();
            altitude.Step();
        }
    });
    return 0;
}
