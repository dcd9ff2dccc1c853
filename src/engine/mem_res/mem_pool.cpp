// Buddy pool. A page is one heap block: its header, then the page's offset
// space 0 to 0x40000, in which blocks are carved from offset 0x48 on. Offset 0
// lies kOriginShift bytes into the heap block, so that every block begins 5
// bytes before a 16-byte boundary and its data is aligned.
//
// Block header (5 bytes, unaligned): the class byte (k in bits 0 to 6, bit 7
// while in use) and a 32-bit link: the next free block of the class while
// free, the block's own page offset while in use (the page is found from it).
// A free block keeps the previous free block of its class in the 4 bytes
// behind its header.
//
// Heap block (large requests, and every request while the switch is off):
// 16 bytes in front of the data, the 64-bit length (request + 5) first and the
// tag 0xFF as the fifth byte before the data, where a pool block has its
// class byte. A block is therefore always freed the way it was allocated.
//
// A block handed back is checked before anything is written through it: a
// pool block must lie in a page of the list, at a block boundary of its class,
// and carry the in-use mark; anything else is a fatal error. Under
// AddressSanitizer the bytes of free blocks are poisoned (all but their class
// byte, link and back link), so a use after free or an overrun inside a page
// is reported like any other.
#include "engine/mem_res/mem_pool.h"

#include "engine/system/fatal.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORN_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_POOL_ASAN 1
#endif
#endif
#ifdef VORN_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace {

constexpr uint8_t kHeapTag = 0xFF;
constexpr uint8_t kInUse = 0x80;
constexpr size_t kHeapHeader = 16;
constexpr size_t kOriginShift = 0x13;
constexpr size_t kPageBytes = 0x40020; // the header and the whole offset space
constexpr int kTopClass = kMemClasses - 1;

struct Page {
    uint32_t endOffset;
    uint32_t blocksInUse;
    Page* next;
    Page* prev;
    uint32_t freeHead[kMemClasses];
};
static_assert(sizeof(Page) <= kOriginShift + kMemFirstBlock, "page header overlaps the first block");
static_assert((kOriginShift + kMemFirstBlock + kMemBlockHeader) % 16 == 0, "block data not aligned");
static_assert(kOriginShift + kMemPageSize <= kPageBytes, "page offsets outside the heap block");

struct MemPool {
    std::mutex lock; // guards the page list, the page index and every page
    std::atomic<int32_t> on{0};
    Page* first = nullptr;
    Page* last = nullptr;
    MemPoolHeap heap{std::malloc, std::free};
    // Every page's address in ascending order, so that a block handed back is
    // known to lie in a page before the page is read. Kept on the C heap.
    Page** index = nullptr;
    size_t pages = 0;
    size_t indexCapacity = 0;
};

// Blocks are freed until the very end of the process, after static
// destructors have run; the pool has nothing to destroy.
static_assert(std::is_trivially_destructible_v<MemPool>);

MemPool& Pool()
{
    static MemPool pool;
    return pool;
}

constexpr uint32_t ClassSize(int k) { return 16u << k; }

uint8_t* At(Page* page, uint32_t offset)
{
    return reinterpret_cast<uint8_t*>(page) + kOriginShift + offset;
}

uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

constexpr const char* kPoolModule = ".\\mem_res\\mem_pool";
constexpr const char* kNotInUse = "Memory pool: block freed that is not in use";
constexpr const char* kNotFromPool = "Memory pool: block freed that is not from the pool";

// Free blocks keep their first 9 bytes (class, link, back link) readable; the
// rest of the block up to the 16-byte granule holding the next header is
// poisoned. Headers always sit in the last 5 bytes of a 16-byte granule.
constexpr uint32_t kFreeKept = kMemBlockHeader + 4;
constexpr uint32_t kNextHeaderGranule = 3; // bytes of a block in the next header's granule

void PoisonFree([[maybe_unused]] Page* page, [[maybe_unused]] uint32_t o, [[maybe_unused]] int k)
{
#ifdef VORN_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(At(page, o) + kFreeKept, ClassSize(k) - kFreeKept - kNextHeaderGranule);
#endif
}

// The block's header and data (before it is written as a free or used block).
void Unpoison([[maybe_unused]] Page* page, [[maybe_unused]] uint32_t o, [[maybe_unused]] uint32_t bytes)
{
#ifdef VORN_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(At(page, o), bytes);
#endif
}

bool Readable([[maybe_unused]] const uint8_t* p, [[maybe_unused]] size_t n)
{
#ifdef VORN_POOL_ASAN
    return __asan_region_is_poisoned(const_cast<uint8_t*>(p), n) == nullptr;
#else
    return true;
#endif
}

uint32_t LinkOf(Page* page, uint32_t o) { return Load32(At(page, o) + 1); }
void SetLink(Page* page, uint32_t o, uint32_t v) { Store32(At(page, o) + 1, v); }
uint32_t PrevOf(Page* page, uint32_t o) { return Load32(At(page, o) + kMemBlockHeader); }
void SetPrev(Page* page, uint32_t o, uint32_t v) { Store32(At(page, o) + kMemBlockHeader, v); }

void PushFree(Page* page, uint32_t o, int k)
{
    Unpoison(page, o, kFreeKept);
    At(page, o)[0] = static_cast<uint8_t>(k);
    uint32_t head = page->freeHead[k];
    SetLink(page, o, head);
    SetPrev(page, o, 0);
    if (head) SetPrev(page, head, o);
    page->freeHead[k] = o;
    PoisonFree(page, o, k);
}

void UnlinkFree(Page* page, uint32_t o, int k)
{
    uint32_t next = LinkOf(page, o);
    uint32_t prev = PrevOf(page, o);
    if (prev) {
        SetLink(page, prev, next);
    } else {
        page->freeHead[k] = next;
    }
    if (next) SetPrev(page, next, prev);
}

void CarvePage(Page* page)
{
    page->blocksInUse = 0;
    page->next = nullptr;
    page->prev = nullptr;
    uint32_t offset = kMemFirstBlock;
    for (int k = kTopClass; k >= 0; --k) {
        page->freeHead[k] = 0;
        if (kMemPageSize - offset >= ClassSize(k)) {
            PushFree(page, offset, k);
            offset += ClassSize(k);
        }
    }
    page->endOffset = offset;
}

// A block of class k from the page, split from a larger one when needed; 0
// when the page cannot give one.
uint32_t AllocBlock(Page* page, int k)
{
    int j = k;
    while (j <= kTopClass && page->freeHead[j] == 0) ++j;
    if (j > kTopClass) return 0;
    uint32_t o = page->freeHead[j];
    UnlinkFree(page, o, j);
    while (j > k) {
        --j;
        PushFree(page, o + ClassSize(j), j); // the upper half, its buddy
    }
    Unpoison(page, o, ClassSize(k) - kNextHeaderGranule);
    At(page, o)[0] = static_cast<uint8_t>(kInUse | k);
    SetLink(page, o, o);
    return o;
}

void FreeBlock(Page* page, uint32_t o)
{
    int k = At(page, o)[0] & 0x7F;
    At(page, o)[0] = static_cast<uint8_t>(k); // no longer in use, even when merged into a lower buddy
    while (k < kTopClass) {
        uint32_t buddy = ((o - kMemFirstBlock) ^ ClassSize(k)) + kMemFirstBlock;
        if (buddy + ClassSize(k) > page->endOffset) break;
        uint8_t cls = At(page, buddy)[0];
        if ((cls & kInUse) || cls != k) break;
        UnlinkFree(page, buddy, k);
        if (buddy < o) o = buddy;
        ++k;
    }
    PushFree(page, o, k);
}

Page* PageOf(uint8_t* data, uint32_t* offset)
{
    uint8_t* header = data - kMemBlockHeader;
    *offset = Load32(header + 1);
    return reinterpret_cast<Page*>(header - *offset - kOriginShift);
}

// The page whose offset space holds the address, null when none does.
Page* PageHolding(const MemPool& pool, uintptr_t address)
{
    size_t lo = 0, hi = pool.pages; // the first page above the address
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (reinterpret_cast<uintptr_t>(pool.index[mid]) <= address) lo = mid + 1; else hi = mid;
    }
    if (lo == 0) return nullptr;
    Page* page = pool.index[lo - 1];
    return address - reinterpret_cast<uintptr_t>(page) < kPageBytes ? page : nullptr;
}

// The page and offset of a pool block handed back, or the fatal error's text
// when it is not a block of a page (outside every page, or not where a block
// of its class begins) or not in use. The caller holds the lock.
const char* CheckBlock(const MemPool& pool, const uint8_t* data, Page** page, uint32_t* offset)
{
    const uint8_t* header = data - kMemBlockHeader;
    Page* p = PageHolding(pool, reinterpret_cast<uintptr_t>(header));
    if (!p) return kNotFromPool;
    const uintptr_t o = reinterpret_cast<uintptr_t>(header) - reinterpret_cast<uintptr_t>(p) - kOriginShift;
    if (reinterpret_cast<uintptr_t>(header) < reinterpret_cast<uintptr_t>(p) + kOriginShift + kMemFirstBlock ||
        o >= p->endOffset || (o - kMemFirstBlock) % ClassSize(0) != 0) {
        return kNotFromPool;
    }
    if (!Readable(header, kMemBlockHeader)) return kNotInUse; // inside a free block
    const uint8_t cls = header[0];
    if (!(cls & kInUse)) return kNotInUse;
    const int k = cls & 0x7F;
    if (k > kTopClass || Load32(header + 1) != o || (o - kMemFirstBlock) % ClassSize(k) != 0 ||
        o + ClassSize(k) > p->endOffset) {
        return kNotFromPool;
    }
    *page = p;
    *offset = static_cast<uint32_t>(o);
    return nullptr;
}

[[noreturn]] void Misused(std::unique_lock<std::mutex>& guard, const char* text)
{
    guard.unlock();
    FatalError(text, kPoolModule, __LINE__);
}

bool IndexAdd(MemPool& pool, Page* page)
{
    if (pool.pages == pool.indexCapacity) {
        size_t capacity = pool.indexCapacity ? pool.indexCapacity * 2 : 64;
        auto* grown = static_cast<Page**>(std::realloc(pool.index, capacity * sizeof(Page*)));
        if (!grown) return false;
        pool.index = grown;
        pool.indexCapacity = capacity;
    }
    size_t at = 0;
    while (at < pool.pages && pool.index[at] < page) ++at;
    std::memmove(pool.index + at + 1, pool.index + at, (pool.pages - at) * sizeof(Page*));
    pool.index[at] = page;
    ++pool.pages;
    return true;
}

void IndexRemove(MemPool& pool, Page* page)
{
    for (size_t at = 0; at < pool.pages; ++at) {
        if (pool.index[at] == page) {
            std::memmove(pool.index + at, pool.index + at + 1, (pool.pages - at - 1) * sizeof(Page*));
            --pool.pages;
            return;
        }
    }
}

// Back to the heap whole and readable.
void ReleasePage(MemPool& pool, Page* page)
{
#ifdef VORN_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(page, kPageBytes);
#endif
    pool.heap.free(page);
}

[[noreturn]] void OutOfMemory(size_t size)
{
    char text[64];
    std::snprintf(text, sizeof text, "Could not allocate %zu bytes", size);
    FatalCleanup(text);
}

void ClearSwitch() { Pool().on.store(0); }

// A tagged heap block; null when the heap fails.
void* HeapBlock(MemPool& pool, size_t size)
{
    if (size > SIZE_MAX - kHeapHeader) return nullptr;
    auto* base = static_cast<uint8_t*>(pool.heap.alloc(size + kHeapHeader));
    if (!base) return nullptr;
    uint64_t length = static_cast<uint64_t>(size) + kMemBlockHeader;
    std::memcpy(base, &length, sizeof length);
    uint8_t* data = base + kHeapHeader;
    data[-static_cast<int>(kMemBlockHeader)] = kHeapTag;
    return data;
}

// The tag of a heap block; a byte inside a free pool block (poisoned) is none.
bool IsHeapBlock(const uint8_t* data)
{
    const uint8_t* tag = data - kMemBlockHeader;
    return Readable(tag, 1) && *tag == kHeapTag;
}

int ClassFor(size_t size)
{
    int k = 0;
    while (ClassSize(k) < size + kMemBlockHeader) ++k;
    return k;
}

size_t Capacity(const uint8_t* data)
{
    const uint8_t* header = data - kMemBlockHeader;
    if (header[0] == kHeapTag) {
        uint64_t length;
        std::memcpy(&length, data - kHeapHeader, sizeof length);
        return static_cast<size_t>(length - kMemBlockHeader);
    }
    return ClassSize(header[0] & 0x7F) - kMemBlockHeader;
}

} // namespace

void* MemAlloc(size_t size)
{
    MemPool& pool = Pool();
    if (!pool.on.load()) return HeapBlock(pool, size);
    if (size > kMemLargestPoolRequest) {
        void* block = HeapBlock(pool, size);
        if (!block) OutOfMemory(size);
        return block;
    }
    const int k = ClassFor(size);
    std::unique_lock<std::mutex> guard(pool.lock);
    Page* page = pool.first;
    uint32_t o = 0;
    for (; page; page = page->next) {
        o = AllocBlock(page, k);
        if (o) break;
    }
    if (!page) {
        page = static_cast<Page*>(pool.heap.alloc(kPageBytes));
        if (page && !IndexAdd(pool, page)) {
            pool.heap.free(page);
            page = nullptr;
        }
        if (!page) {
            guard.unlock();
            OutOfMemory(size);
        }
        CarvePage(page);
        page->prev = pool.last;
        if (pool.last) {
            pool.last->next = page;
        } else {
            pool.first = page;
        }
        pool.last = page;
        o = AllocBlock(page, k);
    }
    ++page->blocksInUse;
    return At(page, o) + kMemBlockHeader;
}

void MemFree(void* block)
{
    if (!block) return;
    MemPool& pool = Pool();
    auto* data = static_cast<uint8_t*>(block);
    if (IsHeapBlock(data)) {
        pool.heap.free(data - kHeapHeader);
        return;
    }
    Page* emptied = nullptr;
    {
        std::unique_lock<std::mutex> guard(pool.lock);
        Page* page = nullptr;
        uint32_t o = 0;
        if (const char* misuse = CheckBlock(pool, data, &page, &o)) Misused(guard, misuse);
        FreeBlock(page, o);
        if (--page->blocksInUse == 0) {
            if (page->prev) page->prev->next = page->next; else pool.first = page->next;
            if (page->next) page->next->prev = page->prev; else pool.last = page->prev;
            IndexRemove(pool, page);
            emptied = page;
        }
    }
    if (emptied) ReleasePage(pool, emptied);
}

void* MemRealloc(void* block, size_t size)
{
    if (size == 0) return nullptr;
    size_t old = 0;
    if (block) {
        auto* data = static_cast<uint8_t*>(block);
        if (!IsHeapBlock(data)) {
            MemPool& pool = Pool();
            std::unique_lock<std::mutex> guard(pool.lock);
            Page* page = nullptr;
            uint32_t o = 0;
            if (const char* misuse = CheckBlock(pool, data, &page, &o)) Misused(guard, misuse);
        }
        old = Capacity(data);
    }
    void* fresh = MemAlloc(size);
    if (!fresh) return nullptr;
    if (block) {
        std::memcpy(fresh, block, old < size ? old : size);
        MemFree(block);
    }
    return fresh;
}

void SetMemPoolSwitch(bool on)
{
    Pool().on.store(on ? 1 : 0);
    SetFatalCleanupHook(FatalCleanupStep::MemoryPool, on ? ClearSwitch : nullptr);
}

bool MemPoolSwitch() { return Pool().on.load() != 0; }

MemPoolHeap SetMemPoolHeap(MemPoolHeap heap)
{
    MemPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    MemPoolHeap old = pool.heap;
    pool.heap.alloc = heap.alloc ? heap.alloc : std::malloc;
    pool.heap.free = heap.free ? heap.free : std::free;
    return old;
}

std::vector<MemPoolPageInfo> MemPoolPages()
{
    MemPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    std::vector<MemPoolPageInfo> pages;
    for (Page* p = pool.first; p; p = p->next) {
        MemPoolPageInfo info;
        info.endOffset = p->endOffset;
        info.blocksInUse = p->blocksInUse;
        std::memcpy(info.freeHead, p->freeHead, sizeof info.freeHead);
        pages.push_back(info);
    }
    return pages;
}

MemBlockInfo MemPoolBlockInfo(const void* block)
{
    MemBlockInfo info;
    if (!block) return info;
    auto* data = static_cast<uint8_t*>(const_cast<void*>(block));
    info.capacity = Capacity(data);
    if (data[-static_cast<int>(kMemBlockHeader)] == kHeapTag) {
        info.heapBlock = true;
        return info;
    }
    MemPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    Page* page = PageOf(data, &info.offset);
    info.blockClass = data[-static_cast<int>(kMemBlockHeader)] & 0x7F;
    int32_t index = 0;
    for (Page* p = pool.first; p; p = p->next, ++index) {
        if (p == page) {
            info.page = index;
            break;
        }
    }
    return info;
}

void ResetMemPool()
{
    MemPool& pool = Pool();
    SetMemPoolSwitch(false);
    std::lock_guard<std::mutex> guard(pool.lock);
    for (Page* p = pool.first; p;) {
        Page* next = p->next;
        ReleasePage(pool, p);
        p = next;
    }
    pool.first = pool.last = nullptr;
    pool.pages = 0;
    pool.heap = MemPoolHeap{std::malloc, std::free};
}
