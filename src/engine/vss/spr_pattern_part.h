// The part of a pattern a sprite asks to draw, cut to the picture the pattern
// holds: a sprite may be larger than its pattern (a size of its own, or a size
// kept across SetPattern), and nothing outside the picture is read.
#pragma once

#include "engine/vss/rect.h"

#include <cstdint>

// Cuts part (relative to the picture) to width x height. Moves dst by the
// columns and rows cut from the part's left and top. False when nothing is
// left to draw.
inline bool ClipPatternPart(RectXYWH* part, uint8_t** dst, int32_t pitch, int32_t width, int32_t height)
{
    int32_t x0 = part->x < 0 ? 0 : part->x;
    int32_t y0 = part->y < 0 ? 0 : part->y;
    int64_t x1 = static_cast<int64_t>(part->x) + part->w;
    int64_t y1 = static_cast<int64_t>(part->y) + part->h;
    if (x1 > width) x1 = width;
    if (y1 > height) y1 = height;
    if (x1 <= x0 || y1 <= y0) return false;
    *dst += static_cast<intptr_t>(y0 - part->y) * pitch + (x0 - part->x);
    *part = {x0, y0, static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0)};
    return true;
}

// The same cut, leaving part as it is and giving the cut part in inside.
inline bool CutPatternPart(const RectXYWH& part, int32_t width, int32_t height, uint8_t** dst, int32_t pitch,
                           RectXYWH* inside)
{
    *inside = part;
    return ClipPatternPart(inside, dst, pitch, width, height);
}
