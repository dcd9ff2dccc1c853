/*
 * Maps a counter onto a closed range by remainder: SyncRandom feeds in mission state, FreeRandom
 * the clock plus an atomic count.
 */
#include "world/data/random_numbers.h"

#include "engine/system/system.h"
#include "world/core/mission_world.h"

#include <atomic>

namespace {

std::atomic<uint32_t> g_freeRandomCalls{0};

int32_t Draw(int32_t lo, int32_t hi, uint32_t value)
{
    // Unsigned, so it wraps instead of overflowing: -2 to 2 gives range 5, and value 13 gives -2 +
    // 3 = 1.
    const uint32_t range = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
    if (range == 0) return lo;
    return static_cast<int32_t>(static_cast<uint32_t>(lo) + value % range);
}

} // namespace

int32_t SyncRandom(int32_t lo, int32_t hi)
{
    const MissionWorld& m = CurrentMission();
    return Draw(lo, hi, m.frameCounter + m.gameSeed);
}

int32_t FreeRandom(int32_t lo, int32_t hi)
{
    const uint32_t calls = g_freeRandomCalls.fetch_add(1);
    return Draw(lo, hi, GetTimeMs() + calls);
}
