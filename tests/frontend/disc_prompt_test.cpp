/*
 * Runs the prompt that asks for a mission's disc, and the opening of mission archives around it,
 * without a real user or clock. The prompt blocks its caller, so the tests act from inside its
 * wait: an idle hook advances the timer and runs scripted key presses and disc changes at chosen
 * ticks. Afterwards the tests compare the return value, the tick reached, the captured frame, and
 * where each archive was opened from. Script, input, timers and archive handles are shared through
 * globals that the fixture sets up and clears for each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/disc_prompt.h"
#include "game/data_location.h"
#include "game/game_archives.h"
#include "game/text_table.h"
#include "platform/periodic_timer.h"
#include "support/campaign_writer.h"
#include "support/disc_prompt_scene.h"
#include "support/frame_checksum.h"
#include "support/frame_screen.h"

namespace {

using testsupport::FixtureOrigin;

constexpr uint8_t kFill = testsupport::DiscPromptScene::kBackground;
constexpr int32_t kEsc = 0x01, kEnter = 0x1C, kSpace = 0x39, kA = 0x1E;

// The prompt's test clock: every idle pass is one timer tick; the script's
// actions run at their ticks, and a prompt still waiting long after the
// script gives up with Esc.
struct Script {
    // A multimap lets several actions share a tick; they then run in the order they were inserted.
    std::multimap<int, std::function<void()>> at;
    int tick = 0;
    int firstTick = -1;  // the first idle pass: the prompt is on screen
    std::function<void()> onFirst;
    bool gaveUp = false;
};
// The idle hook is a plain function without arguments, so it reaches the running test's script
// through this pointer.
Script* g_script = nullptr;

// Key down and key up arrive in one call, so the key is already released when the prompt next
// runs.
void Press(int scanCode)
{
    OnKeyEvent(1, scanCode);
    OnKeyEvent(0, scanCode);
}

// The first pass captures the frame before any time has gone by. The timer fires before the count
// rises, so an action at 150 runs after 150 timer ticks, and one at 0 would never run.
void ScriptIdle()
{
    Script& s = *g_script;
    if (s.firstTick < 0) {
        s.firstTick = s.tick;
        if (s.onFirst) s.onFirst();
    }
    platform::FireTimerTicks(1);
    ++s.tick;
    auto [begin, end] = s.at.equal_range(s.tick);
    for (auto it = begin; it != end; ++it) it->second();
    if (s.tick > 5000 && !s.gaveUp) {
        // Set before the press so that Esc is sent only once, at tick 5001. Tests can read the
        // flag to tell a stuck prompt from a normal end.
        s.gaveUp = true;
        Press(kEsc);
    }
}

class DiscPromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        InitTimers(9);
        ResetInputState();
        InitInput();
        sprites_.SetScreen(&screen_);
        // The screen under the prompt: one background of the fill colour.
        sprites_.AddSprite(0, &background_);
        sprites_.Lock();
        sprites_.Unlock();
        g_script = &script_;
        SetIdleHook(ScriptIdle);
    }
    void TearDown() override
    {
        // The hook is removed before the pointer is cleared, because ScriptIdle dereferences it
        // without a check.
        SetIdleHook(nullptr);
        g_script = nullptr;
        CloseMissionArchives();
        // The background is declared after the sprite system and so is destroyed before it; it has
        // to leave the system first.
        sprites_.RemoveSprite(&background_, 0);
        sprites_.Lock();
        sprites_.Unlock();
        sprites_.SetScreen(nullptr);
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
    }
    // The frame as the prompt shows it, taken at its first wait.
    void CaptureShownFrame()
    {
        // Copies the frame, since the prompt removes its sprites before it returns and the screen
        // then no longer shows them.
        script_.onFirst = [this] { shown_ = screen_.frame; };
    }
    // Opens the two archives the prompt closes and reopens.
    void OpenEffectsAndBriefing()
    {
        ArchiveHandles().effects = OpenArchive(scene_.fs(), ArchivePath(GameArchive::Sfx).c_str());
        ArchiveHandles().briefing = OpenArchive(scene_.fs(), ArchivePath(GameArchive::Briefing).c_str());
    }
    // True only if no pixel differs from the background, which shows that the prompt drew nothing
    // or cleaned up after itself.
    bool FrameIsFill() const
    {
        for (uint8_t p : screen_.frame)
            if (p != kFill) return false;
        return true;
    }

    ScopedEngineContext context_;
    testsupport::DiscPromptScene scene_;
    testsupport::FrameScreen screen_{640, 480, 0, 0, kFill};
    VSS_System sprites_{{0, 0, 10, 8}, 6, 64, 40};
    struct Background : SolidPattern {
        Background()
        {
            // The multiplication repeats the one-byte colour in all four bytes: a fill of 0x12
            // would give 0x12121212.
            colour = 0x01010101u * kFill;
            width = 640;
            height = 480;
        }
    } backgroundPattern_;
    Sprite background_{&backgroundPattern_, 0, 4};
    Script script_;
    std::vector<uint8_t> shown_;
};

constexpr MissionId kFirstDiscMission = 0x00000;   // M01, disc 0
constexpr MissionId kSecondDiscMission = testsupport::DiscPromptScene::kSecondDiscMission;

TEST_F(DiscPromptTest, TheRightDiscOrTheDefaultMissionNeverPrompts)
{
    EXPECT_EQ(PromptForMissionDisc(kFirstDiscMission, &sprites_), 1);
    scene_.InsertDisc(scene_.install().cd2Dir);
    EXPECT_EQ(PromptForMissionDisc(kSecondDiscMission, &sprites_), 1);
    scene_.InsertDisc(scene_.EmptyDrive());  // not even a disc in the drive
    EXPECT_EQ(PromptForMissionDisc(kDefaultMission, &sprites_), 1);
    // The idle hook sets this on its first pass, so -1 proves that none of the three calls waited.
    EXPECT_EQ(script_.firstTick, -1) << "no wait at all";
    EXPECT_TRUE(FrameIsFill());
}

// Each key press meets a different state: the first disc, an empty drive, a disc without a label,
// then the right disc. Inserting the right disc at 650 does not end the prompt by itself, and
// neither does the A at 700; the Enter at 750 does.
TEST_F(DiscPromptTest, ThePromptStaysUntilTheNeededDiscIsInAndEnterIsPressed)
{
    OpenEffectsAndBriefing();
    CaptureShownFrame();
    bool archivesClosedMeanwhile = false;
    script_.at.insert({10, [] { Press(kEnter); }});  // within the first 100 ticks: flushed
    script_.at.insert({150, [&] {
        // An empty origin means the archive is not open. This has to be sampled during the wait,
        // as both are open again once the prompt returns.
        archivesClosedMeanwhile = FixtureOrigin("sfx.rta").empty() && FixtureOrigin("briefing.rta").empty();
        Press(kEnter);  // the first disc is still in
    }});
    script_.at.insert({250, [&] { scene_.InsertDisc(scene_.EmptyDrive()); }});
    script_.at.insert({350, [] { Press(kSpace); }});
    script_.at.insert({450, [&] { scene_.InsertDisc(scene_.LabellessDisc()); }});
    script_.at.insert({550, [] { Press(kEnter); }});
    script_.at.insert({650, [&] { scene_.InsertDisc(scene_.install().cd2Dir); }});
    script_.at.insert({700, [] { Press(kA); }});  // other keys do nothing
    script_.at.insert({750, [] { Press(kEnter); }});

    EXPECT_EQ(PromptForMissionDisc(kSecondDiscMission, &sprites_), 1);
    EXPECT_FALSE(script_.gaveUp);
    EXPECT_EQ(script_.tick, 750) << "taken at the Enter after the change";
    EXPECT_TRUE(archivesClosedMeanwhile);
    EXPECT_TRUE(FrameIsFill()) << "the prompt's sprites are gone";

    // The prompt asked for disc 2: its text over the picture, both centred.
    Font font;
    font.Load("Font_CDIn");
    TextPattern text;
    text.Init(&font);
    text.SetText(FormatTextString(kTextInsertDisc, {2}).c_str());
    const testsupport::RenderedFrame expected = testsupport::RenderPattern(text, 0);
    ASSERT_GT(expected.width, 0);
    ASSERT_EQ(shown_.size(), size_t{640} * 480);
    // Half the text size is taken off the middle of the 640 by 480 screen: a text 200 wide would
    // start at x 220.
    const int32_t x0 = 320 - expected.width / 2, y0 = 240 - expected.height / 2;
    int inked = 0;
    for (int32_t y = 0; y < expected.height; ++y) {
        for (int32_t x = 0; x < expected.width; ++x) {
            const uint8_t want = expected.At(x, y);
            // Zero pixels of the text are transparent and let the picture through, so they have no
            // expected value here.
            if (want == 0) continue;
            ++inked;
            ASSERT_EQ(shown_[static_cast<size_t>(y0 + y) * 640 + (x0 + x)], want) << x << "," << y;
        }
    }
    // Keeps the loop above from passing on a text that rendered blank and compared nothing.
    EXPECT_GT(inked, 20);
    // This is the pixel at x 200, y 180, which lies 120 left of and 60 above the middle of the
    // screen.
    EXPECT_EQ(shown_[static_cast<size_t>(240 - 60) * 640 + 320 - 120], 15) << "the picture's corner";
    text.Free();
    font.Release();

    // The effects and briefing archives came back, from the disc now in.
    EXPECT_NE(ArchiveHandles().effects, -1);
    EXPECT_NE(ArchiveHandles().briefing, -1);
    EXPECT_EQ(FixtureOrigin("sfx.rta"), "cd2");
    EXPECT_EQ(FixtureOrigin("briefing.rta"), "cd2");
}

// Covers the whole frame, picture included, where the test before compares the text and one corner
// pixel. On a mismatch the message gives the new checksum and dumps the frame.
TEST_F(DiscPromptTest, TheShownFrameMatchesItsGoldenChecksum)
{
    CaptureShownFrame();
    script_.at.insert({150, [] { Press(kEsc); }});
    EXPECT_EQ(PromptForMissionDisc(kSecondDiscMission, &sprites_), 0);
    testsupport::RenderedFrame frame{640, 480, shown_};
    EXPECT_EQ(frame.Checksum(), testsupport::DiscPromptScene::kShownFrameChecksum) << testsupport::ChecksumText(frame.Checksum()) << " "
                                         << frame.Dump("disc_prompt");
}

// Esc makes the prompt return 0, and OpenMissionArchives passes that on with both map handles
// still at -1.
TEST_F(DiscPromptTest, EscLeavesThePromptAndOpensNoMapArchive)
{
    script_.at.insert({150, [] { Press(kEsc); }});
    EXPECT_EQ(OpenMissionArchives(kSecondDiscMission, &sprites_), 0);
    EXPECT_EQ(script_.tick, 150);
    EXPECT_EQ(MissionArchives().map, -1);
    EXPECT_EQ(MissionArchives().second, -1);
    EXPECT_EQ(FixtureOrigin("M02X.rta"), "");
    // The effects archive is opened again even when it was not open; the
    // briefing archive only when it was.
    EXPECT_NE(ArchiveHandles().effects, -1);
    EXPECT_EQ(ArchiveHandles().briefing, -1);
}

TEST_F(DiscPromptTest, WithoutATimerSlotKeysAreTakenAtOnce)
{
    // Every periodic slot taken: the prompt cannot have its clock.
    std::vector<int> slots;
    // Takes slots until AddTimerSlot returns a negative number. The handles are kept so the test
    // can free them again at the end.
    for (int s; (s = AddTimerSlot([](int32_t) {}, 1)) >= 0;) slots.push_back(s);
    script_.at.insert({3, [] { Press(kEsc); }});
    EXPECT_EQ(PromptForMissionDisc(kSecondDiscMission, &sprites_), 0);
    // Esc counts at tick 3, although with a timer slot the keys of the first 100 ticks are
    // flushed.
    EXPECT_EQ(script_.tick, 3);
    for (int s : slots) FreeTimerSlot(s);
}

TEST_F(DiscPromptTest, MapArchivesComeFromTheLocalMapsBeforeTheCd)
{
    ASSERT_EQ(OpenMissionArchives(kFirstDiscMission, &sprites_), 1);
    EXPECT_EQ(FixtureOrigin("M01.rta"), "local");
    // The place is chosen for each archive separately: the main one is found locally, while its
    // "_i" companion comes from the disc.
    EXPECT_EQ(FixtureOrigin("M01_i.rta"), "cd");
    EXPECT_NE(MissionArchives().second, -1);
    CloseMissionArchives();
    EXPECT_EQ(FixtureOrigin("M01.rta"), "");
    EXPECT_EQ(MissionArchives().map, -1);

    // Without a sprite system there is no prompt: the archives of the disc in.
    ASSERT_EQ(OpenMissionArchives(0x00100, nullptr), 1);  // M03
    EXPECT_EQ(FixtureOrigin("M03.rta"), "cd");
    EXPECT_EQ(FixtureOrigin("M03_i.rta"), "cd");
    CloseMissionArchives();
    ASSERT_EQ(OpenMissionArchives(0x00101, nullptr), 1);  // M04: no "_i" archive anywhere
    EXPECT_EQ(FixtureOrigin("M04.rta"), "cd");
    EXPECT_NE(MissionArchives().map, -1);
    // The second archive is optional: without it the call still returns 1 and only this handle
    // stays at -1.
    EXPECT_EQ(MissionArchives().second, -1);
    CloseMissionArchives();
    ASSERT_EQ(OpenMissionArchives(kDefaultMission, nullptr), 1);  // DL01: installed, without "_i"
    EXPECT_EQ(FixtureOrigin("DL01.rta"), "local");
    EXPECT_EQ(MissionArchives().second, -1);
    CloseMissionArchives();
}

// The names try both kinds of slash, a drive prefix, a leading backslash and a bare "..". Several
// spell a path to M01, which the test above opens, so a handle of -1 shows that the name itself
// was refused. The call still returns 1.
TEST_F(DiscPromptTest, AnArchiveNameLeadingOutOfTheMapsDirectoryCountsAsMissing)
{
    fixture::CampaignDesc bad = fixture::TinyCampaign(1);
    const std::vector<std::string> names = {"..\\maps\\M01", "../maps/M01", "e:M01", "\\M01", "maps/M01", ".."};
    bad.days.resize(1);
    // The day's own missions are dropped so that mission k carries names[k].
    bad.days[0].missions.clear();
    for (const std::string& n : names) bad.days[0].missions.push_back({"t", "M01", n, 0});
    vorn::test::ArchiveWriter archive;
    fixture::AddCampaign(archive, fixture::BuildCampaign(bad));
    // The archive must be open before LoadCampaigns runs, or the added campaign would not be among
    // those loaded.
    OpenArchive(scene_.fs(), archive.Write((scene_.install().gameDir / "r" / "extra.rta").string()).c_str());
    LoadCampaigns();
    for (size_t k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(names[k]);
        // The low bits hold the mission's index within the day, so k = 3 gives 0x10003. The name
        // check below confirms that the id reaches the intended entry before the archive result is
        // judged.
        const MissionId mission = 0x10000 | static_cast<MissionId>(k);
        ASSERT_STREQ(GetMissionArchiveName(mission), names[k].c_str());
        ASSERT_EQ(OpenMissionArchives(mission, nullptr), 1);
        EXPECT_EQ(MissionArchives().map, -1);
        EXPECT_EQ(MissionArchives().second, -1);
    }
}

} // namespace
