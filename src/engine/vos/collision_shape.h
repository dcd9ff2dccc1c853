// The shapes of bodies and sensors and the overlap test of two shapes.
#pragma once

#include "engine/system/cell_grid.h"
#include "engine/vos/geometry.h"

#include <cstdint>

constexpr int32_t SHAPE_RECT = 1;
constexpr int32_t SHAPE_ROTRECT = 2;

// Data of a SHAPE_RECT: top-left corner and size in world units.
struct ShapeRectData {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Data of a SHAPE_ROTRECT: centre, size and angle (0 to 255 per turn).
using ShapeRotRectData = RotatedRect;

// Owned by the object that owns the body or sensor; the data it points to
// belongs to that object too.
class CollisionShape {
public:
    CollisionShape() = default;
    CollisionShape(int32_t kind, const void* data) : kind(kind), data(data) {}
    virtual ~CollisionShape() = default;

    // The bounding rectangle {x, y, width, height}: the data itself for a
    // rectangle; for a rotated rectangle the square of half-side
    // max(width, height) around its centre, which holds it at every angle.
    virtual void GetBounds(GridRect* out) const;

    int32_t kind = 0;
    const void* data = nullptr;
};

// 1 when the shapes overlap, else 0. A null shape overlaps nothing.
int32_t ShapesOverlap(const CollisionShape* a, const CollisionShape* b);
