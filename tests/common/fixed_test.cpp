/*
 * Pins down the results of the fixed-point helpers where rounding direction, overflow or a zero
 * divisor matters. Products and rounding go toward minus infinity after the shift, quotients
 * toward zero, and overflow wraps to 32 bits.
 */
#include "common/fixed.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Fixed, ProductsGoThroughSixtyFourBitsAndShiftArithmetically)
{
    EXPECT_EQ(FixedMul(3 << 16, 5 << 16), 15 << 16);
    EXPECT_EQ(FixedMul(0x7FFF0000, kFixedOne), 0x7FFF0000); // no overflow on the way
    EXPECT_EQ(FixedMul(-1, 1), -1);                         // toward minus infinity
    // -3 * 0x8000 is -98304, or -1.5 units of 65536, which the shift takes down to -2.
    EXPECT_EQ(FixedMul(-3, 0x8000), -2);
    EXPECT_EQ(FixedMul(-kFixedOne, kFixedHalf), -kFixedHalf);
    EXPECT_EQ(FixedMul(0x40000000, 0x40000), 0); // 2^32: only the low 32 bits stay
    EXPECT_EQ(MulShift(INT32_MIN, INT32_MIN, 32), 0x40000000);
}

TEST(Fixed, DivisionTruncatesTowardZero)
{
    // 65536 / 3 is 21845.33.
    EXPECT_EQ(FixedDiv(kFixedOne, 3 << 16), 21845);
    EXPECT_EQ(FixedDiv(-kFixedOne, 3 << 16), -21845);                        // floor would be -21846
    EXPECT_EQ(FixedDiv(7 << 16, -2 << 16), -(7 << 15));
    EXPECT_EQ(FixedDiv(INT32_MAX, kFixedOne), INT32_MAX);
    EXPECT_EQ(FixedDiv(5, 0), 0);
    EXPECT_EQ(DivTrunc(-7, 2), -3);
    EXPECT_EQ(DivTrunc(7, -2), -3);
    // The true quotient, 2^31, does not fit; a plain C++ division would be undefined here, as it
    // would be by zero.
    EXPECT_EQ(DivTrunc(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(DivTrunc(3, 0), 0);
}

TEST(Fixed, RoundingAndConversions)
{
    struct Case {
        int32_t v, rounded;
    };
    // Half is added before the shift, so halves go up: 0x8000 gives 1, but -0x8000 gives 0.
    const Case cases[] = {{0, 0},        {0x7FFF, 0},  {0x8000, 1},       {-0x8000, 0},
                          {-0x8001, -1}, {0x18000, 2}, {INT32_MAX, -32768}}; // the sum wraps
    for (const Case& c : cases) EXPECT_EQ(FixedRound(c.v), c.rounded) << c.v;
    EXPECT_EQ(FixedToInt(-1), -1);
    EXPECT_EQ(FixedToInt(0x2FFFF), 2);
    EXPECT_EQ(IntToFixed(-3), -3 * 65536);
    EXPECT_EQ(IntToFixed(0x8000), INT32_MIN); // wraps
}

TEST(Fixed, WrappingArithmeticIsDefined)
{
    EXPECT_EQ(WrapAdd(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(WrapSub(INT32_MIN, 1), INT32_MAX);
    EXPECT_EQ(WrapMul(0x10000, 0x10000), 0);
    // The product is 2^32 - 2, whose low 32 bits read as -2.
    EXPECT_EQ(WrapMul(INT32_MAX, 2), -2);
    EXPECT_EQ(WrapNeg(INT32_MIN), INT32_MIN);
    EXPECT_EQ(WrapShl(-1, 31), INT32_MIN);
}

TEST(Fixed, AngleWraps)
{
    struct Case {
        int32_t v, a256, a24;
    };
    // Only the low 8 or 24 bits stay: 300 - 256 = 44, and -1 becomes all ones.
    const Case cases[] = {
        {-1, 255, 0xFFFFFF}, {-256, 0, 0xFFFF00}, {0x7FFFFFFF, 255, 0xFFFFFF}, {INT32_MIN, 0, 0},
        {256, 0, 256},       {0x1000000, 0, 0},   {300, 44, 300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrapAngle256(c.v), c.a256) << c.v;
        EXPECT_EQ(WrapAngle24(c.v), c.a24) << c.v;
    }
}

} // namespace
