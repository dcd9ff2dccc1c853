// Rectangles shared by the sprite system and the screens.
#pragma once

#include <cstdint>

// x, y, width, height; empty when the width or the height is 0 (or below).
struct RectXYWH {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    friend bool operator==(const RectXYWH&, const RectXYWH&) = default;
};

// left, top, right, bottom, all inclusive.
struct RectLTRB {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const RectLTRB&, const RectLTRB&) = default;
};

inline bool RectIsEmpty(const RectXYWH& r) { return r.w <= 0 || r.h <= 0; }

// Each returns 1 for yes (or a non-empty result) and 0 otherwise. The result
// is written only when it is 1; it may be one of the inputs.
int IntersectRects(const RectXYWH& a, const RectXYWH& b, RectXYWH* out);
int IntersectRectClip(const RectXYWH& a, const RectLTRB& clip, RectXYWH* out);
int IntersectRectsLTRB(const RectXYWH& a, const RectXYWH& b, RectLTRB* out);
int PointInRect(const RectXYWH& a, int32_t x, int32_t y);
// a lies inside b without touching any of its edges.
int RectInsideStrict(const RectXYWH& a, const RectXYWH& b);
// a lies inside b, edges may touch.
int RectInside(const RectXYWH& a, const RectXYWH& b);
