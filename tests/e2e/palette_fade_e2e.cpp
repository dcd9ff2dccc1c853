// A generated picture fades in and out on the SDL backend under a virtual X
// display: the shell opens the real window, the game thread shows the picture
// through a display screen and fades the palette, and screenshots of the X
// display at three levels must show every pixel in its faded colour.
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/vesa_screen.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/fake_engine_services.h"
#include "support/palette_writer.h"
#include "support/png_dump.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::PaletteEntry;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The picture: bands of every colour, a diagonal ramp, and black.
std::vector<uint8_t> MakePicture()
{
    std::vector<uint8_t> picture(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture[static_cast<size_t>(y) * kWidth + x] =
                y < 240 ? static_cast<uint8_t>(x * 256 / kWidth) : static_cast<uint8_t>((x / 16 + y / 16) * 5);
    return picture;
}

std::vector<PaletteEntry> Faded(const std::vector<PaletteEntry>& source, int level)
{
    std::vector<PaletteEntry> out;
    for (const PaletteEntry& c : source) {
        auto f = [level](uint8_t v) { return static_cast<uint8_t>((v * level + 128) >> 8); };
        out.push_back({f(c.r), f(c.g), f(c.b)});
    }
    return out;
}

// Takes screenshots until the screen shows the picture in the palette (the
// main thread presents in its own time); dumps the expected picture to the
// test output folder when it never does.
std::string WaitForScreen(const std::string& name, const std::vector<uint8_t>& picture,
                          const std::vector<PaletteEntry>& palette)
{
    const std::string shot = testsupport::TestOutputDir() + "/" + name + ".ppm";
    const std::string last = testsupport::WaitForScreen(shot, picture, kWidth, kHeight, palette.data());
    if (last.empty()) return "";
    testsupport::DumpIndexedPng(name + "_expected.png", picture.data(), kWidth, kHeight, kWidth, palette.data());
    return last;
}

TEST(PaletteFade, PictureFadesInAndOutOnTheRealDisplay)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;
    services.gameMain = [&](int, char**) {
        const std::vector<PaletteEntry> source = testsupport::TestPalette(256);
        const std::vector<uint8_t> rgb = testsupport::BuildPaletteResource(source);
        const std::vector<uint8_t> picture = MakePicture();

        PaletteSystem palette;
        palette.SetSource(rgb.data(), 256);
        palette.Black();
        {
            VESAScreen screen(&palette);
            screen.SetVesaMode(0x101, 1);
            EXPECT_EQ(screen.GetWidth(), kWidth);
            // The picture through the screen's one frame: one area, presented.
            ScreenArea area;
            EXPECT_EQ(screen.AllocArea({0, 0, kWidth - 1, kHeight - 1}, &area), 1);
            std::copy(picture.begin(), picture.end(), area.pixels);
            screen.PresentArea(area);
            screen.EndFrame();

            const int shotLevels[] = {96, 256, 160}; // in, full, out
            auto check = [&](int level) {
                EXPECT_EQ(WaitForScreen("palette_fade_" + std::to_string(level), picture, Faded(source, level)), "")
                    << "level " << level;
            };
            for (int level = 0; level <= 256; level += 32) {
                palette.Fade(level, 0);
                if (level == shotLevels[0] || level == shotLevels[1]) check(level);
            }
            for (int level = 256; level >= 0; level -= 32) {
                palette.Fade(level, 0);
                if (level == shotLevels[2]) check(level);
            }
            EXPECT_EQ(WaitForScreen("palette_fade_0", picture, Faded(source, 0)), "") << "black at the end";
        }
        return 0;
    };
    EXPECT_EQ(WinMain("-e2e"), 0);
    EXPECT_EQ(services.gameMainCalls.load(), 1);
}

} // namespace
