#include "engine/system/engine_context.h"

#include <cstdlib>

namespace engine_detail {
int NextStateIndex()
{
    static std::atomic<int> next{0};
    int index = next.fetch_add(1);
    if (index >= kMaxStates) std::abort(); // more state kinds than the context has room for
    return index;
}
} // namespace engine_detail

namespace {

EngineContext& ProcessContext()
{
    // Never destroyed: threads of the engine may still run while the process
    // ends.
    static EngineContext& context = *std::make_unique<EngineContext>().release();
    return context;
}

} // namespace

namespace engine_detail {

std::atomic<EngineContext*> g_currentEngine{nullptr};

EngineContext& InstallProcessContext()
{
    EngineContext* expected = nullptr;
    EngineContext* process = &ProcessContext();
    if (g_currentEngine.compare_exchange_strong(expected, process, std::memory_order_acq_rel)) return *process;
    return *expected;
}

} // namespace engine_detail

EngineContext::EngineContext() = default;

EngineContext::~EngineContext()
{
    // Later states may lean on earlier ones: drop them in reverse order.
    for (int i = made_ - 1; i >= 0; --i) owned_[order_[i]].reset();
}

void* EngineContext::Make(int index, std::shared_ptr<void> (*factory)())
{
    std::lock_guard<std::mutex> lock(makeMutex_);
    if (void* p = slots_[index].load(std::memory_order_acquire)) return p;
    owned_[index] = factory();
    order_[made_++] = index;
    slots_[index].store(owned_[index].get(), std::memory_order_release);
    return owned_[index].get();
}

EngineContext* SetCurrentEngine(EngineContext* ctx)
{
    EngineContext* next = ctx ? ctx : &ProcessContext();
    EngineContext* previous = engine_detail::g_currentEngine.exchange(next, std::memory_order_acq_rel);
    return previous ? previous : &ProcessContext();
}
