// The sequences and the result screen on the headless display and the
// hand-fired clock: the logo movie's paths, its closing picture and fading
// sound, the short credits, the failure title and the result screen's music
// and input.
#include "frontend/shows/result_screen.h"
#include "frontend/shows/sequences.h"
#include "frontend/shows/slide_movie.h"

#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/vss_system.h"
#include "game/mission_result.h"
#include "support/slide_show_writer.h"
#include "game/text_table.h"
#include "support/campaign_writer.h"
#include "game/data_location.h"
#include "game/campaign.h"
#include "platform/headless/headless_display.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/font_writer.h"
#include "support/frame_checksum.h"
#include "support/show_resources.h"
#include "support/movie_description_writer.h"
#include "support/movie_script_writer.h"
#include "support/movie_writer.h"
#include "support/recording_sound_system.h"
#include "support/resource_fixture.h"
#include "support/sprite_res_writer.h"
#include "support/test_fonts.h"
#include "world/core/mission_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorn::test;

// Called with the tick's number before that tick's timers fire. A test that captures its locals by
// reference must not leave it set for later ticks once they are gone.
std::function<void(int)> g_onTick;
int g_ticks = 0;

// A sound system whose fed stream and CD record what they are asked.
class Sound : public fixtures::RecordingSoundSystem {
public:
    // A fixed handle lets SetSoundVolume tell the movie's fed sound from other sounds.
    SoundHandle StartFeedStream(const uint8_t*, uint32_t, const PlayParams*, int32_t) override { return SH_FEED | 1; }
    void SetSoundVolume(SoundHandle handle, int32_t v) override
    {
        // Volumes set on other handles are left out, since the logo test checks the exact number
        // of steps and their positions in the list.
        if (handle == (SH_FEED | 1)) feedVolumes.push_back(v);
    }
    SoundHandle PlayStream(const char* name, uint32_t, const PlayParams*, int32_t) override
    {
        streams.push_back(name);
        return SH_STREAM | 2;
    }
    int32_t GetCdState() const override { return cdState; }
    void PlayCdMusic(const char* name, int32_t) override { cd.push_back(name); }
    // Stops go into the same list as the names, so one comparison checks the order too, as in
    // {"MM05", "stop"}.
    void StopCdMusic() override { cd.push_back("stop"); }
    std::vector<int32_t> feedVolumes;
    std::vector<std::string> streams;
    std::vector<std::string> cd;
    int32_t cdState = 0;
};

// Packed for rows pitch bytes apart: the movie's own width, or the screen's
// for a movie drawn straight onto it.
std::vector<uint8_t> Movie(int frames, uint32_t w, uint32_t h, uint32_t pitch = 0)
{
    // Picture i is filled with the colour i + 1, so the first one shows 1 and no picture of these
    // short movies uses 0, which the tests read as empty screen.
    MovieDesc desc;
    desc.width = w;
    desc.height = h;
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < frames; ++i) pictures.emplace_back(size_t{w} * h, static_cast<uint8_t>(i + 1));
    // A pitch of 0 stands for the movie's own width. A movie drawn straight onto a 320 wide screen
    // has to be packed with 320 instead, as in the small-screen test.
    std::vector<std::vector<uint8_t>> packed = PackMoviePictures(pictures, w, h, pitch ? pitch : w);
    for (int i = 0; i < frames; ++i) desc.frames.push_back({packed[i], MakeMovieSound(8, 100)});
    return BuildMovie(desc);
}

// Gives each test a headless display, a clock that runs only while the code waits, and the
// resources the sequences look up by name. Tests that need a sprite system make their own.
class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        platform::SetDisplay(&display_);
        InitTimers(9);
        ResetInputState();
        InitInput();
        SetGamePalette(&palette_);
        SetGameSoundSystem(&sound_);
        g_ticks = 0;
        g_onTick = nullptr;
        // One idle call is one timer tick. The count goes up first, so a key sent at tick 30
        // arrives before the timers of tick 30 fire.
        SetIdleHook([] {
            ++g_ticks;
            if (g_onTick) g_onTick(g_ticks);
            platform::FireTimerTicks(1);
        });
        SpriteResDesc pict;
        pict.frames = {MakePatternFrame(8, 4, 1)};
        // Each palette byte is 40, so a 0 read from the current palette after a sequence shows
        // that it was faded out.
        std::vector<uint8_t> palette(768, 40);
        // The failure messages hold three strings, "G", "One" and "Two". The first is the general
        // one and the others go with the bits of the failing mask in turn.
        engine_.Open(ArchiveWriter()
                         .Add("FONT.Test", BuildFontResource(testsupport::MakeTestFont()))
                         .Add("MW_Font", BuildFontResource(testsupport::MakeTestFont()))
                         .Add("INTRO.VORN_Logo", Movie(4, 16, 6))
                         .Add("INTRO.VORN_Logo.Data.",
                              Concat({{0}, MovieScriptWriter().Block(1).Text(2, 10, 10, 0, {"A"}).End().Build()}))
                         .Add("INTRO.VORN_Logo.Alpha", std::vector<uint8_t>(73728, 0))
                         .Add("INTRO.VORN_Logo.Pict", BuildSpriteResource(pict))
                         .Add("INTRO.VORN_Logo.Pict.Pal", palette)
                         .Add("INTRO.ShortCredits", BuildSpriteResource(pict))
                         .Add("INTRO.ShortCredits.Pal", palette)
                         .Add("DEF.MW_Palette", palette)
                         .Add("DEF.MW_Palette.Fail", palette)
                         .Add("DEF.MW_Picture", BuildSpriteResource(pict))
                         .Add("DEF.MW_Picture.Fail", BuildSpriteResource(pict))
                         .Add("DebriefPict.0", BuildSpriteResource(pict))
                         .Add("DebriefPict.1", BuildSpriteResource(pict))
                         .Add("DebriefPict.2", BuildSpriteResource(pict))
                         .Add(".FailMsg.", std::vector<uint8_t>{'G', 0, 'O', 'n', 'e', 0, 'T', 'w', 'o', 0})
                         .Add("WinMusic", std::vector<uint8_t>(16, 1)));
        font_.Load("FONT.Test");
        // The sequences take their fonts from this global state, which keeps only pointers to
        // font_. TearDown clears them before font_ is destroyed.
        SlideMovieState& s = GetSlideMovieState();
        for (Font*& f : s.sequenceFonts) f = &font_;
    }
    void TearDown() override
    {
        GetSlideMovieState().sequenceFonts = {};
        FreeColorTables();
        SetIdleHook(nullptr);
        SetGamePalette(nullptr);
        SetGameSoundSystem(nullptr);
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
        platform::SetDisplay(nullptr);
        ResetDisplayScreenState();
    }
    // Runs the intro's logo movie on a 640 by 480 screen (no 320 by 200).
    int32_t PlayIntroLogo()
    {
        // MovieTick runs once in four timer ticks, so a movie tick in these tests is four counts
        // of g_ticks.
        const int slot = AddTimerSlot(MovieTick, 4);
        VSS_System system({-1, -1, 3, 3}, 16, 0x10000, 256);
        system.Lock();
        GetSlideMovieState().spriteSystem = &system;
        int32_t result = 0;
        {
            // The inner block ends the screen's life before the sprite system's. The system lets
            // go of the screen first, so it never holds a pointer to a destroyed one.
            DirectXScreen screen(&palette_);
            screen.SetMode(640, 480, 8, 1);
            system.SetScreen(&screen);
            // The second argument picks the movie: 1 plays the INTRO logo with its closing
            // picture, 0 the FINAL one used by the small-screen test. The result is 1 when it ran
            // to its end and 0 when a key cut it short.
            result = PlayLogoMovie(0, 1);
            system.SetScreen(nullptr);
        }
        GetSlideMovieState().spriteSystem = nullptr;
        system.Unlock();
        FreeTimerSlot(slot);
        return result;
    }

    ScopedEngineContext context_;
    ResourceEngine engine_;
    platform::HeadlessDisplay display_;
    PaletteSystem palette_;
    Sound sound_;
    Font font_;
};

TEST_F(SequenceTest, IntroLogoPlaysItsFramesThenTheClosingPictureWithFadingSound)
{
    bool scaled = false;
    // Sampled on each tick because the flag is back at 0 by the time the movie returns, so a check
    // afterwards could not see that it had been set.
    g_onTick = [&](int) { scaled = scaled || GetSlideMovieState().scaleCoordinates == 1; };
    EXPECT_EQ(PlayIntroLogo(), 1);
    EXPECT_TRUE(scaled); // the low-resolution movie in a 640 by 480 mode scales the texts
    EXPECT_EQ(GetSlideMovieState().scaleCoordinates, 0);
    // Sixty sound-only frames: from the 47th the volume steps down by 0xC00,
    // below 0 in the last ones as it comes.
    ASSERT_EQ(sound_.feedVolumes.size(), 14u);
    // Frames 47 to 60 give the 14 steps. The first is 32767 - 3072 = 29695, the tenth 32767 - 10 *
    // 3072 = 2047, and the eleventh goes on to -1025 without being held at 0.
    EXPECT_EQ(sound_.feedVolumes.front(), 29695);
    EXPECT_EQ(sound_.feedVolumes[9], 2047);
    EXPECT_EQ(sound_.feedVolumes[10], -1025);
    EXPECT_EQ(palette_.Current()[0], 0); // faded out
}

TEST_F(SequenceTest, TheSmallScreensLogoSitsCentredInTheFreeRowsAboveItsBackdrop)
{
    // 320 by 200 offered: the low-resolution movie straight on the screen,
    // row (194 - h) / 2 for an even and an odd height.
    CurrentEngine().shell.displayCapabilities = 1;
    // Height 6 gives row (194 - 6) / 2 = 94; height 7 gives 187 / 2, rounded down to 93.
    for (uint32_t h : {6u, 7u}) {
        SCOPED_TRACE(h);
        // The pictures are packed for a pitch of 320, the screen's width, because here the movie
        // is unpacked straight onto the screen and not into a buffer of its own.
        const int32_t archive = engine_.Open(ArchiveWriter()
                         .Add("FINAL.VORN_Logo", Movie(2, 16, h, 320))
                         .Add("FINAL.VORN_Logo.Data.", Concat({{0}, MovieScriptWriter().Block(5).End().Build()}))
                         .Add("FINAL.VORN_Logo.Alpha", std::vector<uint8_t>(73728, 0)),
                     "final" + std::to_string(h) + ".rta");
        const int slot = AddTimerSlot(MovieTick, 4);
        VSS_System system({-1, -1, 3, 3}, 16, 0x10000, 256);
        system.Lock();
        GetSlideMovieState().spriteSystem = &system;
        const int32_t row = (194 - static_cast<int32_t>(h)) / 2;
        std::vector<int> seen;
        const int start = g_ticks;
        g_onTick = [&](int t) {
            // Takes one sample only, at the twelfth tick of this round or the first one after it.
            // Later frames have other colours and would not match.
            if (!seen.empty() || t < start + 12) return; // after the two fades, on the first frame
            const std::vector<uint8_t> frame = display_.Frame();
            // A 16 wide movie centred in 320 columns covers columns 152 to 167. The four points
            // are just above its top left corner, that corner, its bottom right corner, and just
            // left of the top left corner.
            seen = {frame[size_t(row - 1) * 320 + 152], frame[size_t(row) * 320 + 152],
                    frame[size_t(row + int32_t(h) - 1) * 320 + 167], frame[size_t(row) * 320 + 151]};
        };
        {
            DirectXScreen screen(&palette_);
            screen.SetMode(320, 200, 8, 1);
            system.SetScreen(&screen);
            EXPECT_EQ(PlayLogoMovie(0, 0), 1);
            system.SetScreen(nullptr);
        }
        EXPECT_EQ(GetSlideMovieState().scaleCoordinates, 0);
        // 0 is the empty screen around the movie and 1 the colour of its first picture, so a shift
        // by one row or column changes the list.
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 0}));
        GetSlideMovieState().spriteSystem = nullptr;
        system.Unlock();
        FreeTimerSlot(slot);
        // The hook holds references to row, seen and start, which end with this round of the loop.
        g_onTick = nullptr;
        // Closed so that the next height's archive, which uses the same resource names, is the
        // only one open with them.
        CloseArchive(engine_.fs(), archive);
    }
    CurrentEngine().shell.displayCapabilities = 0;
}

TEST_F(SequenceTest, APressDuringTheLogoSkipsTheClosingPicture)
{
    // Tick 30 falls within the logo's own frames. The volume steps belong to the closing picture,
    // so an empty list shows that it was never reached.
    g_onTick = [](int t) {
        if (t == 30) OnKeyEvent(1, 0x1E);
    };
    EXPECT_EQ(PlayIntroLogo(), 0);
    EXPECT_TRUE(sound_.feedVolumes.empty());
}

TEST_F(SequenceTest, ShortCreditsFadeInWaitAndFadeOut)
{
    // Counts 56 movie ticks, or 224 timer ticks, and allows 8 either way, which is two movie
    // ticks.
    PlayShortCredits();
    // Thirteen fade levels, thirty ticks, thirteen levels: a movie tick
    // every four timer ticks.
    EXPECT_NEAR(g_ticks, (13 + 30 + 13) * 4, 8);
    EXPECT_EQ(palette_.Current()[0], 0);
    EXPECT_EQ(display_.Width(), 640);
}

TEST_F(SequenceTest, AWonLastMissionPlaysTheFinalSequenceInstead)
{
    // The tiny campaign's third mission is its last.
    ArchiveWriter campaign;
    fixture::AddCampaign(campaign, fixture::BuildCampaign(fixture::TinyCampaign(0), ""));
    engine_.Open(campaign, "campaign.rta");
    LoadCampaigns();
    ArchiveWriter intro;
    fixture::AddIntroResources(intro, "", {"M03"});
    // The archive is written to disk and only its path is registered, unlike the campaign above,
    // which the test opens itself.
    DataLocation().archivePaths[static_cast<int>(GameArchive::Intro)] = intro.Write(engine_.dir().Path() + "/intro.rta");
    DataLocation().archivePaths[static_cast<int>(GameArchive::IntroT)] =
        ArchiveWriter().AddText("INTRO.T", "t").Write(engine_.dir().Path() + "/intro_t.rta");
    MissionParams params;
    params.missionId = 0x100; // campaign 0, day 1, mission 0
    // Bit 2 of the flags marks the last mission. The test stops here if the campaign fixture no
    // longer has it on this one, since the rest would then prove nothing.
    ASSERT_TRUE(GetMissionFlags(params.missionId) & 2);
    MissionResult result;
    bool sawFinal = false;
    g_onTick = [&](int t) {
        const std::vector<uint8_t> frame = display_.Frame();
        // The width is checked before the pixel is read: the index 150 * 640 + 320 = 96320 lies
        // beyond a 320 by 200 frame, which has 64000 bytes.
        if (!frame.empty() && display_.Width() == 640 && frame[size_t(150) * 640 + 320] == fixture::kFinalLogoColour)
            sawFinal = true;
        // The press is repeated because several parts each wait for one, and the credits at the
        // end start over until a key comes.
        if (t % 400 == 0) OnKeyEvent(1, 0x1C); // through the logo, the wait and the endless credits
    };
    ShowMissionWon(params, result);
    EXPECT_TRUE(sawFinal);
    // The result screen would have started its music stream, as the CD state is 0 here.
    EXPECT_TRUE(sound_.streams.empty()) << "no result screen";
    FreeCampaigns();
    ResetDataLocation();
}

TEST_F(SequenceTest, TheIntrosSlideShowPlaysOnlyInTheRussianVersion)
{
    constexpr uint8_t kSlideColour = 0x50;
    // Both rounds get the slide stream and a script under their own language suffix, so what keeps
    // the show away in the second is the language and not a resource that cannot be found.
    for (const std::string language : {"RUS", "Eng"}) {
        SCOPED_TRACE(language);
        // A text table whose string 69 is the language suffix.
        TextTableState& table = TextTableData();
        table.buffer.assign(language.begin(), language.end());
        table.buffer.push_back(0);
        // The offsets for strings 0 to 69 are all the same, so string 69 finds the one text in the
        // buffer.
        table.offsets.assign(70, 8);
        // Counted after the closing zero was added: 4 for "RUS". The text has to end below this
        // bound.
        table.terminatedBelow = static_cast<uint32_t>(table.buffer.size());
        ArchiveWriter intro;
        fixture::AddIntroResources(intro, language, {});
        SlideStreamDesc stream;
        stream.first = SlidePicture(63, kSlideColour);
        stream.entries = {{0, {}, {}}, {0, {}, {}}};
        intro.Add("INTRO.Slides", BuildSlideStream(stream));
        intro.Add("INTRO.Slides.Data." + language, SlideScriptWriter().Block(0, 20).End().Build());
        // What the subtitles hold while the show runs.
        SpriteResDesc back;
        back.frames = {MakePatternFrame(64, 16, 1)};
        intro.Add("SLIDES.TextBackground", BuildSpriteResource(back));
        intro.Add("SLIDES.TextFrame", std::vector<uint8_t>(48, 0));
        intro.Add("SLIDES.FramePict", std::vector<uint8_t>(16, 1));
        DataLocation().archivePaths[static_cast<int>(GameArchive::Intro)] =
            intro.Write(engine_.dir().Path() + "/intro_" + language + ".rta");
        DataLocation().archivePaths[static_cast<int>(GameArchive::IntroT)] =
            ArchiveWriter().AddText("INTRO.T", "t").Write(engine_.dir().Path() + "/intro_t.rta");
        bool sawSlide = false;
        g_onTick = [&](int t) {
            const std::vector<uint8_t> frame = display_.Frame();
            // Looks at the middle of the screen. The slide's colour there on a single tick is
            // enough, as sawSlide is never set back within a round.
            if (!frame.empty() && display_.Width() == 640 && frame[size_t(240) * 640 + 320] == kSlideColour)
                sawSlide = true;
            // Moves the intro on through the parts that wait for a key; the slide has to be seen
            // between two presses.
            if (t % 600 == 0) OnKeyEvent(1, 0x1C);
        };
        // Started from 0 again so that the presses come at the same ticks, 600, 1200 and so on, in
        // both rounds.
        g_ticks = 0;
        PlayIntro(1);
        EXPECT_EQ(sawSlide, language == "RUS");
        g_onTick = nullptr;
        FreeColorTables();
    }
    // The text table and the archive paths are global, so they are put back for the tests that
    // follow.
    ResetTextTable();
    ResetDataLocation();
}

TEST(FailureTitle, TheFirstMaskBitAlsoInTheStateChoosesItsString)
{
    const char messages[] = "General\0First\0Second\0Third";
    // sizeof counts the inner zeros and the last one, 27 bytes in all, where strlen would stop
    // after "General".
    const size_t size = sizeof messages;
    struct Case {
        uint32_t state, mask;
        std::string title;
    };
    // The string's number is the place of the matching bit among the mask's set bits, counted from
    // the lowest. Mask 1010 has bits 1 and 3: state 1000 meets bit 3, the second, and gets string
    // 2. In the last case bit 20 is the 17th of the mask, too far for four strings, so the general
    // one is used, as when no bit matches.
    for (const Case& c : std::vector<Case>{{0b1000, 0b1010, "Second"},
                                           {0b0101, 0b1010, "General"},
                                           {0b0010, 0b1010, "First"},
                                           {1u << 20, 0xFFFFF0u | (1u << 20), "General"}}) { // past the messages
        EXPECT_EQ(ChooseFailureMessage(messages, size, c.state, c.mask), c.title) << c.state << " " << c.mask;
    }
    // With a size of 0 not even the general message exists, and the result is an empty string, not
    // a null pointer.
    EXPECT_STREQ(ChooseFailureMessage("", 0, 1, 1), "");
    char text[16];
    // At 108 steps to the second, 388800 steps are 3600 seconds, a full hour, which drops out of
    // the minutes and seconds. 13500 steps are 125 seconds, so 02:05.
    FormatMissionTime(text, sizeof text, 388800);
    EXPECT_STREQ(text, "00:00");
    FormatMissionTime(text, sizeof text, 13500);
    EXPECT_STREQ(text, "02:05");
}

TEST_F(SequenceTest, ResultScreenPlaysItsMusicAndEndsOnAClickNotAMove)
{
    MissionParams params;
    MissionResult result;
    AddSingleKeyChord(7, 0x39, 1, 0); // a cursor move
    AddSingleKeyChord(9, 0x88, 1, 0); // a click
    params.bestTime = 13500;
    params.mostKills = 7;
    params.bestScore = 4200;
    // An hour and 65 seconds in steps; the hour drops out of the shown time, which leaves 01:05.
    result.steps = 388800 + 108 * 65;
    result.kills = 3;
    result.score = 900;
    uint32_t shown = 0;
    // The picture is taken at tick 50, before any input. The move at 60 must not end the screen,
    // which the check for at least 80 ticks proves; the click at 80 ends it.
    g_onTick = [&](int t) {
        if (t == 50) shown = testsupport::FrameChecksum(display_.Frame().data(), 640, 480, 640);
        if (t == 60) OnKeyEvent(1, 0x39);
        if (t == 80) OnKeyEvent(1, 0x88);
    };
    ShowMissionResult(params, result, 1);
    // The won screen: background, picture, title, small pictures, both rows.
    EXPECT_EQ(shown, 0x048e1fc9u) << testsupport::ChecksumText(shown);
    EXPECT_GE(g_ticks, 80);
    EXPECT_EQ(sound_.streams, std::vector<std::string>{"WinMusic"});
    // The stream started for the screen is stopped once when it closes.
    EXPECT_EQ(sound_.stops.size(), 1u);

    // With the CD in use no stream starts: the CD plays the failed music.
    sound_.cdState = -2;
    sound_.streams.clear();
    // The hook's tick numbers are meant from the start of this second screen, so the count starts
    // again.
    g_ticks = 0;
    // The state shares bit 3 with the mask, whose set bits are 1 and 3, so the title is the second
    // message after the general one, "Two".
    result.state = 0b1000;
    result.failingMask = 0b1010;
    g_onTick = [&](int t) {
        // Taken one tick before the key ends the screen.
        if (t == 39) shown = testsupport::FrameChecksum(display_.Frame().data(), 640, 480, 640);
        if (t == 40) OnKeyEvent(1, 0x1E);
    };
    ShowMissionResult(params, result, 0);
    // The failed screen titled with the second message.
    EXPECT_EQ(shown, 0x7552299du) << testsupport::ChecksumText(shown);
    EXPECT_TRUE(sound_.streams.empty());
    // The list was not cleared after the won screen, so it also shows that the CD was left alone
    // there.
    EXPECT_EQ(sound_.cd, (std::vector<std::string>{"MM05", "stop"}));
}

// Draws the won screen from the shared intro resources and not from the small ones of
// SequenceTest, so it does the setup and teardown itself. The expected checksum is kept with the
// scene's values in the support code, and both have to change together.
TEST(ResultScene, TheFixtureWonScreenDrawsItsFrame)
{
    platform::SetHeadless(true);
    platform::HeadlessDisplay display;
    platform::SetDisplay(&display);
    ScopedEngineContext context;
    InitTimers(9);
    ResetInputState();
    InitInput();
    {
        // The block destroys the engine and the palette before the input, the timers and the
        // display are shut down below.
        ResourceEngine engine;
        ArchiveWriter archive;
        fixture::AddIntroResources(archive, "", {"M01"});
        engine.Open(archive);
        PaletteSystem palette;
        SetGamePalette(&palette);
        uint32_t shown = 0;
        // Static because the idle hook set below captures nothing and so cannot reach a local. It
        // still refers to shown and ticks, which is why the idle hook is removed before the block
        // ends.
        static std::function<void()> s_hook;
        int ticks = 0;
        s_hook = [&] {
            // The picture is taken first and the key sent in the same tick, so the screen is still
            // up when it is read.
            if (++ticks == 50) {
                shown = testsupport::FrameChecksum(display.Frame().data(), 640, 480, 640);
                OnKeyEvent(1, 0x1C);
            }
            platform::FireTimerTicks(1);
        };
        SetIdleHook([] { s_hook(); });
        const fixture::ResultScene scene;
        MissionParams params;
        params.bestTime = scene.bestTime;
        params.mostKills = scene.mostKills;
        params.bestScore = scene.bestScore;
        MissionResult result;
        result.steps = scene.steps;
        result.kills = scene.kills;
        result.score = scene.score;
        ShowMissionResult(params, result, 1);
        EXPECT_EQ(shown, fixture::ResultScene::kWonFrameChecksum) << testsupport::ChecksumText(shown);
        SetIdleHook(nullptr);
        SetGamePalette(nullptr);
        FreeColorTables();
    }
    ShutdownInput();
    ResetInputState();
    ShutdownTimers();
    platform::SetDisplay(nullptr);
    ResetDisplayScreenState();
}

} // namespace
