// The timer service's state, kept in the engine context.
#pragma once

#include "engine/system/timers.h"

#include <atomic>
#include <cstdint>
#include <mutex>

struct TimerSlot {
    enum State : int32_t { kRunning = 0, kStopped = 1, kFree = 2 };
    int32_t state = kFree;
    int32_t countdown = 0;
    int32_t interval = 0;
    TimerCallback callback = nullptr;
};

struct SoftTimer {
    TimerCallback callback = nullptr; // null: the slot is free
    const int32_t* enableWord = nullptr;
    int32_t period = 0;
    int32_t countdown = 0;
    int32_t accumulated = 0;
    bool addedDuringRun = false; // waits for the next run
};

struct TimerServiceState {
    static constexpr int kSlots = 6;
    static constexpr int kSoftTimers = 5;

    // The periodic slots pass between the game thread (add, free, stop,
    // start) and the timer thread (the tick). The tick holds the lock while
    // it calls the callbacks, so once FreeTimerSlot returns its callback is
    // not called again; a callback may add or free slots itself.
    std::recursive_mutex slotMutex;
    TimerSlot slots[kSlots];

    // Game thread only.
    SoftTimer soft[kSoftTimers];
    int periodMs = 0;
    bool held = false;  // DisablePollPoint
    bool inRun = false; // the soft timers are running
    IdleHook idleHook = nullptr;

    // Timer thread to game thread.
    std::atomic<bool> paused{false};
    std::atomic<int32_t> pendingTicks{0};
    std::atomic<bool> armed{false};
};
