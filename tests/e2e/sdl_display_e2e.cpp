// The SDL backend on a virtual X display: the shell opens the real window,
// the game thread draws a known 8-bit picture through a known palette, and a
// screenshot of the X display must show it, scaled by a whole number and
// centred.
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/fake_engine_services.h"
#include "support/fixture_install.h"
#include "support/temp_dir.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace {

using platform::PaletteEntry;

// Takes screenshots until the screen shows the frame (the main thread
// presents it in its own time).
std::string WaitForScreen(const TempDir& dir, const std::vector<uint8_t>& frame, int w, int h,
                          const PaletteEntry* palette)
{
    return testsupport::WaitForScreen(dir.Join("screen.ppm"), frame, w, h, palette);
}

void MakePalette(PaletteEntry* p, int seed)
{
    for (int i = 0; i < 256; ++i)
        p[i] = PaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>((255 - i + seed) & 0xFF),
                            static_cast<uint8_t>((i * 7 + seed) & 0xFF)};
}

void Draw(platform::Display& d, std::vector<uint8_t>& frame)
{
    const int w = d.Width(), h = d.Height();
    frame.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) frame[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x + 3 * y) ^ (y >> 4));
    uint8_t* p = d.Lock();
    ASSERT_NE(p, nullptr);
    std::copy(frame.begin(), frame.end(), p);
    d.Unlock();
}

TEST(SdlBackend, ShowsThePrimarySurfaceThroughItsPalette)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;
    TempDir dir;
    services.gameMain = [&](int, char**) {
        platform::Display* d = platform::GetDisplay();
        EXPECT_NE(d, nullptr);
        if (!d) return 0;
        EXPECT_EQ(d->Width(), 640);
        EXPECT_EQ(d->Height(), 480);

        PaletteEntry palette[256];
        MakePalette(palette, 0);
        d->SetPalette(0, 256, palette);
        std::vector<uint8_t> frame;
        Draw(*d, frame);
        EXPECT_EQ(WaitForScreen(dir, frame, 640, 480, palette), "") << "640 x 480";

        // A palette change alone shows the same frame in the new colours.
        MakePalette(palette, 99);
        d->SetPalette(0, 256, palette);
        EXPECT_EQ(WaitForScreen(dir, frame, 640, 480, palette), "") << "new palette";

        // The low-resolution mode fills the same screen at a larger scale.
        EXPECT_TRUE(d->SetMode(320, 240));
        Draw(*d, frame);
        EXPECT_EQ(WaitForScreen(dir, frame, 320, 240, palette), "") << "320 x 240";
        return 0;
    };
    EXPECT_EQ(WinMain("-e2e"), 0);
    EXPECT_EQ(services.gameMainCalls.load(), 1);
}

TEST(SdlBackend, TheGameStartsAndEnds)
{
    const std::string game = std::string(VORN_BINARY_DIR) + "/src/programs/vorngame";
    // In a fixture installation, with its game CD.
    TempDir dir;
    const fixture::FixtureInstall install = fixture::BuildFixtureInstallation(dir.Path(), {});
    ScopedWorkingDir inGame(install.gameDir.string());
    // The real window, whatever the tests' own environment says.
    const std::string cd = "VORN_CD=" + install.cdDir.string();
    const std::string real = "VORN_HEADLESS=0";
    // Esc, over and over, skips the intro, leaves the login screen and ends
    // the exit picture.
    auto run = [&](std::vector<std::string> args, std::vector<std::string> env) {
        testsupport::BackgroundProgram program(std::move(args), env);
        // The window may be made again when the game sets its mode: each
        // press finds it anew.
        while (!program.Ended())
            if (testsupport::RunProgram({"xdotool", "search", "--name", kMainWindowTitle, "windowfocus", "%1", "key",
                                         "Escape", "sleep", "0.1"}) != 0)
                testsupport::RunProgram({"xdotool", "sleep", "0.1"}); // no window yet (or any more)
        return program.Wait();
    };
    EXPECT_EQ(run({game, "-login", "pilot"}, {cd, real}), 0);
    EXPECT_EQ(run({game}, {cd, real, "VORN_WINDOW=1", "VORN_SCALE=2"}), 0);
}

} // namespace
