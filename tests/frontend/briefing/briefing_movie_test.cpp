// Briefing movies on the hub's clock counted by hand: when lines start and
// characters come, whole lines, the skip with the end picture, decisions by
// key and button, F1, and broken texts.
#include "frontend/briefing/briefing_movie.h"

#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/vss_system.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/briefing_writer.h"
#include "support/font_writer.h"
#include "support/frame_screen.h"
#include "support/movie_writer.h"
#include "support/resource_fixture.h"
#include "support/sprite_res_writer.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorn::test;

// Called in each idle pass with the unit's number. The tests' lambdas capture locals by reference,
// so the looping tests set it back to null before those locals go.
std::function<void(int)> g_onUnit;
// Counts on through all movies of one test, so a test notes the value after building a movie and
// measures from there.
int g_units = 0;

// Builds a movie of 8 by 4 pixels. Picture i is 32 bytes of the value i + 1, so neighbouring
// pictures differ.
std::vector<uint8_t> Movie(int frames)
{
    MovieDesc desc;
    desc.width = 8;
    desc.height = 4;
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < frames; ++i) pictures.emplace_back(32, static_cast<uint8_t>(i + 1));
    std::vector<std::vector<uint8_t>> packed = PackMoviePictures(pictures, 8, 4, 8);
    for (int i = 0; i < frames; ++i) desc.frames.push_back({packed[i], {}});
    return BuildMovie(desc);
}

// Runs the movie without real time: Run waits in the idle hook, and each pass of that hook is one
// unit of the clock and the moment where a test looks at the movie or sends input. The members are
// declared so that the hub, which points to the sprite system and the font, is destroyed before
// them.
class BriefingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        InitTimers(9);
        ResetInputState();
        InitInput();
        ResetFrontend();
        SetGamePalette(&palette_);
        g_units = 0;
        g_onUnit = nullptr;
        // Each idle pass is one unit of the hub's clock.
        SetIdleHook([] {
            // The callback runs before the hub's counter moves. What a test sees in a pass is
            // therefore the state after the earlier units, which is why the timing tests skip
            // their first sample.
            ++g_units;
            if (g_onUnit) g_onUnit(g_units);
            CurrentFrontend().hubTickCounter.fetch_add(1);
            platform::FireTimerTicks(1);
        });
        SpriteResDesc back;
        back.frames = {MakePatternFrame(16, 8, 2)};
        engine_.Open(ArchiveWriter()
                         .Add("FONT.Test", BuildFontResource(testsupport::MakeTestFont()))
                         .Add("Briefing_MVBack", BuildSpriteResource(back))
                         .Add("M_WarUpdateMovie.E.0.0", std::vector<uint8_t>(64000, 3)),
                     "brief.rta");
        font_.Load("FONT.Test");
        system_.SetScreen(&screen_);
        system_.Lock();
        hub_ = std::make_unique<EOM_Data>();
        hub_->sprites = &system_;
        hub_->fonts[0] = &font_;
        // The hub has font 0 and no other; one of the broken texts relies on that by asking for
        // font 3.
        hub_->fontCount = 1;
    }
    void TearDown() override
    {
        hub_.reset();
        system_.Unlock();
        SetIdleHook(nullptr);
        SetGamePalette(nullptr);
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
    }
    // Adds a movie and its text under the names looked up for day 0. The counter gives each
    // archive of a test its own file name, and the returned handle lets a test close the archive
    // again.
    int32_t Write(int frames, const std::vector<uint8_t>& text)
    {
        return engine_.Open(ArchiveWriter().Add("M_WarUpdateMovie.0.0", Movie(frames)).Add("M_WarUpdateText.0.0.", text),
                     "day" + std::to_string(n_++) + ".rta");
    }

    ScopedEngineContext context_;
    ResourceEngine engine_;
    PaletteSystem palette_;
    Font font_;
    testsupport::FrameScreen screen_{640, 480};
    VSS_System system_{{-1, -1, 3, 3}, 16, 0x10000, 100};
    std::unique_ptr<EOM_Data> hub_;
    int n_ = 0;
};

// Pause 3 and period 2: A appears at unit 3, B at unit 5 and C at unit 7. Sample k is taken after
// k units, so samples 1 to 7 read two waits, then A twice, AB twice and ABC.
TEST_F(BriefingTest, ThePauseStartsTheLineAndThePeriodTypesTheCharacters)
{
    Write(1, BuildBriefingText(2, {{0, 300, 600, 0, 0, 3, "ABC"}}));
    BriefingMovie movie(0, 0, 0, hub_.get());
    std::vector<std::string> typed;
    const int fade = g_units; // the fade in took its units
    g_onUnit = [&](int u) {
        if (u > fade) typed.push_back(movie.LinesStarted() ? movie.Typed() : "-");
        // Enter goes out only after text and movie have both ended; sent earlier, it would skip
        // instead of deciding.
        if (movie.TextFinished() && movie.MovieFinished()) OnKeyEvent(1, 0x1C);
    };
    EXPECT_EQ(movie.Run(), 1);
    // Units 1, 2 wait; the line starts at the third with its first
    // character, then one every second unit.
    ASSERT_GE(typed.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(typed.begin() + 1, typed.begin() + 8),
              (std::vector<std::string>{"-", "-", "A", "A", "AB", "AB", "ABC"}));
}

// The three lines start whole at units 1, 3 and 5, so samples 1 to 5 count 1, 1, 2, 2, 3. Line
// breaks inside one block make separate lines.
TEST_F(BriefingTest, APauseOfMinusTwoShowsWholeLinesEverySecondUnit)
{
    Write(1, BuildBriefingText(1, {{0, 300, 600, 0, 0, -2, "A\nB\nC"}}));
    BriefingMovie movie(0, 0, 0, hub_.get());
    std::vector<int> started;
    const int fade = g_units;
    g_onUnit = [&](int u) {
        if (u > fade) started.push_back(movie.LinesStarted());
        if (movie.TextFinished() && movie.MovieFinished()) OnKeyEvent(1, 0x01); // Esc declines
    };
    EXPECT_EQ(movie.Run(), 0);
    EXPECT_EQ(movie.LineCount(), 3);
    ASSERT_GE(started.size(), 6u);
    EXPECT_EQ(std::vector<int>(started.begin() + 1, started.begin() + 6), (std::vector<int>{1, 1, 2, 2, 3}));
}

TEST_F(BriefingTest, AKeyWhileTypingShowsAllAndTheEndPictureThenTheNextKeyDecides)
{
    // At period 5 the sixth character of the first line is due only about unit 26, so the key at
    // unit 4 surely lands while text is still being typed.
    Write(30, BuildBriefingText(5, {{0, 300, 600, 0, 0, 1, "ABCDEF"}, {0, 320, 600, 0, 0, 1, "GH"}}));
    struct Case {
        int32_t scan;
        int32_t answer;
    };
    for (const Case& c : std::vector<Case>{{0x1C, 1}, {0x01, 0}, {0x09, 0}, {0x39, 1}}) {
        SCOPED_TRACE(c.scan);
        BriefingMovie movie(0, 0, 0, hub_.get());
        bool sawEnd = false;
        const int start = g_units;
        g_onUnit = [&](int u) {
            if (u == start + 4) OnKeyEvent(1, 0x3B); // F1 while playing skips
            // F1 gets a pass of its own and the deciding key follows from the next pass on. If F1
            // decided, the two cases with answer 1 and the two with answer 0 could not all hold.
            if (movie.EndPictureShown() && !sawEnd) {
                sawEnd = true;
                EXPECT_EQ(movie.LinesStarted(), 2);
                OnKeyEvent(1, 0x3B); // F1 in the end wait does not decide
            } else if (sawEnd) {
                OnKeyEvent(1, c.scan);
            }
        };
        EXPECT_EQ(movie.Run(), c.answer);
        EXPECT_TRUE(sawEnd);
        // Building the next movie already runs idle passes for its fade in, and they must not call
        // a lambda whose locals are gone.
        g_onUnit = nullptr;
    }
}

TEST_F(BriefingTest, ButtonsDecideOnceBothHaveEnded)
{
    Write(1, BuildBriefingText(1, {{0, 300, 600, 0, 0, 1, "A"}}));
    // The hub binds the buttons to commands 8 and 9 and a move to 7.
    for (auto [button, answer] : std::vector<std::pair<int, int32_t>>{{0x88, 1}, {0x8A, 0}}) {
        BriefingMovie movie(0, 0, 0, hub_.get());
        bool moved = false;
        g_onUnit = [&, button = button](int) {
            // Input waits for the natural end of both parts, so nothing is skipped and no end
            // picture is expected below.
            if (!(movie.TextFinished() && movie.MovieFinished())) return;
            MouseState mouse{};
            // The move and the button go out in separate passes: Run has to survive the move and
            // come round once more before the button can give the answer.
            if (!moved) {
                OnInputKey(0x80, 1, &mouse); // a cursor move decides nothing
                OnInputKey(0x80, 0, &mouse);
                moved = true;
            } else {
                OnInputKey(button, 1, &mouse); // a button, not a key stroke
            }
        };
        EXPECT_EQ(movie.Run(), answer);
        EXPECT_FALSE(movie.EndPictureShown());
        g_onUnit = nullptr;
    }
}

// The texts are checked when the movie is built, so the constructor throws and Run is not needed.
// The message has to name the broken resource.
TEST_F(BriefingTest, BrokenTextsAreFatal)
{
    const std::vector<std::vector<uint8_t>> texts = {
        {1, 0, 0},                                                  // cut in its head
        BuildBriefingText(1, {}),                                   // no block
        BuildBriefingText(1, {{0, 300, 600, 0, 3, 1, "A"}}),        // a font the hub lacks
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const int32_t archive = Write(1, texts[i]);
        try {
            BriefingMovie movie(0, 0, 0, hub_.get());
            ADD_FAILURE() << "accepted";
        } catch (const FatalErrorException& e) {
            EXPECT_NE(std::string(e.what()).find("Broken briefing data M_WarUpdateText.0.0.!"), std::string::npos)
                << e.what();
        }
        // Each round adds the same resource names; closing the archive keeps the broken text of
        // one round from being found in the next.
        CloseArchive(engine_.fs(), archive);
    }
}

} // namespace
