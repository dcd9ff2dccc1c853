/*
 * Runs one tick function periodically on its own thread, or by hand on the caller's thread when
 * headless. StartPeriodicTimer stores the function and starts the thread, which counts its ticks
 * in serial and wakes those blocked in WaitForTick. In headless mode FireTimerTicks calls the same
 * function and advances a counted clock, which GetSystemTimeMs then returns. Choose the mode
 * before starting, since the start, the wait and the clock each ask IsHeadless anew.
 */
#include "platform/periodic_timer.h"

#include "platform/settings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct TimerState {
    std::mutex mutex; // guards thread, stopRequested, running, serial
    std::condition_variable wake;   // the timer thread's sleep
    std::condition_variable ticked; // WaitForTick
    std::thread thread;
    bool stopRequested = false;
    bool running = false;
    uint64_t serial = 0; // ticks fired by the thread
    std::atomic<TickFunction> tick{nullptr};
    std::atomic<int> headlessPeriodMs{0};
    std::atomic<unsigned> headlessMs{0};
    std::mutex hookMutex; // guards hook and hookContext
    HeadlessClockHook hook = nullptr;
    void* hookContext = nullptr;
};

TimerState& state()
{
    // Never destroyed: a timer still running when the process ends must not
    // meet a destroyed thread object.
    static TimerState& s = *std::make_unique<TimerState>().release();
    return s;
}

// -1 means not set, so the environment decides; 0 and 1 come from SetHeadless and win over it.
std::atomic<int> g_headlessOverride{-1};

bool headlessFromEnvironment()
{
    static const bool headless = SettingFlag("VORN_HEADLESS");
    return headless;
}

void run(int periodMs)
{
    TimerState& s = state();
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs);
    auto next = clock::now() + period;
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.stopRequested) {
        // Sleeping to a fixed time point keeps the time spent in the tick out of the period. The
        // predicate makes a spurious wake-up go back to sleep, and true means a stop was
        // requested.
        if (s.wake.wait_until(lock, next, [&] { return s.stopRequested; })) break;
        // The tick runs unlocked, so it may take long without holding up StopPeriodicTimer or
        // WaitForTick callers.
        lock.unlock();
        if (TickFunction f = s.tick.load(std::memory_order_acquire)) f();
        lock.lock();
        ++s.serial;
        s.ticked.notify_all();
        next += period;
        // After a long stall, go on from now instead of firing a burst.
        auto now = clock::now();
        // With a period of 10 ms, next at 1000 and now at 1150, the limit 1100 has passed and next
        // becomes 1160. A smaller delay is caught up tick by tick.
        if (next + period * 10 < now) next = now + period;
    }
}

} // namespace

bool IsHeadless()
{
    int o = g_headlessOverride.load();
    return o >= 0 ? o == 1 : headlessFromEnvironment();
}

void SetHeadless(bool headless) { g_headlessOverride.store(headless ? 1 : 0); }

void StartPeriodicTimer(int periodMs, TickFunction tick)
{
    // The old thread has to be joined first: assigning to a std::thread that is still joinable
    // ends the process.
    StopPeriodicTimer();
    TimerState& s = state();
    if (periodMs < 1) periodMs = 1;
    s.headlessPeriodMs.store(periodMs);
    s.tick.store(tick, std::memory_order_release);
    if (IsHeadless()) return;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stopRequested = false;
    s.running = true;
    s.thread = std::thread(run, periodMs);
}

void StopPeriodicTimer()
{
    TimerState& s = state();
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stopRequested = true;
        s.running = false;
        // The thread object is moved out so that the join happens without the mutex, which the
        // thread needs in order to see the stop and leave. The tick function must not call this,
        // as its thread would join itself.
        t = std::move(s.thread);
    }
    s.wake.notify_all();
    if (t.joinable()) t.join();
    s.tick.store(nullptr, std::memory_order_release);
    s.ticked.notify_all();
}

void WaitForTick()
{
    if (IsHeadless()) {
        FireTimerTicks(1);
        return;
    }
    TimerState& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.running) {
        // No tick will come: a short nap keeps a waiting loop from spinning.
        s.ticked.wait_for(lock, std::chrono::milliseconds(1), [&] { return s.running; });
        return;
    }
    // Comparing with the count seen on entry means a tick that fired earlier does not end the
    // wait, while a stop does.
    const uint64_t seen = s.serial;
    s.ticked.wait(lock, [&] { return s.serial != seen || !s.running; });
}

void FireTimerTicks(int n)
{
    TimerState& s = state();
    for (int i = 0; i < n; ++i) {
        int period = s.headlessPeriodMs.load();
        // fetch_add returns the old value, so the period is added again to get the time after this
        // tick: with 20 ms the first tick gives 20. Without a started timer each tick counts 1 ms.
        const unsigned ms = s.headlessMs.fetch_add(static_cast<unsigned>(period > 0 ? period : 1)) +
                            static_cast<unsigned>(period > 0 ? period : 1);
        if (TickFunction f = s.tick.load(std::memory_order_acquire)) f();
        // The hook runs with hookMutex held, so it must not call SetHeadlessClockHook itself.
        std::lock_guard<std::mutex> lock(s.hookMutex);
        if (s.hook) s.hook(s.hookContext, ms);
    }
}

void SetHeadlessClockHook(HeadlessClockHook hook, void* context)
{
    TimerState& s = state();
    std::lock_guard<std::mutex> lock(s.hookMutex);
    s.hook = hook;
    s.hookContext = context;
}

unsigned GetSystemTimeMs()
{
    if (IsHeadless()) return state().headlessMs.load();
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<unsigned>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

} // namespace platform
