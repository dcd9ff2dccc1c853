// Slide-movie scripts and their items, run by hand and under the player on
// the hand-fired headless clock, with a recording sound system, the real
// palette and a sprite system on a frame screen.
#include "frontend/shows/slide_movie.h"
#include "frontend/shows/slide_movie_items.h"

#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "game/data_location.h"
#include "platform/headless/headless_display.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/font_writer.h"
#include "support/frame_screen.h"
#include "support/movie_script_writer.h"
#include "support/movie_writer.h"
#include "support/recording_sound_system.h"
#include "support/resource_fixture.h"
#include "support/sprite_res_writer.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorn::test;

std::function<void(int)> g_onTick;
int g_ticks = 0;

// Palette whose entry i has red i / 4 (6-bit), so faded levels read back.
std::vector<uint8_t> RampPalette()
{
    std::vector<uint8_t> p(768, 0);
    for (int i = 0; i < 256; ++i) p[size_t(i) * 3] = static_cast<uint8_t>(i / 4);
    p[0] = 63;
    return p;
}

class SlideMovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        platform::SetDisplay(&display_);
        InitTimers(9);
        ResetInputState();
        InitInput();
        AddTimerSlot(MovieTick, 4);
        SetGamePalette(&palette_);
        SetGameSoundSystem(&sound_);
        palette_.LoadBytes(RampPalette().data(), 768);
        g_ticks = 0;
        g_onTick = nullptr;
        SetIdleHook([] {
            ++g_ticks;
            if (g_onTick) g_onTick(g_ticks);
            platform::FireTimerTicks(1);
        });
        ArchiveWriter a;
        a.Add("FONT.Test", BuildFontResource(testsupport::MakeTestFont()));
        SpriteResDesc picture;
        picture.frames = {MakePatternFrame(6, 4, 1), MakePatternFrame(6, 4, 2), MakePatternFrame(6, 4, 3)};
        a.Add("SPR.Pic", BuildSpriteResource(picture));
        engine_.Open(a, "fixture.rta");
        font_.Load("FONT.Test");
        SlideMovieState& s = GetSlideMovieState();
        s.itemFonts = {&font_, &font_, nullptr};
        s.spriteSystem = &system_;
        system_.SetScreen(&screen_);
        system_.Lock();
    }
    void TearDown() override
    {
        ClearMovieItems();
        system_.Unlock();
        SlideMovieState& s = GetSlideMovieState();
        s.spriteSystem = nullptr;
        s.itemFonts = {};
        s.scaleCoordinates = 0;
        SetIdleHook(nullptr);
        SetGamePalette(nullptr);
        SetGameSoundSystem(nullptr);
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
        platform::SetDisplay(nullptr);
        ResetDisplayScreenState();
    }

    void Start(const MovieScriptWriter& w) { StartMovieScript(MovieScript("T.Data", w.Build())); }
    int Red(int entry = 4) const { return palette_.Current()[size_t(entry) * 3]; }
    // What entry 4 (red 1, 6-bit) shows at a level.
    static int RedAt(int level) { return (1 * level + 128) >> 8; }
    int LiveItems() const
    {
        int n = 0;
        for (auto& i : GetSlideMovieState().items) n += i != nullptr;
        return n;
    }

    ScopedEngineContext context_;
    ResourceEngine engine_;
    platform::HeadlessDisplay display_;
    PaletteSystem palette_;
    fixtures::RecordingSoundSystem sound_;
    Font font_;
    testsupport::FrameScreen screen_{640, 480};
    VSS_System system_{{0, 0, 10, 8}, 6, 0x10000, 100};
};

TEST_F(SlideMovieTest, BlocksRunOnlyAtTheirOwnFrameInOrder)
{
    // Two blocks at 0, then a lower one that stops everything behind it.
    Start(MovieScriptWriter().Block(0).Pal(64).Block(0).Pal(128).Block(5).Pal(255).Block(3).Pal(10).Block(9).Pal(20).End());
    EXPECT_EQ(RunMovieScript(0), 0);
    EXPECT_EQ(palette_.Current()[0], (63 * 64 + 128) >> 8);
    EXPECT_EQ(RunMovieScript(0), 0);
    EXPECT_EQ(palette_.Current()[0], (63 * 128 + 128) >> 8);
    for (int f = 1; f <= 5; ++f) RunMovieScript(f);
    EXPECT_EQ(palette_.Current()[0], 63); // 255 is full
    for (int f = 6; f <= 12; ++f) RunMovieScript(f);
    EXPECT_EQ(palette_.Current()[0], 63); // frame 3 was passed: 3 and 9 never run
}

TEST_F(SlideMovieTest, AfterTheEndItemsAreSteppedAndNoByteIsRead)
{
    Start(MovieScriptWriter().Block(0).FxL(1000, 3, "SFX.Loop").End().Raw({0xEE, 0xEE}));
    EXPECT_EQ(RunMovieScript(0), 1);
    ASSERT_EQ(sound_.plays.size(), 1u);
    EXPECT_EQ(sound_.plays[0].name, "SFX.Loop");
    EXPECT_EQ(sound_.plays[0].params.loop, -1);
    EXPECT_EQ(sound_.plays[0].params.panMode, -1);
    EXPECT_EQ(sound_.plays[0].params.volume, 1000);
    EXPECT_EQ(sound_.plays[0].volume, -1);
    // The loop sounds until the third call after the one that made it.
    EXPECT_EQ(RunMovieScript(1), 0);
    EXPECT_EQ(RunMovieScript(2), 0);
    EXPECT_TRUE(sound_.stops.empty());
    EXPECT_EQ(RunMovieScript(3), 0);
    EXPECT_EQ(sound_.stops, std::vector<SoundHandle>{sound_.plays[0].handle});
    EXPECT_EQ(LiveItems(), 0);
}

TEST_F(SlideMovieTest, OneShotSoundAndZeroDurationsFinishInTheirCall)
{
    Start(MovieScriptWriter()
              .Block(0)
              .FxS(300, "SFX.Once")
              .FxL(500, 0, "SFX.Loop")
              .Text(0, 10, 10, 0, {"A"})
              .BText(0, 10, 10, 0, {"B"})
              .BSpr(0, 0, 0, 0, 1, "SPR.Pic")
              .BSprT(0, 0, 0, 0, 1, "SPR.Pic"));
    RunMovieScript(0);
    ASSERT_EQ(sound_.plays.size(), 2u);
    EXPECT_EQ(sound_.plays[0].params.loop, 0);
    EXPECT_EQ(sound_.plays[0].params.volume, 300);
    EXPECT_EQ(sound_.stops, std::vector<SoundHandle>{sound_.plays[1].handle});
    EXPECT_EQ(LiveItems(), 0);
    system_.Unlock();
    system_.Lock();
    for (uint8_t p : screen_.frame) ASSERT_EQ(p, 0) << "a zero-duration item was drawn";
}

TEST_F(SlideMovieTest, FadingTextLivesTwiceItsFadeAndItsHold)
{
    struct Case {
        int32_t fade, hold;
        std::vector<int> levels; // after each call
    };
    const std::vector<Case> cases = {
        {2, 1, {128, 254, 254, 128, 0}},
        {2, 0, {128, 254, 128, 0}}, // the step that ends the fade-in already fades out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hold);
        Start(MovieScriptWriter().Block(0).TextA(c.fade, c.hold, 50, 20, 1, {"AB", "C"}).End());
        std::vector<int> levels;
        TextPatternA* pattern = nullptr;
        for (int f = 0; f < 10; ++f) {
            RunMovieScript(f);
            if (f == 0) pattern = dynamic_cast<SMovieTextA*>(GetSlideMovieState().items[0].get())->patterns[0];
            if (LiveItems() == 0) break;
            levels.push_back(pattern->level);
        }
        EXPECT_EQ(static_cast<int>(levels.size()), 2 * c.fade + c.hold);
        EXPECT_EQ(levels, c.levels);
    }
}

TEST_F(SlideMovieTest, CreditsPictureFadesItsOwnBand)
{
    Start(MovieScriptWriter().Block(0).Credits(0, 3, 1, 2, 5, 6, "SPR.Pic").End());
    std::vector<int> band; // red of entry 32 and of entry 64 after each call
    for (int f = 0; f < 8; ++f) {
        RunMovieScript(f);
        band.push_back(palette_.Current()[32 * 3]);
        EXPECT_EQ(palette_.Current()[64 * 3], 0) << "outside the band";
    }
    // Entry 32 has red 8 (6-bit): levels 85, 171, 256, hold, 128, 0.
    auto at = [](int level) { return (8 * level + 128) >> 8; };
    EXPECT_EQ(band, (std::vector<int>{at(85), at(171), at(256), at(256), at(128), at(0), at(0), at(0)}));
    EXPECT_EQ(LiveItems(), 0);
}

TEST_F(SlideMovieTest, PaletteFadeItemStepsByItsFrames)
{
    Start(MovieScriptWriter().Block(0).BPal(1, 4).Block(6).BPal(-1, 300).End());
    std::vector<int> red;
    for (int f = 0; f < 8; ++f) {
        RunMovieScript(f);
        red.push_back(palette_.Current()[0]);
    }
    auto at = [](int level) { return (63 * level + 128) >> 8; };
    // In over 4 frames: 64, 128, 192, then full; over 300 frames the step is
    // 0: full at once, black at its end.
    EXPECT_EQ(red, (std::vector<int>{at(64), at(128), at(192), at(256), at(256), at(256), at(256), at(256)}));
}

TEST_F(SlideMovieTest, AnimatedPictureChangesEveryDelayPlusOneSteps)
{
    for (int32_t delay : {0, 2}) {
        SCOPED_TRACE(delay);
        Start(MovieScriptWriter().Block(0).BSprT(6, 0, 0, delay, 3, "SPR.Pic").End());
        std::vector<int> frames;
        for (int f = 0; f < 6; ++f) {
            RunMovieScript(f);
            auto* item = dynamic_cast<SMovieBSpr*>(GetSlideMovieState().items[0].get());
            ASSERT_NE(item, nullptr);
            frames.push_back(item->pattern->CurrentFrame());
        }
        if (delay == 0) EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1, 2, 0}));
        else EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 1, 2}));
    }
}

TEST_F(SlideMovieTest, BoxedTextScalesItsPlaceAndBoxesItsLines)
{
    GetSlideMovieState().scaleCoordinates = 1;
    Start(MovieScriptWriter().Block(0).Text(5, 160, 100, 0, {"AB", "C"}).End());
    RunMovieScript(0);
    auto* item = dynamic_cast<SMovieText*>(GetSlideMovieState().items[0].get());
    ASSERT_NE(item, nullptr);
    // (160, 100) becomes (320, 240); two lines of height 5 + 1.
    EXPECT_EQ(item->boxX, 320);
    EXPECT_EQ(item->boxY, 240 + 12 / 2);
    EXPECT_EQ(item->boxHeight, 12 + 6);
    EXPECT_EQ(item->boxWidth, font_.TextWidth("AB") + 4);
    int32_t x = 0, y = 0;
    item->lineSprites[1]->GetPosition(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240 + font_.TextHeight("C") + 1);
    system_.Unlock();
    system_.Lock();
    EXPECT_NE(screen_.Pixel(320, 240 + 6), 0) << "the box is drawn";
}

TEST_F(SlideMovieTest, ASixthItemGoesAfterItsFirstStep)
{
    MovieScriptWriter w;
    w.Block(0);
    for (int i = 0; i < 6; ++i) w.FxL(100, 5, "SFX.L" + std::to_string(i));
    Start(w.End());
    RunMovieScript(0);
    EXPECT_EQ(LiveItems(), 5);
    EXPECT_EQ(sound_.stops, std::vector<SoundHandle>{sound_.plays[5].handle});
}

TEST_F(SlideMovieTest, BrokenScriptsEndInTheirFatalError)
{
    const std::vector<std::vector<uint8_t>> scripts = {
        {0, 0},                                     // a frame number cut short
        MovieScriptWriter().Block(0).Raw({12}).Build(), // no such code
        MovieScriptWriter().Block(0).Raw({101}).Build(),
        MovieScriptWriter().Block(0).TextA(0, 1, 0, 0, 0, {"A"}).Build(),      // fade of 0
        MovieScriptWriter().Block(0).Credits(7, 1, 1, 1, 0, 0, "SPR.Pic").Build(), // band above 6
        MovieScriptWriter().Block(0).BPal(1, 0).Build(),
        MovieScriptWriter().Block(0).Text(1, 0, 0, 3, {"A"}).Build(), // font byte above 2
        MovieScriptWriter().Block(0).Text(1, 0, 0, 2, {"A"}).Build(), // font not set
        MovieScriptWriter().Block(0).Text(1, 0, 0, 0, std::vector<std::string>(17, "A")).Build(),
        MovieScriptWriter().Block(0).Raw({2, 1, 0, 0, 0, 'S'}).Build(), // name without its end
    };
    for (size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(i);
        StartMovieScript(MovieScript("T.Data", scripts[i]));
        try {
            RunMovieScript(0);
            ADD_FAILURE() << "accepted";
        } catch (const FatalErrorException& e) {
            EXPECT_NE(std::string(e.what()).find("Broken movie script T.Data!"), std::string::npos) << e.what();
        }
    }
    // Sixteen lines are fine.
    Start(MovieScriptWriter().Block(0).Text(1, 0, 0, 0, std::vector<std::string>(16, "A")));
    RunMovieScript(0);
    EXPECT_EQ(LiveItems(), 1);
}

TEST_F(SlideMovieTest, WaitCountsTicksAndEndsOnAPressOrAnEvent)
{
    EXPECT_EQ(WaitMovieTicks(0), 0);
    EXPECT_EQ(g_ticks, 0);
    EXPECT_EQ(WaitMovieTicks(3), 0);
    EXPECT_EQ(g_ticks, 9); // movie ticks at timer ticks 1, 5 and 9

    // A release and F1 go on; a press ends with its code.
    g_onTick = [](int t) {
        if (t == 2) OnKeyEvent(0, 0x1E);
        if (t == 3) OnKeyEvent(1, 0x3B);
        if (t == 5) OnKeyEvent(1, 0x1E);
    };
    g_ticks = 0;
    EXPECT_EQ(WaitMovieTicks(100), 0x1E);

    // A command event ends it with 57 and stays queued.
    AddSingleKeyChord(9, 0x39, 1, 0);
    g_onTick = [](int t) {
        if (t == 2) OnKeyEvent(1, 0x39);
    };
    g_ticks = 0;
    FlushInput();
    EXPECT_EQ(WaitMovieTicks(100), 57);
    EXPECT_EQ(HasCommandEvent(), 1);
}

// ---- The player -----------------------------------------------------------------

class SlidePlayerTest : public SlideMovieTest {
protected:
    void WriteIntro(int frames, const MovieScriptWriter& script)
    {
        MovieDesc desc;
        desc.width = 4;
        desc.height = 2;
        std::vector<std::vector<uint8_t>> pictures;
        for (int i = 0; i < frames; ++i) pictures.emplace_back(8, static_cast<uint8_t>(i + 1));
        std::vector<std::vector<uint8_t>> packed = PackMoviePictures(pictures, 4, 2, 640);
        for (int i = 0; i < frames; ++i) desc.frames.push_back({packed[i], {}});
        const std::string intro =
            ArchiveWriter().Add("INTRO.Logo", BuildMovie(desc)).Add("INTRO.Logo.Data", script.Build())
                .Add("INTRO.Logo.Pal", RampPalette()).Write(engine_.dir().Path() + "/intro.rta");
        const std::string introT = ArchiveWriter().AddText("INTRO.T", "t").Write(engine_.dir().Path() + "/intro_t.rta");
        DataLocation().archivePaths[static_cast<int>(GameArchive::Intro)] = intro;
        DataLocation().archivePaths[static_cast<int>(GameArchive::IntroT)] = introT;
        system_.Unlock();
        GetSlideMovieState().spriteSystem = nullptr;
    }
    void TearDown() override
    {
        system_.Lock();
        ResetDataLocation();
        SlideMovieTest::TearDown();
    }
};

TEST_F(SlidePlayerTest, TheScriptSeesFrameZeroTwiceThenOneAFrame)
{
    // Each block sets a level that tells which call ran it.
    MovieScriptWriter w;
    w.Block(0).Pal(10).Block(0).Pal(20).Block(0).Pal(30).End();
    WriteIntro(4, w);
    std::vector<int> levels;
    g_onTick = [&](int) { levels.push_back(palette_.Current()[0]); };
    EXPECT_EQ(PlaySlideMovie("Logo", 0), 1);
    ASSERT_FALSE(levels.empty());
    // The second block ran at once at the first advance; the third never.
    EXPECT_EQ(levels.front(), (63 * 20 + 128) >> 8);
    EXPECT_EQ(palette_.Current()[0], (63 * 20 + 128) >> 8);
}

TEST_F(SlidePlayerTest, FramesAdvanceEveryTwoMovieTicksAndASlowFrameByOne)
{
    WriteIntro(4, MovieScriptWriter().Block(0).Pal(255).End());
    std::vector<uint8_t> shown;
    g_onTick = [&](int t) {
        shown.push_back(display_.Frame()[0]);
        if (t == 9) platform::FireTimerTicks(40); // a slow frame: ten movie ticks held back
    };
    EXPECT_EQ(PlaySlideMovie("Logo", 0), 1);
    // The first advance comes at once (count 10): picture 2 from the start;
    // then one every two movie ticks (timer ticks 1, 5, 9, ...). The ten
    // movie ticks held back at timer tick 9 bring one frame, and the last
    // advance still waits its two movie ticks: the surplus was dropped.
    const std::vector<uint8_t> want = {2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
    EXPECT_EQ(shown, want);
}

TEST_F(SlidePlayerTest, APressEndsItWithItsFadeAndAReleaseDoesNot)
{
    WriteIntro(50, MovieScriptWriter().Block(0).Pal(255).End());
    g_onTick = [&](int t) {
        if (t == 10) OnKeyEvent(0, 0x1E);
        if (t == 20) OnKeyEvent(1, 0x1E);
    };
    EXPECT_EQ(PlaySlideMovie("Logo", 0), 0);
    EXPECT_EQ(palette_.Current()[0], 0);
    // Stopped by the press at tick 20, not the release at 10; then nine
    // levels, one a movie tick (every fourth timer tick).
    EXPECT_GE(g_ticks, 20 + 8 * 4);
    EXPECT_LE(g_ticks, 20 + 9 * 4 + 1);
}

TEST_F(SlidePlayerTest, AClickEndsItAndStaysQueued)
{
    WriteIntro(50, MovieScriptWriter().Block(0).Pal(255).End());
    AddSingleKeyChord(9, 0x88, 1, 0);
    g_onTick = [](int t) {
        if (t == 10) OnKeyEvent(1, 0x88);
    };
    EXPECT_EQ(PlaySlideMovie("Logo", 0), 0);
    EXPECT_EQ(HasCommandEvent(), 1);
}

TEST_F(SlidePlayerTest, ItsEndFadesByItsWait)
{
    struct Case {
        int32_t wait;
        int ticks; // after the last frame
    };
    // 3 movie ticks of waiting then 17 levels; none for a negative wait.
    for (const Case& c : std::vector<Case>{{3, (3 + 17) * 4}, {-2, 2 * 4}, {0, 0}}) {
        SCOPED_TRACE(c.wait);
        WriteIntro(2, MovieScriptWriter().Block(0).Pal(255).End());
        int atLastFrame = -1;
        g_ticks = 0;
        g_onTick = [&](int t) {
            if (atLastFrame < 0 && display_.Frame()[0] == 2) atLastFrame = t;
        };
        EXPECT_EQ(PlaySlideMovie("Logo", c.wait), 1);
        EXPECT_EQ(palette_.Current()[0], c.wait > 0 ? 0 : 63);
        if (c.ticks > 0) {
            EXPECT_NEAR(g_ticks - atLastFrame, c.ticks, 8);
        }
    }
}

} // namespace
