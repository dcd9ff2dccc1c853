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

std::atomic<EngineContext*> g_current{nullptr};

} // namespace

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

EngineContext& CurrentEngine()
{
    EngineContext* c = g_current.load(std::memory_order_acquire);
    return c ? *c : ProcessContext();
}

EngineContext* SetCurrentEngine(EngineContext* ctx)
{
    EngineContext* previous = g_current.exchange(ctx, std::memory_order_acq_rel);
    return previous ? previous : &ProcessContext();
}
