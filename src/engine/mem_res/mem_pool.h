// The game's own pool allocator.
#pragma once

#include <cstddef>

void* MemAlloc(size_t size);
void MemFree(void* block);
void* MemRealloc(void* block, size_t size);
