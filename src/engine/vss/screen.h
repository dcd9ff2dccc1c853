// The target a sprite system draws into: it hands out one area per dirty span,
// presents each area once it is drawn, and ends the frame.
#pragma once

#include "engine/vss/rect.h"

#include <cstdint>

// One dirty span handed out by a screen, in the sprite system's coordinates.
// An area whose pixel pointer is null ends a list of areas.
struct ScreenArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;  // inclusive
    int32_t bottom = 0; // inclusive
    uint8_t* pixels = nullptr;
    uint32_t size = 0;  // bytes of the area
    int32_t pitch = 0;  // bytes from one row of the area to the next
    int32_t spare = 0;
};

class VSS_Screen {
public:
    virtual ~VSS_Screen() = default;

    // Writes the areas that cover rect into out (room for several) and returns
    // how many it wrote.
    virtual int AllocArea(const RectLTRB& rect, ScreenArea* out) = 0;
    virtual void EndFrame() = 0;
    virtual void PresentArea(const ScreenArea& area) = 0;
    virtual int32_t GetWidth() { return width; }
    virtual int32_t GetHeight() { return height; }

    // The screen's clip rectangle in sprite-system coordinates.
    RectXYWH ClipRect() const { return {originX, originY, width, height}; }

    // Counts the frames in which the screen could not show everything it was
    // given (no room for an area, a display that would not lock). A sprite
    // system that sees the count change since its last update redraws its
    // whole screen, so nothing stale stays on the display.
    uint32_t RedrawRequests() const { return redrawRequests_; }
    void RequestFullRedraw() { ++redrawRequests_; }

    int32_t originX = 0;
    int32_t originY = 0;
    int32_t width = 0;
    int32_t height = 0;

private:
    uint32_t redrawRequests_ = 0;
};
