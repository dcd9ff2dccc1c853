// The cockpit patterns rendering from their values: bar lengths and colours,
// the small-map window, the dial's pointer and its fatal text, brackets, the
// gun line and the two drawing routines.
#include "engine/vss/cockpit_patterns.h"

#include "engine/vss/font.h"
#include "support/archive_writer.h"
#include "support/fatal_expect.h"
#include "support/resource_fixture.h"
#include "support/runtime_picture_writer.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using namespace vorn::test;

// The whole pattern drawn into a buffer of its size filled with fill.
template <class P>
std::vector<uint8_t> Whole(P& pattern, uint8_t fill = 0)
{
    // The size comes from the pattern itself and the pitch equals its width, so pixel (x, y) is at
    // y * w + x in the result.
    int32_t w = 0, h = 0;
    pattern.GetSize(&w, &h);
    std::vector<uint8_t> out(size_t(w) * h, fill);
    pattern.Draw({0, 0, w, h}, out.data(), w);
    return out;
}

// The caller keeps from + n within the vector; there is no bounds check.
int CountIn(const std::vector<uint8_t>& v, size_t from, size_t n, uint8_t c)
{
    int k = 0;
    for (size_t i = from; i < from + n; ++i) k += v[i] == c;
    return k;
}

TEST(LifeBarPattern, BarLengthAndColourFollowTheValue)
{
    // The bar is value percent of the 50 inner pixels, with halves going up: 33 gives 16.5 and
    // draws 17. The values sit on both sides of the colour limits: 0xEB up to 19, 0xE5 from 20 to
    // 49, 0xE3 from 50.
    struct Case {
        int32_t value;
        int bar;
        uint8_t colour;
    } cases[] = {{33, 17, 0xE5}, {1, 1, 0xEB}, {100, 50, 0xE3}, {19, 10, 0xEB}, {20, 10, 0xE5}, {49, 25, 0xE5},
                 {50, 25, 0xE3}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        LifeBarPattern bar;
        bar.SetSize(50, 3);
        bar.SetValue(c.value);
        int32_t w = 0, h = 0;
        bar.GetSize(&w, &h);
        // The pattern is one pixel larger than the set size on each side, so 50 x 3 becomes 52 x
        // 5.
        ASSERT_EQ(w, 52);
        ASSERT_EQ(h, 5);
        std::vector<uint8_t> px = Whole(bar, 0x55);
        for (int32_t y = 0; y < h; ++y) {
            // Rows 0 and 4 are the border and hold no bar pixels.
            const bool inner = y >= 1 && y <= 3;
            EXPECT_EQ(CountIn(px, size_t(y) * w + 1, size_t(c.bar), c.colour), inner ? c.bar : (c.colour ? 0 : c.bar));
            // The buffer was filled with 0x55, so counting zeros also proves that the pixels
            // around the bar were written and not skipped.
            EXPECT_EQ(CountIn(px, size_t(y) * w, size_t(w), 0), inner ? w - c.bar : w); // the opaque copy shows 0
        }
    }
}

TEST(LifeBarPattern, RendersOnlyAfterAChange)
{
    LifeBarPattern bar;
    // A new pattern starts out dirty, so its first draw renders even if no setter changed
    // anything.
    EXPECT_EQ(bar.dirty, 1);
    bar.SetSize(10, 2);
    bar.SetValue(100);
    Whole(bar);
    EXPECT_EQ(bar.dirty, 0);
    bar.SetValue(150); // clamped to 100: no change
    bar.SetSize(10, 2);
    EXPECT_EQ(bar.dirty, 0);
    // Clamped to 0, which differs from the stored 100 and so asks for a new render.
    bar.SetValue(-7);
    EXPECT_EQ(bar.value, 0);
    EXPECT_EQ(bar.dirty, 1);
    // A larger size takes a larger buffer; a smaller one keeps it.
    bar.SetSize(30, 4);
    Whole(bar);
    // The buffer includes the border: 30 + 2 by 4 + 2.
    EXPECT_EQ(bar.bufferWidth * bar.bufferHeight, 32 * 6);
    bar.SetSize(5, 2);
    Whole(bar);
    // The 7 x 4 picture fits into the old buffer, whose recorded size therefore stays 32 x 6.
    EXPECT_EQ(bar.bufferWidth * bar.bufferHeight, 32 * 6);
}

TEST(VLifeBarPattern, SegmentsUpFromAGapRow)
{
    // Style 0 has one bar row per segment and style 1 has two, each followed by a gap row.
    for (int32_t style : {0, 1}) {
        SCOPED_TRACE(style);
        VLifeBarPattern bar;
        bar.style = style;
        bar.SetSize(4, 40);
        bar.SetValue(50); // L = 19: yellow, 9 or 5 segments
        std::vector<uint8_t> px = Whole(bar, 0x55);
        auto rowIs = [&](int32_t y, std::vector<uint8_t> want) {
            // The pattern is 4 wide, so row y starts at y * 4.
            return std::vector<uint8_t>(px.begin() + y * 4, px.begin() + y * 4 + 4) == want;
        };
        // Colour 1 frames the bar on both sides, while a gap row is 0xEF across the full width.
        const std::vector<uint8_t> barRow{1, 0xE5, 0xE5, 1}, gap(4, 0xEF);
        // The bottom row is a gap; the segments are stacked upwards from row 38.
        EXPECT_TRUE(rowIs(39, gap));
        int32_t y = 38;
        const int segments = style ? 5 : 9;
        // y moves up as rows are checked: nine segments of two rows end with y at 20, five of
        // three rows with y at 23.
        for (int s = 0; s < segments; ++s) {
            for (int i = 0; i < (style ? 2 : 1); ++i) EXPECT_TRUE(rowIs(y--, barRow)) << "row " << y + 1;
            EXPECT_TRUE(rowIs(y--, gap)) << "row " << y + 1;
        }
        // Above the last segment the bar is transparent.
        for (; y >= 0; --y) EXPECT_TRUE(rowIs(y, std::vector<uint8_t>(4, 0x55))) << "row " << y;
    }
}

TEST(VLifeBarPattern, AValueOutOfRangeIsDrawnAsItsBound)
{
    VLifeBarPattern bar;
    bar.SetSize(3, 21);
    bar.SetValue(150); // drawn as 100: L = 20, green, 10 segments of style 0
    std::vector<uint8_t> px = Whole(bar);
    // Unlike LifeBarPattern, the stored value is not clamped; the bound is applied when drawing.
    EXPECT_EQ(bar.value, 150);
    // Column 1 is the only one inside the frame of a bar 3 wide. The first segment is in row 19,
    // just above the gap row, and the tenth in row 19 - 9 * 2 = 1.
    EXPECT_EQ(px[size_t(19) * 3 + 1], 0xE3);
    EXPECT_EQ(px[size_t(1) * 3 + 1], 0xE3);
    // The stored 150 counts as 100 against the next value.
    bar.SetValue(100);
    EXPECT_EQ(bar.dirty, 0);
    bar.SetValue(3); // L = 1: red, no segment yet
    px = Whole(bar);
    EXPECT_EQ(CountIn(px, 0, px.size(), 0xEB), 0);
    // The bottom gap row is drawn even when the bar has no segment.
    EXPECT_EQ(CountIn(px, size_t(20) * 3, 3, 0xEF), 3);
}

TEST(StaticMapPattern, ShowsTheMapUnderTheWindowAndColourZeroPastItsEdges)
{
    const int32_t mw = 64, mh = 48;
    std::vector<uint8_t> map(size_t(mw) * mh);
    // Map colours run from 1 to 199, so a 0 in the window can come only from beyond the map. As
    // 199 is no multiple of the width 64, neighbouring rows differ and a wrong row is noticed.
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(1 + i % 199);
    StaticMapPattern window(20, 10, mw, mh, map.data(), 1);
    // The expected colour at a map position, with 0 outside the map.
    auto at = [&](int32_t x, int32_t y) -> uint8_t {
        return x >= 0 && y >= 0 && x < mw && y < mh ? map[size_t(y) * mw + x] : 0;
    };
    // The centres put the window inside the map, past its top left corner (origin -5, -2), past
    // its bottom right corner, and flush with the right edge, where 44 + 20 is exactly 64.
    for (auto [cx, cy] : {std::pair{32, 24}, std::pair{5, 3}, std::pair{60, 45}, std::pair{54, 38}}) {
        SCOPED_TRACE(testing::Message() << cx << "," << cy);
        window.CenterOn(cx, cy);
        // The origin is the centre less half the window and may be negative; it is not clamped to
        // the map.
        EXPECT_EQ(window.originX, cx - 10);
        EXPECT_EQ(window.originY, cy - 5);
        std::vector<uint8_t> px = Whole(window, 0x55);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(px[size_t(y) * 20 + x], at(window.originX + x, window.originY + y));
        // A part of the window.
        std::vector<uint8_t> part(6 * 3, 0x55);
        // The rectangle is in window coordinates and the buffer begins at its corner. Index 17 is
        // row 2, column 5 of the part, hence window position (12, 6).
        window.Draw({7, 4, 6, 3}, part.data(), 6);
        EXPECT_EQ(part[0], at(window.originX + 7, window.originY + 4));
        EXPECT_EQ(part[17], at(window.originX + 12, window.originY + 6));
    }
}

class DialTest : public ::testing::Test {
protected:
    // A dial of inner radius 4 and pointer 10 (side 28) with an 8 x 8 face.
    DialTest()
    {
        std::vector<uint8_t> face(64);
        // Every ninth byte of an 8 x 8 face lies on its diagonal, so the diagonal is transparent.
        // The other values run from 41 to 102 and cannot be mistaken for the pointer colour 0xFF.
        for (size_t i = 0; i < face.size(); ++i) face[i] = static_cast<uint8_t>(i % 9 == 0 ? 0 : 40 + i);
        face_ = face;
        // The archive is opened before a test body runs, because the dials find their resources by
        // name when they are constructed.
        engine_.Open(ArchiveWriter()
                         .Add("SMapPointer", BuildDialResource(4, 10, 8, 8, face))
                         .Add("NoRoom", BuildDialResource(5, 0, 4, 4, std::vector<uint8_t>(16, 7)))
                         .Add("Huge", BuildDialResource(0x7FFFFFF0, 10, 4, 4, std::vector<uint8_t>(16, 7))));
    }
    ResourceEngine engine_;
    std::vector<uint8_t> face_;
};

TEST_F(DialTest, CentresTheFaceAndDrawsNothingBeforeItsFirstAngle)
{
    CirclePattern dial("SMapPointer", 0xFF);
    int32_t w = 0, h = 0;
    dial.GetSize(&w, &h);
    // The side is twice the sum of inner radius and pointer length: 2 * (4 + 10).
    EXPECT_EQ(w, 28);
    EXPECT_EQ(h, 28);
    // Until SetAngle is called even the face is left out.
    EXPECT_EQ(Whole(dial, 0x55), std::vector<uint8_t>(28 * 28, 0x55));
    dial.SetAngle(16);
    std::vector<uint8_t> px = Whole(dial, 0x55);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const uint8_t f = face_[size_t(y) * 8 + x];
            // The 8 x 8 face is centred in the 28 x 28 dial, so it starts at (28 - 8) / 2 = 10
            // both ways.
            const uint8_t got = px[size_t(10 + y) * 28 + 10 + x];
            // Pixels under the pointer are passed over, as the line may cross the face.
            if (got != 0xFF) {
                EXPECT_EQ(got, f ? f : 0x55) << x << "," << y; // colour 0 is left out
            }
        }
    }
    EXPECT_EQ(px[0], 0x55);
}

TEST_F(DialTest, PointsTheLineAtTheAngle)
{
    // A full turn has 256 steps, counted anticlockwise from the right: 64 points up and 192 down,
    // with y growing downwards. The lines start near the centre (14, 14) and run outwards.
    struct Case {
        int32_t angle;
        std::pair<int, int> from, to;
    } cases[] = {
        {0, {17, 14}, {26, 14}},  {64, {14, 11}, {14, 1}},  {128, {11, 14}, {1, 14}},
        {192, {14, 17}, {14, 26}}, {32, {17, 11}, {23, 5}}, // diagonal towards the upper right
        {96, {11, 11}, {5, 5}},   {160, {11, 17}, {5, 23}}, {224, {17, 17}, {23, 23}},
    };
    CirclePattern dial("SMapPointer", 0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        dial.SetAngle(c.angle);
        EXPECT_EQ(dial.angle, c.angle);
        std::vector<uint8_t> px = Whole(dial);
        std::set<std::pair<int, int>> line;
        for (int32_t y = 0; y < 28; ++y)
            for (int32_t x = 0; x < 28; ++x)
                if (px[size_t(y) * 28 + x] == 0xFF) line.insert({x, y});
        EXPECT_TRUE(line.count(c.from));
        EXPECT_TRUE(line.count(c.to));
        const int dx = std::abs(c.to.first - c.from.first), dy = std::abs(c.to.second - c.from.second);
        // One pixel per step along the longer axis, both ends included: angle 0 runs from x = 17
        // to 26 and has 10 pixels.
        EXPECT_EQ(line.size(), size_t(std::max(dx, dy) + 1));
        // Together with the ends and the count, this bounding box rules out stray pixels.
        for (auto [x, y] : line) {
            EXPECT_GE(x, std::min(c.from.first, c.to.first));
            EXPECT_LE(x, std::max(c.from.first, c.to.first));
            EXPECT_GE(y, std::min(c.from.second, c.to.second));
            EXPECT_LE(y, std::max(c.from.second, c.to.second));
        }
    }
    // The same angle again draws nothing new; SetAngle wraps.
    dial.SetAngle(224 + 256);
    EXPECT_EQ(dial.angle, 224);
}

TEST_F(DialTest, APointerOutsideItsDialIsFatal)
{
    ScopedFatalThrow fatal;
    CirclePattern dial("NoRoom", 0xFF); // side 10, radius 5: at angle 1 the line starts at x = 10
    dial.SetAngle(1);
    // The constructor and SetAngle accept this dial; the error is raised when the line is drawn.
    // With side 10 the last valid column is 9.
    EXPECT_FATAL(Whole(dial), "Out of borders! A=1,DX=10,DY=10,(10,5)-(9,5)\r\n", ".\\surf_pat");
    // Here the constructor itself fails, since the claimed radius is close to the largest 32-bit
    // signed value.
    EXPECT_FATAL(CirclePattern("Huge", 1), "Broken dial Huge!", ".\\surf_pat");
    // A face claiming more bytes than the largest dial holds (4 GB here).
    std::vector<uint8_t> bytes = BuildDialResource(4, 10, 8, 8, std::vector<uint8_t>(64, 3));
    const size_t unpacked = 8 + 48 + 4 * 2; // frame 0's header in the sprite resource
    // Overwrites the four bytes of the size field with ones, which reads as 4,294,967,295 in
    // either byte order.
    for (size_t i = 0; i < 4; ++i) bytes[unpacked + i] = 0xFF;
    engine_.Open(ArchiveWriter().Add("HugeFace", bytes), "huge-face.rta");
    EXPECT_FATAL(CirclePattern("HugeFace", 1), "Broken dial HugeFace!", ".\\surf_pat");
}

TEST(BkgTextPattern, CentresATextThatFitsOnTheEmptyPlate)
{
    ResourceEngine engine;
    engine.Open(ArchiveWriter()
                    .Add("FONT.Test", BuildFontResource(testsupport::MakeTestFont()))
                    .Add("FONT.Tiny", BuildFontResource(testsupport::MakeTinyFont())));
    Font font, tiny;
    font.Load("FONT.Test");
    tiny.Load("FONT.Tiny");
    BkgTextPattern plate(30, 11, 0xEF, &font);
    // Reads the plate's own pixels, which the setters update at once, so no Draw is needed in
    // between.
    auto at = [&](int32_t x, int32_t y) { return plate.pixels.get()[size_t(y) * 30 + x]; };
    auto empty = [&] {
        for (int32_t y = 0; y < 11; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                // An empty plate is a one-pixel frame of colour 1 around the background colour.
                const bool border = x == 0 || y == 0 || x == 29 || y == 10;
                if (at(x, y) != (border ? 1 : 0xEF)) return false;
            }
        return true;
    };
    EXPECT_TRUE(empty());

    // "AB" is 13 wide and 5 high: from column (30 - 13) / 2 = 8, row 3.
    plate.SetText("AB");
    EXPECT_EQ(at(8, 3), 10);
    EXPECT_EQ(at(9, 4), 0xEF); // A's transparent pixel shows the plate
    EXPECT_EQ(at(11, 7), 10);
    EXPECT_EQ(at(7, 3), 0xEF);
    EXPECT_EQ(at(13, 3), 11);
    EXPECT_EQ(at(18, 7), 11);
    // The text covers rows 3 to 7, so the rows directly above and below it still show the plate.
    EXPECT_EQ(at(8, 2), 0xEF);
    EXPECT_EQ(at(8, 8), 0xEF);

    // Too wide, too high or none: the empty plate.
    plate.SetText("BBBBB");
    EXPECT_TRUE(empty());
    plate.SetText("A\nA");
    EXPECT_TRUE(empty());
    plate.SetText(nullptr);
    EXPECT_TRUE(empty());

    // The same font changes nothing; another lays the text out again.
    plate.SetText("AB");
    // The text passed along is ignored too: "BBBBB" is too wide and would have emptied the plate,
    // yet the A is still there.
    plate.SetFont(&font, "BBBBB");
    EXPECT_EQ(at(8, 3), 10);
    plate.SetFont(&tiny, "\x02\x03");
    // Laying out again starts from the empty plate, so nothing of the old text remains.
    EXPECT_EQ(at(8, 3), 0xEF);
    EXPECT_EQ(at(13, 4), 3); // 4 wide, 3 high: from column 13, row 4
    EXPECT_EQ(at(15, 4), 4);

    std::vector<uint8_t> opaque(30 * 11);
    plate.Draw({0, 0, 30, 11}, opaque.data(), 30);
    EXPECT_EQ(opaque, std::vector<uint8_t>(plate.pixels.get(), plate.pixels.get() + 330));
    BkgTextPatternA blended(30, 11, 0xEF, &tiny);
    blended.SetText("\x02\x03");
    blended.level = 0xFF; // a full level copies as the opaque plate does
    // Filled with 0x55 so that a pixel the blended plate skipped would differ from the opaque
    // copy.
    std::vector<uint8_t> out(30 * 11, 0x55);
    blended.Draw({0, 0, 30, 11}, out.data(), 30);
    EXPECT_EQ(out, opaque);
}

TEST(TargetPattern, CornerBracketsOrAFullOutlineInsideThePart)
{
    TargetPattern target(0xE3);
    int32_t w = 0, h = 0;
    target.GetSize(&w, &h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    // This helper and the next assume a pitch of 10 and serve only the 10 x 10 drawing.
    auto edgeRow = [](const std::vector<uint8_t>& px, int32_t y) {
        std::vector<uint8_t> r(px.begin() + y * 10, px.begin() + y * 10 + 10);
        return r;
    };
    auto edgeColumn = [](const std::vector<uint8_t>& px, int32_t x) {
        std::vector<uint8_t> c;
        for (int32_t y = 0; y < 10; ++y) c.push_back(px[size_t(y) * 10 + x]);
        return c;
    };
    const uint8_t T = 0xE3, o = 0x55;
    // Mode 0: pieces of 10 / 4 = 2 pixels at both ends of every edge.
    const std::vector<uint8_t> bracket{T, T, o, o, o, o, o, o, T, T};
    // The fill marks untouched pixels, as the pattern draws its edges and leaves the inside alone.
    std::vector<uint8_t> px = Whole(target, o);
    EXPECT_EQ(edgeRow(px, 0), bracket);
    EXPECT_EQ(edgeRow(px, 9), bracket);
    EXPECT_EQ(edgeColumn(px, 0), bracket);
    EXPECT_EQ(edgeColumn(px, 9), bracket);
    EXPECT_EQ(px[size_t(5) * 10 + 5], o);

    // Mode 1 draws the four edges in full; the odd, unequal size would reveal a mix-up of width
    // and height.
    target.mode = 1;
    target.SetSize(11, 7);
    std::vector<uint8_t> full(11 * 7, o);
    target.Draw({0, 0, 11, 7}, full.data(), 11);
    for (int32_t x = 0; x < 11; ++x) {
        EXPECT_EQ(full[x], T);
        EXPECT_EQ(full[size_t(6) * 11 + x], T);
    }
    for (int32_t y = 0; y < 7; ++y) {
        EXPECT_EQ(full[size_t(y) * 11], T);
        EXPECT_EQ(full[size_t(y) * 11 + 10], T);
    }

    // A part draws only the edges it touches, clipped to it.
    target.mode = 0;
    target.SetSize(10, 10);
    std::vector<uint8_t> inner(6 * 6, o);
    // Covers columns and rows 2 to 7, which meet neither an edge nor a bracket, so nothing is
    // drawn.
    target.Draw({2, 2, 6, 6}, inner.data(), 6);
    EXPECT_EQ(inner, std::vector<uint8_t>(36, o));
    std::vector<uint8_t> corner(5 * 5, o);
    // Only the top left bracket falls into this part: two pixels along row 0 and two down column
    // 0, sharing the corner.
    target.Draw({0, 0, 5, 5}, corner.data(), 5);
    EXPECT_EQ(corner, (std::vector<uint8_t>{T, T, o, o, o, T, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o}));
}

TEST(GunLinePattern, DashesTwoRowsOnFourOffInItsOuterColumns)
{
    GunLinePattern gun;
    gun.width = 8;
    gun.height = 120;
    gun.colour = 0xFA;
    // The fields are set directly here, so the render has to be requested by hand; drawing clears
    // the flag.
    gun.renderFlag = 1;
    std::vector<uint8_t> px = Whole(gun, 0x55);
    EXPECT_EQ(gun.renderFlag, 0);
    for (int32_t y = 0; y < 120; ++y) {
        // The dashes repeat every six rows: rows 0 and 1 are on, 2 to 5 off, 6 and 7 on again.
        const uint8_t edge = y % 6 < 2 ? 0xFA : 0x55; // colour 0 is left out
        EXPECT_EQ(px[size_t(y) * 8], edge) << y;
        EXPECT_EQ(px[size_t(y) * 8 + 7], edge) << y;
        EXPECT_EQ(CountIn(px, size_t(y) * 8 + 1, 6, 0x55), 6);
    }
    gun.colour = 0x10; // no render without the flag
    // Draws the picture rendered earlier, so the old colour 0xFA still shows.
    px = Whole(gun);
    EXPECT_EQ(px[0], 0xFA);
}

TEST(DrawLine, StepsAlongTheLongerAxisInEitherOrder)
{
    using Points = std::set<std::pair<int, int>>;
    // The first two cases are one line with its ends swapped and must give the same pixels. The
    // shorter axis is rounded to the nearest pixel: from (0, 0) to (5, 2), x = 2 gives y = 0.8,
    // drawn at 1. Equal ends give a single pixel.
    struct Case {
        int x0, y0, x1, y1;
        Points want;
    } cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {2, 0, 0, 5, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}, {0, 5}}},
        {1, 3, 6, 3, {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {4, 5, 4, 1, {{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {3, 3, 3, 3, {{3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1);
        std::vector<uint8_t> buf(8 * 8, 0);
        DrawLine(buf.data(), 8, c.x0, c.y0, c.x1, c.y1, 9);
        // Sets are compared, so missing and extra pixels both fail, whatever the drawing order.
        Points got;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (buf[size_t(y) * 8 + x] == 9) got.insert({x, y});
        EXPECT_EQ(got, c.want);
    }
}

TEST(FillTriangle, FillsEveryRowBetweenItsEdgesWithinTheRowLimit)
{
    // The corners are deliberately not sorted by row: the top one, (2, 1), is second in the array.
    const TrianglePoint tri[3] = {{4, 9}, {2, 1}, {12, 5}};
    auto fill = [&](int32_t limit) {
        std::vector<uint8_t> buf(16 * 12, 0);
        FillTriangle(tri, buf.data(), 16, limit, 7);
        return buf;
    };
    std::vector<uint8_t> buf = fill(20);
    auto at = [&](int x, int y) { return buf[size_t(y) * 16 + x]; };
    for (const TrianglePoint& p : tri) EXPECT_EQ(at(p.x, p.y), 7);
    // Inside: in row 5 the triangle reaches from about x = 3 to its corner at x = 12.
    EXPECT_EQ(at(6, 5), 7);
    EXPECT_EQ(at(0, 0), 0);
    // This point and the next are within the bounding box but outside the triangle.
    EXPECT_EQ(at(12, 9), 0);
    EXPECT_EQ(at(2, 9), 0);
    for (int y = 0; y < 12; ++y) {
        int first = -1, last = -1, count = 0;
        for (int x = 0; x < 16; ++x) {
            if (at(x, y) != 7) continue;
            if (first < 0) first = x;
            last = x;
            ++count;
        }
        // If the filled pixels are as many as the span from first to last, the row has no hole.
        EXPECT_EQ(count, first < 0 ? 0 : last - first + 1) << "row " << y; // one run per row
        EXPECT_EQ(count > 0, y >= 1 && y <= 9) << "row " << y;
    }
    // Only rowLimit rows from the top are touched.
    buf = fill(4);
    // The top corner is in row 1, so a limit of 4 allows rows 1 to 4 and nothing from row 5 down.
    for (int y = 5; y < 12; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(at(x, y), 0);
    EXPECT_EQ(at(2, 1), 7);
}

} // namespace
