/*
 * Fixed-capacity containers: a stack and a ring queue that copy elements as raw bytes, and a ring
 * and an array that hold plain pointers. Stack and Queue work on a block of their own or on one
 * lent by the caller, and the external flag decides whether the block is freed. In the rings
 * readIndex and writeIndex name the last place read and written, both step forward before use, and
 * equal indexes mean empty. Nothing here locks, so threads sharing a container must take turns
 * themselves.
 */
#include "engine/system/stack_queue.h"

#include "engine/mem_res/mem_pool.h"
#include "engine/system/fatal.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kModule = ".\\system\\stack_m";

uint8_t* AllocElements(int32_t elementSize, int32_t capacity)
{
    // Multiplied in 64 bits: 50000 elements of 50000 bytes need 2,500,000,000, more than an
    // int32_t holds.
    int64_t bytes = static_cast<int64_t>(elementSize) * capacity;
    if (bytes < 0) bytes = 0;
    return static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(bytes)));
}

// Frees the storage a container owns, then takes newStorage (kept by the
// caller) or, when it is null, a block of its own for capacity elements.
void ReplaceStorage(uint8_t*& storage, int32_t& external, int32_t elementSize, int32_t capacity, void* newStorage)
{
    // The constructors come through here too, so storage and external need valid starting values
    // before the first call. The old block goes first, and its contents are not carried over.
    if (!external) MemFree(storage);
    if (newStorage) {
        storage = static_cast<uint8_t*>(newStorage);
        external = 1;
    } else {
        storage = AllocElements(elementSize, capacity);
        external = 0;
    }
}

void** AllocPointers(int32_t capacity)
{
    void** items = reinterpret_cast<void**>(AllocElements(kPtrElementSize, capacity));
    if (items && capacity > 0) std::memset(items, 0, sizeof(void*) * static_cast<size_t>(capacity));
    return items;
}

// Next place of a ring index: + 1, wrapping to 0 at the capacity.
int32_t NextPlace(int32_t index, int32_t capacity)
{
    // The starting index -1 also leads to 0, so the first push fills place 0. With capacity 4,
    // place 3 is followed by 0.
    int32_t next = index + 1;
    return next >= capacity ? 0 : next;
}

} // namespace

// ---- Stack ----

Stack::Stack(int32_t elementSize_, int32_t capacity_, void* storage_)
    : elementSize(elementSize_)
{
    SetStorage(capacity_, storage_);
}

Stack::~Stack()
{
    if (!external) MemFree(storage);
}

// Drops whatever the stack held. A lent block must have room for capacity times elementSize bytes
// and outlive its use here, since neither a later SetStorage nor the destructor frees it.
void Stack::SetStorage(int32_t newCapacity, void* newStorage)
{
    capacity = newCapacity < 0 ? 0 : newCapacity;
    ReplaceStorage(storage, external, elementSize, capacity, newStorage);
    count = 0;
}

void Stack::Push(const void* element)
{
    if (count >= capacity) {
        char text[64];
        std::snprintf(text, sizeof text, "Stack overflowed! Max=%i", capacity);
        FatalError(text, kModule, __LINE__);
    }
    // count is also the index of the first free place: with 12-byte elements and a count of 3 the
    // copy goes to byte 36.
    std::memcpy(storage + static_cast<size_t>(count) * elementSize, element, static_cast<size_t>(elementSize));
    ++count;
}

void Stack::Pop(void* out)
{
    if (count <= 0) FatalError("Stack underflow!", kModule, __LINE__);
    // Lowered before the copy, because the top element lies at count - 1.
    --count;
    std::memcpy(out, storage + static_cast<size_t>(count) * elementSize, static_cast<size_t>(elementSize));
}

void Stack::PushPtr(void* pointer)
{
    assert(elementSize == kPtrElementSize);
    // Passes the address of the parameter, so the pointer value itself is stored, not what it
    // points to.
    Push(&pointer);
}

void* Stack::PopPtr()
{
    assert(elementSize == kPtrElementSize);
    void* pointer = nullptr;
    Pop(&pointer);
    return pointer;
}

// Searches from the bottom up, so among duplicates the one pushed first is found.
int32_t Stack::FindPtr(const void* pointer) const
{
    assert(elementSize == kPtrElementSize);
    for (int32_t i = 0; i < count; ++i) {
        const void* p;
        std::memcpy(&p, storage + static_cast<size_t>(i) * kPtrElementSize, sizeof p);
        if (p == pointer) return i;
    }
    return -1;
}

// ---- Queue ----

Queue::Queue(int32_t elementSize_, int32_t capacity_, void* storage_)
    : elementSize(elementSize_)
{
    SetStorage(capacity_, storage_);
}

Queue::~Queue()
{
    if (!external) MemFree(storage);
}

QueueD::QueueD() : Queue(kPtrElementSize, 10, nullptr) {}

void Queue::SetStorage(int32_t newCapacity, void* newStorage)
{
    capacity = newCapacity < 0 ? 0 : newCapacity;
    ReplaceStorage(storage, external, elementSize, capacity, newStorage);
    // Equal indexes make the queue empty; -1 makes the next push and pop start at place 0.
    readIndex = -1;
    writeIndex = -1;
}

void Queue::Push(const void* element)
{
    if (capacity <= 0) return; // no place to write to
    writeIndex = NextPlace(writeIndex, capacity);
    std::memcpy(storage + static_cast<size_t>(writeIndex) * elementSize, element, static_cast<size_t>(elementSize));
}

// Full means one more push would make the indexes equal, which reads as empty. With capacity 4,
// readIndex 0 and writeIndex 3, three entries wait and the queue is full. Push does not ask this
// itself.
bool Queue::IsFull() const
{
    return NextPlace(writeIndex, capacity) == readIndex;
}

bool Queue::Pop(void* out)
{
    // An empty queue leaves out untouched; PopPtr relies on that to return its preset value.
    if (readIndex == writeIndex) return false;
    readIndex = NextPlace(readIndex, capacity);
    std::memcpy(out, storage + static_cast<size_t>(readIndex) * elementSize, static_cast<size_t>(elementSize));
    return true;
}

void Queue::PushPtr(void* pointer)
{
    assert(elementSize == kPtrElementSize);
    Push(&pointer);
}

// An empty queue yields the all-ones pointer, so a queued null can be told from no entry.
void* Queue::PopPtr()
{
    assert(elementSize == kPtrElementSize);
    void* pointer = reinterpret_cast<void*>(~uintptr_t{0}); // kQueueEmptyPtr, whatever the start-up order
    Pop(&pointer);
    return pointer;
}

// Walks the unread entries from oldest to newest and returns a place in the ring, not a distance
// from the front. With capacity 4, readIndex 2 and writeIndex 0 it looks at places 3 and 0.
int32_t Queue::FindPtr(const void* pointer) const
{
    assert(elementSize == kPtrElementSize);
    for (int32_t place = readIndex; place != writeIndex;) {
        place = NextPlace(place, capacity);
        const void* p;
        std::memcpy(&p, storage + static_cast<size_t>(place) * kPtrElementSize, sizeof p);
        if (p == pointer) return place;
    }
    return -1;
}

// Queues of different shape are left alone without a report. The whole block is copied because the
// indexes are taken over unchanged and must find their entries at the same places.
void Queue::CopyFrom(const Queue& other)
{
    if (&other == this || other.elementSize != elementSize || other.capacity != capacity) return;
    if (capacity > 0) {
        std::memcpy(storage, other.storage, static_cast<size_t>(capacity) * static_cast<size_t>(elementSize));
    }
    readIndex = other.readIndex;
    writeIndex = other.writeIndex;
}

// ---- PtrRing ----

PtrRing::PtrRing(int32_t capacity_)
    : capacity(capacity_ < 0 ? 0 : capacity_), items(AllocPointers(capacity))
{
}

PtrRing::~PtrRing() { MemFree(items); }

// Only the indexes are reset; the pointers stay in items and what they point to is not freed.
void ResetPtrRing(PtrRing* ring)
{
    ring->readIndex = -1;
    ring->writeIndex = -1;
}

void PushPtrRing(void* pointer, PtrRing* ring)
{
    if (ring->capacity <= 0) return;
    ring->writeIndex = NextPlace(ring->writeIndex, ring->capacity);
    ring->items[ring->writeIndex] = pointer;
}

// Null means empty, but a stored null looks the same; PtrRingHasItems tells them apart.
void* PopPtrRing(PtrRing* ring)
{
    if (ring->readIndex == ring->writeIndex) return nullptr;
    ring->readIndex = NextPlace(ring->readIndex, ring->capacity);
    return ring->items[ring->readIndex];
}

int32_t PtrRingHasItems(const PtrRing* ring)
{
    return ring->readIndex != ring->writeIndex ? 1 : 0;
}

// ---- PtrArray ----

PtrArray::PtrArray(int32_t capacity_)
    : capacity(capacity_ < 0 ? 0 : capacity_), items(AllocPointers(capacity))
{
}

PtrArray::~PtrArray() { MemFree(items); }

// The caller must make sure there is room, as the bound is checked by an assert alone, which
// NDEBUG builds drop.
void PtrArrayAppend(void* pointer, PtrArray* array)
{
    assert(array->count < array->capacity);
    array->items[array->count++] = pointer;
}

// Takes the newest entry first, and returns null when there is none.
void* PtrArrayPopLast(PtrArray* array)
{
    if (array->count == 0) return nullptr;
    return array->items[--array->count];
}

int32_t PtrArrayHasItems(const PtrArray* array)
{
    return array->count != 0 ? 1 : 0;
}

// Returns the lowest index among duplicates, or -1.
int32_t PtrArrayFind(const void* pointer, const PtrArray* array)
{
    for (int32_t i = 0; i < array->count; ++i) {
        if (array->items[i] == pointer) return i;
    }
    return -1;
}
