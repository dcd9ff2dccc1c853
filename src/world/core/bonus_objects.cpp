/*
 * Keeps the switch in the current engine's state, starting at 0.
 */
#include "world/core/bonus_objects.h"

#include "engine/system/engine_context.h"

namespace {
struct BonusObjectsState {
    int32_t on = 0;
};
} // namespace

int32_t& BonusObjectsOn() { return CurrentEngine().Get<BonusObjectsState>().on; }
