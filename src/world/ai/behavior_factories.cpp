/*
 * Builds a unit's movement from the raw words of its map record, and an attack from the AI flags
 * and parameter words. For a path or a dive the point count is checked against the size of the
 * record's view before the data behind it is read. A path may rewrite its points in place, so the
 * record must be writable. The caller owns the new behaviour.
 */
#include "world/ai/behavior_factories.h"

#include "engine/system/fatal.h"
#include "world/ai/attack_behaviors.h"
#include "world/ai/movement_behaviors.h"
#include "world/core/mission_world.h"
#include "world/core/think_block.h"
#include "world/core/world_services.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/data/world_resource.h"

#include <string>
#include <vector>

namespace {

// Given to FatalError in place of __LINE__, so it stays the same when the lines here move.
constexpr int32_t kUnknownBehaviorLine = 854;
constexpr int32_t kPointsAt = MR_BEHAVIOUR_DATA + 4;
constexpr int32_t kPointSize = 8;

[[noreturn]] void BrokenBehaviorData(int line)
{
    BrokenResource(line, std::string(GetMissionMapName(CurrentMission().missionId)) + ".MapObjects");
}

// The point count, checked so that the points and `records` waypoint
// records behind them lie inside the record's view.
int32_t CheckedPointCount(const uint8_t* record, int64_t records)
{
    const int32_t n = RecordWord(record, MR_BEHAVIOUR_DATA);
    if (n < 0) BrokenBehaviorData(__LINE__);
    // Summed in 64 bits, so a huge n cannot wrap round to a small end.
    const int64_t end = kPointsAt + int64_t{n} * kPointSize + records * kWaypointRecSize;
    if (end > kMaxMapRecordSize) BrokenBehaviorData(__LINE__);
    return n;
}

BehaviorA* MakePath(uint8_t* record, int32_t loop)
{
    // The raw count also serves as the number of records; a negative one is refused inside before
    // the sum is made.
    const int32_t n = CheckedPointCount(record, RecordWord(record, MR_BEHAVIOUR_DATA));
    // An empty path still becomes one waypoint, at (0, 0) with a default record.
    if (n == 0) {
        const int32_t origin[2] = {0, 0};
        const WaypointRec none;
        return new PathBehaviorA(origin, &none, 1, loop, nullptr);
    }
    // Whole pixels become 16.16 in the record itself; a record whose first
    // x is still below one pixel afterwards is shifted again next time.
    if (RecordWord(record, kPointsAt) < 0x10000) {
        // The first x alone decides, but all 2n coordinates are shifted. A first x of 300 becomes
        // 0x12C0000, so a second call on the same record skips the loop.
        for (int32_t i = 0; i < 2 * n; ++i) {
            const int32_t at = kPointsAt + 4 * i;
            SetRecordWord(record, at, static_cast<int32_t>(static_cast<uint32_t>(RecordWord(record, at)) << 16));
        }
    }
    std::vector<int32_t> points(static_cast<size_t>(2 * n));
    for (int32_t i = 0; i < 2 * n; ++i) points[static_cast<size_t>(i)] = RecordWord(record, kPointsAt + 4 * i);
    std::vector<WaypointRec> records(static_cast<size_t>(n));
    const int32_t recordsAt = kPointsAt + kPointSize * n;
    for (int32_t i = 0; i < n; ++i)
        records[static_cast<size_t>(i)] = ReadWaypointRec(record + recordsAt + kWaypointRecSize * i);
    return new PathBehaviorA(points.data(), records.data(), n, loop, nullptr);
}

BehaviorA* MakeDive(const uint8_t* record)
{
    // Only the first waypoint record is read, so one must fit even when n is 0.
    const int32_t n = CheckedPointCount(record, 1);
    const WaypointRec first = ReadWaypointRec(record + kPointsAt + kPointSize * n);
    return new DiveBehaviorA(first.actionTarget, first.cruiseAltitude, first.actionParameter);
}

} // namespace

BehaviorA* MakeMovementBehavior(uint8_t* record)
{
    switch (RecordWord(record, MR_BEHAVIOUR_KIND)) {
    case 0:
        return MakePath(record, 1);
    case 1:
        return MakePath(record, 0);
    case 2:
        return MakeDive(record);
    case 3:
        return new NullBehaviorA;
    default:
        FatalError("Unknown behavior!", kSoulModule, kUnknownBehaviorLine);
    }
}

BehaviorA* MakeAttackBehavior(uint32_t flags, VOSObject* target, ThinkBlock* block)
{
    const int32_t limit = block->soulParameters[1];
    // InReach would end an attack with a limit of 0 at its first step, so 0 is replaced by a very
    // long limit.
    const int32_t timeLimit = limit != 0 ? limit : kNoAttackTimeLimit;
    const int32_t giveUp = block->parameters->At(0x58);
    if (flags & 0x40) return new Target2BehaviorA(target, giveUp, timeLimit);
    if (flags & 0x20) return new Target1BehaviorA_Z(target, giveUp, timeLimit, block->parameters->At(0x6C));
    return new Target1BehaviorA(target, giveUp, timeLimit);
}
