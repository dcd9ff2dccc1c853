/*
 * Brings the engine's services up and down around one SystemState in the current engine context,
 * and wraps the clock, the message box and a re-entrant lock. Start-up builds the file system, the
 * shared data and the managers first, then whatever the flags ask for. It records what it started
 * in resourcesStarted, initState and autoReleaseSlot, and shutdown reads these to decide what to
 * stop. Shutdown clears each record as it goes, so a second call finds nothing left to do.
 */
#include "engine/system/system.h"

#include "common/cp866.h"
#include "engine/mem_res/background_read.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/mem_res/shared_data.h"
#include "engine/mem_res/shared_managers.h"
#include "engine/system/delayed_actions.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "platform/message_box.h"
#include "platform/periodic_timer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct SystemLock {
    std::recursive_mutex mutex;
};

SystemState& System() { return CurrentEngine().system; }

uint32_t GetTimeMs() { return platform::GetSystemTimeMs(); }

namespace {

std::string ForDisplay(const char* text)
{
    std::string_view bytes = text ? std::string_view(text) : std::string_view();
    // The cut comes before the conversion: code page 866 has one byte per character, so no
    // character is split, while the UTF-8 result may be longer than 255 bytes.
    if (bytes.size() > 255) bytes = bytes.substr(0, 255);
    return Cp866ToUtf8(bytes);
}

} // namespace

void ShowMessageBox(const char* caption, const char* text)
{
    platform::ShowMessageBox(ForDisplay(caption).c_str(), ForDisplay(text).c_str());
}

// The caller owns the lock and gives it back through DeleteLock.
SystemLock* CreateLock() { return std::make_unique<SystemLock>().release(); }

// The unique_ptr destroys the lock on return, and null is harmless. No thread may still hold it.
void DeleteLock(SystemLock* lock) { std::unique_ptr<SystemLock> owned(lock); }

// The mutex is recursive, so a holder that enters twice must also leave twice.
void EnterLock(SystemLock* lock)
{
    if (lock) lock->mutex.lock();
}

void LeaveLock(SystemLock* lock)
{
    if (lock) lock->mutex.unlock();
}

int InitSystem(int, int timerPeriodMs, uint32_t flags)
{
    SystemState& s = System();
    s.initState = 0;
    s.autoReleaseSlot = -1;
    // Keeps the division 1000 / timerPeriodMs below from dividing by zero.
    if (timerPeriodMs < 1) timerPeriodMs = 1;

    CreateResourceFileSystem();
    std::printf("Initializing file system\n");
    std::fflush(stdout);
    InitSharedData();
    SetSharedBudget(0x400000);
    CreateEngineSharedManagers();
    s.resourcesStarted = true;

    if (flags & kInitTimers) {
        InitTimers(timerPeriodMs);
        s.initState |= SystemState::kTimersStarted;
        s.ticksPerSecond = 1000 / timerPeriodMs;
        InitDelayedActions();
        InitBackgroundReads();
    }

    if (flags & kInitInput) {
        InitInput();
        s.initState |= SystemState::kInputStarted;
    }

    s.mouseKeySwitch.store(0);
    if (flags & kInitMouseKeys) {
        s.initState |= SystemState::kMouseKeysStarted;
        s.mouseKeySwitch.store(1);
    }
    if (s.initState & SystemState::kMouseKeysStarted) {
        // About 20 times a second: every 4 ticks at 9 milliseconds.
        const int32_t interval = std::max(s.ticksPerSecond / 20 - 1, 0);
        s.autoReleaseSlot = AddTimerSlot(MouseAutoRelease, interval);
    }
    return 1;
}

int ShutdownSystem()
{
    SystemState& s = System();
    if (s.resourcesStarted) {
        s.resourcesStarted = false;
        DestroyEngineSharedManagers();
        ShutdownSharedData();
        DestroyResourceFileSystem();
    }
    // Freed before the input layer and the timers stop, so the tick no longer calls
    // MouseAutoRelease while they shut down.
    if (s.autoReleaseSlot != -1) {
        FreeTimerSlot(s.autoReleaseSlot);
        s.autoReleaseSlot = -1;
    }
    if (s.initState & SystemState::kInputStarted) {
        s.initState &= ~SystemState::kInputStarted;
        ShutdownInput();
    }
    if (s.initState & SystemState::kTimersStarted) {
        s.initState &= ~SystemState::kTimersStarted;
        ShutdownBackgroundReads();
        ShutdownDelayedActions();
        ShutdownTimers();
    }
    return 1;
}
