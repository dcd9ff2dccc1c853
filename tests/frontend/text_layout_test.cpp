/*
 * Checks how WrapText cuts a text into TextLine records while the characters, each line closed by
 * a zero, go into a shared pool. The fixture loads a small test font through a resource archive,
 * and its Wrap helper runs one call on refilled buffers and hands the lines back as strings. Most
 * wrapping widths are sums of the font's own character widths, so those cases say what fits in
 * characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/vss/font.h"
#include "frontend/text_layout.h"
#include "support/resource_fixture.h"
#include "support/test_fonts.h"

namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vorn::test::ArchiveWriter archive;
        archive.Add("TEST", vorn::test::BuildFontResource(testsupport::MakeTestFont()));
        engine_.Open(archive);
        font_.Load("TEST");
    }
    void TearDown() override { font_.Release(); }

    int32_t W(const std::string& s) const { return font_.TextWidth(s.c_str()); }
    // Every character measured alone, as the layout sums them.
    int32_t Sum(const std::string& s) const
    {
        int32_t w = 0;
        for (char c : s) w += W(std::string(1, c));
        return w;
    }
    std::vector<std::string> Wrap(const std::string& text, int32_t width, size_t lineRoom = 32, size_t poolRoom = 512)
    {
        // The '#' filling shows that a zero found in the pool later was written by WrapText. pool_
        // and lines_ are members so that a test can look into them after Wrap returns; the next
        // Wrap refills both.
        pool_.assign(poolRoom, '#');
        lines_.assign(lineRoom, TextLine{});
        TextPool pool{pool_.data(), pool_.data() + pool_.size()};
        TextBlock block{10, 20, width, 7, 0, 9};
        Font* fonts[] = {&font_};
        const int n = WrapText(lines_, pool, block, text.c_str(), fonts);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.emplace_back(lines_[static_cast<size_t>(i)].text);
        return out;
    }

    vorn::test::ResourceEngine engine_;
    Font font_;
    std::vector<char> pool_;
    std::vector<TextLine> lines_;
};

using Lines = std::vector<std::string>;

// With "ab cd" at the width of "ab c" the d overflows, so the line ends at the blank. At the width
// of "ab" the blank itself overflows with none before it: the cut falls there, the blank opens the
// next line and then ends it too, which gives the empty line. A character that is too wide still
// gets a line, so even width -1 comes to an end.
TEST_F(TextLayoutTest, LinesBreakAtTheLastBlankAtLineFeedsOrWhereTheWidthIsFull)
{
    struct Case {
        const char* what;
        std::string text;
        int32_t width;
        Lines lines;
    } cases[] = {
        {"the first word alone", "ab cd", Sum("ab c"), {"ab", "cd"}},
        {"a word longer than the line", "abcdef", Sum("abcd"), {"abcd", "ef"}},
        {"a line feed, wide", "ab\ncd", 1000, {"ab", "cd"}},
        {"a line feed, narrow", "ab\ncd", Sum("ab"), {"ab", "cd"}},
        {"an empty text", "", 50, {""}},
        {"a closing line feed", "ab\n", 50, {"ab", ""}},
        {"overflow at a blank cuts at the blank before", "ab cd ef", Sum("ab cd"), {"ab", "cd ef"}},
        {"overflow at a blank without one before", "ab cd", Sum("ab"), {"ab", "", "cd"}},
        {"control characters are skipped", "a\tb\x01" "c\r", 1000, {"abc"}},
        {"a character wider than the block stands alone", "aBa", Sum("a") + 1, {"a", "B", "a"}},
        {"a block narrower than every character", "abc", -1, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Wrap(c.text, c.width), c.lines);
    }
}

TEST_F(TextLayoutTest, EachLineCarriesTheHeaderWithItsOwnTop)
{
    ASSERT_EQ(Wrap("a\nb\nc", 100).size(), 3u);
    const int32_t lineHeight = font_.TextHeight("1") + font_.extraLineGap;
    // With the block's top at 20, the three lines start at 20, 27 and 34.
    EXPECT_EQ(lineHeight, 5 + 2);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TextLine& l = lines_[static_cast<size_t>(i)];
        EXPECT_EQ(l.x, 10);
        EXPECT_EQ(l.y, 20 + i * lineHeight);
        EXPECT_EQ(l.width, 100);
        EXPECT_EQ(l.callerWord1, 7);
        EXPECT_EQ(l.font, 0);
        EXPECT_EQ(l.callerWord2, 9);
    }
}

TEST_F(TextLayoutTest, CallsAppendToThePoolAndStopWhereTheRoomEnds)
{
    std::vector<char> pool(64, '#');
    std::vector<TextLine> lines(8);
    TextPool p{pool.data(), pool.data() + pool.size()};
    Font* fonts[] = {&font_};
    TextBlock block{0, 0, 1000, 0, 0, 0};
    EXPECT_EQ(WrapText(lines, p, block, "one\ntwo", fonts), 2);
    // The caller skips the two used records itself, while p.next moves on by 4 + 4 + 6 = 14 bytes
    // over both calls.
    EXPECT_EQ(WrapText(std::span(lines).subspan(2), p, block, "three", fonts), 1);
    EXPECT_EQ(std::string(pool.data(), 14), std::string("one\0two\0three\0", 14));
    EXPECT_EQ(p.next, pool.data() + 14);

    // Two line records for three lines.
    EXPECT_EQ(Wrap("a\nb\nc", 100, 2), (Lines{"a", "b"}));
    // A pool of five bytes: the line is cut at four characters and is the last.
    EXPECT_EQ(Wrap("abcdefg\nh", 1000, 8, 5), (Lines{"abcd"}));
    EXPECT_EQ(pool_[4], '\0');
    // No room at all: no line.
    EXPECT_EQ(Wrap("abc", 1000, 0), Lines{});
    // An unknown font measures nothing: nothing overflows.
    TextBlock other{0, 0, 0, 0, 3, 0};
    // q starts again at the front of the same storage. Font index 3 lies outside the list of one
    // font, so the sum stays 0 and does not exceed the width of 0.
    TextPool q{pool.data(), pool.data() + pool.size()};
    EXPECT_EQ(WrapText(lines, q, other, "a b", fonts), 1);
    EXPECT_STREQ(lines[0].text, "a b");
}

} // namespace
