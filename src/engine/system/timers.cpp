// Timer service: the tick on the timer thread counts and arms the poll point;
// soft timers run on the game thread at the next PollPoint.
#include "engine/system/timers.h"

#include "engine/system/engine_context.h"
#include "engine/system/timer_state.h"
#include "platform/periodic_timer.h"

#include <mutex>

namespace {

TimerServiceState& svc() { return CurrentEngine().timers; }

void ArmPollPoint(TimerServiceState& s) { s.armed.store(true, std::memory_order_release); }

// Slot 0: every tick.
void CountTick(int32_t)
{
    TimerServiceState& s = svc();
    // Relaxed is enough here: the release store in ArmPollPoint publishes the count to the acquire
    // load in PollPoint.
    s.pendingTicks.fetch_add(1, std::memory_order_relaxed);
    ArmPollPoint(s);
}

// Timer thread, once per period.
void TimerTick()
{
    TimerServiceState& s = svc();
    // A paused tick skips slot 0 as well, so paused time is never counted or caught up later.
    if (s.paused.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::recursive_mutex> lock(s.slotMutex);
    for (TimerSlot& slot : s.slots) {
        if (slot.state != TimerSlot::kRunning) continue;
        // With interval 3 the countdown goes 3, 2, 1, 0 and the callback runs on every third tick;
        // an interval of 0 or 1 runs it on every tick.
        if (--slot.countdown <= 0) {
            slot.countdown = slot.interval;
            if (slot.callback) slot.callback(1);
        }
    }
}

void RunSoftTimers(TimerServiceState& s)
{
    // Takes the count and zeroes it in one step, so a tick that lands during the run is kept for
    // the next one.
    int32_t elapsed = s.pendingTicks.exchange(0, std::memory_order_acquire);
    for (SoftTimer& t : s.soft) {
        if (!t.callback || t.addedDuringRun) continue;
        t.accumulated += elapsed;
        t.countdown -= elapsed;
        if (t.countdown > 0) continue;
        // Restarts from the full period without carrying the overshoot. With period 5 and
        // countdown 2, a run after 7 ticks brings it to -5, calls once and sets it back to 5.
        t.countdown = t.period;
        int32_t ticks = t.accumulated;
        t.accumulated = 0;
        // The accumulated ticks are already dropped here, so a timer that is due while disabled
        // loses them. A null enableWord counts as disabled.
        if (t.enableWord && *t.enableWord == 1) t.callback(ticks);
    }
    for (SoftTimer& t : s.soft) t.addedDuringRun = false;
}

// The run and its guard. Kept out of line, so that PollPoint with nothing
// due stays a load and a test.
[[gnu::noinline]] void RunPolledTimers(TimerServiceState& s)
{
    // Returning before armed is cleared keeps the request, so the first PollPoint after the hold
    // ends still runs the timers.
    if (s.held || s.inRun) return;
    // Cleared before the ticks are taken: a tick arriving during the run arms the poll point again
    // instead of being wiped out.
    s.armed.store(false, std::memory_order_relaxed);
    // Separate from held because a callback may call EnablePollPoint; inRun still blocks a nested
    // run then.
    s.inRun = true;
    s.held = true;
    RunSoftTimers(s);
    s.inRun = false;
    s.held = false;
}

int SetSlotState(int index, int32_t state)
{
    // Slot 0 is out of reach because it holds CountTick, without which no soft timer would come
    // due.
    if (index < 1 || index >= TimerServiceState::kSlots) return 0;
    TimerServiceState& s = svc();
    std::lock_guard<std::recursive_mutex> lock(s.slotMutex);
    // Only the state changes. A slot stopped with 2 ticks left is called on the second tick after
    // it is started again.
    s.slots[index].state = state;
    return 1;
}

} // namespace

void InitTimers(int periodMs)
{
    TimerServiceState& s = svc();
    // The old tick must be stopped before the state it uses is reset.
    platform::StopPeriodicTimer();
    {
        std::lock_guard<std::recursive_mutex> lock(s.slotMutex);
        for (TimerSlot& slot : s.slots) slot = TimerSlot{};
    }
    for (SoftTimer& t : s.soft) t = SoftTimer{};
    s.periodMs = periodMs;
    s.paused.store(false);
    s.pendingTicks.store(0);
    s.armed.store(false);
    s.held = false;
    s.inRun = false;
    // Must be the first slot added after the reset, so that it gets index 0.
    AddTimerSlot(CountTick, 1);
    platform::StartPeriodicTimer(periodMs, TimerTick);
}

void ShutdownTimers()
{
    platform::StopPeriodicTimer();
    TimerServiceState& s = svc();
    s.armed.store(false);
    s.pendingTicks.store(0);
}

int AddTimerSlot(TimerCallback callback, int32_t interval)
{
    TimerServiceState& s = svc();
    std::lock_guard<std::recursive_mutex> lock(s.slotMutex);
    for (int i = 0; i < TimerServiceState::kSlots; ++i) {
        TimerSlot& slot = s.slots[i];
        if (slot.state != TimerSlot::kFree) continue;
        slot.callback = callback;
        slot.interval = interval;
        // Makes the first call come without waiting out the interval, whatever its length.
        slot.countdown = 1;
        slot.state = TimerSlot::kRunning;
        return i;
    }
    return -1;
}

int FreeTimerSlot(int index) { return SetSlotState(index, TimerSlot::kFree); }
int StopTimerSlot(int index) { return SetSlotState(index, TimerSlot::kStopped); }
int StartTimerSlot(int index) { return SetSlotState(index, TimerSlot::kRunning); }
void PauseTimers() { svc().paused.store(true); }
void ResumeTimers() { svc().paused.store(false); }
bool TimersPaused() { return svc().paused.load(); }

int AddSoftTimer(TimerCallback callback, const int32_t* enableWord, int32_t period)
{
    TimerServiceState& s = svc();
    for (SoftTimer& t : s.soft) {
        if (t.callback) continue;
        t.callback = callback;
        t.enableWord = enableWord;
        t.period = period;
        t.countdown = 0;
        t.accumulated = 0;
        t.addedDuringRun = s.inRun;
        return static_cast<int>(&t - s.soft);
    }
    return -1;
}

void FreeSoftTimer(int index)
{
    if (index < 0 || index >= TimerServiceState::kSoftTimers) return;
    // Clearing the callback is what frees the slot; AddSoftTimer rewrites the other fields. A
    // callback may free a timer later in the array, which is then skipped in the same run.
    svc().soft[index].callback = nullptr;
}

void PollPoint()
{
    TimerServiceState& s = svc();
    if (!s.armed.load(std::memory_order_acquire)) [[likely]]
        return;
    RunPolledTimers(s);
}

void DisablePollPoint() { svc().held = true; }
void EnablePollPoint() { svc().held = false; }

void IdleWait()
{
    TimerServiceState& s = svc();
    if (s.idleHook) s.idleHook();
    else platform::WaitForTick();
    PollPoint();
}

void IdleWaitWithoutPoll()
{
    TimerServiceState& s = svc();
    if (s.idleHook) s.idleHook();
    else platform::WaitForTick();
}

// Returns the previous hook so the caller can restore it; null brings back the platform wait.
IdleHook SetIdleHook(IdleHook hook)
{
    TimerServiceState& s = svc();
    IdleHook old = s.idleHook;
    s.idleHook = hook;
    return old;
}
