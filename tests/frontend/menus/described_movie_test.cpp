// Described movies on the headless display and the hand-fired clock: the
// description's tokens, the frame pacing, what stops a movie, the display
// mode and player chosen, the held sounds, and broken descriptions.
#include "frontend/menus/described_movie.h"

#include "engine/mem_res/shared_data.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/movie_player.h"
#include "engine/vss/palette_system.h"
#include "platform/headless/headless_display.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/movie_description_writer.h"
#include "support/movie_writer.h"
#include "support/resource_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorn::test;

// The clock the movies are paced by. The timer slot added in SetUp advances it, and it is atomic
// because a timer callback writes it while the player reads it.
std::atomic<int32_t> g_tick{0};
std::function<void(int)> g_onTick; // called with the tick number before it fires
// Counts the idle calls since SetUp, and so how long a movie waited. Unlike g_tick it starts again
// from 0 for each test.
int g_ticks = 0;

constexpr uint32_t kW = 8, kH = 4;

// A movie of n frames whose frame i fills its picture with colour i + 1.
std::vector<uint8_t> Movie(int frames)
{
    // Colours start at 1, so a 0 on the display means that no picture was drawn there.
    MovieDesc desc;
    desc.width = kW;
    desc.height = kH;
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < frames; ++i) pictures.emplace_back(kW * kH, static_cast<uint8_t>(i + 1));
    std::vector<std::vector<uint8_t>> packed = PackMoviePictures(pictures, kW, kH, kW);
    for (int i = 0; i < frames; ++i) desc.frames.push_back({packed[i], {}});
    return BuildMovie(desc);
}

// A palette of 256 entries of three bytes, black except for the red of entry 0. Reading
// Current()[0] is then enough to tell which palette is active and how far it is faded.
std::vector<uint8_t> Palette(uint8_t red)
{
    std::vector<uint8_t> p(768, 0);
    p[0] = red;
    return p;
}

class DescribedMovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        platform::SetDisplay(&display_);
        InitTimers(9);
        ResetInputState();
        InitInput();
        AddTimerSlot([](int32_t n) { g_tick += n; }, 1);
        SetGamePalette(&palette_);
        palette_.LoadBytes(Palette(200).data(), 768);
        g_ticks = 0;
        g_onTick = nullptr;
        // Time moves only when the player idles: each idle call fires exactly one tick, which
        // makes the counts below exact. The callback runs before the tick, so it sees what was on
        // show during the wait that is ending.
        SetIdleHook([] {
            ++g_ticks;
            if (g_onTick) g_onTick(g_ticks);
            platform::FireTimerTicks(1);
        });
    }
    void TearDown() override
    {
        // The hook goes first, since it fires timer ticks and the timers are shut down below.
        SetIdleHook(nullptr);
        SetGamePalette(nullptr);
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
        platform::SetDisplay(nullptr);
        ResetDisplayScreenState();
    }

    void Open(int frames, const MovieDescriptionDesc* description)
    {
        ArchiveWriter a;
        a.Add("MOV.Test", Movie(frames));
        // Without a description the archive has no ".Data" entry at all, which is the case the
        // tests passing nullptr cover.
        if (description) a.Add("MOV.Test.Data", BuildMovieDescription(*description));
        a.Add("PAL.B", Palette(100));
        a.Add("SND.A", std::vector<uint8_t>(16, 1));
        a.Add("SND.B", std::vector<uint8_t>(16, 2));
        engine_.Open(a);
    }
    // The unused shared items of type 5: what the movie released.
    static int ReleasedSounds()
    {
        // A description holds its sounds as shared items, and they reach the unused list only once
        // released. Counting them there shows that none is still held after the movie.
        int n = 0;
        for (const SharedUnusedEntry& e : SharedUnusedList()) n += e.typeId == 5;
        return n;
    }

    ScopedEngineContext context_;
    ResourceEngine engine_;
    platform::HeadlessDisplay display_;
    PaletteSystem palette_;
};

TEST_F(DescribedMovieTest, OneFrameMovieAnswersOneWithoutWaiting)
{
    Open(1, nullptr);
    EXPECT_EQ(PlayDescribedMovie("MOV.Test", &g_tick, 2, 1, -1), 1);
    // The last frame is not waited for, so a movie of one frame ends without a tick.
    EXPECT_EQ(g_ticks, 0);
    EXPECT_EQ(palette_.Current()[0], 0); // no description, no fade-in: black
}

TEST_F(DescribedMovieTest, FramesComeEveryFrameTicksPlusOneUnits)
{
    Open(4, nullptr);
    std::vector<uint8_t> firstPixel;
    g_onTick = [&](int) { firstPixel.push_back(display_.Frame()[0]); };
    EXPECT_EQ(PlayDescribedMovie("MOV.Test", &g_tick, 2, 1, 1), 1);
    // Two ticks of the fade-in, then three units per frame.
    EXPECT_EQ(g_ticks, 2 + 3 * 3);
    // Colour 1 stays for the two fade-in ticks and its own three, colours 2 and 3 for three each.
    // Colour 4 never appears, because the movie ends as soon as its last frame is reached.
    const std::vector<uint8_t> want = {1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    EXPECT_EQ(firstPixel, want);
    EXPECT_EQ(palette_.Current()[0], 200); // faded in
}

TEST_F(DescribedMovieTest, TokensRunAtTheirFramesAndAPassedBlockNever)
{
    MovieDescriptionDesc d;
    d.sounds = {"SND.A", "SND.B"};
    // The order of the blocks matters: the one for frame 1 stands behind the one for frame 3, so
    // its turn comes too late. Frame 20 lies beyond the 14 frames, so nothing in that block is
    // read, its closing 9 included.
    d.blocks = {
        {0, Concat({MoviePaletteToken("PAL.B"), MovieFadeToken(255)})},
        {2, MovieFadeToken(128)},
        {3, MovieGradualFadeToken(8, 0)},
        {1, MovieFadeToken(7)}, // its frame has passed: never runs
        {20, Concat({MovieFadeToken(0), {9}})},
    };
    Open(14, &d);
    std::vector<int> red; // entry 0 before each tick
    g_onTick = [&](int) { red.push_back(palette_.Current()[0]); };
    EXPECT_EQ(PlayDescribedMovie("MOV.Test", &g_tick, 0, 1, -1), 1);
    // One tick a frame; before tick t the palette shows frame t - 1. Frame 0:
    // palette PAL.B (red 100) at full; frame 2: half; frame 3 starts the fade
    // out over the next 8 frames: 256 - 31 k at frames 4 to 10, exactly 0 at
    // frame 11.
    std::vector<int> want = {100, 100, 50, 50};
    // Adding 128 before the shift rounds to the nearest value: k = 1 gives (100 * 225 + 128) >> 8
    // = 88 and k = 7 gives 15. An eighth step of 31 would still leave 8 of 256, so the end of the
    // fade has to be set to 0 outright.
    for (int k = 1; k <= 7; ++k) want.push_back((100 * (256 - 31 * k) + 128) >> 8);
    want.push_back(0);
    want.push_back(0);
    // Fourteen frames have thirteen waits between them.
    ASSERT_EQ(red.size(), 13u);
    EXPECT_EQ(red, want);
    EXPECT_EQ(palette_.Current()[0], 0);
    // No token plays either sound, yet both are released, because the description holds its whole
    // list.
    EXPECT_EQ(ReleasedSounds(), 2);
}

TEST_F(DescribedMovieTest, AKeyStopsItAndACursorMoveDoesNot)
{
    MovieDescriptionDesc d;
    d.sounds = {"SND.A"};
    d.blocks = {{0, MovieFadeToken(255)}};
    Open(10, &d);
    AddSingleKeyChord(7, 0x39, 1, 0); // a "cursor moved" event
    AddSingleKeyChord(5, 0x1C, 1, 0);
    g_onTick = [](int t) {
        // Both keys have a chord and so raise an event, but only the second may stop the movie. A
        // stop at tick 2 would fail the lower bound below.
        if (t == 2) OnKeyEvent(1, 0x39);
        if (t == 4) OnKeyEvent(1, 0x1C);
    };
    EXPECT_EQ(PlayDescribedMovie("MOV.Test", &g_tick, 0, 1, -1), 0);
    // Left alone, ten frames would take nine ticks, so fewer than 8 proves an early end. The range
    // leaves the player a few ticks to notice the key.
    EXPECT_LT(g_ticks, 8);
    EXPECT_GE(g_ticks, 4);
    EXPECT_EQ(ReleasedSounds(), 1);
    EXPECT_EQ(HasCommandEvent(), 0); // flushed
}

TEST_F(DescribedMovieTest, ModeAndPlayerFollowTheDisplayAndTheFullSizeFlag)
{
    Open(2, nullptr);
    struct Case {
        uint32_t capabilities;
        int32_t fullSize;
        int width, height;
        int row; // where the picture's first row lands
        int column;
    };
    const std::vector<Case> cases = {
        {0, 0, 640, 480, 140, (640 - int(kW)) / 2}, // centred at row 140
        {0, 1, 640, 480, 0, 0},
        {1, 0, 320, 200, 0, 0},
        {1, 1, 640, 480, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "capabilities " << c.capabilities << " full size " << c.fullSize);
        CurrentEngine().shell.displayCapabilities = c.capabilities;
        std::vector<int> seen;
        // With two frames and one tick between them this runs once per movie, while the first
        // frame is up. It takes the picture's top left and top right pixels, the one to the left
        // of it and the one just below. At column 0 there is no left neighbour and -1 stands in.
        g_onTick = [&](int) {
            const std::vector<uint8_t> frame = display_.Frame();
            const int w = display_.Width();
            seen = {frame[size_t(c.row) * w + c.column], frame[size_t(c.row) * w + c.column + kW - 1],
                    c.column > 0 ? frame[size_t(c.row) * w + c.column - 1] : -1,
                    frame[size_t(c.row + kH) * w + c.column]};
        };
        PlayDescribedMovie("MOV.Test", &g_tick, 0, c.fullSize, -1);
        EXPECT_EQ(display_.Width(), c.width);
        EXPECT_EQ(display_.Height(), c.height);
        // The first frame (colour 1) at its place, nothing beside or below.
        EXPECT_EQ(seen, (std::vector<int>{1, 1, c.column > 0 ? 0 : -1, 0}));
    }
}

TEST_F(DescribedMovieTest, ABadTokenIsFatalOnlyWhenItsFrameComes)
{
    MovieDescriptionDesc d;
    // The 3 is not a valid token. The movie of 4 frames never gets to frame 5 and plays to its
    // end; the one of 8 frames does and fails there.
    d.blocks = {{0, MovieFadeToken(255)}, {5, {3}}};
    const std::vector<uint8_t> description = BuildMovieDescription(d);
    engine_.Open(ArchiveWriter()
                     .Add("MOV.Short", Movie(4))
                     .Add("MOV.Short.Data", description)
                     .Add("MOV.Long", Movie(8))
                     .Add("MOV.Long.Data", description));
    EXPECT_EQ(PlayDescribedMovie("MOV.Short", &g_tick, 0, 1, -1), 1);
    try {
        PlayDescribedMovie("MOV.Long", &g_tick, 0, 1, -1);
        FAIL() << "no fatal error";
    } catch (const FatalErrorException& e) {
        EXPECT_NE(std::string(e.what()).find("Token!\nFile: vornmisc"), std::string::npos) << e.what();
    }
}

TEST_F(DescribedMovieTest, ADescriptionCutShortIsBrokenWhereItIsRead)
{
    MovieDescriptionDesc d;
    d.sounds = {"SND.A"};
    d.blocks = {{0, Concat({MoviePaletteToken("PAL.B"), MovieVolumeToken(300), MovieGradualFadeToken(4, 1)})}};
    Open(1, nullptr); // for PAL.B
    const std::vector<uint8_t> whole = BuildMovieDescription(d);
    // Every cut inside the sound list or the block; cuts at the end of the
    // list (blocks end there) and after the final 0 are whole descriptions.
    const size_t listEnd = 7; // "SND.A" 0 0
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        MovieDescription* made = nullptr;
        try {
            // The constructor reads the sound list and RunTokens reads the block, so both stay
            // inside the try: a short cut fails in the first, a longer one in the second.
            MovieDescription description("MOV.Cut.Data", part);
            made = &description;
            description.RunTokens(0, nullptr);
            // Reached only when nothing was thrown, which is allowed for the one cut that leaves a
            // complete sound list and no blocks.
            EXPECT_EQ(cut, listEnd) << "read a cut description";
        } catch (const FatalErrorException& e) {
            EXPECT_NE(cut, listEnd);
            EXPECT_NE(std::string(e.what()).find("Broken movie data MOV.Cut.Data!"), std::string::npos) << e.what();
        }
        (void)made;
    }
}

TEST_F(DescribedMovieTest, VolumeTokenSetsTheMovieSound)
{
    // A sound system that plays nothing. It gives the movie's sound a fixed handle and notes each
    // volume call, which shows both the value and the stream it was meant for.
    struct Feed : SoundSystem {
        Feed() : SoundSystem(nullptr, nullptr, 0) {}
        SoundHandle StartFeedStream(const uint8_t*, uint32_t, const PlayParams*, int32_t) override { return SH_FEED | 3; }
        void SetSoundVolume(SoundHandle handle, int32_t v) override
        {
            volumes.push_back(v);
            handles.push_back(handle);
        }
        std::vector<int32_t> volumes;
        std::vector<SoundHandle> handles;
    } feed;
    MovieDesc desc;
    desc.width = 2;
    desc.height = 1;
    desc.frames.push_back({PackMoviePictures({{1, 1}}, 2, 1, 2)[0], MakeMovieSound(8, 100)});
    engine_.Open(ArchiveWriter().Add("MOV.Snd", BuildMovie(desc)));
    CompleteMovie movie("MOV.Snd", &feed);
    // Showing the first frame starts the movie's sound. The volume token needs that stream's
    // handle, so this comes before RunTokens.
    movie.NextFrameRestartSound();
    MovieDescriptionDesc d;
    d.blocks = {{0, MovieVolumeToken(12345)}};
    MovieDescription description("MOV.Snd.Data", BuildMovieDescription(d));
    description.RunTokens(0, &movie);
    EXPECT_EQ(feed.volumes, std::vector<int32_t>{12345});
    EXPECT_EQ(feed.handles, std::vector<SoundHandle>{SH_FEED | 3});
}

} // namespace
