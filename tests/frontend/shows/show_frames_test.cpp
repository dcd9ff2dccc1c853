// Golden frames of the shows: a slide-movie frame (a boxed text, a text
// fading in, a picture in its palette band), a subtitle's open box and a
// credits frame, drawn by a sprite system onto a 640 x 480 frame. A failing
// test dumps its frame to the test output folder.
#include "frontend/shows/credits_roll.h"
#include "frontend/shows/slide_movie.h"
#include "frontend/shows/slide_show.h"

#include "engine/system/engine_context.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/vss_system.h"
#include "support/archive_writer.h"
#include "support/credits_writer.h"
#include "support/font_writer.h"
#include "support/frame_checksum.h"
#include "support/frame_screen.h"
#include "support/movie_script_writer.h"
#include "support/png_dump.h"
#include "support/resource_fixture.h"
#include "support/show_resources.h"
#include "support/slide_show_writer.h"
#include "support/sprite_res_writer.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorn::test;

// Shared scene for the golden frames. The slide movie state is global and outlives the fixture, so
// SetUp points it at this fixture's sprite system and font, and TearDown must take those pointers
// out again before the members die.
class ShowFramesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SpriteResDesc picture;
        picture.frames = {MakePatternFrame(60, 40, 5)};
        SpriteResDesc back;
        back.frames = {MakePatternFrame(640, 160, 7)};
        // A box description is ten 32-bit numbers, low byte first, then the name of its picture
        // resource ended by a zero byte. The name must match the SLIDES.FramePict entry added to
        // the archive below.
        std::vector<uint8_t> frameDesc;
        for (int32_t w : {3, 4, 3, 2, 4, 2, 4, 4, 2, 2})
            for (int i = 0; i < 4; ++i) frameDesc.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
        const std::string pict = "SLIDES.FramePict";
        frameDesc.insert(frameDesc.end(), pict.begin(), pict.end());
        frameDesc.push_back(0);
        std::vector<uint8_t> framePict(10 * 8);
        for (size_t i = 0; i < framePict.size(); ++i) framePict[i] = static_cast<uint8_t>(0x40 + i % 7);
        engine_.Open(ArchiveWriter()
                         .Add("FONT.Body", BuildFontResource(testsupport::MakeBodyFont()))
                         .Add("SPR.Pic", BuildSpriteResource(picture))
                         .Add("SLIDES.TextBackground", BuildSpriteResource(back))
                         .Add("SLIDES.TextFrame", frameDesc)
                         .Add("SLIDES.FramePict", framePict)
                         .Add("CRED.Text", BuildCreditsText({{0, "VORN"}, {'C', "SPR.Pic"}, {1, "Thanks for playing"}})));
        font_.Load("FONT.Body");
        const std::vector<uint8_t> palette = fixture::ShowPalette();
        palette_.SetSource(palette.data(), 256);
        // Full level, set before the palette becomes the game palette and before the color tables
        // are built, so that both start from the finished colors.
        palette_.Fade(256, 0);
        SetGamePalette(&palette_);
        InitColorTables();
        system_.SetScreen(&screen_);
        system_.Lock();
        SlideMovieState& s = GetSlideMovieState();
        s.spriteSystem = &system_;
        s.itemFonts = {&font_, &font_, &font_};
    }
    void TearDown() override
    {
        // The items hold sprites and fonts of this fixture, so they go first, while the sprite
        // system and its pointer are still there.
        ClearMovieItems();
        SlideMovieState& s = GetSlideMovieState();
        s.spriteSystem = nullptr;
        s.itemFonts = {};
        system_.Unlock();
        FreeColorTables();
        SetGamePalette(nullptr);
    }
    // Unlocking draws the sprites into the frame; locking again restores the state that SetUp left
    // and that TearDown's own Unlock expects.
    void Draw()
    {
        system_.Unlock();
        system_.Lock();
    }
    // The frame against its golden checksum; a wrong one leaves the frame as
    // a PNG in the test output folder.
    void ExpectFrame(const std::string& name, uint32_t golden)
    {
        const uint32_t sum = testsupport::FrameChecksum(screen_.frame.data(), 640, 480, 640);
        EXPECT_EQ(sum, golden) << name << ": " << testsupport::ChecksumText(sum);
        if (sum == golden) return;
        // The frame holds only palette indices, so the dump takes its colors from the palette as
        // it stands now, faded bands included.
        platform::PaletteEntry entries[256];
        for (int i = 0; i < 256; ++i)
            entries[i] = {palette_.Current()[i * 3], palette_.Current()[i * 3 + 1], palette_.Current()[i * 3 + 2]};
        testsupport::DumpIndexedPng(name + ".png", screen_.frame.data(), 640, 480, 640, entries);
    }
    // The 256 entries of three bytes are summed as one row of 768 bytes.
    uint32_t PaletteSum() { return testsupport::FrameChecksum(palette_.Current(), 768, 1, 768); }

    // Members are destroyed from the last to the first: the sprite system goes before the screen,
    // font and palette it works with, and the engine context goes last.
    ScopedEngineContext context_;
    ResourceEngine engine_;
    PaletteSystem palette_;
    Font font_;
    testsupport::FrameScreen screen_{640, 480};
    VSS_System system_{{-1, -1, 3, 3}, 16, 0x10000, 256};
};

TEST_F(ShowFramesTest, ScriptFrameWithBoxFadingTextAndBand)
{
    // Everything starts at frame 0. After the two calls below, the fading text and the picture are
    // both half-way through fades of four calls, so the frame pins a level between nothing and
    // full.
    StartMovieScript(MovieScript("T.Data", MovieScriptWriter()
                                               .Block(0)
                                               .Text(10, 320, 100, 0, {"A boxed text", "of two lines"})
                                               .TextA(4, 10, 320, 300, 1, {"Fading in"})
                                               .Credits(0, 4, 10, 4, 40, 380, "SPR.Pic")
                                               .End()
                                               .Build()));
    RunMovieScript(0);
    RunMovieScript(1);
    Draw();
    ExpectFrame("show_script_frame", 0x37002c49u);
    // The picture's fade changes palette entries and not pixels, so the frame checksum alone would
    // miss a wrong level in its band.
    EXPECT_EQ(PaletteSum(), 0xbbd1d1aau) << testsupport::ChecksumText(PaletteSum());
}

TEST_F(ShowFramesTest, SubtitleBoxOpened)
{
    const std::vector<uint8_t> script = SlideScriptWriter().Subtitle(3, 0, "A subtitle in its box").Build();
    size_t cursor = 1;
    // The cursor starts at 1, past the leading byte of the record. The last value, 1, keeps the
    // subtitle shown whatever the sound state; this fixture sets no sound system.
    SlidesTextI sub(script, cursor, "SHOW", {&system_, &font_, 1});
    for (int i = 0; i < 5; ++i) sub.Step();
    Draw();
    ExpectFrame("show_subtitle_box", 0x3b16e50fu);
}

TEST_F(ShowFramesTest, CreditsFrame)
{
    Font* fonts[2] = {&font_, &font_};
    CreditsRoll roll("CRED.Text", fonts, &system_, 1);
    // The golden value belongs to exactly 120 steps, since each step can move the lines. The roll
    // is still alive when Draw runs, so its sprites are in the frame.
    for (int i = 0; i < 120; ++i) roll.Step();
    Draw();
    ExpectFrame("show_credits_frame", 0xa74229acu);
}

} // namespace
