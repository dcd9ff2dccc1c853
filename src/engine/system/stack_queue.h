// Fixed-capacity containers of the engine (module stack_m): a stack and a
// ring-buffer queue of fixed-size elements with pointer shortcuts, a ring of
// pointers, a counted array of pointers and SwapPtr. None of them ever grows.
// Pointer elements are pointer-sized on this host.
#pragma once

#include <cstdint>

// What Queue::PopPtr gives for an empty queue: all bits set, not null.
inline void* const kQueueEmptyPtr = reinterpret_cast<void*>(~uintptr_t{0});

// Bytes of one pointer element.
constexpr int32_t kPtrElementSize = static_cast<int32_t>(sizeof(void*));

class Stack {
public:
    // storage null: capacity x element size bytes are allocated and owned.
    Stack(int32_t elementSize, int32_t capacity, void* storage);
    virtual ~Stack();
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    // Overflow and underflow are fatal errors, raised before anything moves.
    void Push(const void* element);
    void Pop(void* out);
    void PushPtr(void* pointer);
    void* PopPtr();
    // Index of the first equal pointer counted from the bottom, -1 when absent.
    int32_t FindPtr(const void* pointer) const;
    // Frees the old storage unless it was given; count 0.
    void SetStorage(int32_t newCapacity, void* newStorage);

    uint8_t* storage = nullptr;
    int32_t capacity = 0;
    int32_t external = 0;
    int32_t count = 0;
    int32_t elementSize = 0;
};

class StackD : public Stack {
public:
    using Stack::Stack;
};

// Empty when both indices are equal. A fresh queue (both -1) never reports
// full until its indices have wrapped once; after that it is full with
// capacity - 1 elements. A push does not test for room.
class Queue {
public:
    Queue(int32_t elementSize, int32_t capacity, void* storage);
    virtual ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    void Push(const void* element);
    bool IsFull() const;
    bool IsEmpty() const { return readIndex == writeIndex; }
    // Copies the oldest element out; returns false (nothing copied) when empty.
    bool Pop(void* out);
    void PushPtr(void* pointer);
    // kQueueEmptyPtr when empty.
    void* PopPtr();
    // Place of the first equal pointer from the oldest to the newest, -1 when
    // absent or empty.
    int32_t FindPtr(const void* pointer) const;
    // Only between queues of equal element size and capacity; else nothing.
    void CopyFrom(const Queue& other);
    void SetStorage(int32_t newCapacity, void* newStorage);

    uint8_t* storage = nullptr;
    int32_t capacity = 0;
    int32_t external = 0;
    int32_t readIndex = -1;
    int32_t writeIndex = -1;
    int32_t elementSize = 0;
};

class QueueD : public Queue {
public:
    using Queue::Queue;
    // A queue of 10 pointers with its own storage.
    QueueD();
};

// A ring of pointers, same index rules as the queue; pushes do not test for
// room.
struct PtrRing {
    explicit PtrRing(int32_t capacity);
    ~PtrRing();
    PtrRing(const PtrRing&) = delete;
    PtrRing& operator=(const PtrRing&) = delete;

    int32_t readIndex = -1;
    int32_t writeIndex = -1;
    int32_t capacity = 0;
    void** items = nullptr;
};

void ResetPtrRing(PtrRing* ring);
void PushPtrRing(void* pointer, PtrRing* ring);
// Null when empty.
void* PopPtrRing(PtrRing* ring);
int32_t PtrRingHasItems(const PtrRing* ring);

// A counted array of pointers; entries may be cleared to null without
// lowering the count. Appending past the capacity is outside the contract.
struct PtrArray {
    explicit PtrArray(int32_t capacity);
    ~PtrArray();
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    int32_t count = 0;
    int32_t capacity = 0;
    void** items = nullptr;
};

void PtrArrayAppend(void* pointer, PtrArray* array);
// Null for an empty array and for a cleared entry.
void* PtrArrayPopLast(PtrArray* array);
int32_t PtrArrayHasItems(const PtrArray* array);
int32_t PtrArrayFind(const void* pointer, const PtrArray* array);

template <class T>
inline void SwapPtr(T*& a, T*& b)
{
    T* t = a;
    a = b;
    b = t;
}
