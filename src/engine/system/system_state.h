// The state InitSystem keeps, in the engine context.
#pragma once

#include <atomic>
#include <cstdint>

struct SystemState {
    enum InitBits : uint32_t { kInputStarted = 1, kTimersStarted = 2, kMouseKeysStarted = 4 };
    uint32_t initState = 0;
    // The file system, shared-data registry and managers exist (InitSystem
    // made them and ShutdownSystem has not yet dropped them).
    bool resourcesStarted = false;
    int32_t ticksPerSecond = 0;
    // Read by the mouse's auto-release slot on the timer thread.
    std::atomic<int32_t> mouseKeySwitch{0};
    // The auto-release slot, -1 when none.
    int autoReleaseSlot = -1;
};
