// Placeholder until the buddy pool lands: plain heap blocks.
#include "engine/mem_res/mem_pool.h"

#include <cstdlib>

void* MemAlloc(size_t size) { return std::malloc(size ? size : 1); }
void MemFree(void* block) { std::free(block); }
void* MemRealloc(void* block, size_t size) { return std::realloc(block, size ? size : 1); }
