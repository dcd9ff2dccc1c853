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

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using platform::PaletteEntry;

int RunProgram(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {})
{
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    PaletteEntry At(int x, int y) const
    {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return PaletteEntry{p[0], p[1], p[2]};
    }
};

// The whole X display, through ImageMagick's import as a binary PPM.
bool TakeScreenshot(const TempDir& dir, Screenshot& out)
{
    const std::string file = dir.Join("screen.ppm");
    if (RunProgram({"import", "-window", "root", "-depth", "8", "ppm:" + file}) != 0) return false;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> out.width >> out.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || out.width <= 0 || out.height <= 0) return false;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
    return static_cast<size_t>(in.gcount()) == out.rgb.size();
}

bool Same(PaletteEntry a, PaletteEntry b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Compares the screen with the frame: every logical pixel fills a square of
// scale x scale screen pixels at the centred position; all else is black.
// Returns "" when they agree, else what differs first.
std::string Compare(const Screenshot& s, const std::vector<uint8_t>& frame, int w, int h, const PaletteEntry* palette)
{
    int scale = std::max(1, std::min(s.width / w, s.height / h));
    int ox = (s.width - w * scale) / 2;
    int oy = (s.height - h * scale) / 2;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            int lx = (x - ox), ly = (y - oy);
            PaletteEntry want{0, 0, 0};
            if (lx >= 0 && ly >= 0 && lx < w * scale && ly < h * scale)
                want = palette[frame[static_cast<size_t>(ly / scale) * w + lx / scale]];
            PaletteEntry got = s.At(x, y);
            if (!Same(got, want)) {
                std::ostringstream m;
                int left = s.width, top = s.height, right = -1, bottom = -1;
                for (int yy = 0; yy < s.height; ++yy)
                    for (int xx = 0; xx < s.width; ++xx)
                        if (!Same(s.At(xx, yy), PaletteEntry{0, 0, 0})) {
                            left = std::min(left, xx);
                            right = std::max(right, xx);
                            top = std::min(top, yy);
                            bottom = std::max(bottom, yy);
                        }
                m << "screen " << s.width << "x" << s.height << ", drawn from (" << left << "," << top << ") to ("
                  << right << "," << bottom << "); (" << x << "," << y << ") is " << int(got.r) << "," << int(got.g) << "," << int(got.b)
                  << ", expected " << int(want.r) << "," << int(want.g) << "," << int(want.b) << " (scale " << scale
                  << ", origin " << ox << "," << oy << ")";
                return m.str();
            }
        }
    }
    return "";
}

// Takes screenshots until the screen shows the frame (the main thread
// presents it in its own time).
std::string WaitForScreen(const TempDir& dir, const std::vector<uint8_t>& frame, int w, int h,
                          const PaletteEntry* palette)
{
    std::string last = "no screenshot";
    for (int attempt = 0; attempt < 40; ++attempt) {
        Screenshot s;
        if (TakeScreenshot(dir, s)) {
            last = Compare(s, frame, w, h, palette);
            if (last.empty()) return "";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return last;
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
    const std::string cd = "VORN_CD=" + install.cdDir.string();
    EXPECT_EQ(RunProgram({game, "-login", "pilot"}, {cd}), 0);
    EXPECT_EQ(RunProgram({game}, {cd, "VORN_WINDOW=1", "VORN_SCALE=2"}), 0);
}

} // namespace
