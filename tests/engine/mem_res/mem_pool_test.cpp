#include "engine/mem_res/mem_pool.h"

#include "engine/system/fatal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define POOL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_TEST_ASAN 1
#endif
#endif
#ifdef POOL_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// A heap that counts what the pool takes and can be told to fail.
struct CountingHeap {
    static inline std::atomic<int> allocs{0};
    static inline std::atomic<int> frees{0};
    static inline std::atomic<bool> fail{false};
    static void* Alloc(size_t n)
    {
        if (fail) return nullptr;
        ++allocs;
        return std::malloc(n);
    }
    static void Free(void* p)
    {
        ++frees;
        std::free(p);
    }
};

class MemPool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMemPool();
        CountingHeap::allocs = 0;
        CountingHeap::frees = 0;
        CountingHeap::fail = false;
        SetMemPoolHeap({CountingHeap::Alloc, CountingHeap::Free});
        SetMemPoolSwitch(true);
    }
    void TearDown() override { ResetMemPool(); }

    static size_t Pages() { return MemPoolPages().size(); }
};

bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

TEST_F(MemPool, ClassBoundaries)
{
    struct Case {
        size_t size;
        int cls; // -1: a heap block
    };
    const Case cases[] = {{0, 0},  {1, 0},   {11, 0},   {12, 1},         {27, 1},
                          {28, 2}, {123, 3}, {124, 4},  {0x1FFFB, 13}, {0x1FFFC, -1}};
    for (const Case& c : cases) {
        void* p = MemAlloc(c.size);
        MemBlockInfo info = MemPoolBlockInfo(p);
        EXPECT_TRUE(Aligned(p)) << c.size;
        if (c.cls < 0) {
            EXPECT_TRUE(info.heapBlock) << c.size;
            EXPECT_EQ(info.capacity, c.size);
        } else {
            EXPECT_FALSE(info.heapBlock) << c.size;
            EXPECT_EQ(info.blockClass, c.cls) << c.size;
            EXPECT_EQ(info.capacity, (size_t{16} << c.cls) - 5) << c.size;
        }
        std::memset(p, 0x5A, c.size);
        MemFree(p);
    }
    EXPECT_EQ(Pages(), 0u);
    MemFree(nullptr);
}

TEST_F(MemPool, NewPageIsCarvedLargestClassFirst)
{
    void* p = MemAlloc(1); // takes the page's one class-0 block
    std::vector<MemPoolPageInfo> pages = MemPoolPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].endOffset, 0x3FFF8u);
    EXPECT_EQ(pages[0].blocksInUse, 1u);
    uint32_t offset = kMemFirstBlock;
    for (int k = 13; k >= 3; --k) {
        EXPECT_EQ(pages[0].freeHead[k], offset) << k;
        offset += 16u << k;
    }
    EXPECT_EQ(pages[0].freeHead[2], 0u);
    EXPECT_EQ(pages[0].freeHead[1], offset);
    EXPECT_EQ(pages[0].freeHead[0], 0u);
    EXPECT_EQ(MemPoolBlockInfo(p).offset, offset + 32);
    MemFree(p);
}

TEST_F(MemPool, ClassTwoSplitsTheClassThreeBlockAndMergesBack)
{
    void* anchor = MemAlloc(1);
    const uint32_t class3 = MemPoolPages()[0].freeHead[3];
    void* p = MemAlloc(40);
    MemBlockInfo info = MemPoolBlockInfo(p);
    EXPECT_EQ(info.blockClass, 2);
    EXPECT_EQ(info.offset, class3);
    MemPoolPageInfo page = MemPoolPages()[0];
    EXPECT_EQ(page.freeHead[3], 0u);
    EXPECT_EQ(page.freeHead[2], class3 + 64); // the upper half
    EXPECT_EQ(page.blocksInUse, 2u);

    MemFree(p);
    page = MemPoolPages()[0];
    EXPECT_EQ(page.freeHead[3], class3);
    EXPECT_EQ(page.freeHead[2], 0u);
    EXPECT_EQ(page.blocksInUse, 1u);
    MemFree(anchor);
}

TEST_F(MemPool, LastFreeReturnsThePageToTheHeap)
{
    std::vector<void*> blocks;
    for (size_t n : {5, 300, 7000, 70000, 1}) blocks.push_back(MemAlloc(n));
    EXPECT_EQ(Pages(), 1u);
    EXPECT_EQ(CountingHeap::allocs, 1);
    for (void* b : blocks) MemFree(b);
    EXPECT_EQ(Pages(), 0u);
    EXPECT_EQ(CountingHeap::frees, 1);
    void* again = MemAlloc(5);
    EXPECT_EQ(CountingHeap::allocs, 2);
    EXPECT_EQ(MemPoolBlockInfo(again).page, 0);
    MemFree(again);
}

TEST_F(MemPool, EarlierPageSplitsBeforeALaterPageIsAsked)
{
    void* a13 = MemAlloc(0x1FFFB); // page A's class-13 block
    void* b13 = MemAlloc(0x1FFFB); // A has none left: page B
    void* a1 = MemAlloc(20);       // A's exact class-1 block
    ASSERT_EQ(Pages(), 2u);
    EXPECT_EQ(MemPoolBlockInfo(b13).page, 1);
    EXPECT_EQ(MemPoolBlockInfo(a1).page, 0);
    const uint32_t bClass1 = MemPoolPages()[1].freeHead[1];
    ASSERT_NE(bClass1, 0u);

    void* split = MemAlloc(20); // B has a class-1 block, A can split one
    MemBlockInfo info = MemPoolBlockInfo(split);
    EXPECT_EQ(info.page, 0);
    EXPECT_EQ(info.blockClass, 1);
    EXPECT_EQ(MemPoolPages()[1].freeHead[1], bClass1);

    // Freeing all of A leaves B as the only, first and last page.
    for (void* p : {a13, a1, split}) MemFree(p);
    EXPECT_EQ(Pages(), 1u);
    EXPECT_EQ(MemPoolBlockInfo(b13).page, 0);
    void* next = MemAlloc(0x1FFFB); // B is full at class 13: a new page behind it
    EXPECT_EQ(MemPoolBlockInfo(next).page, 1);
    MemFree(b13);
    MemFree(next);
    EXPECT_EQ(Pages(), 0u);
}

// Allocates, marks and frees a block of the size, so that the next request of
// its class gets that block back with its bytes past what is copied still 0xEE.
void* Prime(size_t size)
{
    void* p = MemAlloc(size);
    std::memset(p, 0xEE, MemPoolBlockInfo(p).capacity);
    MemFree(p);
    return p;
}

TEST_F(MemPool, ReallocCopiesWhatBothBlocksHold)
{
    struct Case {
        size_t to;
        size_t copied;
    };
    for (Case c : {Case{20, 20}, Case{300, 123}}) {
        void* anchor = MemAlloc(0x1FFFB);
        auto* old = static_cast<uint8_t*>(MemAlloc(100));
        ASSERT_EQ(MemPoolBlockInfo(old).capacity, 123u);
        for (int i = 0; i < 123; ++i) old[i] = static_cast<uint8_t>(i + 1);
        void* primed = Prime(c.to);
        auto* fresh = static_cast<uint8_t*>(MemRealloc(old, c.to));
        ASSERT_EQ(fresh, primed);
        size_t cap = MemPoolBlockInfo(fresh).capacity;
        for (size_t i = 0; i < cap; ++i) {
            ASSERT_EQ(fresh[i], i < c.copied ? static_cast<uint8_t>(i + 1) : 0xEE) << c.to << " at " << i;
        }
        EXPECT_EQ(MemPoolPages()[0].blocksInUse, 2u); // the old block is gone
        MemFree(fresh);
        MemFree(anchor);
    }
}

TEST_F(MemPool, ReallocOfZeroOrNull)
{
    void* p = MemAlloc(50);
    std::memset(p, 7, 50);
    EXPECT_EQ(MemRealloc(p, 0), nullptr); // p is left as it was
    EXPECT_EQ(static_cast<uint8_t*>(p)[49], 7);
    void* q = MemRealloc(nullptr, 50);
    EXPECT_EQ(MemPoolBlockInfo(q).blockClass, 2);
    // From a large block: its length minus the header is what it holds.
    auto* big = static_cast<uint8_t*>(MemAlloc(0x30000));
    big[0x2FFFF] = 9;
    auto* bigger = static_cast<uint8_t*>(MemRealloc(big, 0x40000));
    EXPECT_EQ(bigger[0x2FFFF], 9);
    auto* small = static_cast<uint8_t*>(MemRealloc(bigger, 10));
    EXPECT_EQ(MemPoolBlockInfo(small).blockClass, 0);
    for (void* b : {p, q, static_cast<void*>(small)}) MemFree(b);
    EXPECT_EQ(Pages(), 0u);
}

TEST_F(MemPool, SwitchedOffGivesHeapBlocksAndStillTakesPoolBlocks)
{
    void* pooled = MemAlloc(64);
    SetMemPoolSwitch(false);
    EXPECT_FALSE(MemPoolSwitch());
    auto* plain = static_cast<uint8_t*>(MemAlloc(10));
    MemBlockInfo info = MemPoolBlockInfo(plain);
    EXPECT_TRUE(info.heapBlock);
    EXPECT_EQ(info.capacity, 10u);
    EXPECT_TRUE(Aligned(plain));
    std::memcpy(plain, "0123456789", 10);
    // Realloc while off knows the old size; the heap guards the copy.
    auto* grown = static_cast<uint8_t*>(MemRealloc(plain, 40));
    EXPECT_EQ(std::memcmp(grown, "0123456789", 10), 0);

    MemFree(pooled); // back into its page although the switch is off
    EXPECT_EQ(Pages(), 0u);
    CountingHeap::fail = true;
    EXPECT_EQ(MemAlloc(10), nullptr);
    EXPECT_EQ(MemRealloc(grown, 80), nullptr); // the old block stays
    CountingHeap::fail = false;
    SetMemPoolSwitch(true);
    EXPECT_EQ(grown[9], '9');
    MemFree(grown); // a block of the switched-off time, freed while on
    EXPECT_EQ(CountingHeap::allocs, CountingHeap::frees);
}

TEST_F(MemPool, RandomRunAgainstAModel)
{
    std::mt19937 rng(1234);
    struct Live {
        uint8_t* p;
        size_t size;
        uint8_t mark;
    };
    std::vector<Live> live;
    std::map<uintptr_t, uintptr_t> ranges; // start -> end of every live block
    auto sizeOf = [&] {
        int shift = static_cast<int>(rng() % 19); // 1 byte to 256 KB
        return static_cast<size_t>(rng() % (size_t{1} << shift)) + (rng() % 8 == 0 ? 0 : 1);
    };
    auto check = [&](const Live& l) {
        for (size_t i = 0; i < l.size; ++i) {
            if (l.p[i] != l.mark) return false;
        }
        return true;
    };
    for (int step = 0; step < 6000; ++step) {
        if (live.empty() || rng() % 100 < 55) {
            Live l{nullptr, sizeOf(), static_cast<uint8_t>(rng())};
            l.p = static_cast<uint8_t*>(MemAlloc(l.size));
            ASSERT_TRUE(Aligned(l.p));
            ASSERT_GE(MemPoolBlockInfo(l.p).capacity, l.size);
            uintptr_t start = reinterpret_cast<uintptr_t>(l.p);
            uintptr_t end = start + (l.size ? l.size : 1);
            auto after = ranges.lower_bound(start);
            ASSERT_TRUE(after == ranges.end() || after->first >= end) << "overlaps the next block";
            ASSERT_TRUE(after == ranges.begin() || std::prev(after)->second <= start) << "overlaps the block before";
            ranges[start] = end;
            std::memset(l.p, l.mark, l.size);
            live.push_back(l);
        } else {
            size_t i = rng() % live.size();
            ASSERT_TRUE(check(live[i])) << "block " << i << " was written over";
            ranges.erase(reinterpret_cast<uintptr_t>(live[i].p));
            MemFree(live[i].p);
            live[i] = live.back();
            live.pop_back();
        }
    }
    EXPECT_GT(Pages(), 1u);
    for (const Live& l : live) {
        ASSERT_TRUE(check(l));
        MemFree(l.p);
    }
    EXPECT_EQ(Pages(), 0u);
    EXPECT_EQ(CountingHeap::allocs, CountingHeap::frees);
}

TEST_F(MemPool, AnotherThreadMayFree)
{
    std::mutex handMutex;
    std::vector<void*> handed;
    std::atomic<bool> done{false};
    std::thread freer([&] {
        for (;;) {
            // Read the flag before taking the list: once it is set, the list
            // holds everything that will ever be handed over.
            bool finished = done;
            std::vector<void*> take;
            {
                std::lock_guard<std::mutex> g(handMutex);
                take.swap(handed);
            }
            for (void* p : take) MemFree(p);
            if (take.empty() && finished) break;
            std::this_thread::yield();
        }
    });
    std::mt19937 rng(5);
    std::vector<void*> mine;
    for (int i = 0; i < 20000; ++i) {
        void* p = MemAlloc(rng() % 3000);
        std::memset(p, 1, 1);
        if (rng() % 2) {
            std::lock_guard<std::mutex> g(handMutex);
            handed.push_back(p);
        } else {
            mine.push_back(p);
        }
        if (mine.size() > 64) {
            MemFree(mine.front());
            mine.erase(mine.begin());
        }
    }
    done = true;
    freer.join();
    for (void* p : mine) MemFree(p);
    EXPECT_EQ(Pages(), 0u);
}

// A block handed back twice, or one the pool never gave, is the pool's fatal
// error, found before anything is written through it; the pool goes on
// serving its other blocks.
TEST_F(MemPool, FreeingABlockNotInUseOrNotFromThePoolIsFatal)
{
    FatalHandler previous = SetFatalHandler(ThrowingFatalHandler);
    const std::string notInUse = "Memory pool: block freed that is not in use\nFile: .\\mem_res\\mem_pool";
    const std::string foreign = "Memory pool: block freed that is not from the pool\nFile: .\\mem_res\\mem_pool";
    auto fatalText = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const FatalErrorException& e) {
            return e.what();
        }
        return "no fatal error";
    };
    void* anchor = MemAlloc(3000); // keeps the page
    const std::vector<MemPoolPageInfo> before = MemPoolPages();

    void* twice = MemAlloc(100);
    MemFree(twice);
    // Two buddies: the upper one freed last is merged into the lower one, so
    // its header lies inside a larger free block.
    auto* lower = static_cast<uint8_t*>(MemAlloc(40));
    auto* upper = static_cast<uint8_t*>(MemAlloc(40));
    ASSERT_EQ(MemPoolBlockInfo(upper).offset, MemPoolBlockInfo(lower).offset + 64);
    MemFree(lower);
    MemFree(upper);

    auto* live = static_cast<uint8_t*>(MemAlloc(500));
    alignas(16) uint8_t stack[64] = {};
    stack[11] = 0x83; // looks like an in-use class-3 header
    void* heap = std::malloc(64);
    struct Case {
        void* block;
        const std::string& text;
    };
    for (const Case& c : {Case{twice, notInUse}, Case{upper, notInUse}, Case{lower, notInUse},
                          Case{stack + 16, foreign}, Case{static_cast<uint8_t*>(heap) + 16, foreign},
                          Case{live + 8, foreign}}) {
        const std::string freed = fatalText([&] { MemFree(c.block); });
        EXPECT_EQ(freed.rfind(c.text, 0), 0u) << freed;
        const std::string reallocated = fatalText([&] { MemRealloc(c.block, 10); });
        EXPECT_EQ(reallocated.rfind(c.text, 0), 0u) << reallocated;
    }
    std::free(heap);
    MemFree(live);
    const std::vector<MemPoolPageInfo> after = MemPoolPages();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].blocksInUse, before[0].blocksInUse);
    EXPECT_EQ(std::memcmp(after[0].freeHead, before[0].freeHead, sizeof after[0].freeHead), 0);
    MemFree(anchor);
    EXPECT_EQ(Pages(), 0u);
    SetFatalHandler(previous);
}

#ifdef POOL_TEST_ASAN
// Free blocks are poisoned for AddressSanitizer, their data unpoisoned again
// when they are handed out.
TEST_F(MemPool, FreeBlocksArePoisoned)
{
    void* anchor = MemAlloc(1);
    auto* p = static_cast<uint8_t*>(MemAlloc(40)); // the lower half of a split block
    const size_t capacity = MemPoolBlockInfo(p).capacity;
    EXPECT_EQ(__asan_region_is_poisoned(p, capacity), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(p + capacity + 20)); // inside the free upper half
    MemFree(p);
    EXPECT_TRUE(__asan_address_is_poisoned(p + 8));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 100));
    auto* again = static_cast<uint8_t*>(MemAlloc(40));
    ASSERT_EQ(again, p);
    EXPECT_EQ(__asan_region_is_poisoned(again, capacity), nullptr);
    MemFree(again);
    MemFree(anchor);
}

TEST(MemPoolDeathTest, AddressSanitizerSeesAWriteIntoAFreedBlock)
{
    auto writeAfterFree = [] {
        ResetMemPool();
        SetMemPoolSwitch(true);
        void* anchor = MemAlloc(1);
        auto* p = static_cast<volatile uint8_t*>(MemAlloc(100));
        MemFree(const_cast<uint8_t*>(p));
        p[50] = 1;
        MemFree(anchor);
    };
    auto overrun = [] {
        ResetMemPool();
        SetMemPoolSwitch(true);
        auto* p = static_cast<volatile uint8_t*>(MemAlloc(40)); // its buddy stays free
        p[59 + 20] = 1;
    };
    EXPECT_DEATH(writeAfterFree(), "use-after-poison");
    EXPECT_DEATH(overrun(), "use-after-poison");
}
#endif

TEST(MemPoolDeathTest, RunningOutIsFatal)
{
    struct Case {
        size_t size;
        const char* text;
    };
    for (Case c : {Case{100, "FATAL ERROR: Could not allocate 100 bytes"},
                   Case{0x30000, "FATAL ERROR: Could not allocate 196608 bytes"}}) {
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO); // the fatal line goes to standard output
                ResetMemPool();
                SetMemPoolHeap({[](size_t) -> void* { return nullptr; }, std::free});
                SetMemPoolSwitch(true);
                MemAlloc(c.size);
            },
            ::testing::ExitedWithCode(1), c.text);
    }
}

} // namespace
