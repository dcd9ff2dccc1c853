/*
 * Intersects and tests rectangles. The intersections turn each input into inclusive 64-bit edges,
 * let Meet find the shared part and write the result last, which is why the output may be one of
 * the inputs. The point and inside tests compare directly, with the far ends summed in 64 bits.
 */
#include "engine/vss/rect.h"

#include <algorithm>

namespace {

// Inclusive edges of a non-empty XYWH rectangle, computed in 64 bits so that
// rectangles near the limits of the 32-bit range never wrap.
struct Edges {
    int64_t left, top, right, bottom;
};

Edges EdgesOf(const RectXYWH& r)
{
    return {r.x, r.y, int64_t{r.x} + r.w - 1, int64_t{r.y} + r.h - 1};
}

// Inclusive edges share a line when they touch it: 0..9 and 9..13 meet in 9..9, one wide, while
// 0..9 and 10..13 give right 9 < left 10 and fail.
bool Meet(const Edges& a, const Edges& b, Edges* out)
{
    Edges e{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (e.right < e.left || e.bottom < e.top) return false;
    *out = e;
    return true;
}

} // namespace

int IntersectRects(const RectXYWH& a, const RectXYWH& b, RectXYWH* out)
{
    if (RectIsEmpty(a) || RectIsEmpty(b)) return 0;
    Edges e;
    if (!Meet(EdgesOf(a), EdgesOf(b), &e)) return 0;
    *out = {static_cast<int32_t>(e.left), static_cast<int32_t>(e.top), static_cast<int32_t>(e.right - e.left + 1),
            static_cast<int32_t>(e.bottom - e.top + 1)};
    return 1;
}

int IntersectRectClip(const RectXYWH& a, const RectLTRB& clip, RectXYWH* out)
{
    if (RectIsEmpty(a)) return 0;
    Edges e;
    // The clip is inclusive already. One whose right is below its left meets nothing, so it needs
    // no test of its own.
    if (!Meet(EdgesOf(a), Edges{clip.left, clip.top, clip.right, clip.bottom}, &e)) return 0;
    *out = {static_cast<int32_t>(e.left), static_cast<int32_t>(e.top), static_cast<int32_t>(e.right - e.left + 1),
            static_cast<int32_t>(e.bottom - e.top + 1)};
    return 1;
}

int IntersectRectsLTRB(const RectXYWH& a, const RectXYWH& b, RectLTRB* out)
{
    if (RectIsEmpty(a) || RectIsEmpty(b)) return 0;
    Edges e;
    if (!Meet(EdgesOf(a), EdgesOf(b), &e)) return 0;
    *out = {static_cast<int32_t>(e.left), static_cast<int32_t>(e.top), static_cast<int32_t>(e.right),
            static_cast<int32_t>(e.bottom)};
    return 1;
}

int PointInRect(const RectXYWH& a, int32_t x, int32_t y)
{
    if (RectIsEmpty(a)) return 0;
    return x >= a.x && x < int64_t{a.x} + a.w && y >= a.y && y < int64_t{a.y} + a.h;
}

int RectInsideStrict(const RectXYWH& a, const RectXYWH& b)
{
    // With b at x 0 and w 10, a at x 1 passes with w 8 (9 < 10) and fails with w 9.
    return a.x > b.x && a.y > b.y && int64_t{a.x} + a.w < int64_t{b.x} + b.w &&
           int64_t{a.y} + a.h < int64_t{b.y} + b.h;
}

int RectInside(const RectXYWH& a, const RectXYWH& b)
{
    return a.x >= b.x && a.y >= b.y && int64_t{a.x} + a.w <= int64_t{b.x} + b.w &&
           int64_t{a.y} + a.h <= int64_t{b.y} + b.h;
}
