/*
 * Hands out areas by moving used_ forward through one buffer. Areas are not freed singly: EndFrame
 * takes them all back, so their pixels hold good only until then or until SetBuffer.
 */
#include "engine/vss/memory_screen.h"

#include "engine/mem_res/mem_pool.h"

MemoryScreen::~MemoryScreen()
{
    SetBuffer(0);
}

void MemoryScreen::SetBuffer(uint32_t size)
{
    if (buffer_) MemFree(buffer_);
    buffer_ = size ? static_cast<uint8_t*>(MemAlloc(size)) : nullptr;
    // A failed allocation leaves capacity 0, so AllocArea then refuses areas instead of writing
    // through null.
    capacity_ = buffer_ ? size : 0;
    used_ = 0;
}

int MemoryScreen::AllocArea(const RectLTRB& rect, ScreenArea* out)
{
    // Edges are inclusive: left 10 and right 19 give a width of 10.
    int64_t w = int64_t{rect.right} - rect.left + 1;
    int64_t h = int64_t{rect.bottom} - rect.top + 1;
    if (w <= 0 || h <= 0) return 0;
    if (w * h > int64_t{capacity_} - used_) {
        RequestFullRedraw();
        return 0;
    }
    out->left = rect.left;
    out->top = rect.top;
    out->right = rect.right;
    out->bottom = rect.bottom;
    out->pitch = static_cast<int32_t>(w);
    out->size = static_cast<uint32_t>(w * h);
    out->pixels = buffer_ + used_;
    used_ += out->size;
    return 1;
}

void MemoryScreen::EndFrame()
{
    used_ = 0;
}
