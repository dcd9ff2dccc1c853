// The engine's state: one context object reached through CurrentEngine(), so
// a test can build a fresh one, run against it and throw it away.
//
// The services of this layer keep their state as members; any further
// subsystem keeps its own state struct in the context with Get<State>(),
// made (value-initialised) on first use and destroyed with the context.
#pragma once

#include "engine/shell/shell_state.h"
#include "engine/system/system_state.h"
#include "engine/system/timer_state.h"

#include <atomic>
#include <memory>
#include <mutex>

class EngineServices;

namespace engine_detail {
constexpr int kMaxStates = 64;
int NextStateIndex();
template <class T>
int StateIndex()
{
    static const int index = NextStateIndex();
    return index;
}
} // namespace engine_detail

class EngineContext {
public:
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    TimerServiceState timers;
    SystemState system;
    ShellState shell;
    EngineServices* services = nullptr; // installed by the game flow

    // The state of a further subsystem. Safe to call from any thread.
    template <class T>
    T& Get()
    {
        const int index = engine_detail::StateIndex<T>();
        if (void* p = slots_[index].load(std::memory_order_acquire)) return *static_cast<T*>(p);
        return *static_cast<T*>(Make(index, [] { return std::shared_ptr<void>(std::make_shared<T>()); }));
    }

private:
    void* Make(int index, std::shared_ptr<void> (*factory)());

    std::mutex makeMutex_;
    std::atomic<void*> slots_[engine_detail::kMaxStates] = {};
    std::shared_ptr<void> owned_[engine_detail::kMaxStates];
    int order_[engine_detail::kMaxStates] = {};
    int made_ = 0;
};

namespace engine_detail {
extern std::atomic<EngineContext*> g_currentEngine;
EngineContext& InstallProcessContext();
} // namespace engine_detail

// The current context: the process's own unless a test installed another.
// Cheap enough for the innermost loops (PollPoint).
inline EngineContext& CurrentEngine()
{
    if (EngineContext* c = engine_detail::g_currentEngine.load(std::memory_order_acquire)) [[likely]]
        return *c;
    return engine_detail::InstallProcessContext();
}
// Installs ctx (nullptr: the process's own) and returns the previous one.
// Switch only while no timer thread and no game thread runs.
EngineContext* SetCurrentEngine(EngineContext* ctx);

// A fresh context, current for the scope's lifetime.
class ScopedEngineContext {
public:
    ScopedEngineContext() : previous_(SetCurrentEngine(&context_)) {}
    ~ScopedEngineContext() { SetCurrentEngine(previous_); }
    ScopedEngineContext(const ScopedEngineContext&) = delete;
    ScopedEngineContext& operator=(const ScopedEngineContext&) = delete;
    EngineContext& operator*() { return context_; }
    EngineContext* operator->() { return &context_; }

private:
    EngineContext context_;
    EngineContext* previous_;
};
