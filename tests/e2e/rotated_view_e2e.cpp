// The rotated view in the real SDL window on a virtual X display: the
// generated ground turns and scrolls along the camera path in a 480 x 360
// view, shown through the game screen at its view offset on the 640 x 480
// display. At some frames the drawing pauses until a screenshot of the X
// display shows exactly what was drawn; the screenshots stay in the test
// output folder (rotated_view_NNN.png, with the frame the game drew as
// rotated_view_NNN_frame.png).
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "engine/vss/game_screen.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/rotate_screen.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "platform/display.h"
#include "platform/periodic_timer.h"
#include "support/fake_engine_services.h"
#include "support/generated_ground.h"
#include "support/png_dump.h"
#include "support/temp_dir.h"
#include "support/test_patterns.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace {

using platform::PaletteEntry;

constexpr int32_t kViewWidth = 480;
constexpr int32_t kViewHeight = 360;
constexpr int32_t kOffsetX = 80;
constexpr int32_t kOffsetY = 60;
constexpr uint8_t kBorder = 3; // dark, outside the view

// Screenshots until one shows the frame; the last one is kept as a PNG.
std::string WaitForScreen(const TempDir& dir, const std::vector<uint8_t>& frame, const PaletteEntry* palette,
                          const std::string& name)
{
    const std::string ppm = dir.Join("screen.ppm");
    const std::string last = testsupport::WaitForScreen(ppm, frame, 640, 480, palette);
    testsupport::RunProgram({"convert", ppm, testsupport::TestOutputDir() + "/" + name + ".png"});
    testsupport::DumpIndexedPng(name + "_frame.png", frame.data(), 640, 480, 640, palette);
    return last;
}

// The first view pixel that does not show the ground under it, or "".
std::string CheckView(const std::vector<uint8_t>& frame, const RotateScreen& screen,
                      const testsupport::GeneratedGround& ground)
{
    const ViewCamera& c = screen.CurrentCamera();
    const RotationTables& t = screen.Tables();
    const int32_t a = c.angle & 255;
    for (int32_t py = 0; py < kViewHeight; ++py)
        for (int32_t px = 0; px < kViewWidth; ++px) {
            const Fixed wx = c.x + (px - c.screenX) * t.t[0][a] + (py - c.screenY) * t.t[2][a];
            const Fixed wy = c.y + (px - c.screenX) * t.t[1][a] + (py - c.screenY) * t.t[3][a];
            const uint8_t got = frame[static_cast<size_t>(py + kOffsetY) * 640 + px + kOffsetX];
            if (got != ground.Colour(wx >> 16, wy >> 16))
                return "view pixel " + std::to_string(px) + "," + std::to_string(py);
        }
    return "";
}

TEST(RotatedView, TheGroundTurnsAndScrollsInTheRealWindow)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;
    TempDir dir;
    int checked = 0;
    services.gameMain = [&](int, char**) {
        PaletteEntry entries[256];
        testsupport::GroundPalette(entries);
        uint8_t rgb[768];
        for (int i = 0; i < 256; ++i) {
            rgb[i * 3] = entries[i].r;
            rgb[i * 3 + 1] = entries[i].g;
            rgb[i * 3 + 2] = entries[i].b;
        }
        PaletteSystem palette;
        palette.SetSource(rgb, 256);
        {
            GameScreenVESA display(&palette, kOffsetX, kOffsetY, 640, 480);
            display.SetMode(1);
            palette.CopyRange(0, 0, 255);

            // The mission's view: the ground layer on its RotateScreen, and
            // the upper layer with the view sprite over a dark background.
            testsupport::GeneratedGround ground(testsupport::GroundLayout{-16, -16, 32, 32, 64});
            VSS_System groundLayer(ground.GridRect(8), 8, 256, 150);
            RotateScreen rotate(&groundLayer, kViewWidth, kViewHeight, kFixedOne, kFixedOne, kFixedOne, kFixedOne, 0,
                                0, 1);
            RotatePattern view(&rotate, kViewWidth, kViewHeight);
            testsupport::SolidPattern background(640, 480, kBorder);
            background.logging = false;
            VSS_System upperLayer(RectXYWH{-1, -1, 3, 3}, 16, 65536, 40);
            groundLayer.SetScreen(&rotate);
            ground.AddTo(&groundLayer);
            upperLayer.SetScreen(&display);
            upperLayer.Lock();
            Sprite* back = new Sprite(&background, 0, 4);
            back->SetPosition(-kOffsetX, -kOffsetY, 0);
            upperLayer.AddSprite(-1, back);
            Sprite* shown = new Sprite(&view, 0, 4);
            upperLayer.AddSprite(0, shown);
            upperLayer.Unlock();

            const std::vector<ViewCamera> path =
                testsupport::MakeCameraPath(ground.Bounds(), 460, kViewWidth / 2, 250, 240);
            groundLayer.Lock();
            upperLayer.Lock();
            for (size_t f = 0; f < path.size(); ++f) {
                rotate.SetCamera(path[f]);
                groundLayer.Unlock();
                groundLayer.Lock();
                upperLayer.Unlock();
                upperLayer.Lock();
                if (f % 40 == 39) {
                    platform::Display* d = platform::GetDisplay();
                    uint8_t* p = d->Lock();
                    EXPECT_NE(p, nullptr);
                    if (!p) break;
                    std::vector<uint8_t> frame(p, p + 640 * 480);
                    d->Unlock();
                    EXPECT_EQ(CheckView(frame, rotate, ground), "") << "frame " << f;
                    char name[32];
                    std::snprintf(name, sizeof name, "rotated_view_%03zu", f);
                    EXPECT_EQ(WaitForScreen(dir, frame, entries, name), "") << "frame " << f;
                    ++checked;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(15));
                }
            }
            upperLayer.RemoveSprite(shown, 1);
            upperLayer.RemoveSprite(back, 1);
            upperLayer.Unlock();
            groundLayer.Unlock();
            ground.Remove();
            upperLayer.SetScreen(nullptr);
        }
        ResetDisplayScreenState();
        return 0;
    };
    EXPECT_EQ(WinMain("-e2e"), 0);
    EXPECT_EQ(services.gameMainCalls.load(), 1);
    EXPECT_EQ(checked, 6);
}

} // namespace
