// A pool block owned until released, so that a fatal error that unwinds (in
// tests) leaves nothing allocated behind it.
#pragma once

#include "engine/mem_res/mem_pool.h"

#include <cstdint>
#include <memory>

struct PoolFreeDeleter {
    void operator()(uint8_t* p) const { MemFree(p); }
};
using PoolBytes = std::unique_ptr<uint8_t, PoolFreeDeleter>;

inline PoolBytes AllocPoolBytes(size_t size) { return PoolBytes(static_cast<uint8_t*>(MemAlloc(size))); }
