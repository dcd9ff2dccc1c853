#include "engine/vos/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(TrigTables, ConstantsMatchTheirFormulas)
{
    InitTrigTables();
    for (int i = 0; i < 256; ++i) {
        const double a = i * M_PI / 128;
        EXPECT_EQ(CosineTable()[i], static_cast<int32_t>(std::trunc(65536 * std::cos(a) + 0.5))) << i;
        EXPECT_EQ(SineTable()[i], static_cast<int32_t>(std::trunc(65536 * std::sin(a) + 0.5))) << i;
        EXPECT_EQ(kArctanTable[i], static_cast<int32_t>(std::trunc(std::atan(i / 256.0) * 128 / M_PI + 0.5))) << i;
    }
    EXPECT_EQ(SineTable(), CosineTable() + 256); // one block, sine behind cosine
}

TEST(TrigTables, TellingValues)
{
    struct Entry {
        int i, value;
    };
    for (Entry e : {Entry{0, 65536}, {32, 46341}, {64, 0}, {96, -46340}, {128, -65535}, {192, 0}, {255, 65516}})
        EXPECT_EQ(CosineTable()[e.i], e.value) << "cos " << e.i;
    for (Entry e : {Entry{1, 1608}, {64, 65536}, {192, -65535}, {255, -1607}})
        EXPECT_EQ(SineTable()[e.i], e.value) << "sin " << e.i;
    for (Entry e : {Entry{3, 0}, {4, 1}, {16, 3}, {64, 10}, {128, 19}, {192, 26}, {254, 32}, {255, 32}})
        EXPECT_EQ(kArctanTable[e.i], e.value) << "atan " << e.i;
    EXPECT_EQ(Cosine(-1), 65516);
    EXPECT_EQ(Sine(256 + 64), 65536);
}

TEST(Geometry, DirectionAngle)
{
    struct Case {
        int32_t x1, y1, x2, y2, angle;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0},     {0, 0, 0, -1, 64},   {0, 0, -1, 0, 128},  {0, 0, 0, 1, 192},
        {0, 0, 1, -1, 32},   {0, 0, -1, -1, 96},  {0, 0, -1, 1, 160},  {0, 0, 1, 1, 224},
        {0, 0, 10, 0, 0},    {0, 0, 0, 0, 0},     {0, 0, -3, 3, 160},  {5, 5, 5, 5, 0},
        {0, 0, 2, -1, 19},   {0, 0, 1, -2, 45},   {0, 0, 4, 1, 246},   {10, 10, 6, 9, 118},
        // Long vectors keep their true octant.
        {0, 0, 100000, -50000, 19}, {INT32_MIN, 0, INT32_MAX, 0, 0}, {0, INT32_MAX, 0, INT32_MIN, 64},
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 96},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirectionAngle(c.x1, c.y1, c.x2, c.y2), c.angle)
            << "(" << c.x1 << "," << c.y1 << ") to (" << c.x2 << "," << c.y2 << ")";
    }
}

TEST(Geometry, DirectionOfEveryTableAngleIsWithinOneStep)
{
    for (int i = 0; i < 256; ++i) {
        int32_t got = DirectionAngle(0, 0, CosineTable()[i], -SineTable()[i]);
        int32_t diff = WrapAngle256(got - i);
        EXPECT_TRUE(diff <= 1 || diff == 255) << i << " gave " << got;
    }
}

TEST(Geometry, RotateFixed)
{
    int32_t x, y;
    RotateFixed(kFixedOne, 0, &x, &y, Cosine(64), Sine(64));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, kFixedOne);
    RotateFixed(-3, 5, &x, &y, 0x8000, 0x8000); // each product shifted on its own
    EXPECT_EQ(x, -2 - 2);
    EXPECT_EQ(y, -2 + 2);
    RotateFixed(0x7FFF0000, 0x7FFF0000, &x, &y, kFixedOne, kFixedOne); // the sum wraps
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, static_cast<int32_t>(0xFFFE0000u));
}

TEST(Geometry, RotateByAngle)
{
    int32_t x, y;
    RotateByAngle(0, 12, 40, &x, &y); // a muzzle offset: (offset sin, offset cos)
    EXPECT_EQ(x, 12 * Sine(40));
    EXPECT_EQ(y, 12 * Cosine(40));
    RotateByAngle(-7, 0, 200, &x, &y); // a launcher offset: (-offset cos, offset sin)
    EXPECT_EQ(x, -7 * Cosine(200));
    EXPECT_EQ(y, 7 * Sine(200));
    int32_t x2, y2;
    RotateByAngle(-7, 0, 200 - 256 * 3, &x2, &y2); // any angle is taken modulo 256
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
    RotateByAngle(0x10000, 0x10000, 0, &x, &y); // 32-bit products wrap
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(Geometry, SideOfLine)
{
    // The line through the origin along +x: k = -10 py.
    struct Case {
        int32_t px, py, dx, dy, sq, result;
    };
    const Case cases[] = {
        {5, -1, 10, 0, 9, -1},          // k = 10: within 3 of the line
        {5, -5, 10, 0, 9, 0},           // above it (k > 0)
        {5, 5, 10, 0, 9, 1},            // below it
        {5, 0, 10, 0, 0, 1},            // on it with no reach: k = 0 counts as 1
        {5, -3, 10, 0, 9, 0},           // exactly the reach is not nearer
        {0, -0xB50, 16, 0, INT32_MAX, -1}, // k = 0xB500 is still measured
        {0, -0xB51, 16, 0, INT32_MAX, 0},  // beyond it only the side counts
        {0, -100000, 10, 0, INT32_MAX, 0},
        {0, 100000, 10, 0, INT32_MAX, 1},
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 0}, // huge k keeps its sign
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1},
        {3, 4, 30000, 40000, 1, -1}, // on a long line: the reach grows with the direction
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SideOfLine(c.px, c.py, 0, 0, c.dx, c.dy, c.sq), c.result) << c.px << "," << c.py;
    }
    EXPECT_EQ(SideOfLine(105, 199, 100, 200, 10, 0, 9), -1); // p is taken from the line point
}

TEST(Geometry, RotRectsOverlap)
{
    struct Case {
        RotatedRect a, b;
        int32_t overlap;
    };
    const Case cases[] = {
        {{0, 0, 10, 10, 0}, {0, 0, 10, 10, 64}, 1},  // same square turned a quarter
        {{0, 0, 10, 2, 0}, {0, 0, 10, 2, 64}, 0},    // a cross: no corner inside the other
        {{0, 0, 10, 10, 0}, {100, 0, 10, 10, 0}, 0}, // bounding squares apart
        {{0, 0, 10, 10, 0}, {20, 0, 10, 10, 0}, 0},  // squares touch, rectangles do not
        {{0, 0, 10, 10, 0}, {9, 0, 10, 10, 0}, 1},
        // Side by side: the left and top edges are inside, so the corner of
        // one on the other's top-left corner is found.
        {{0, 0, 10, 10, 0}, {10, 0, 10, 10, 0}, 1},
        {{0, 0, 10, 10, 0}, {-10, 0, 10, 10, 0}, 1},
        {{0, 0, 10, 10, 0}, {10, 11, 10, 10, 0}, 0},
        {{0, 0, 40, 40, 0}, {3, 3, 4, 4, 50}, 1},    // b inside a
        {{3, 3, 4, 4, 50}, {0, 0, 40, 40, 0}, 1},    // found with the roles exchanged
        {{12, 0, 10, 10, 0}, {0, 0, 10, 10, 32}, 1}, // the turned square's tip reaches in
        {{14, 0, 10, 10, 0}, {0, 0, 10, 10, 32}, 0},
        {{0, 0, 0, 10, 0}, {0, 0, 0, 10, 0}, 0},     // empty rectangles hold nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RotRectsOverlap(c.a, c.b), c.overlap)
            << "a (" << c.a.x << "," << c.a.y << " " << c.a.width << "x" << c.a.height << " @" << c.a.angle
            << ") b (" << c.b.x << "," << c.b.y << " " << c.b.width << "x" << c.b.height << " @" << c.b.angle << ")";
    }
}

TEST(Geometry, RotationTablesFollowTheirRunningAngles)
{
    struct Case {
        int32_t base, mirrorX, mirrorY;
        int32_t a1, a2, a3, a4, step1, step2; // start angles and steps
    };
    const Case cases[] = {
        {0, 0, 1, 0, 64, 0, 64, -1, 1}, // what the game passes
        {10, 1, 1, 10, 74, -10, 54, 1, -1},
        {10, 0, 0, 10, -54, -10, -74, 1, 1},
        {10, 1, 0, 10, -54, -10, -74, -1, -1},
    };
    RotationTables t{};
    for (const Case& c : cases) {
        BuildRotationTables(&t, kFixedOne, kFixedOne, c.base, c.mirrorX, c.mirrorY);
        for (int i = 0; i < 256; ++i) {
            int32_t a1 = c.a1 + c.step1 * i, a2 = c.a2 + c.step1 * i;
            int32_t a3 = c.a3 + c.step2 * i, a4 = c.a4 + c.step2 * i;
            SCOPED_TRACE(testing::Message() << "base " << c.base << " mirror " << c.mirrorX << c.mirrorY << " i " << i);
            ASSERT_EQ(t.t[0][i], Cosine(a1));
            ASSERT_EQ(t.t[1][i], Sine(a1));
            ASSERT_EQ(t.t[2][i], Cosine(a2));
            ASSERT_EQ(t.t[3][i], Sine(a2));
            ASSERT_EQ(t.t[4][i], Cosine(a3));
            ASSERT_EQ(t.t[5][i], Sine(a3));
            ASSERT_EQ(t.t[6][i], Cosine(a4));
            ASSERT_EQ(t.t[7][i], Sine(a4));
        }
    }
    // The game's tables use sine[255] where a negated sine[1] would differ.
    BuildRotationTables(&t, kFixedOne, kFixedOne, 0, 0, 1);
    EXPECT_EQ(t.t[1][1], -1607);
    EXPECT_EQ(t.t[5][1], 1608);
}

TEST(Geometry, RotationTablesScale)
{
    RotationTables t{};
    BuildRotationTables(&t, 2 * kFixedOne, kFixedHalf, 0, 0, 1);
    EXPECT_EQ(t.t[0][1], 2 * 65516);   // cosine[255] x 2
    EXPECT_EQ(t.t[3][63], 804);         // sine[1] x 0.5
    EXPECT_EQ(t.t[2][65], 32758);       // cosine[255] x 0.5
    EXPECT_EQ(t.t[3][65], -804);        // sine[255] x 0.5, shifted toward minus infinity
    EXPECT_EQ(t.t[4][1], 32758);        // cosine[1] / 2
    EXPECT_EQ(t.t[5][255], -803);       // sine[255] / 2, truncated toward zero
    EXPECT_EQ(t.t[7][0], 2 * 65536);    // sine[64] / 0.5
    BuildRotationTables(&t, 0, 0, 0, 0, 1); // a zero scale does not fault
    EXPECT_EQ(t.t[4][5], 0);
    EXPECT_EQ(t.t[7][5], 0);
}

TEST(Geometry, UncalledLibraryFunctions)
{
    EXPECT_EQ(AtanRatio(0, 5), 0);
    EXPECT_EQ(AtanRatio(256, 64), 10);
    EXPECT_EQ(AtanRatio(1, 2), 32);
    EXPECT_EQ(AtanRatio(-256, 64), 10); // signs do not reach outside the table
    EXPECT_EQ(AtanRatio(1, 100000), 32);

    struct Half {
        int32_t a, b, below;
    };
    for (Half h : {Half{10, 10, 1}, {10, 138, 1}, {10, 139, 1}, {10, 137, 0}, {10, 11, 0}, {200, 72, 1}, {200, 71, 0}})
        EXPECT_EQ(AngleInHalfTurnBelow(h.a, h.b), h.below) << h.a << " " << h.b;
    EXPECT_EQ(AngleDistance(10, 250), 16);
    EXPECT_EQ(AngleDistance(0, 128), 128);
    EXPECT_EQ(AngleDistance(0, 129), 127);
    EXPECT_EQ(AngleInHalfTurnBelow24(0x10, 0x800010), 1);
    EXPECT_EQ(AngleInHalfTurnBelow24(0, 1), 0);
    EXPECT_EQ(AngleInHalfTurnBelow24(0, 0xFFFFFF), 1);
    EXPECT_EQ(AngleDistance24(0, 0x800001), 0x7FFFFF);
    EXPECT_EQ(AngleDistance24(0x100, 0x80), 0x80);
}

} // namespace
