// Font metrics and the text renderer with its control codes.
#include "engine/vss/font.h"

#include "engine/mem_res/name_checksum.h"
#include "support/archive_writer.h"
#include "support/fatal_expect.h"
#include "support/font_writer.h"
#include "support/resource_fixture.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorn::test;

constexpr uint8_t kFill = 0xEE;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.Open(ArchiveWriter()
                         .Add("FONT.Test", BuildFontResource(testsupport::MakeTestFont()))
                         .Add("FONT.Tiny", BuildFontResource(testsupport::MakeTinyFont())));
        font_.Load("FONT.Test");
        tiny_.Load("FONT.Tiny");
    }

    // The text drawn into a buffer of its measured size filled with kFill.
    struct Drawn {
        int32_t w = 0, h = 0;
        std::vector<uint8_t> px;
        uint8_t At(int x, int y) const { return px[y * w + x]; }
    };
    static Drawn Draw(const Font& f, const std::string& text, int transparent)
    {
        Drawn d;
        f.MeasureText(&d.w, &d.h, text.c_str());
        d.px.assign(size_t(d.w) * d.h, kFill);
        if (d.w && d.h) f.DrawText(d.px.data(), d.w, text.c_str(), transparent);
        return d;
    }
    // Every pixel of the block (x, y, w, h) of d is colour.
    static bool Block(const Drawn& d, int x, int y, int w, int h, uint8_t colour)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (d.At(i, j) != colour) return false;
        return true;
    }

    ResourceEngine engine_;
    Font font_;
    Font tiny_;
};

TEST_F(FontTest, LoadTakesTheLineGapAndReleaseGivesTheFontBack)
{
    Font f;
    EXPECT_EQ(f.extraLineGap, 1);
    f.Load("FONT.Test");
    EXPECT_EQ(f.extraLineGap, 2);
    EXPECT_EQ(f.LineHeight(), 5);
    const SharedItem* item = FindSharedManager(1)->FindItem(Crc32PaddedName("FONT.Test", 32));
    EXPECT_EQ(item->referenceCount, 2); // font_ and f
    f.Release();
    EXPECT_EQ(item->referenceCount, 1);
    EXPECT_EQ(f.record, nullptr);
    int32_t w = -1, h = -1;
    f.MeasureText(&w, &h, "A");
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(FontTest, MeasuresLinesGapsAndCodes)
{
    // Advances: A 5, B 8, C 4, Z 3, space 4, any other 3. Line step 5 + 2.
    const struct {
        const char* text;
        int32_t width, height, lineWidth;
    } cases[] = {
        {"", 0, 5, 0},
        {"A", 5, 5, 5},
        {"A\n", 5, 12, 5},                 // two lines
        {"AB\n\tC", 13, 12, 13},
        {"\tAB", 13, 5, 16},               // LineWidth counts the 9 as a character
        {"A\x01\x0c" "B", 25, 5, 25},     // a gap of 12
        {"\x01\x0a" "A", 15, 5, 15},      // a gap of 10, not a new line
        {"A\x01", 5, 5, 5},                // a gap code at the end stops there
        {"AZA", 13, 5, 13},                // a zero-wide glyph advances by its spacing
        {"\xc8", 4, 5, 4},                 // past the glyph count: the space
        {"A\n\n\tBB\nC", 16, 26, 5},
        {"x\tA", 11, 5, 11},               // a 9 inside a line is a character
    };
    for (const auto& c : cases) {
        int32_t w, h;
        font_.MeasureText(&w, &h, c.text);
        EXPECT_EQ(w, c.width) << c.text;
        EXPECT_EQ(h, c.height) << c.text;
        EXPECT_EQ(font_.TextWidth(c.text), c.width);
        EXPECT_EQ(font_.TextHeight(c.text), c.height);
        EXPECT_EQ(font_.LineWidth(c.text), c.lineWidth) << c.text;
    }
    int32_t w, h;
    font_.MeasureText(&w, &h, nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(font_.LineWidth(nullptr), 0);
}

TEST_F(FontTest, CentresTheSecondLineWithinTheTextWidth)
{
    Drawn d = Draw(font_, "AB\n\tC", 0);
    ASSERT_EQ(d.w, 13);
    ASSERT_EQ(d.h, 12);
    // Line 1: A at 0 (its hole copied as 0), spacing column 4 untouched, B at
    // 5, its spacing 11 and 12 untouched.
    EXPECT_EQ(d.At(0, 0), 10);
    EXPECT_EQ(d.At(1, 1), 0);
    EXPECT_TRUE(Block(d, 4, 0, 1, 5, kFill));
    EXPECT_TRUE(Block(d, 5, 0, 6, 5, 11));
    EXPECT_TRUE(Block(d, 11, 0, 2, 5, kFill));
    // The gap rows, then C at (13 - 4) / 2 = 4 on the line 7 rows down.
    EXPECT_TRUE(Block(d, 0, 5, 13, 2, kFill));
    EXPECT_TRUE(Block(d, 4, 7, 3, 5, 12));
    EXPECT_TRUE(Block(d, 0, 7, 4, 5, kFill));
    EXPECT_TRUE(Block(d, 7, 7, 6, 5, kFill));

    // A leading 9 on a one-line text: the line is the widest, so it starts at 0.
    EXPECT_EQ(Draw(font_, "\tAB", 0).px, Draw(font_, "AB", 0).px);
}

TEST_F(FontTest, GapsMoveRightAndAreClearedOnlyInOpaqueMode)
{
    Drawn opaque = Draw(font_, "A\x01\x0c" "B", 0);
    Drawn transparent = Draw(font_, "A\x01\x0c" "B", 1);
    EXPECT_TRUE(Block(opaque, 5, 0, 12, 5, 0));
    EXPECT_TRUE(Block(transparent, 5, 0, 12, 5, kFill));
    EXPECT_TRUE(Block(opaque, 17, 0, 6, 5, 11));
    EXPECT_TRUE(Block(transparent, 17, 0, 6, 5, 11));
    // The transparent copy leaves out A's hole; the opaque one copies it.
    EXPECT_EQ(transparent.At(1, 1), kFill);
    EXPECT_EQ(opaque.At(1, 1), 0);
}

TEST_F(FontTest, UnknownCodesDrawAsTheSpaceOrAsNothingWithoutOne)
{
    EXPECT_EQ(Draw(font_, "A\xc8" "A", 0).px, Draw(font_, "A A", 0).px);
    // "TINY" has 20 glyphs and no space: an unknown code takes no room.
    Drawn d = Draw(tiny_, "\x05\x63\x06", 0);
    ASSERT_EQ(d.w, 4);
    EXPECT_TRUE(Block(d, 0, 0, 1, 3, 6));
    EXPECT_TRUE(Block(d, 2, 0, 1, 3, 7));
    EXPECT_TRUE(Block(d, 1, 0, 1, 3, kFill));
}

TEST_F(FontTest, AGapCodeAtTheEndStopsAtTheTerminator)
{
    // Nothing after the terminator may be read: the text ends the buffer.
    std::vector<char> text = {'A', '\x01', 0};
    Drawn d;
    font_.MeasureText(&d.w, &d.h, text.data());
    d.px.assign(size_t(d.w) * d.h, kFill);
    font_.DrawText(d.px.data(), d.w, text.data(), 0);
    EXPECT_EQ(d.w, 5);
    EXPECT_TRUE(Block(d, 0, 0, 1, 5, 10));
}

// A font whose glyph for 'B' lies outside the resource loads and draws its
// other glyphs; measuring or drawing the broken one is the fatal error naming
// the font.
TEST_F(FontTest, ABrokenGlyphIsFatalOnlyWhenUsed)
{
    FontImage img = BuildFont(testsupport::MakeTestFont());
    img.bytes[FontImage::kGlyphTable + 4 * 'B' + 2] = 0xF0; // far past the end
    engine_.Open(ArchiveWriter().Add("FONT.Broken", img.bytes), "broken.rta");
    Font broken;
    broken.Load("FONT.Broken");
    const Drawn good = Draw(broken, "AC", 0);
    const Drawn expected = Draw(font_, "AC", 0);
    EXPECT_EQ(good.w, expected.w);
    EXPECT_EQ(good.px, expected.px);
    const std::string fatal = "Shared Font: broken glyph 66 of font FONT.Broken";
    int32_t w = 0, h = 0;
    EXPECT_FATAL(broken.MeasureText(&w, &h, "AB"), fatal, ".\\system\\sdata");
    std::vector<uint8_t> px(200, kFill);
    EXPECT_FATAL(broken.DrawText(px.data(), 20, "AB", 1), fatal, ".\\system\\sdata");
}

} // namespace
