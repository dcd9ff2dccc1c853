// The translucent block of one colour.
#include "engine/vss/solid_pattern.h"

#include "engine/vss/blitters.h"
#include "engine/vss/color_tables.h"
#include "support/color_table_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SolidPatternA, BlendsItsColourOverAnyPartAndColourZeroDrawsNothing)
{
    // The tables must be set up before drawing, since the blend reads them.
    InitColorTables();
    SetColorTables(testsupport::BuildColorTableResource(testsupport::GreyColorTables()).data());
    SolidPatternA p;
    p.colour = 0x12345678; // the low byte is drawn
    p.width = 5;
    p.height = 4;
    p.level = 128;
    int32_t w, h;
    p.GetSize(&w, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 4);

    std::vector<uint8_t> a(6, 200), b(6, 200);
    p.Draw({0, 0, 3, 2}, a.data(), 3);
    // Starts at (2, 2) and ends exactly at the 5 x 4 block's corner, so the part is not cut.
    p.Draw({2, 2, 3, 2}, b.data(), 3);
    EXPECT_EQ(a, b) << "every part is the same colour";
    EXPECT_EQ(a[0], Blend(0x78, 200, 128));
    // Without this check, a draw that did nothing could pass the comparison of the two parts.
    EXPECT_NE(a[0], 200);

    // The whole value is not zero, so this shows that only the low byte decides whether anything
    // is drawn.
    p.colour = 0x100; // low byte 0
    std::vector<uint8_t> c(6, 200);
    p.Draw({0, 0, 3, 2}, c.data(), 3);
    EXPECT_EQ(c, std::vector<uint8_t>(6, 200));
    FreeColorTables();
}

} // namespace
