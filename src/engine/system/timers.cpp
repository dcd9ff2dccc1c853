// Timer service: the tick on the timer thread counts and arms the poll point;
// soft timers run on the game thread at the next PollPoint.
#include "engine/system/timers.h"

#include "platform/periodic_timer.h"

#include <atomic>
#include <mutex>
#include <time.h>

namespace {

enum SlotState : int32_t { kRunning = 0, kStopped = 1, kFree = 2 };

struct TimerSlot {
    int32_t state = kFree;
    int32_t countdown = 0;
    int32_t interval = 0;
    TimerCallback callback = nullptr;
};

struct SoftTimer {
    TimerCallback callback = nullptr;
    const int32_t* enableWord = nullptr;
    int32_t period = 0;
    int32_t countdown = 0;
    int32_t accumulated = 0;
    bool addedDuringRun = false;
};

struct TimerService {
    std::mutex slotMutex; // guards slots between the game thread and the tick
    TimerSlot slots[6];
    SoftTimer soft[5];
    int periodMs = 0;
    std::atomic<bool> paused{false};
    std::atomic<int32_t> pendingTicks{0};
    std::atomic<bool> armed{false};
    bool held = false;      // DisablePollPoint (game thread)
    bool inRun = false;     // a run of the soft timers is under way (game thread)
    IdleHook idleHook = nullptr;
};

TimerService& svc()
{
    static TimerService s;
    return s;
}

void CountTick(int32_t)
{
    TimerService& s = svc();
    s.pendingTicks.fetch_add(1, std::memory_order_relaxed);
    s.armed.store(true, std::memory_order_release);
}

void TimerTick()
{
    TimerService& s = svc();
    if (s.paused.load(std::memory_order_relaxed)) return;
    TimerCallback due[6];
    int n = 0;
    {
        std::lock_guard<std::mutex> lock(s.slotMutex);
        for (TimerSlot& slot : s.slots) {
            if (slot.state != kRunning) continue;
            if (--slot.countdown <= 0) {
                slot.countdown = slot.interval;
                if (slot.callback) due[n++] = slot.callback;
            }
        }
    }
    for (int i = 0; i < n; ++i) due[i](1);
}

void RunSoftTimers()
{
    TimerService& s = svc();
    int32_t elapsed = s.pendingTicks.exchange(0, std::memory_order_acq_rel);
    for (SoftTimer& t : s.soft) {
        if (!t.callback || t.addedDuringRun) continue;
        t.accumulated += elapsed;
        t.countdown -= elapsed;
        if (t.countdown > 0) continue;
        t.countdown = t.period;
        int32_t ticks = t.accumulated;
        t.accumulated = 0;
        if (t.enableWord && *t.enableWord == 1) t.callback(ticks);
    }
    for (SoftTimer& t : s.soft) t.addedDuringRun = false;
}

} // namespace

void InitTimers(int periodMs)
{
    TimerService& s = svc();
    platform::StopPeriodicTimer();
    {
        std::lock_guard<std::mutex> lock(s.slotMutex);
        s.periodMs = periodMs;
        s.paused.store(false);
        for (TimerSlot& slot : s.slots) slot = TimerSlot{};
        for (SoftTimer& t : s.soft) t = SoftTimer{};
    }
    s.pendingTicks.store(0);
    s.armed.store(false);
    s.held = false;
    s.inRun = false;
    AddTimerSlot(CountTick, 1);
    platform::StartPeriodicTimer(periodMs, TimerTick);
}

void ShutdownTimers()
{
    platform::StopPeriodicTimer();
    TimerService& s = svc();
    s.armed.store(false);
    s.pendingTicks.store(0);
}

int AddTimerSlot(TimerCallback callback, int32_t interval)
{
    TimerService& s = svc();
    std::lock_guard<std::mutex> lock(s.slotMutex);
    for (int i = 0; i < 6; ++i) {
        TimerSlot& slot = s.slots[i];
        if (slot.state != kFree) continue;
        slot.callback = callback;
        slot.interval = interval;
        slot.countdown = 1;
        slot.state = kRunning;
        return i;
    }
    return -1;
}

static int setSlotState(int index, int32_t state)
{
    if (index < 1 || index > 5) return 0;
    TimerService& s = svc();
    std::lock_guard<std::mutex> lock(s.slotMutex);
    s.slots[index].state = state;
    return 1;
}

int FreeTimerSlot(int index) { return setSlotState(index, kFree); }
int StopTimerSlot(int index) { return setSlotState(index, kStopped); }
int StartTimerSlot(int index) { return setSlotState(index, kRunning); }
void PauseTimers() { svc().paused.store(true); }
void ResumeTimers() { svc().paused.store(false); }
bool TimersPaused() { return svc().paused.load(); }

int AddSoftTimer(TimerCallback callback, const int32_t* enableWord, int32_t period)
{
    TimerService& s = svc();
    for (int i = 0; i < 5; ++i) {
        SoftTimer& t = s.soft[i];
        if (t.callback) continue;
        t.callback = callback;
        t.enableWord = enableWord;
        t.period = period;
        t.countdown = 0;
        t.accumulated = 0;
        // A timer added by a callback waits for the next run.
        t.addedDuringRun = s.inRun;
        return i;
    }
    return -1;
}

void FreeSoftTimer(int index)
{
    if (index < 0 || index > 4) return;
    svc().soft[index].callback = nullptr;
}

void PollPoint()
{
    TimerService& s = svc();
    if (!s.armed.load(std::memory_order_acquire)) return;
    if (s.held || s.inRun) return;
    s.armed.store(false, std::memory_order_relaxed);
    s.inRun = true;
    RunSoftTimers();
    s.inRun = false;
    s.held = false; // the end of a run always releases the hold
}

void DisablePollPoint() { svc().held = true; }
void EnablePollPoint() { svc().held = false; }

void IdleWait()
{
    TimerService& s = svc();
    if (s.idleHook) {
        s.idleHook();
    } else if (platform::IsHeadless()) {
        platform::FireTimerTicks(1);
    } else {
        // Sleep about one tick; the tick arms the poll point meanwhile.
        unsigned start = platform::GetSystemTimeMs();
        int period = s.periodMs > 0 ? s.periodMs : 9;
        while (platform::GetSystemTimeMs() - start < static_cast<unsigned>(period) && !s.armed.load()) {
            struct timespec ts{0, 1000000};
            nanosleep(&ts, nullptr);
        }
    }
    PollPoint();
}

IdleHook SetIdleHook(IdleHook hook)
{
    TimerService& s = svc();
    IdleHook old = s.idleHook;
    s.idleHook = hook;
    return old;
}
