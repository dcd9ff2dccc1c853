// The game's own pool allocator, called explicitly (the global new and
// malloc are left alone). Requests of up to 0x1FFFB bytes are served by a
// buddy allocator of 14 size classes (16 << k bytes, 5 of them header) inside
// 256 KB pages taken from the C heap; larger requests get a tagged heap block.
// Every address handed out is 16-byte aligned. Safe to call from any thread
// (the sound thread frees too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

void* MemAlloc(size_t size);
// Takes any block of MemAlloc or MemRealloc, whatever the switch was when it
// was allocated and whatever it is now; null does nothing. A pool block not in
// use (freed already) or an address the pool did not give is the fatal error
// "Memory pool: block freed that is not in use" or "... that is not from the
// pool", raised before anything is written; MemRealloc checks the same.
void MemFree(void* block);
// Size 0 gives null and leaves the block alone. Otherwise a new block with as
// many bytes of the old one as both hold; the old one is freed. When no new
// block can be had (the pool is off and the heap fails) the result is null and
// the old block is kept.
void* MemRealloc(void* block, size_t size);

// The pool switch. Off, every request is a plain heap block (null when the
// heap fails); on, requests go to the pages and running out of memory is the
// fatal "Could not allocate %d bytes". GameMain turns it on as its first step;
// while it is on, the fatal path turns it off before the engine shuts down.
void SetMemPoolSwitch(bool on);
bool MemPoolSwitch();

constexpr int kMemClasses = 14;
constexpr uint32_t kMemPageSize = 0x40000;
constexpr uint32_t kMemFirstBlock = 0x48; // page offset of the first block
constexpr uint32_t kMemBlockHeader = 5;
constexpr size_t kMemLargestPoolRequest = 0x1FFFB;

// ---- Inspection and seams, for tests and the benchmark ----

// Where pages and heap blocks come from; null members restore the C heap.
// alloc must return 16-byte aligned memory.
struct MemPoolHeap {
    void* (*alloc)(size_t size) = nullptr;
    void (*free)(void* block) = nullptr;
};
MemPoolHeap SetMemPoolHeap(MemPoolHeap heap);

struct MemPoolPageInfo {
    uint32_t endOffset = 0;
    uint32_t blocksInUse = 0;
    uint32_t freeHead[kMemClasses] = {}; // page offset of each class's first free block, 0 none
};
// The pages in list order.
std::vector<MemPoolPageInfo> MemPoolPages();

struct MemBlockInfo {
    bool heapBlock = false;  // a tagged heap block (large, or allocated while off)
    int32_t page = -1;       // index in the page list for a pool block
    int32_t blockClass = -1; // k for a pool block
    uint32_t offset = 0;     // page offset of the block's header
    size_t capacity = 0;     // data bytes the block holds
};
MemBlockInfo MemPoolBlockInfo(const void* block);

// Returns every page to the heap, turns the switch off and restores the C
// heap. Blocks still out are lost; for tests between cases.
void ResetMemPool();
