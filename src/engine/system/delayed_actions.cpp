#include "engine/system/delayed_actions.h"

#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/system/fatal.h"
#include "engine/system/stack_queue.h"
#include "engine/system/timers.h"

#include <atomic>
#include <mutex>

namespace {

struct DelayedActionState {
    // Fed from the sound thread. Recursive, so that the fatal path's shutdown
    // on the thread whose push overflowed does not wait for itself.
    std::recursive_mutex lock;
    DelayedAction storage[kMaxDelayedActions];
    Stack stack{static_cast<int32_t>(sizeof(DelayedAction)), kMaxDelayedActions, storage};
    // Whether an action waits. The soft timer's own enable word stays 1 and
    // the run finds an empty stack a no-op, which is what a disabled due
    // point does; so no other thread ever writes the timer's word.
    std::atomic<int32_t> pending{0};
    int32_t timerEnable = 1;
    int slot = -1;
};

DelayedActionState& da()
{
    static DelayedActionState s;
    return s;
}

bool PopNewest(DelayedAction* out)
{
    DelayedActionState& s = da();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    if (s.stack.count == 0) return false;
    s.stack.Pop(out);
    return true;
}

} // namespace

void InitDelayedActions()
{
    DelayedActionState& s = da();
    s.slot = AddSoftTimer(RunDelayedActions, &s.timerEnable, kDelayedActionPeriod);
    std::lock_guard<std::recursive_mutex> g(s.lock);
    s.stack.count = 0;
    s.pending.store(0);
}

void ShutdownDelayedActions()
{
    DelayedActionState& s = da();
    if (s.slot >= 0) FreeSoftTimer(s.slot);
    s.slot = -1;
    std::lock_guard<std::recursive_mutex> g(s.lock);
    s.stack.count = 0;
    s.pending.store(0);
}

void QueueDelayedAction(const DelayedAction& action)
{
    DelayedActionState& s = da();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    s.stack.Push(&action); // a full stack is its fatal error
    s.pending.store(1);
}

void DelayFree(void* block)
{
    DelayedAction a;
    a.kind = static_cast<uint8_t>(DelayedActionKind::FreeBlock);
    a.operand = reinterpret_cast<uintptr_t>(block);
    QueueDelayedAction(a);
}

void DelayCloseStream(int32_t stream)
{
    DelayedAction a;
    a.kind = static_cast<uint8_t>(DelayedActionKind::CloseStream);
    a.operand = static_cast<uintptr_t>(static_cast<intptr_t>(stream));
    QueueDelayedAction(a);
}

void RunDelayedActions(int32_t)
{
    DelayedActionState& s = da();
    if (!s.pending.load()) return;
    DelayedAction a;
    while (PopNewest(&a)) {
        switch (static_cast<DelayedActionKind>(a.kind)) {
        case DelayedActionKind::FreeBlock:
            MemFree(reinterpret_cast<void*>(a.operand));
            break;
        case DelayedActionKind::CloseStream:
            if (ResourceFileSystem* fs = GetResourceFileSystem())
                CloseResourceStream(*fs, static_cast<int32_t>(static_cast<intptr_t>(a.operand)));
            break;
        case DelayedActionKind::DeleteObject:
            if (a.operand && a.destroy) a.destroy(reinterpret_cast<void*>(a.operand));
            break;
        default:
            FatalError("Unknown delayed action", ".\\system\\sys_misc", __LINE__);
        }
    }
    // Actions queued during the run were run with it; one that comes from
    // the sound thread after the last pop keeps the flag up.
    std::lock_guard<std::recursive_mutex> g(s.lock);
    if (s.stack.count == 0) s.pending.store(0);
}

void RunDelayedActionsNow() { RunDelayedActions(0); }

int32_t DelayedActionsPending() { return da().pending.load(); }
