// A described movie in the real SDL window on a virtual X display, halfway
// through a gradual fade out: a screenshot of the X display must show the
// frame the movie drew through the faded colours of that moment.
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "frontend/menus/described_movie.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/fake_engine_services.h"
#include "support/frame_checksum.h"
#include "support/movie_description_writer.h"
#include "support/movie_writer.h"
#include "support/resource_fixture.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using namespace vorn::test;

// Plays a twelve-frame movie with its own palette and fade script, and examines the window from
// inside the idle hook. The hook counts its calls, compares the screen with the drawn frame on the
// sixth, and then fires one timer tick. A timer slot adds that tick to the clock handed to the
// player, which is how playback moves on. Hook and test share the globals below, so the test sets
// the palette pointer and the hook before playback and clears them afterwards.
constexpr uint32_t kW = 64, kH = 40;
std::atomic<int32_t> g_tick{0};
// Counts calls of the idle hook; g_tick is the movie's clock, which the timer slot advances.
int g_ticks = 0;
PaletteSystem* g_palette = nullptr;
bool g_checked = false;

// Frame i: bands of colours 16 i to 16 i + 15.
std::vector<uint8_t> Movie(int frames)
{
    MovieDesc desc;
    desc.width = kW;
    desc.height = kH;
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> p(kW * kH);
        // x / 4 runs from 0 to 15 across the 64 pixels, so frame 2 uses colours 32 to 47. Twelve
        // frames end at colour 191, which still fits in a byte.
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) p[y * kW + x] = static_cast<uint8_t>(16 * i + x / 4);
        pictures.push_back(p);
    }
    std::vector<std::vector<uint8_t>> packed = PackMoviePictures(pictures, kW, kH, kW);
    for (int i = 0; i < frames; ++i) desc.frames.push_back({packed[i], {}});
    return BuildMovie(desc);
}

std::vector<uint8_t> RampPalette()
{
    std::vector<uint8_t> p(768);
    for (size_t i = 0; i < 256; ++i) {
        // Red equals the colour's index, which IdleTick relies on to recognise a faded entry:
        // colour 40 is (40, 215, 24).
        p[3 * i] = static_cast<uint8_t>(i);
        p[3 * i + 1] = static_cast<uint8_t>(255 - i);
        p[3 * i + 2] = static_cast<uint8_t>((i * 7) & 0xFF);
    }
    return p;
}

void IdleTick()
{
    ++g_ticks;
    // The fade out starts at frame 2 over 8 frames: tick 6 is halfway.
    if (g_ticks == 6 && g_palette) {
        const std::vector<uint8_t> frame = testsupport::DisplayFrame(640, 480);
        // A failed assert leaves the function before the tick is fired. The next call counts 7, so
        // the check is not tried again and g_checked stays false.
        ASSERT_FALSE(frame.empty());
        std::vector<platform::PaletteEntry> colours(256);
        const uint8_t* c = g_palette->Current();
        for (size_t i = 0; i < colours.size(); ++i) colours[i] = {c[3 * i], c[3 * i + 1], c[3 * i + 2]};
        EXPECT_NE(c[3 * 40], 40) << "mid-fade";
        EXPECT_NE(c[3 * 40], 0) << "mid-fade";
        // The sum comes from the displayed frame itself, not from a stored constant, so what this
        // check really compares is the screenshot with the faded colours.
        const uint32_t sum = testsupport::FrameChecksum(frame.data(), 640, 480, 640);
        EXPECT_EQ(testsupport::CheckDisplayedFrame("movie_fade", sum, 640, 480, colours.data()), "");
        g_checked = true;
    }
    platform::FireTimerTicks(1);
}

TEST(DescribedMovie, HalfwayThroughAFadeTheRealWindowShowsTheFadedFrame)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;
    services.gameMain = [&](int, char**) {
        platform::SetHeadless(true);
        InitTimers(9);
        ResetInputState();
        InitInput();
        AddTimerSlot([](int32_t n) { g_tick += n; }, 1);
        {
            ResourceEngine engine;
            MovieDescriptionDesc d;
            d.blocks = {{0, Concat({MoviePaletteToken("PAL.R"), MovieFadeToken(255)})},
                        {2, MovieGradualFadeToken(8, 0)}};
            ArchiveWriter a;
            a.Add("MOV.Fade", Movie(12));
            a.Add("MOV.Fade.Data", BuildMovieDescription(d));
            a.Add("PAL.R", RampPalette());
            engine.Open(a);
            PaletteSystem palette;
            g_palette = &palette;
            SetGamePalette(&palette);
            SetIdleHook(IdleTick);
            EXPECT_EQ(PlayDescribedMovie("MOV.Fade", &g_tick, 0, 1, -1), 1);
            // The palette is a local of this block, so the hook and both pointers to it must be
            // cleared before the block ends.
            SetIdleHook(nullptr);
            SetGamePalette(nullptr);
            g_palette = nullptr;
        }
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
        ResetDisplayScreenState();
        platform::SetHeadless(false);
        return 0;
    };
    EXPECT_EQ(WinMain("-e2e"), 0);
    EXPECT_EQ(services.gameMainCalls.load(), 1);
    EXPECT_TRUE(g_checked);
}

} // namespace
