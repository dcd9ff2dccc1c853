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

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    PaletteEntry At(int x, int y) const
    {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// The whole X display, through ImageMagick's import as a binary PPM.
bool TakeScreenshot(const std::string& file, Screenshot& out)
{
    const std::string command = "import -window root -depth 8 'ppm:" + file + "'";
    if (std::system(command.c_str()) != 0) return false;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    int maxValue = 0;
    bool ok = std::fscanf(f, "P6 %d %d %d", &out.width, &out.height, &maxValue) == 3 && maxValue == 255 &&
              out.width > 0 && out.height > 0 && std::fgetc(f) != EOF;
    if (ok) {
        out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
        ok = std::fread(out.rgb.data(), 1, out.rgb.size(), f) == out.rgb.size();
    }
    std::fclose(f);
    return ok;
}

bool Same(PaletteEntry a, PaletteEntry b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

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

// "" when the screen shows the picture through the palette (scaled by a
// whole number and centred, black around it), else the first difference.
std::string Compare(const Screenshot& s, const std::vector<uint8_t>& picture, const std::vector<PaletteEntry>& palette)
{
    int scale = std::max(1, std::min(s.width / kWidth, s.height / kHeight));
    int ox = (s.width - kWidth * scale) / 2;
    int oy = (s.height - kHeight * scale) / 2;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            int lx = x - ox, ly = y - oy;
            PaletteEntry want{0, 0, 0};
            if (lx >= 0 && ly >= 0 && lx < kWidth * scale && ly < kHeight * scale)
                want = palette[picture[static_cast<size_t>(ly / scale) * kWidth + lx / scale]];
            PaletteEntry got = s.At(x, y);
            if (!Same(got, want)) {
                std::ostringstream m;
                m << "(" << x << "," << y << ") is " << int(got.r) << "," << int(got.g) << "," << int(got.b)
                  << ", expected " << int(want.r) << "," << int(want.g) << "," << int(want.b) << " (screen "
                  << s.width << "x" << s.height << ", scale " << scale << ")";
                return m.str();
            }
        }
    }
    return "";
}

// Takes screenshots until the screen shows the picture in the palette (the
// main thread presents in its own time); dumps the expected picture to the
// test output folder when it never does.
std::string WaitForScreen(const std::string& name, const std::vector<uint8_t>& picture,
                          const std::vector<PaletteEntry>& palette)
{
    const std::string shot = testsupport::TestOutputDir() + "/" + name + ".ppm";
    std::string last = "no screenshot";
    for (int attempt = 0; attempt < 40; ++attempt) {
        Screenshot s;
        if (TakeScreenshot(shot, s)) {
            last = Compare(s, picture, palette);
            if (last.empty()) return "";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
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
