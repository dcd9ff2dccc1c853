/*
 * Checks the byte order and field widths of ByteWriter and ByteReader, and how a reader behaves
 * once its data runs out.
 */
#include "common/byte_io.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteIo, RoundTripsLittleEndianFields)
{
    vorn::ByteWriter w;
    w.u8(0x12);
    w.u16(0x3456);
    w.i32(-2);
    w.fixedString("abc", 8);
    auto bytes = w.take();
    // 1 + 2 + 4 + 8: the string takes its whole field.
    ASSERT_EQ(bytes.size(), 15u);
    EXPECT_EQ(bytes[1], 0x56);
    EXPECT_EQ(bytes[2], 0x34);

    vorn::ByteReader r(bytes);
    EXPECT_EQ(r.u8(), 0x12);
    EXPECT_EQ(r.u16(), 0x3456);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.fixedString(8), "abc");
    EXPECT_TRUE(r.ok());
}

TEST(ByteIo, ReadPastEndFailsAndYieldsZero)
{
    const uint8_t data[3] = {1, 2, 3};
    vorn::ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u16(), 0x0201);
    // Only one byte is left where four are needed.
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0u); // stays failed
}

TEST(ByteIo, FixedStringStopsAtFieldEnd)
{
    // No terminating zero: the field width alone ends the string.
    const char data[4] = {'a', 'b', 'c', 'd'};
    vorn::ByteReader r(data, sizeof data);
    EXPECT_EQ(r.fixedString(4), "abcd");
    EXPECT_TRUE(r.ok());
}

} // namespace
