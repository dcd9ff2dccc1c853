// The credits roll: items made as the bottom line reaches them and dropped
// once they left the top, the restart, the screen loop with its CD music and
// input, and broken texts.
#include "frontend/shows/credits_roll.h"

#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/credits_writer.h"
#include "support/font_writer.h"
#include "support/frame_screen.h"
#include "support/recording_sound_system.h"
#include "support/resource_fixture.h"
#include "support/sprite_res_writer.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorn::test;

// The clock handed to RunCreditsRoll. The timer slot made in SetUp advances it and no test sets it
// back, so it keeps counting from one test to the next.
std::atomic<int32_t> g_tick{0};
// Runs inside the idle hook before that tick's timers fire. The hook captures nothing, so a test
// reaches it through this global.
std::function<void(int)> g_onTick;
int g_ticks = 0;

// CD music that is open and records what it is asked.
class CdSound : public fixtures::RecordingSoundSystem {
public:
    // With -2 the screen plays and polls the CD; with 0 it neither starts, polls nor stops it.
    int32_t GetCdState() const override { return cdState; }
    // Name and repeat go into one string, so a single comparison checks both, as in "MM07:1".
    void PlayCdMusic(const char* name, int32_t repeat) override { played.push_back(std::string(name) + ":" + std::to_string(repeat)); }
    int32_t PollCdMusic() override
    {
        // Keeps the tick and not just a count, so a test can check when the polls came.
        polls.push_back(g_ticks);
        return 0;
    }
    void StopCdMusic() override { ++stops; }
    int32_t cdState = -2;
    std::vector<std::string> played;
    std::vector<int> polls;
    int stops = 0;
};

class CreditsTest : public ::testing::Test {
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
        // Waiting code drives the clock itself: one idle call fires one timer tick, so the tests
        // can name exact ticks without real waiting.
        SetIdleHook([] {
            ++g_ticks;
            if (g_onTick) g_onTick(g_ticks);
            platform::FireTimerTicks(1);
        });
        SpriteResDesc cel;
        cel.frames = {MakePatternFrame(10, 20, 1)};
        engine_.Open(ArchiveWriter()
                         .Add("FONT.Test", BuildFontResource(testsupport::MakeTestFont()))
                         .Add("CRED.Cel", BuildSpriteResource(cel))
                         .Add("FINAL.Credits.Pal", std::vector<uint8_t>(768, 20)));
        font_.Load("FONT.Test");
        // All seven slots share one font. The rolls made directly get fonts_ + 5, which leaves
        // them two fonts, numbers 0 and 1.
        for (Font*& f : fonts_) f = &font_;
        system_.SetScreen(&screen_);
        system_.Lock();
    }
    // The globals point at members of the fixture, so they are cleared before those members are
    // destroyed.
    void TearDown() override
    {
        system_.Unlock();
        SetIdleHook(nullptr);
        SetGamePalette(nullptr);
        SetGameSoundSystem(nullptr);
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
    }
    void AddText(const std::vector<uint8_t>& bytes, const std::string& name = "FINAL.Credits.Txt.")
    {
        engine_.Open(ArchiveWriter().Add(name, bytes), "text" + std::to_string(n_++) + ".rta");
    }

    ScopedEngineContext context_;
    ResourceEngine engine_;
    PaletteSystem palette_;
    CdSound sound_;
    Font font_;
    Font* fonts_[7] = {};
    testsupport::FrameScreen screen_{640, 480};
    VSS_System system_{{0, -20, 10, 40}, 6, 0x10000, 100};
    int n_ = 0;
};

TEST_F(CreditsTest, ItemsComeAsTheBottomLineReachesThemAndGoAboveTheTop)
{
    AddText(BuildCreditsText({{0, "AB"}, {'C', "CRED.Cel"}, {1, "C"}}));
    CreditsRoll roll("FINAL.Credits.Txt.", fonts_ + 5, &system_, 1);
    EXPECT_EQ(roll.Step(), 0);
    ASSERT_EQ(roll.items.size(), 1u);
    // A text line takes its text height plus 3 rows; a picture takes its own height plus 4.
    const int32_t first = font_.TextHeight("AB") + 3;
    EXPECT_EQ(roll.items.front()->height, first);
    int32_t x = 0, y = 0;
    roll.items.front()->sprite->GetPosition(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 478); // the roll had moved one step when it was made
    // The picture comes in the step in which the bottom line reaches it, on
    // the screen's last row.
    int steps = 1;
    while (roll.items.size() < 2) {
        ASSERT_EQ(roll.Step(), 0);
        ++steps;
    }
    // The roll moves one row per step. After this many steps the line's top is at 479 - first, so
    // it fills the rows down to 478 and row 479 is free for the picture.
    EXPECT_EQ(steps, first);
    roll.items.front()->sprite->GetPosition(&x, &y);
    EXPECT_EQ(y, 479);
    EXPECT_EQ(roll.items.front()->height, 20 + 4);
    // Everything passes, then the roll ends.
    const int32_t total = first + 24 + font_.TextHeight("C") + 3;
    while (roll.Step() == 0) ++steps;
    ++steps;
    // 479 steps take the start of the roll from the last row to the top row, total more bring its
    // end there, and one more ends the roll.
    EXPECT_EQ(steps, 479 + total + 1);
    EXPECT_TRUE(roll.items.empty());
}

TEST_F(CreditsTest, AnEmptyTextEndsAfterFourHundredAndEightySteps)
{
    AddText(BuildCreditsText({}));
    CreditsRoll roll("FINAL.Credits.Txt.", fonts_ + 5, &system_, 1);
    int steps = 1;
    while (roll.Step() == 0) ++steps;
    // The same sum as in the test above with a total of 0: 479 + 0 + 1.
    EXPECT_EQ(steps, 480);
}

TEST_F(CreditsTest, BrokenTextsAreFatalWhenReached)
{
    const std::vector<std::vector<uint8_t>> texts = {
        BuildCreditsText({{0, "A"}, {2, "B"}}),           // a third font
        BuildCreditsText({{0, "A"}}, false),              // no ending entry
        {0, 'A'},                                         // a line without its zero
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        AddText(texts[i], "BAD" + std::to_string(i));
        // Made outside the try block, so a text refused by the constructor would fail the test:
        // the error has to come from Step.
        CreditsRoll roll(("BAD" + std::to_string(i)).c_str(), fonts_ + 5, &system_, 1);
        try {
            for (int s = 0; s < 100; ++s) roll.Step();
            ADD_FAILURE() << "accepted";
        } catch (const FatalErrorException& e) {
            EXPECT_NE(std::string(e.what()).find("Broken credits BAD" + std::to_string(i) + "!"), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(CreditsTest, TheScreenRestartsUntilAKeyAndPollsTheCd)
{
    AddText(BuildCreditsText({}));
    // Only the press at tick 1000 may end the screen. Had the release or F1 done so, g_ticks would
    // stay far below 1000.
    g_onTick = [](int t) {
        if (t == 30) OnKeyEvent(0, 0x1E); // a release goes on
        if (t == 40) OnKeyEvent(1, 0x3B); // F1 only calls the hook
        if (t == 1000) OnKeyEvent(1, 0x1E);
    };
    RunCreditsRoll("FINAL.Credits", &system_, fonts_, &g_tick);
    EXPECT_GE(g_ticks, 1000);
    EXPECT_LE(g_ticks, 1002);
    EXPECT_EQ(sound_.played, std::vector<std::string>{"MM07:1"});
    // Asserted because the next lines index the first two polls, which lie 25 ticks apart.
    ASSERT_GE(sound_.polls.size(), 2u);
    EXPECT_EQ(sound_.polls[0], 55);
    EXPECT_EQ(sound_.polls[1], 80);
    EXPECT_EQ(sound_.stops, 1);
    EXPECT_EQ(palette_.Current()[0], 20); // the roll's palette shown
}

TEST_F(CreditsTest, WithoutAnOpenCdNoMusicPlays)
{
    sound_.cdState = 0;
    AddText(BuildCreditsText({{0, "A"}}));
    AddSingleKeyChord(9, 0x88, 1, 0);
    g_onTick = [](int t) {
        if (t == 100) OnKeyEvent(1, 0x88); // a click ends it
    };
    RunCreditsRoll("FINAL.Credits", &system_, fonts_, &g_tick);
    EXPECT_TRUE(sound_.played.empty());
    EXPECT_TRUE(sound_.polls.empty());
    EXPECT_EQ(sound_.stops, 0);
    // The click's command must not stay queued once the screen has ended on it.
    EXPECT_EQ(HasCommandEvent(), 0);
}

} // namespace
