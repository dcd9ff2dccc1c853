/*
 * Waits until the mission state holds the required bits, then builds its stored template entries
 * one at a time. PreStep starts the first entry and counts the delay down; Step builds the current
 * entry once the countdown is at or below zero and picks the next. The two share current,
 * countdown and the used marks, which keep an entry from being built twice in a round of n.
 */
#include "world/objects/devices/vnest.h"

#include "common/fixed.h"
#include "world/core/mission_world.h"
#include "world/core/object_messages.h"
#include "world/core/world_services.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/data/world_resource.h"

#include <string>

namespace {

// With 16384 bytes to a record this is (16384 - 256) / 8 = 2016 entries.
constexpr int32_t kMaxNestEntries = (kMaxMapRecordSize - kNestEntries) / 8;
// Positive, so a Step that still came after Remove would return at its countdown test instead of
// building again.
constexpr int32_t kFinished = 0x10000;

[[noreturn]] void BrokenMapObjects(int line)
{
    BrokenResource(line, std::string(GetMissionMapName(CurrentMission().missionId)) + ".MapObjects");
}

// The table lies in the record's 16384 bytes; checked before the nest joins
// its system.
VOS_System* CheckedTable(VOS_System* system, const uint8_t* record)
{
    const int32_t n = RecordWord(record, kNestCount);
    if (n < 0 || n > kMaxNestEntries) BrokenMapObjects(__LINE__);
    return system;
}

} // namespace

VNest::VNest(VOS_System* system, const uint8_t* record) : VOSObject(CheckedTable(system, record))
{
    requiredState = static_cast<uint32_t>(RecordWord(record, kNestRequiredState));
    flags = static_cast<uint32_t>(RecordWord(record, kNestFlags));
    n = RecordWord(record, kNestCount);
    entries.resize(static_cast<size_t>(n));
    used.assign(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        entries[static_cast<size_t>(i)].delay = RecordWord(record, kNestEntries + 8 * i);
        entries[static_cast<size_t>(i)].templateId = RecordWord(record, kNestEntries + 8 * i + 4);
    }
}

// Marks the first unused entry from `from` upward (wrapping from n to 1)
// current and starts its delay.
void VNest::Choose(int32_t from)
{
    // With no entries there is nothing to choose: the count would divide by
    // zero or the search never end.
    if (n == 0) BrokenMapObjects(__LINE__);
    // The search ends only because an unused entry is left: Step clears the marks once all n are
    // built. With n = 4 and entries 2 and 3 used, a start at 2 gives 4.
    int32_t e = from > n || from < 1 ? 1 : from;
    while (used[static_cast<size_t>(e - 1)]) e = e == n ? 1 : e + 1;
    current = e;
    used[static_cast<size_t>(e - 1)] = 1;
    countdown = entries[static_cast<size_t>(e - 1)].delay;
}

void VNest::PreStep()
{
    if (current == 0) {
        if ((MissionState() & requiredState) != requiredState) return;
        if (n == 0) BrokenMapObjects(__LINE__);
        Choose((flags & NEST_RANDOM) ? SyncRandom(1, n) : 1);
    } else {
        countdown = WrapSub(countdown, 1);
    }
}

void VNest::Step()
{
    if (current == 0 || countdown > 0) return;
    ActivateMapTemplates(entries[static_cast<size_t>(current - 1)].templateId, (flags & NEST_ALL_OF_ID) ? 1 : 0, -1);
    ++built;
    if (built == n) {
        if (!(flags & NEST_REPEAT)) {
            countdown = kFinished;
            Remove();
            return;
        }
        // Current is 0 only until Choose below sets it, so a new round does not wait for the
        // required bits again, and in order it begins at entry 1.
        used.assign(static_cast<size_t>(n), 0);
        current = 0;
        built = 0;
    }
    Choose((flags & NEST_RANDOM) ? SyncRandom(1, n) : current + 1);
}

void VNest::OnRemove() { keptSoul_.Release(); }

intptr_t VNest::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_SET_SOUL) keptSoul_.Take(argument);
    return 0;
}

VOSObject* BuildNest(VOS_System* system, uint8_t* record, const ObjectPars*, Soul*)
{
    return new VNest(system, record);
}
