/*
 * Gives the bounds of a collision shape and tests two shapes for overlap, choosing the method by
 * the pair of kinds. Two plain rectangles are compared by their edges. As soon as one is rotated,
 * the other is turned into a rotated rectangle if need be and both go to RotRectsOverlap.
 */
#include "engine/vos/collision_shape.h"

#include <algorithm>

namespace {

bool RectsShareAPixel(const ShapeRectData& a, const ShapeRectData& b)
{
    if (a.width == 0 || a.height == 0 || b.width == 0 || b.height == 0) return false;
    // Edges are the last pixel inside, in 64 bits so the sum cannot overflow. With x 0 and width
    // 10 the right edge is 9, so a rectangle starting at 10 only touches and does not overlap.
    const int64_t aRight = static_cast<int64_t>(a.x) + a.width - 1;
    const int64_t aBottom = static_cast<int64_t>(a.y) + a.height - 1;
    const int64_t bRight = static_cast<int64_t>(b.x) + b.width - 1;
    const int64_t bBottom = static_cast<int64_t>(b.y) + b.height - 1;
    return a.x <= bRight && b.x <= aRight && a.y <= bBottom && b.y <= aBottom;
}

// A rectangle as a rotated rectangle of angle 0 with the same centre and size.
RotatedRect AsRotated(const ShapeRectData& r)
{
    // Halves are whole numbers, so width 5 puts the centre 2 to the right of x.
    return RotatedRect{r.x + r.width / 2, r.y + r.height / 2, r.width, r.height, 0};
}

} // namespace

void CollisionShape::GetBounds(GridRect* out) const
{
    *out = GridRect{};
    if (!data) return;
    if (kind == SHAPE_RECT) {
        const auto* r = static_cast<const ShapeRectData*>(data);
        *out = GridRect{r->x, r->y, r->width, r->height};
    } else if (kind == SHAPE_ROTRECT) {
        const auto* r = static_cast<const ShapeRotRectData*>(data);
        const int32_t half = std::max(r->width, r->height);
        *out = GridRect{r->x - half, r->y - half, 2 * half + 1, 2 * half + 1};
    }
}

int32_t ShapesOverlap(const CollisionShape* a, const CollisionShape* b)
{
    if (!a || !b || !a->data || !b->data) return 0;
    // The kind of a goes in the high byte and that of b in the low one: 0x102 is a plain a against
    // a rotated b.
    switch ((a->kind << 8) | b->kind) {
    case 0x101:
        return RectsShareAPixel(*static_cast<const ShapeRectData*>(a->data),
                                *static_cast<const ShapeRectData*>(b->data))
                   ? 1
                   : 0;
    case 0x202:
        return RotRectsOverlap(*static_cast<const RotatedRect*>(a->data), *static_cast<const RotatedRect*>(b->data));
    case 0x102:
        return RotRectsOverlap(*static_cast<const RotatedRect*>(b->data),
                               AsRotated(*static_cast<const ShapeRectData*>(a->data)));
    case 0x201:
        return RotRectsOverlap(*static_cast<const RotatedRect*>(a->data),
                               AsRotated(*static_cast<const ShapeRectData*>(b->data)));
    default:
        return 0;
    }
}
