// A screen whose areas lie one after another in a back buffer in memory.
#pragma once

#include "engine/vss/screen.h"

#include <cstdint>

class MemoryScreen : public VSS_Screen {
public:
    MemoryScreen() = default;
    ~MemoryScreen() override;
    MemoryScreen(const MemoryScreen&) = delete;
    MemoryScreen& operator=(const MemoryScreen&) = delete;

    // Replaces the back buffer with one of size bytes (none for 0).
    void SetBuffer(uint32_t size);

    // One area per rectangle, taken from the unused part of the back buffer.
    // When the buffer has no room left for it, no area is written (0), and the
    // screen asks for a full redraw of the next frame.
    int AllocArea(const RectLTRB& rect, ScreenArea* out) override;
    void EndFrame() override;

    uint32_t Capacity() const { return capacity_; }
    uint32_t Used() const { return used_; }
    uint8_t* Buffer() const { return buffer_; }

protected:
    uint32_t capacity_ = 0;
    uint32_t used_ = 0;
    uint8_t* buffer_ = nullptr;
};
