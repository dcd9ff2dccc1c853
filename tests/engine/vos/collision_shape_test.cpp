/*
 * Runs pairs of shapes, each a kind number with a pointer to its data, through the overlap test
 * and the bounds query, and compares the results with fixed values. Plain rectangles are placed by
 * their top-left corner, rotated ones by their centre, with 64 angle steps to a quarter turn. An
 * unknown kind or null data must count as no overlap.
 */
#include "engine/vos/collision_shape.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>

namespace {

TEST(CollisionShapeTest, OverlapByPairOfKinds)
{
    const ShapeRectData box{0, 0, 10, 10};
    const ShapeRectData touching{9, 9, 5, 5};
    // box covers x 0 to 9, so a neighbour starting at 10 shares nothing with it.
    const ShapeRectData adjacent{10, 0, 5, 10};
    const ShapeRectData flat{2, 2, 5, 0};
    const RotatedRect square{5, 5, 10, 10, 0};
    const RotatedRect turnedSquare{5, 5, 10, 10, 64};
    const RotatedRect bar{5, 5, 10, 2, 0};
    const RotatedRect turnedBar{5, 5, 10, 2, 64}; // a cross with bar: no corner inside
    const RotatedRect smallTurned{5, 5, 4, 4, 32};
    const RotatedRect farAway{500, 500, 4, 4, 32};
    struct Case {
        CollisionShape a, b;
        int32_t expected;
    };
    const Case cases[] = {
        {{SHAPE_RECT, &box}, {SHAPE_RECT, &touching}, 1},
        {{SHAPE_RECT, &box}, {SHAPE_RECT, &adjacent}, 0},
        {{SHAPE_RECT, &box}, {SHAPE_RECT, &flat}, 0},
        {{SHAPE_ROTRECT, &square}, {SHAPE_ROTRECT, &turnedSquare}, 1},
        {{SHAPE_ROTRECT, &bar}, {SHAPE_ROTRECT, &turnedBar}, 0},
        {{SHAPE_RECT, &box}, {SHAPE_ROTRECT, &smallTurned}, 1},
        {{SHAPE_ROTRECT, &smallTurned}, {SHAPE_RECT, &box}, 1},
        {{SHAPE_RECT, &box}, {SHAPE_ROTRECT, &farAway}, 0},
        {{SHAPE_ROTRECT, &farAway}, {SHAPE_RECT, &box}, 0},
        {{3, &box}, {SHAPE_RECT, &box}, 0},
        {{SHAPE_RECT, nullptr}, {SHAPE_RECT, &box}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ShapesOverlap(&cases[i].a, &cases[i].b), cases[i].expected) << "case " << i;
    }
    EXPECT_EQ(ShapesOverlap(nullptr, &cases[0].b), 0);
}

TEST(CollisionShapeTest, BoundsOfEachKind)
{
    const ShapeRectData box{-3, 4, 10, 20};
    const RotatedRect turned{100, 50, 8, 30, 40};
    GridRect r;
    CollisionShape(SHAPE_RECT, &box).GetBounds(&r);
    EXPECT_EQ((std::array<int32_t, 4>{r.x, r.y, r.w, r.h}), (std::array<int32_t, 4>{-3, 4, 10, 20}));
    // The square in which the overlap test looks for the rectangle.
    CollisionShape(SHAPE_ROTRECT, &turned).GetBounds(&r);
    // The longer side, 30, reaches out both ways from the centre: 100 - 30 = 70, 50 - 30 = 20 and
    // 2 * 30 + 1 = 61.
    EXPECT_EQ((std::array<int32_t, 4>{r.x, r.y, r.w, r.h}), (std::array<int32_t, 4>{70, 20, 61, 61}));
    // r still holds a width of 61, so 0 shows that an unknown kind writes the result.
    CollisionShape(7, &box).GetBounds(&r);
    EXPECT_EQ(r.w, 0);
}

} // namespace
