// A memory screen for the sprite-system tests: it keeps what it was shown in
// a frame of its own (what the display would hold) and logs the areas it
// handed out and presented and the frames it ended.
#pragma once

#include "engine/vss/memory_screen.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

class FrameScreen : public MemoryScreen {
public:
    // The frame starts as fill everywhere.
    FrameScreen(int32_t w, int32_t h, int32_t x0 = 0, int32_t y0 = 0, uint8_t fill = 0);

    int AllocArea(const RectLTRB& rect, ScreenArea* out) override;
    void PresentArea(const ScreenArea& area) override;
    void EndFrame() override;

    // The pixel at (x, y) in the sprite system's coordinates.
    uint8_t Pixel(int32_t x, int32_t y) const
    {
        return frame[static_cast<size_t>(y - originY) * width + (x - originX)];
    }
    void ClearLog();

    std::vector<uint8_t> frame; // width x height, pitch width
    std::vector<RectLTRB> allocated;
    std::vector<RectLTRB> presented;
    int endFrames = 0;
    bool logging = true;
};

} // namespace testsupport
