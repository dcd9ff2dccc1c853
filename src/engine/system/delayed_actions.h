// Delayed actions: frees, stream closes and deletes that must not happen
// while a caller may still use the thing, queued and carried out later on the
// game thread by a soft timer of period 220 ticks, newest first, or at once
// on request. They may be queued from the sound thread.
#pragma once

#include <cstdint>

constexpr int kMaxDelayedActions = 256;
constexpr int32_t kDelayedActionPeriod = 220;

enum class DelayedActionKind : uint8_t {
    FreeBlock = 0,   // MemFree of the operand
    CloseStream = 1, // close the resource stream whose handle is the operand
    DeleteObject = 2 // delete the object at the operand (nothing for null)
};

struct DelayedAction {
    uint8_t kind = 0;
    uintptr_t operand = 0;
    void (*destroy)(void*) = nullptr; // for DeleteObject: deletes through the object's type
};

void InitDelayedActions();
void ShutdownDelayedActions(); // actions still queued are dropped

void DelayFree(void* block);
void DelayCloseStream(int32_t stream);
template <class T>
void DelayDelete(T* object);

// The soft timer's callback; ticks are ignored.
void RunDelayedActions(int32_t ticks);
void RunDelayedActionsNow();

// Pushes one record; more than 256 queued before a run is fatal.
void QueueDelayedAction(const DelayedAction& action);
// 1 while at least one action is queued and not yet run.
int32_t DelayedActionsPending();

template <class T>
void DelayDelete(T* object)
{
    DelayedAction a;
    a.kind = static_cast<uint8_t>(DelayedActionKind::DeleteObject);
    a.operand = reinterpret_cast<uintptr_t>(object);
    a.destroy = [](void* p) { delete static_cast<T*>(p); };
    QueueDelayedAction(a);
}
