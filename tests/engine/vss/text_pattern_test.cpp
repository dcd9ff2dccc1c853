// Text patterns: layout, rendering into their own bitmap, a change of font,
// and what the sprites showing them see.
#include "engine/vss/text_pattern.h"

#include "engine/vss/color_tables.h"
#include "engine/vss/sprite.h"
#include "support/archive_writer.h"
#include "support/fatal_expect.h"
#include "support/frame_checksum.h"
#include "support/resource_fixture.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorn::test;
using testsupport::RenderedFrame;
using testsupport::RenderPattern;

// Differs from 0 and from the glyph colours checked below, so a pixel left alone can be told from
// one that was drawn.
constexpr uint8_t kFill = 0xEE;

class TextPatternTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The archive has to be open before the fonts can be loaded from it. The fonts are
        // declared after engine_, so they are destroyed before it.
        engine_.Open(ArchiveWriter()
                         .Add("FONT.Test", BuildFontResource(testsupport::MakeTestFont()))
                         .Add("FONT.Tiny", BuildFontResource(testsupport::MakeTinyFont()))
                         .Add("FONT.Body", BuildFontResource(testsupport::MakeBodyFont())));
        font_.Load("FONT.Test");
        tiny_.Load("FONT.Tiny");
        body_.Load("FONT.Body");
    }

    static void Size(VSS_Pattern& p, int32_t* w, int32_t* h) { p.GetSize(w, h); }

    ResourceEngine engine_;
    Font font_;
    Font tiny_;
    Font body_;
};

TEST_F(TextPatternTest, RendersAtOnceAndSpritesTakeTheSize)
{
    TextPattern p;
    p.Init(&font_);
    Sprite sprite(&p, 0, 1);
    EXPECT_EQ(sprite.width, 0);
    p.SetText("AB\n\tC");
    EXPECT_EQ(p.renderPending, 0);
    // A advances by 5 and B by 8, giving 13. Two lines of 5 rows with 2 between them give 12, so
    // the second line starts at row 7, and the 4 wide C is centred at (13 - 4) / 2 = 4.
    EXPECT_EQ(sprite.width, 13);
    EXPECT_EQ(sprite.height, 12);
    // Drawn transparently: the bitmap's colour 0 (spacing, the line gap, A's
    // hole, around the centred C) leaves the destination.
    RenderedFrame r = RenderPattern(p, kFill);
    EXPECT_EQ(r.At(0, 0), 10);
    EXPECT_EQ(r.At(1, 1), kFill);
    EXPECT_EQ(r.At(4, 0), kFill);
    EXPECT_EQ(r.At(4, 7), 12);
    EXPECT_EQ(r.At(3, 7), kFill);
    EXPECT_EQ(r.At(0, 5), kFill);

    p.SetText("");
    EXPECT_EQ(sprite.width, 0);
    EXPECT_EQ(sprite.height, 0);
    EXPECT_EQ(p.Pixels(), nullptr);
    std::vector<uint8_t> dst(4, kFill);
    // Without a bitmap Draw must leave the destination as it was.
    p.Draw({0, 0, 2, 2}, dst.data(), 2);
    EXPECT_EQ(dst, std::vector<uint8_t>(4, kFill));
    p.SetText(nullptr);
    EXPECT_EQ(p.Text(), nullptr);
}

TEST_F(TextPatternTest, AGapStaysColourZeroAndIsLeftOutWhenDrawn)
{
    TextPattern p;
    p.Init(&font_);
    // The byte after \x01 is the width of the gap, here 12, so B starts at 5 + 12 = 17 and the
    // bitmap is 25 wide. The literal is split because B is a hex digit and would otherwise become
    // part of the \x0c escape.
    p.SetText("A\x01\x0c" "B");
    for (int y = 0; y < 5; ++y)
        for (int x = 5; x < 17; ++x) EXPECT_EQ(p.Pixels()[y * 25 + x], 0);
    RenderedFrame r = RenderPattern(p, kFill);
    EXPECT_EQ(r.At(10, 2), kFill);
    EXPECT_EQ(r.At(17, 2), 11);

    TextPatternA a;
    a.Init(&font_);
    a.SetText("A\x01\x0c" "B");
    a.SetLevel(0xFF, 0);
    EXPECT_EQ(RenderPattern(a, kFill).At(10, 2), 0) << "at 0xFF the bitmap is copied whole";
    a.SetLevel(0xFE, 1);
    EXPECT_EQ(RenderPattern(a, kFill).At(10, 2), kFill);
}

TEST_F(TextPatternTest, ChangingTheFontLaysTheTextOutAgain)
{
    TextPattern p;
    p.Init(&font_);
    Sprite sprite(&p, 0, 1);
    // Longer than any fixed carry buffer.
    std::string longText(300, 'A');
    longText += "C";
    p.SetText(longText.c_str());
    // Each A advances by 5 and the closing C adds 4: 1504 pixels.
    EXPECT_EQ(sprite.width, 300 * 5 + 4);
    p.SetFont(&font_); // the same font: nothing
    // The pattern has to carry its own text over to the new font, as no SetText follows.
    p.SetFont(&body_);
    EXPECT_EQ(std::string(p.Text()), longText);
    EXPECT_EQ(sprite.width, body_.TextWidth(longText.c_str()));
    EXPECT_EQ(sprite.height, 12);
    EXPECT_NE(p.Pixels(), nullptr);

    // A text that measures 0 wide in the new font keeps its measured size,
    // without a bitmap: "TINY" has no glyph for 'Z' and no space.
    p.SetFont(&font_);
    p.SetText("Z");
    EXPECT_EQ(sprite.width, 3);
    p.SetFont(&tiny_);
    // Just the width drops to 0; the height is still the new font's, 3. With no area there is
    // nothing to allocate.
    EXPECT_EQ(sprite.width, 0);
    EXPECT_EQ(sprite.height, 3);
    EXPECT_EQ(p.Pixels(), nullptr);

    p.SetFont(nullptr);
    EXPECT_EQ(sprite.width, 0);
    EXPECT_EQ(sprite.height, 0);
    EXPECT_EQ(p.font, nullptr);
}

TEST_F(TextPatternTest, SizeIsFatalWhileTheRenderIsPending)
{
    TextPattern p;
    p.Init(&font_);
    p.SetText("AB");
    // SetText renders at once, so the flag is set by hand to get a pending render. Asking for the
    // size is then fatal, while Draw does the render itself and clears the flag.
    p.renderPending = 1;
    int32_t w, h;
    EXPECT_FATAL(p.GetSize(&w, &h), "Not prepared!", "r:\\include\\inline\\vss_patt");
    // A draw renders first.
    std::vector<uint8_t> dst(13 * 5, kFill);
    p.Draw({0, 0, 13, 5}, dst.data(), 13);
    EXPECT_EQ(p.renderPending, 0);
    EXPECT_EQ(dst[0], 10);
}

TEST_F(TextPatternTest, GoldenChecksums)
{
    struct Case {
        const char* name;
        Font* font;
        std::string text;
        uint32_t checksum;
    } cases[] = {
        {"text_centred", &font_, "AB\n\tC", 0x93a927fcu},
        {"text_gap", &font_, "A\x01\x0c" "B\xc8" "Z" "A", 0xc1c32deeu},
        {"text_page", &body_, testsupport::PageOfText(12), 0x58f0b5dfu},
    };
    for (auto& c : cases) {
        TextPattern p;
        p.Init(c.font);
        p.SetText(c.text.c_str());
        RenderedFrame r = RenderPattern(p, kFill);
        uint32_t sum = r.Checksum();
        // A checksum does not show what changed, so on a mismatch the frame is dumped under the
        // case's name before the expectation reports it.
        if (sum != c.checksum) r.Dump(c.name);
        EXPECT_EQ(testsupport::ChecksumText(sum), testsupport::ChecksumText(c.checksum)) << c.name;
    }
}

} // namespace
