/*
 * Holds the fallback mission and the pointer to the current one, through which the functions here
 * reach their data. Per-type state slots are numbered once for the whole process, while each
 * mission fills its own slots. Map events change the state word through UpdateMissionState, and
 * the world's step updates the planes before the objects.
 */
#include "world/core/mission_world.h"

#include "common/fixed.h"
#include "engine/system/fatal.h"
#include "engine/vos/plane.h"
#include "engine/vos/vos_system.h"
#include "world/core/world_services.h"

#include <atomic>
#include <cstdio>

namespace mission_detail {
int NextStateIndex()
{
    static std::atomic<int> next{0};
    // Numbers are never given back, so the 65th state type in the process is fatal.
    const int index = next.fetch_add(1);
    if (index >= kMaxStates) FatalError("Too many mission states!", "vornmisc", __LINE__);
    return index;
}
} // namespace mission_detail

MissionWorld::~MissionWorld()
{
    // Creation order can differ from slot order, so order_ is walked backwards to let a later
    // state still use an earlier one while it is destroyed.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) states_[*it].reset();
}

namespace {
MissionWorld g_processMission;
std::atomic<MissionWorld*> g_currentMission{nullptr};
} // namespace

MissionWorld& CurrentMission()
{
    MissionWorld* m = g_currentMission.load(std::memory_order_acquire);
    return m ? *m : g_processMission;
}

MissionWorld* SetCurrentMission(MissionWorld* mission) { return g_currentMission.exchange(mission); }

void UpdateMissionState(int32_t mask, int32_t target, int32_t counter)
{
    MissionWorld& m = CurrentMission();
    if (target != 0) {
        if (counter < 0 || counter >= kEventCounters) {
            char text[160];
            std::snprintf(text, sizeof text, "Wrong event counter %d in %.80s.MapObjects!", counter,
                          GetMissionMapName(m.missionId));
            FatalError(text, "vornmisc", __LINE__);
        }
        uint32_t& c = m.eventCounters[counter];
        c += 1;
        // Equality makes the change happen once: with target 3 the first two calls only count, the
        // third goes on, and a fourth stops here again.
        if (c != static_cast<uint32_t>(target)) return;
    }
    const uint32_t before = m.missionState;
    if (mask >= 0) {
        m.missionState |= static_cast<uint32_t>(mask);
    } else {
        // A mask of -4 is negated to 4 and clears that bit.
        m.missionState &= ~static_cast<uint32_t>(WrapNeg(mask));
    }
    if (m.missionState != before) {
        if (WorldServices* s = GetWorldServices()) s->UpdateObjectiveIndex();
    }
}

int32_t GetGameMessage(int32_t i)
{
    const std::vector<uint32_t>& table = CurrentMission().gameMessages;
    if (table.empty()) return -1;
    // A negative index also falls through to the first entry.
    if (i >= 0 && static_cast<size_t>(i) < table.size()) return static_cast<int32_t>(table[static_cast<size_t>(i)]);
    return static_cast<int32_t>(table[0]);
}

void AdvanceFrameCounter() { CurrentMission().frameCounter += 1; }

void StepWorldObjects()
{
    MissionWorld& m = CurrentMission();
    static constexpr int kPlaneOrder[kMissionPlanes] = {0, 2, 1, 3};
    for (int index : kPlaneOrder)
        if (m.planes[index]) m.planes[index]->Update();
    if (m.objects) {
        m.objects->PreStep();
        m.objects->FrameStep();
    }
}
