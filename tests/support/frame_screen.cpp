/*
 * Adds a lasting picture and a log to the memory screen: presented areas are copied into frame,
 * which keeps them after the base class reuses its buffer.
 */
#include "support/frame_screen.h"

#include <cstring>

namespace testsupport {

FrameScreen::FrameScreen(int32_t w, int32_t h, int32_t x0, int32_t y0, uint8_t fill)
{
    originX = x0;
    originY = y0;
    width = w;
    height = h;
    SetBuffer(static_cast<uint32_t>(w * h + 1024));
    frame.assign(static_cast<size_t>(w) * h, fill);
}

int FrameScreen::AllocArea(const RectLTRB& rect, ScreenArea* out)
{
    // The requested rectangle is logged once per call, whatever number the base returns.
    const int n = MemoryScreen::AllocArea(rect, out);
    if (logging) allocated.push_back(rect);
    return n;
}

void FrameScreen::PresentArea(const ScreenArea& area)
{
    if (logging) presented.push_back(RectLTRB{area.left, area.top, area.right, area.bottom});
    // Right and bottom are inclusive: left 4 to right 7 is 4 pixels.
    const int32_t w = area.right - area.left + 1;
    for (int32_t y = area.top; y <= area.bottom; ++y) {
        // Subtracting the origin maps x = -8 to column 0 when originX is -8. Nothing is clipped,
        // so the area must lie within the frame.
        std::memcpy(&frame[static_cast<size_t>(y - originY) * width + (area.left - originX)],
                    area.pixels + static_cast<ptrdiff_t>(y - area.top) * area.pitch, static_cast<size_t>(w));
    }
}

void FrameScreen::EndFrame()
{
    MemoryScreen::EndFrame();
    ++endFrames;
}

void FrameScreen::ClearLog()
{
    allocated.clear();
    presented.clear();
    endFrames = 0;
}

} // namespace testsupport
