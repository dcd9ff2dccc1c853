/*
 * Keeps a drawing surface and a separate copy of the last finished frame. Drawing goes through
 * Lock into the surface, and Unlock copies it under the mutex, so Frame never returns a half-drawn
 * picture. The palette and the presentation count share that mutex.
 */
#include "platform/headless/headless_display.h"

#include <algorithm>

namespace platform {

bool HeadlessDisplay::SetMode(int width, int height)
{
    if (modeFails_ || !HasMode(width, height)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    width_ = width;
    height_ = height;
    surface_.assign(static_cast<size_t>(width) * height, 0);
    presented_ = surface_;
    return true;
}

bool HeadlessDisplay::HasMode(int width, int height) const
{
    return (width == 640 && height == 480) || (width == 320 && height == 240) || (width == 320 && height == 200);
}

uint8_t* HeadlessDisplay::Lock()
{
    if (lockFails_ || surface_.empty()) return nullptr;
    // The mutex is not held while the caller draws. The pointer must not be used after another
    // SetMode, which may reallocate the surface.
    return surface_.data();
}

void HeadlessDisplay::Unlock()
{
    std::lock_guard<std::mutex> lock(mutex_);
    presented_ = surface_;
    ++presents_;
}

void HeadlessDisplay::SetPalette(int first, int count, const PaletteEntry* entries)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count; ++i) {
        int idx = first + i;
        // Slots outside 0 to 255 are skipped without shifting the rest: with first at -2,
        // entries[2] lands in slot 0.
        if (idx >= 0 && idx < 256) palette_[idx] = entries[i];
    }
    // A palette change alters the visible picture, so it counts as a presentation too.
    ++presents_;
}

void HeadlessDisplay::GetPalette(PaletteEntry out[256]) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::copy(palette_, palette_ + 256, out);
}

std::vector<uint8_t> HeadlessDisplay::Frame() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return presented_;
}

int HeadlessDisplay::PresentCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return presents_;
}

} // namespace platform
