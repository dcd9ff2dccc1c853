// List cells of the hub's lists: the text cut to its cell, one line and the
// row, placed by its alignment; and the "mm:ss" time text.
#include "frontend/hub/list_cell.h"

#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/text_pattern.h"
#include "support/archive_writer.h"
#include "support/resource_fixture.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Box {
    int32_t x0 = 1000, x1 = -1, y1 = -1; // first column, one past the last, one past the last line
    int32_t pixels = 0;
};

class ListCellTest : public ::testing::Test {
protected:
    ListCellTest()
    {
        engine_.Open(vorn::test::ArchiveWriter().Add("FONT.Test",
                                                      vorn::test::BuildFontResource(testsupport::MakeTestFont())));
        font_.Load("FONT.Test");
        text_.Init(&font_);
    }
    // Draws into a fresh row of the given size (with a guard band after it)
    // and gives the box of the pixels drawn.
    Box Cell(const char* s, int32_t x, int32_t cellWidth, int32_t align, int32_t rowW = 60, int32_t rowH = 8)
    {
        MapPattern row(rowW, rowH, nullptr);
        bytes_.assign(static_cast<size_t>(rowW * rowH + 64), 0);
        row.pixels = bytes_.data();
        DrawListCell(&row, &text_, s, x, cellWidth, align);
        row.pixels = nullptr;
        Box b;
        for (size_t i = static_cast<size_t>(rowW * rowH); i < bytes_.size(); ++i) EXPECT_EQ(bytes_[i], 0) << i;
        for (int32_t y = 0; y < rowH; ++y)
            for (int32_t c = 0; c < rowW; ++c)
                if (bytes_[static_cast<size_t>(y * rowW + c)]) {
                    b.x0 = std::min(b.x0, c);
                    b.x1 = std::max(b.x1, c + 1);
                    b.y1 = std::max(b.y1, y + 1);
                    ++b.pixels;
                }
        return b;
    }

    vorn::test::ResourceEngine engine_;
    Font font_;
    TextPattern text_;
    std::vector<uint8_t> bytes_;
};

TEST_F(ListCellTest, EachAlignmentPlacesANarrowTextInsideItsCell)
{
    // "B" is 6 columns of ink plus 2 of spacing.
    const int32_t w = font_.TextWidth("B");
    ASSERT_EQ(w, 8);
    struct Case {
        int32_t align, first;
    } cases[] = {{kCellLeft, 10}, {kCellCentre, 10 + (20 - w) / 2}, {kCellRight, 10 + 20 - w}};
    for (const Case& c : cases) {
        const Box b = Cell("B", 10, 20, c.align);
        EXPECT_EQ(b.x0, c.first) << c.align;
        EXPECT_EQ(b.x1, c.first + 6) << c.align;
        EXPECT_EQ(b.y1, 5) << c.align;
        EXPECT_EQ(std::string(text_.Text()), "B");
    }
}

TEST_F(ListCellTest, AWideTextKeepsItsLeftPartWhateverTheAlignment)
{
    for (int32_t align : {kCellLeft, kCellCentre, kCellRight}) {
        const Box b = Cell("BBBB", 10, 7, align);
        EXPECT_EQ(b.x0, 10) << align;
        EXPECT_EQ(b.x1, 10 + 6) << align; // cut in the first B's spacing
        EXPECT_EQ(Cell("BBBB", 10, 11, align).x1, 10 + 11) << align; // the second B's ink from 8, cut at 11
    }
}

TEST_F(ListCellTest, ATallTextShowsOneLineAndNeverPassesTheRow)
{
    for (int32_t align : {kCellLeft, kCellCentre, kCellRight}) {
        EXPECT_EQ(Cell("B\nB\nB", 0, 20, align).y1, 5) << align; // one line of the font
        EXPECT_EQ(Cell("B\nB", 0, 20, align, 60, 3).y1, 3) << align; // a row lower than a line
    }
    // A cell standing past either edge of the row is cut there.
    EXPECT_EQ(Cell("BBBB", 55, 40, kCellLeft).x1, 60);
    const Box left = Cell("BB", -4, 20, kCellLeft);
    EXPECT_EQ(left.x0, 0);
    EXPECT_EQ(left.x1, 8 + 6 - 4); // the second B's ink ends 4 columns early
    EXPECT_EQ(Cell("B", 60, 20, kCellLeft).pixels, 0);
    EXPECT_EQ(Cell("", 0, 20, kCellCentre).pixels, 0);
}

TEST(PlayTimeText, MinutesAndSecondsOfTheHourInSignedArithmetic)
{
    struct Case {
        int32_t steps;
        const char* text;
    } cases[] = {{0, "00:00"},      {107, "00:00"},      {108, "00:01"},      {6480, "01:00"},
                 {385216, "59:26"}, {388799, "59:59"}, {388800, "00:00"}, {-108, "00:-1"}};
    for (const Case& c : cases) {
        char out[16];
        FormatPlayTime(out, sizeof out, c.steps);
        EXPECT_STREQ(out, c.text) << c.steps;
    }
}

} // namespace
