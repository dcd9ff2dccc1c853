/*
 * Pins down the limits of the fixed-size containers: stack, queue, pointer ring and pointer array.
 * A stack treats overflow and underflow as fatal errors, seen here as exceptions or as the death
 * of a child process, while the queue and the ring report an empty pop through their result. Queue
 * and ring keep the last place written and the last place read, both -1 at the start, and equal
 * indices mean empty. With null storage a stack or queue works on a block of its own; otherwise it
 * uses the caller's.
 */
#include "engine/system/fatal.h"
#include "engine/system/stack_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Turns small numbers into distinct pointer values; the containers only store and compare them, so
// nothing may dereference them.
void* P(uintptr_t v) { return reinterpret_cast<void*>(v); }

class ThrowingFatal : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetFatalHandler(ThrowingFatalHandler); }
    void TearDown() override { SetFatalHandler(previous_); }
    FatalHandler previous_ = nullptr;
};

// Takes a plain function pointer, so only lambdas without captures fit. An empty result means that
// no fatal error was raised.
std::string FatalText(void (*fn)())
{
    try {
        fn();
    } catch (const FatalErrorException& e) {
        return e.what();
    }
    return "";
}

TEST(StackDeathTest, OverflowAndUnderflowAreFatal)
{
    // No throwing handler is installed here, so the eleventh push ends the child process. The line
    // number is left open as digits, so that the stack's source can change without breaking the
    // test.
    EXPECT_DEATH(
        {
            StackD s(kPtrElementSize, 10, nullptr);
            for (int i = 0; i < 11; ++i) s.PushPtr(P(i + 1));
        },
        "Stack overflowed! Max=10\nFile: \\.\\\\system\\\\stack_m, Line: [0-9]+");
    EXPECT_DEATH(
        {
            StackD s(kPtrElementSize, 10, nullptr);
            s.PushPtr(P(1));
            s.PopPtr();
            s.PopPtr();
        },
        "Stack underflow!\nFile: \\.\\\\system\\\\stack_m, Line: [0-9]+");
}

using StackTest = ThrowingFatal;

TEST_F(StackTest, FullStackRefusesBeforeWritingPastItsStorage)
{
    // One place more than the stack is told about: the last one is a guard that must still hold
    // 0xAA after the refused push.
    void* storage[11];
    for (auto& p : storage) p = P(0xAA);
    Stack s(kPtrElementSize, 10, storage);
    for (int i = 0; i < 10; ++i) s.PushPtr(P(i + 1));
    EXPECT_EQ(s.count, 10);
    EXPECT_THROW(s.PushPtr(P(99)), FatalErrorException);
    EXPECT_EQ(storage[10], P(0xAA));
    EXPECT_EQ(s.count, 10);
    EXPECT_EQ(s.PopPtr(), P(10));
}

TEST_F(StackTest, FatalTextsAreExact)
{
    std::string over = FatalText([] {
        Stack s(kPtrElementSize, 3, nullptr);
        for (int i = 0; i < 4; ++i) s.PushPtr(P(1));
    });
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test that leaves out the line number.
    EXPECT_EQ(over.rfind("Stack overflowed! Max=3\nFile: .\\system\\stack_m, Line: ", 0), 0u) << over;
    std::string under = FatalText([] {
        Stack s(kPtrElementSize, 3, nullptr);
        s.PopPtr();
    });
    EXPECT_EQ(under.rfind("Stack underflow!\nFile: .\\system\\stack_m, Line: ", 0), 0u) << under;
}

TEST_F(StackTest, PopsInReverseAndLastPopEmpties)
{
    struct Rec { int32_t a, b, c; };
    StackD s(sizeof(Rec), 4, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
        // The record goes out of scope after each turn, so the stack has to hold whole copies, not
        // pointers to it.
        Rec r{i, i * 10, i * 100};
        s.Push(&r);
    }
    for (int32_t i = 2; i >= 0; --i) {
        Rec r{};
        s.Pop(&r);
        EXPECT_EQ(r.a, i);
        EXPECT_EQ(r.c, i * 100);
    }
    EXPECT_EQ(s.count, 0);
    Rec r{};
    EXPECT_THROW(s.Pop(&r), FatalErrorException);
}

TEST_F(StackTest, FindPtrCountsFromTheBottom)
{
    StackD s(kPtrElementSize, 8, nullptr);
    s.PushPtr(P(5));
    s.PushPtr(P(7));
    s.PushPtr(P(5));
    // 5 lies at places 0 and 2; the lowest place wins.
    EXPECT_EQ(s.FindPtr(P(5)), 0);
    EXPECT_EQ(s.FindPtr(P(7)), 1);
    EXPECT_EQ(s.FindPtr(P(9)), -1);
    s.PopPtr();
    s.PopPtr();
    // Popped values no longer count, whatever is left in the storage above the top.
    EXPECT_EQ(s.FindPtr(P(7)), -1);
}

TEST_F(StackTest, SetStorageSwapsBetweenOwnedAndGivenStorage)
{
    void* given[2];
    StackD s(kPtrElementSize, 4, nullptr);
    s.PushPtr(P(1));
    s.SetStorage(2, given); // frees the owned block
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.external, 1);
    s.PushPtr(P(3));
    s.PushPtr(P(4));
    EXPECT_EQ(given[1], P(4));
    // The capacity came along with the new storage: two places, both taken.
    EXPECT_THROW(s.PushPtr(P(5)), FatalErrorException);
    s.SetStorage(3, nullptr); // the given block is left alone
    EXPECT_EQ(s.external, 0);
    EXPECT_EQ(given[0], P(3));
    // Three pushes fit only if the switch has emptied the stack and set the capacity to 3.
    for (int i = 0; i < 3; ++i) s.PushPtr(P(i));
}

TEST(Queue, FreshQueueIsNotFullUntilItsIndicesWrapped)
{
    Queue q(kPtrElementSize, 4, nullptr);
    // Four pushes into a fresh queue: all four are held, never "full".
    for (int i = 0; i < 4; ++i) {
        // A queue is full when the place after the write index is the read index. Until the first
        // pop the read index is -1, which no next place can equal. After four pushes the write
        // index is 3; the first pop sets the read index to 0, the place after 3, so three held
        // items now count as full.
        EXPECT_FALSE(q.IsFull()) << i;
        q.PushPtr(P(i + 1));
    }
    EXPECT_FALSE(q.IsFull());
    EXPECT_FALSE(q.IsEmpty());
    // The first pop moves the read index off -1: three held is full now.
    EXPECT_EQ(q.PopPtr(), P(1));
    EXPECT_TRUE(q.IsFull());
    EXPECT_EQ(q.PopPtr(), P(2));
    EXPECT_FALSE(q.IsFull());
    q.PushPtr(P(5)); // wraps to place 0
    EXPECT_EQ(q.writeIndex, 0);
    EXPECT_TRUE(q.IsFull());
    EXPECT_EQ(q.PopPtr(), P(3));
    EXPECT_EQ(q.PopPtr(), P(4));
    EXPECT_EQ(q.PopPtr(), P(5));
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.PopPtr(), kQueueEmptyPtr);
}

// Pushing is not refused when the queue is full, so callers must ask IsFull first. Here the write
// index goes from 2 to 0, where the read index stands, and 2, 3 and 4 are all lost to the reader.
TEST(Queue, PushIntoFullQueueOverwritesAndLooksEmpty)
{
    Queue q(kPtrElementSize, 3, nullptr);
    q.PushPtr(P(1));
    q.PopPtr();
    q.PushPtr(P(2));
    q.PushPtr(P(3)); // read 0, write 2: full with two
    ASSERT_TRUE(q.IsFull());
    q.PushPtr(P(4)); // write index reaches the read index
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.PopPtr(), kQueueEmptyPtr);
}

TEST(Queue, EmptyQueueGivesAllBitsButEmptyRingGivesNull)
{
    QueueD q;
    EXPECT_EQ(q.capacity, 10);
    EXPECT_EQ(q.elementSize, kPtrElementSize);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q.PopPtr()), ~uintptr_t{0});
    int32_t out = 0x1234;
    Queue small(4, 2, nullptr);
    // An empty queue reports false and leaves the output variable untouched.
    EXPECT_FALSE(small.Pop(&out));
    EXPECT_EQ(out, 0x1234);

    PtrRing ring(64);
    // The ring answers null when empty, unlike the queue, whose marker has all bits set; code
    // moved from one to the other must change its check.
    EXPECT_EQ(PopPtrRing(&ring), nullptr);
    EXPECT_EQ(PtrRingHasItems(&ring), 0);
}

TEST(Queue, FindPtrWalksFromOldestToNewestAcrossTheWrap)
{
    Queue q(kPtrElementSize, 4, nullptr);
    EXPECT_EQ(q.FindPtr(P(1)), -1);
    for (int i = 1; i <= 3; ++i) q.PushPtr(P(i));
    q.PopPtr();
    q.PopPtr();
    q.PushPtr(P(7)); // place 3
    q.PushPtr(P(3)); // place 0, after the older 3 at place 2
    // The result is a place in the storage, not a distance from the oldest item. Two pops left the
    // read index at 1, so the search goes through places 2, 3 and 0 and meets the older 3 first.
    EXPECT_EQ(q.FindPtr(P(3)), 2);
    EXPECT_EQ(q.FindPtr(P(7)), 3);
    EXPECT_EQ(q.FindPtr(P(1)), -1); // taken already
}

TEST(Queue, CopyFromNeedsEqualShape)
{
    Queue src(kPtrElementSize, 4, nullptr);
    src.PushPtr(P(1));
    src.PushPtr(P(2));
    src.PopPtr();

    Queue other(kPtrElementSize, 5, nullptr);
    other.PushPtr(P(9));
    // The capacities differ, 5 against 4, so the copy does nothing and the target keeps its own
    // item.
    other.CopyFrom(src);
    EXPECT_EQ(other.readIndex, -1);
    EXPECT_EQ(other.writeIndex, 0);
    EXPECT_EQ(other.PopPtr(), P(9));

    Queue narrow(4, 4, nullptr);
    // Here the capacities agree but the element size does not, which also turns the copy into no
    // action.
    narrow.CopyFrom(src);
    EXPECT_TRUE(narrow.IsEmpty());
    EXPECT_EQ(narrow.writeIndex, -1);

    Queue same(kPtrElementSize, 4, nullptr);
    same.CopyFrom(src);
    EXPECT_EQ(same.readIndex, 0);
    EXPECT_EQ(same.writeIndex, 1);
    // The indices are copied as they stand, so the item already taken from the source is not seen
    // again in the copy.
    EXPECT_EQ(same.PopPtr(), P(2));
    EXPECT_EQ(src.PopPtr(), P(2)); // the source is unchanged
}

TEST(Queue, SetStorageResetsBothIndices)
{
    int32_t given[3] = {};
    Queue q(4, 2, nullptr);
    int32_t v = 5;
    q.Push(&v);
    q.SetStorage(3, given);
    EXPECT_EQ(q.readIndex, -1);
    EXPECT_EQ(q.writeIndex, -1);
    v = 6;
    q.Push(&v);
    // With both indices back at -1, the first push lands in place 0 of the given block.
    EXPECT_EQ(given[0], 6);
}

TEST(PtrRing, WrapsLikeTheQueue)
{
    PtrRing ring(3);
    PushPtrRing(P(1), &ring);
    PushPtrRing(P(2), &ring);
    EXPECT_EQ(PtrRingHasItems(&ring), 1);
    EXPECT_EQ(PopPtrRing(&ring), P(1));
    PushPtrRing(P(3), &ring);
    EXPECT_EQ(PopPtrRing(&ring), P(2));
    PushPtrRing(P(4), &ring); // place 0
    EXPECT_EQ(ring.writeIndex, 0);
    EXPECT_EQ(PopPtrRing(&ring), P(3));
    EXPECT_EQ(PopPtrRing(&ring), P(4));
    EXPECT_EQ(PopPtrRing(&ring), nullptr);
    PushPtrRing(P(5), &ring);
    // The unread item is dropped, not handed out.
    ResetPtrRing(&ring);
    EXPECT_EQ(ring.readIndex, -1);
    EXPECT_EQ(ring.writeIndex, -1);
    EXPECT_EQ(PtrRingHasItems(&ring), 0);
}

TEST(PtrArray, ClearedEntriesStayCounted)
{
    PtrArray a(4);
    EXPECT_EQ(PtrArrayHasItems(&a), 0);
    EXPECT_EQ(PtrArrayPopLast(&a), nullptr);
    PtrArrayAppend(P(1), &a);
    PtrArrayAppend(P(2), &a);
    PtrArrayAppend(P(3), &a);
    EXPECT_EQ(PtrArrayFind(P(2), &a), 1);
    // Clearing an entry in place leaves a hole that still counts, and a search for null finds it
    // at index 2. PtrArrayPopLast then gives null for the hole as well as for an empty array, so a
    // loop that empties the array must test PtrArrayHasItems, not the popped value.
    a.items[PtrArrayFind(P(3), &a)] = nullptr;
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(PtrArrayFind(P(3), &a), -1);
    EXPECT_EQ(PtrArrayFind(nullptr, &a), 2);
    EXPECT_EQ(PtrArrayPopLast(&a), nullptr); // the cleared entry
    EXPECT_EQ(PtrArrayPopLast(&a), P(2));
    EXPECT_EQ(PtrArrayPopLast(&a), P(1));
    EXPECT_EQ(PtrArrayHasItems(&a), 0);
    EXPECT_EQ(PtrArrayPopLast(&a), nullptr);
}

TEST(SwapPtr, ExchangesTheVariables)
{
    PtrArray one(1), two(2);
    PtrArray* current = &one;
    PtrArray* previous = &two;
    // The two pointer variables trade values; the arrays themselves stay where they are.
    SwapPtr(current, previous);
    EXPECT_EQ(current, &two);
    EXPECT_EQ(previous, &one);
}

} // namespace
