/*
 * Checks the integer rectangle helpers against hand-worked cases: intersection in three forms,
 * point containment, and containment with and without a margin. Rectangles given as position and
 * size stop one short of x + w, while the edge forms name the last pixel itself, so many expected
 * values turn on that difference of one. The tests share no state and can run in any order.
 */
#include "engine/vss/rect.h"

#include <gtest/gtest.h>

namespace {

struct IntersectCase {
    RectXYWH a, b;
    int result;
    // Compared only when result is 1; the cases that miss leave it empty.
    RectXYWH out;
};

TEST(RectTest, IntersectRectsAndTheirLtrbForm)
{
    const IntersectCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, 1, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, 1, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {9, 9, 1, 1}, 1, {9, 9, 1, 1}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, 0, {}},   // touching edges do not meet
        {{0, 0, 10, 10}, {0, 10, 5, 5}, 0, {}},
        {{-5, -5, 10, 10}, {0, 0, 640, 480}, 1, {0, 0, 5, 5}},
        {{3, 3, 0, 4}, {0, 0, 10, 10}, 0, {}},    // empty, though inside
        {{0, 0, 10, 10}, {3, 3, 4, 0}, 0, {}},
        {{0, 0, 10, 10}, {3, 3, -4, 2}, 0, {}},
    };
    for (const IntersectCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.b.x << "," << c.b.y << "," << c.b.w << "," << c.b.h);
        // The -1 fill lets the miss branch prove that neither argument order writes to the output.
        RectXYWH out{-1, -1, -1, -1};
        EXPECT_EQ(IntersectRects(c.a, c.b, &out), c.result);
        EXPECT_EQ(IntersectRects(c.b, c.a, &out), c.result);
        RectLTRB ltrb{-1, -1, -1, -1};
        EXPECT_EQ(IntersectRectsLTRB(c.a, c.b, &ltrb), c.result);
        if (c.result) {
            EXPECT_EQ(out, c.out);
            // The right and bottom edges are inclusive, hence the - 1: {5, 5, 5, 5} becomes left
            // 5, top 5, right 9, bottom 9.
            EXPECT_EQ(ltrb, (RectLTRB{c.out.x, c.out.y, c.out.x + c.out.w - 1, c.out.y + c.out.h - 1}));
        } else {
            EXPECT_EQ(out, (RectXYWH{-1, -1, -1, -1}));
        }
    }
    RectXYWH a{0, 0, 10, 10};
    ASSERT_EQ(IntersectRects(a, RectXYWH{4, 4, 10, 10}, &a), 1); // the result may replace an input
    EXPECT_EQ(a, (RectXYWH{4, 4, 6, 6}));
}

TEST(RectTest, IntersectRectClipUsesInclusiveEdges)
{
    RectXYWH out;
    // The clip is left, top, right, bottom, so equal edges still hold one pixel.
    ASSERT_EQ(IntersectRectClip({0, 0, 100, 100}, {10, 20, 10, 20}, &out), 1);
    EXPECT_EQ(out, (RectXYWH{10, 20, 1, 1}));
    ASSERT_EQ(IntersectRectClip({5, 5, 10, 10}, {0, 0, 639, 479}, &out), 1);
    EXPECT_EQ(out, (RectXYWH{5, 5, 10, 10}));
    EXPECT_EQ(IntersectRectClip({0, 0, 10, 10}, {10, 0, 20, 20}, &out), 0);
    EXPECT_EQ(IntersectRectClip({0, 0, 0, 10}, {0, 0, 20, 20}, &out), 0);
    // Right 4 lies before left 5, so the clip holds no pixel.
    EXPECT_EQ(IntersectRectClip({0, 0, 10, 10}, {5, 5, 4, 4}, &out), 0); // clip inside out
}

TEST(RectTest, PointInRectExcludesRightAndBottom)
{
    const RectXYWH r{10, 20, 5, 6};
    EXPECT_EQ(PointInRect(r, 10, 20), 1);
    // The last pixel inside: columns run 10 to 14 and rows 20 to 25.
    EXPECT_EQ(PointInRect(r, 14, 25), 1);
    EXPECT_EQ(PointInRect(r, 15, 20), 0);
    EXPECT_EQ(PointInRect(r, 10, 26), 0);
    EXPECT_EQ(PointInRect(r, 9, 20), 0);
    EXPECT_EQ(PointInRect({10, 20, 0, 6}, 10, 20), 0);
}

TEST(RectTest, InsideStrictAndInside)
{
    const RectXYWH outer{0, 0, 100, 100};
    EXPECT_EQ(RectInsideStrict(outer, outer), 0);
    EXPECT_EQ(RectInside(outer, outer), 1);
    // The strict form wants a gap on all four sides: 1 + 98 = 99 stays below 100, while a width of
    // 99 reaches it.
    EXPECT_EQ(RectInsideStrict({1, 1, 98, 98}, outer), 1);
    EXPECT_EQ(RectInsideStrict({1, 1, 99, 98}, outer), 0);
    EXPECT_EQ(RectInside({0, 0, 100, 99}, outer), 1);
    EXPECT_EQ(RectInside({-1, 0, 10, 10}, outer), 0);
    EXPECT_EQ(RectInside({90, 90, 11, 5}, outer), 0);
}

} // namespace
