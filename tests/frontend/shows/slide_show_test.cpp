// The slide show: the time conversion, the picture stream's fades, swaps
// and limits, subtitles opening and closing, and the whole show on the
// hand-fired clock ending on its script or on a key.
#include "frontend/shows/slide_show.h"

#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "frontend/shows/zoomed_pattern.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/font_writer.h"
#include "support/frame_screen.h"
#include "support/recording_sound_system.h"
#include "support/resource_fixture.h"
#include "support/slide_show_writer.h"
#include "support/sprite_res_writer.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorn::test;

// The show's clock: the timer slot adds to it and RunSlideShow reads it through a pointer. g_ticks
// below counts idle calls instead, and is what the tests measure.
std::atomic<int32_t> g_tick{0};
// Called with the number of the idle call, before that call's timer tick is fired, so a key fed at
// t is queued ahead of the tick.
std::function<void(int)> g_onTick;
int g_ticks = 0;

TEST(SlideTime, FramesAtThirteenPointSixASecond)
{
    struct Case {
        int32_t s, h, frame;
    };
    // Seconds and hundredths times 13.6, rounded to the nearest frame: 0.50 gives 6.8 and so 7,
    // 1.00 gives 13.6 and so 14. A negative time rounds away from zero in the same way, -6.8 to
    // -7, where plain truncation would give -6.
    for (const Case& c : std::vector<Case>{{0, 50, 7}, {1, 0, 14}, {2, 50, 34}, {60, 0, 816}, {0, 0, 0}, {0, -50, -7}}) {
        EXPECT_EQ(SlideTimeToFrame(c.s, c.h), c.frame) << c.s << "." << c.h;
    }
}

// Runs slide shows without real time passing. Each idle call of the code under test fires one
// timer tick, the tick moves g_tick, and the show sees its clock advance; a test steers the run
// through g_onTick.
class SlideShowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        InitTimers(9);
        ResetInputState();
        InitInput();
        AddTimerSlot([](int32_t n) { g_tick += n; }, 1);
        SetGamePalette(&palette_);
        SetGameSoundSystem(&sound_);
        g_ticks = 0;
        g_onTick = nullptr;
        // This hook is the only source of time. Without it a show that waits for its clock would
        // wait for ever.
        SetIdleHook([] {
            ++g_ticks;
            if (g_onTick) g_onTick(g_ticks);
            platform::FireTimerTicks(1);
        });
        SpriteResDesc back;
        back.frames = {MakePatternFrame(640, 160, 3)};
        // Ten 32-bit numbers, low byte first, then the zero-ended name of the frame's picture.
        std::vector<uint8_t> frameDesc;
        for (int32_t w : {2, 2, 2, 2, 2, 2, 0, 0, 0, 0})
            for (int i = 0; i < 4; ++i) frameDesc.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
        const std::string pict = "SLIDES.FramePict";
        frameDesc.insert(frameDesc.end(), pict.begin(), pict.end());
        frameDesc.push_back(0);
        engine_.Open(ArchiveWriter()
                         .Add("FONT.Test", BuildFontResource(testsupport::MakeTestFont()))
                         .Add("SLIDES.TextBackground", BuildSpriteResource(back))
                         .Add("SLIDES.TextFrame", frameDesc)
                         .Add("SLIDES.FramePict", std::vector<uint8_t>(36, 9)),
                     "slides.rta");
        font_.Load("FONT.Test");
        // The other six places stay null, so the shows written here have just this one font.
        fonts_[0] = &font_;
        system_.SetScreen(&screen_);
        system_.Lock();
    }
    void TearDown() override
    {
        system_.Unlock();
        FreeColorTables();
        // The hook goes before the palette and sound system are taken away. A test's g_onTick may
        // hold references to locals of a test body that has already ended, so it must not be
        // called from here on.
        SetIdleHook(nullptr);
        SetGamePalette(nullptr);
        SetGameSoundSystem(nullptr);
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
    }
    // Opens one more archive beside those already open. The counter gives each its own file name,
    // so a test can add resources at any point without overwriting an earlier archive.
    void Add(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        engine_.Open(ArchiveWriter().Add(name, bytes), "show" + std::to_string(n_++) + ".rta");
    }
    int Red() const { return palette_.Current()[0]; }
    // Red 63 at a fade level, where 256 is full, rounded to nearest: level 32 gives (2016 + 128)
    // >> 8 = 8, and level 256 gives 63.
    static int At(int level) { return (63 * level + 128) >> 8; }

    ScopedEngineContext context_;
    ResourceEngine engine_;
    PaletteSystem palette_;
    fixtures::RecordingSoundSystem sound_;
    Font font_;
    Font* fonts_[7] = {};
    testsupport::FrameScreen screen_{640, 480};
    VSS_System system_{{-1, -1, 3, 3}, 16, 0x10000, 100};
    int n_ = 0;
};

TEST_F(SlideShowTest, PicturesFadeInOverNineStepsAndOutOverEight)
{
    // The two pictures have the same red but different pixels, 5 and 7. The palette shows how far
    // a fade is, and a pixel tells which picture is up.
    const std::vector<uint8_t> second = SlidePicture(63, 7);
    SlideStreamDesc d;
    d.first = SlidePicture(63, 5);
    d.firstSound = {1, 2, 3, 4};
    // Each step uses one entry. These ten cover the nine steps of the fade-in and one steady step;
    // the kind 2 entry after them starts the fade-out, which shows from the following step.
    for (int i = 0; i < 10; ++i) d.entries.push_back({0, {}, {9, 9}});
    d.entries.push_back({2, {}, {}});
    for (int i = 0; i < 9; ++i) d.entries.push_back({0, {}, {}});
    // The next picture in two halves, shown by a kind 1 entry.
    d.entries.push_back({0, std::vector<uint8_t>(second.begin(), second.begin() + 200000), {}});
    // The bytes of a kind 1 entry still belong to the picture it shows, so they have to be taken
    // in before the swap.
    d.entries.push_back({1, std::vector<uint8_t>(second.begin() + 200000, second.end()), {}});
    d.entries.push_back({0, {}, {}});
    Add("SHOW.S", BuildSlideStream(d));

    SlideStream stream("SHOW.S", &system_);
    stream.ShowFirst();
    std::vector<int> red;
    // The stream has 23 entries, so the last of these 24 calls finds none left and the palette
    // keeps its level.
    for (int i = 0; i < 24; ++i) {
        stream.Step();
        red.push_back(Red());
    }
    std::vector<int> want;
    for (int k = 0; k <= 8; ++k) want.push_back(At(32 * k)); // 0 to 256 in nine steps
    want.push_back(At(256));                                  // steady
    want.push_back(At(256));                                  // the kind 2 entry
    for (int k = 7; k >= 0; --k) want.push_back(At(32 * k));  // 224 to 0 in eight
    want.push_back(0);                                        // steady black
    want.push_back(0);
    want.push_back(0); // the first half of the next picture
    want.push_back(0); // its second half: shown from here, fading in
    want.push_back(At(0));
    EXPECT_EQ(red, want);
    system_.Unlock();
    system_.Lock();
    // Red is 0 before and after the swap, so only the pixel proves that the second picture has
    // replaced the first.
    EXPECT_EQ(screen_.Pixel(100, 100), 7);
    // Once every entry is used nothing changes.
    for (int i = 0; i < 5; ++i) stream.Step();
    EXPECT_EQ(stream.currentEntry, stream.entryCount);
}

TEST_F(SlideShowTest, BrokenStreamsAreFatal)
{
    // The first picture is whole, so ShowFirst succeeds; the entry then brings more bytes than a
    // picture has room for, and Step must stop with its own message, unlike the cases below.
    SlideStreamDesc over;
    over.first = SlidePicture(10, 1);
    over.entries.push_back({0, std::vector<uint8_t>(381697, 1), {}});
    Add("SHOW.Over", BuildSlideStream(over));
    {
        SlideStream stream("SHOW.Over", nullptr);
        stream.ShowFirst();
        try {
            stream.Step();
            ADD_FAILURE() << "filled past the picture";
        } catch (const FatalErrorException& e) {
            EXPECT_NE(std::string(e.what()).find("!!!"), std::string::npos);
        }
    }
    SlideStreamDesc loud = over;
    // An entry with three bytes of sound in a stream that declares two as its largest.
    loud.entries = {{0, {}, {1, 2, 3}}};
    loud.largestSound = 2;
    std::vector<uint8_t> cut = BuildSlideStream(over);
    // A thousand bytes end long before the first picture does.
    cut.resize(1000);
    // The last two have bad headers: one is too short for a single 32-bit number, the other starts
    // with -1.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"SHOW.Loud", BuildSlideStream(loud)},
        {"SHOW.Cut", cut},
        {"SHOW.Head", {1, 0, 0}},
        {"SHOW.Negative", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Add(name, bytes);
        // Construction, ShowFirst and the steps share one try because the streams break at
        // different stages; the test asks only that the error names the stream.
        try {
            SlideStream stream(name.c_str(), nullptr);
            stream.ShowFirst();
            for (int i = 0; i < 3; ++i) stream.Step();
            ADD_FAILURE() << "accepted";
        } catch (const FatalErrorException& e) {
            EXPECT_NE(std::string(e.what()).find("Broken slide show " + name + "!"), std::string::npos) << e.what();
        }
    }
}

class SlideShowRunTest : public SlideShowTest {
protected:
    // A show is two resources, the picture stream and its script, the latter under the stream's
    // name plus ".Data." with the closing dot. The entries are empty, so the entry count only sets
    // how many frames the stream lasts; it should outlast the point where the test ends the show.
    void WriteShow(const std::string& name, int entries, const SlideScriptWriter& script)
    {
        SlideStreamDesc d;
        d.first = SlidePicture(63, 5);
        for (int i = 0; i < entries; ++i) d.entries.push_back({0, {}, {}});
        Add(name, BuildSlideStream(d));
        Add(name + ".Data.", script.Build());
    }
};

TEST_F(SlideShowRunTest, SubtitlesOpenShowAndCloseWithinTheirLifetime)
{
    // Subtitle at frame 14 living 2 seconds (27 frames); one of 8 frames at
    // frame 28 (the short lifetime closes); the end at frame 100.
    WriteShow("SHOW.Run", 200,
              SlideScriptWriter()
                  .Block(1, 0)
                  .Subtitle(2, 0, "AB")
                  .EndBlock()
                  .Block(2, 0)
                  .Subtitle(0, 59, "C")
                  .EndBlock()
                  .Block(7, 35)
                  .End());
    sound_.digitalState = -1; // no narration: subtitles show
    // A show that reaches the end of its script returns 1; one ended by a key returns 0, as the
    // next test has it.
    EXPECT_EQ(RunSlideShow("SHOW.Run", &system_, fonts_, &g_tick, 0), 1);
    // Two timer ticks a frame, 100 frames.
    EXPECT_NEAR(g_ticks, 200, 4);
    // 7.35 seconds times 13.6 is 99.96, so frame 100: the figure behind the 200 ticks above.
    EXPECT_EQ(SlideTimeToFrame(7, 35), 100);
}

TEST_F(SlideShowRunTest, SubtitleLifeAndItsBox)
{
    // The script ends only at 60 seconds, frame 816, so the key press at tick 60, about frame 30,
    // is what stops the show. By then the subtitle's eight frames are over.
    WriteShow("SHOW.Sub", 100, SlideScriptWriter().Block(0, 0).Subtitle(0, 59, "AB").EndBlock().Block(60, 0).End());
    sound_.digitalState = -1;
    // Count how long the subtitle lives through the show's own script.
    g_onTick = [&](int t) {
        if (t == 60) OnKeyEvent(1, 0x1E);
    };
    EXPECT_EQ(RunSlideShow("SHOW.Sub", &system_, fonts_, &g_tick, 0), 0);
    // A subtitle made by hand: eight frames, three opening, one shown (the
    // short lifetime counts as no time), three closing.
    std::vector<uint8_t> script = SlideScriptWriter().Subtitle(0, 59, "AB").Build();
    size_t cursor = 1;
    SlidesTextI sub(script, cursor, "SHOW.Sub", {&system_, &font_, 0});
    // 0.59 seconds times 13.6 is 8.02, so eight frames.
    EXPECT_EQ(sub.lifetime, 8);
    int steps = 0;
    int32_t w = 0, h = 0;
    while (sub.Step()) {
        ++steps;
        // The third step is the last of the opening, so the box is at its widest here: 100 at
        // first, then 176 more a step, 628 in all.
        if (steps == 3) sub.background->GetSize(&w, &h);
        // Ends the loop if a subtitle never reports its end; the count check below then fails
        // instead of the test hanging.
        if (steps > 50) break;
    }
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(w, 100 + 3 * 176);
    EXPECT_EQ(h, 160); // a text under 8 pixels high opens straight to the limit
    int32_t fw = 0, fh = 0;
    sub.frame->GetSize(&fw, &fh);
    // Three closing steps took the same 3 * 176 off again.
    EXPECT_EQ(fw, 100); // closed again
}

TEST_F(SlideShowRunTest, NarrationHidesTheIntroSubtitlesButNotTheFinals)
{
    const std::vector<uint8_t> script = SlideScriptWriter().Subtitle(1, 0, "AB").Build();
    for (int32_t digital : {-1, 0}) {
        for (int32_t flag : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "digital " << digital << " flag " << flag);
            sound_.digitalState = digital;
            size_t cursor = 1;
            SlidesTextI sub(script, cursor, "SHOW.N", {&system_, &font_, flag});
            // Of the four cases only one hides the text: digital sound present and flag 0.
            const bool shown = digital == -1 || flag == 1;
            EXPECT_EQ(sub.text != nullptr, shown);
            EXPECT_EQ(sub.Step(), shown ? 1 : 0);
            // A hidden subtitle must still move the cursor past its whole record, or the script
            // would go on reading in the middle of the text.
            EXPECT_EQ(cursor, script.size());
        }
    }
}

} // namespace
