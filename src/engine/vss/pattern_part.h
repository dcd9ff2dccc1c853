// The part of a game pattern that a sprite asks to draw, cut to the pattern's
// picture, so that a sprite larger than its pattern (a size kept across a
// change of pattern) never reads or writes outside it.
#pragma once

#include "engine/vss/rect.h"

#include <cstddef>
#include <cstdint>

// Cuts part to (0, 0, width, height) into inside and moves dst by the rows
// and columns cut from the part's top and left. False when nothing is left.
inline bool CutPatternPart(const RectXYWH& part, int32_t width, int32_t height, uint8_t** dst, int32_t pitch,
                           RectXYWH* inside)
{
    if (!IntersectRects(part, RectXYWH{0, 0, width, height}, inside)) return false;
    *dst += static_cast<ptrdiff_t>(inside->y - part.y) * pitch + (inside->x - part.x);
    return true;
}
