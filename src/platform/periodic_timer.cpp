#include "platform/periodic_timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct TimerState {
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    bool stopRequested = false;
    std::atomic<TickFunction> tick{nullptr};
    int periodMs = 0;
    std::atomic<unsigned> headlessMs{0};
};

TimerState& state()
{
    static TimerState s;
    return s;
}

int headlessFlag()
{
    static std::atomic<int> flag{-1};
    if (flag.load() < 0) {
        const char* v = std::getenv("VORN_HEADLESS");
        flag.store(v && std::strcmp(v, "0") != 0 ? 1 : 0);
    }
    return flag.load();
}
std::atomic<int> g_headlessOverride{-1};

void run(int periodMs)
{
    TimerState& s = state();
    using clock = std::chrono::steady_clock;
    auto next = clock::now() + std::chrono::milliseconds(periodMs);
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.stopRequested) {
        if (s.wake.wait_until(lock, next, [&] { return s.stopRequested; })) break;
        lock.unlock();
        if (TickFunction f = s.tick.load()) f();
        lock.lock();
        next += std::chrono::milliseconds(periodMs);
        // After a long stall, do not fire a burst of catch-up ticks.
        auto now = clock::now();
        if (next + std::chrono::milliseconds(periodMs * 10) < now) next = now + std::chrono::milliseconds(periodMs);
    }
}

} // namespace

bool IsHeadless()
{
    int o = g_headlessOverride.load();
    return o >= 0 ? o == 1 : headlessFlag() == 1;
}

void SetHeadless(bool headless) { g_headlessOverride.store(headless ? 1 : 0); }

void StartPeriodicTimer(int periodMs, TickFunction tick)
{
    StopPeriodicTimer();
    TimerState& s = state();
    s.periodMs = periodMs > 0 ? periodMs : 1;
    s.tick.store(tick);
    if (IsHeadless()) return;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stopRequested = false;
    s.thread = std::thread(run, s.periodMs);
}

void StopPeriodicTimer()
{
    TimerState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stopRequested = true;
    }
    s.wake.notify_all();
    if (s.thread.joinable()) s.thread.join();
    s.tick.store(nullptr);
}

void FireTimerTicks(int n)
{
    TimerState& s = state();
    for (int i = 0; i < n; ++i) {
        s.headlessMs.fetch_add(static_cast<unsigned>(s.periodMs > 0 ? s.periodMs : 1));
        if (TickFunction f = s.tick.load()) f();
    }
}

unsigned GetSystemTimeMs()
{
    if (IsHeadless()) return state().headlessMs.load();
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<unsigned>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

} // namespace platform
