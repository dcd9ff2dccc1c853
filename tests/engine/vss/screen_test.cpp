/*
 * Runs the screen classes against a headless display and checks what reaches its frame, its
 * palette and its list of requested modes. A screen takes a mode first, then hands out areas from
 * a linear buffer; the test fills their pixels, PresentArea copies them to the locked surface, and
 * EndFrame unlocks, presents and empties the buffer. The current mode and surface live in a state
 * shared by the screens, so the fixture resets it around each test. Fatal errors are turned into
 * exceptions so that refused modes can be checked.
 */
#include "engine/system/fatal.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_screen.h"
#include "engine/vss/memory_screen.h"
#include "engine/vss/vesa_screen.h"
#include "platform/headless/headless_display.h"
#include "support/palette_writer.h"
#include "support/png_dump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A headless display that gives any size and records the modes asked for.
class RecordingDisplay : public platform::HeadlessDisplay {
public:
    bool HasMode(int width, int height) const override { return width > 0 && height > 0; }
    bool SetMode(int width, int height) override
    {
        // Recorded before the base class decides, so refused requests are listed too. The unknown
        // VESA number is recognised by its 0 x 0 entry.
        modes.emplace_back(width, height);
        return HeadlessDisplay::SetMode(width, height);
    }
    std::vector<std::pair<int, int>> modes;
};

// Gives MemoryScreen the presenting method it needs to be instantiated, so the area allocation can
// be tested without a display or a mode.
class TestMemoryScreen : public MemoryScreen {
public:
    void PresentArea(const ScreenArea&) override {}
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state outlives the screens that set it. Without the reset, a mode left by an earlier
        // test could make SetMode keep a surface that no longer exists.
        ResetDisplayScreenState();
        platform::SetDisplay(&display_);
        oldHandler_ = SetFatalHandler(ThrowingFatalHandler);
    }
    void TearDown() override
    {
        SetFatalHandler(oldHandler_);
        // The display is a member of the fixture and dies after this method, so the global pointer
        // to it has to be cleared here.
        platform::SetDisplay(nullptr);
        ResetDisplayScreenState();
    }

    // Expects a fatal error of this screen module with the message.
    template <typename F>
    void ExpectFatal(F&& f, const std::string& message)
    {
        try {
            f();
            ADD_FAILURE() << "no fatal error";
        } catch (const FatalErrorException& e) {
            // A search limited to position 0 is a prefix test. The line number that follows the
            // prefix is left open, so moving code in the module does not break the tests.
            EXPECT_EQ(std::string(e.what()).rfind(message + "\nFile: .\\vss\\win\\vscr_win, Line: ", 0), 0u)
                << e.what();
        }
    }

    uint8_t FramePixel(int x, int y) const { return display_.Frame()[static_cast<size_t>(y) * display_.Width() + x]; }

    RecordingDisplay display_;
    PaletteSystem palette_;
    FatalHandler oldHandler_ = nullptr;
};

TEST_F(ScreenTest, MemoryScreenHandsOutAreasOneAfterAnother)
{
    TestMemoryScreen screen;
    screen.SetBuffer(100);
    ScreenArea a, b;
    // Right and bottom belong to the area: 14 - 10 + 1 = 5 across and 23 - 20 + 1 = 4 down, or 20
    // bytes.
    ASSERT_EQ(screen.AllocArea({10, 20, 14, 23}, &a), 1); // 5 x 4
    ASSERT_EQ(screen.AllocArea({0, 0, 2, 2}, &b), 1);     // 3 x 3
    EXPECT_EQ(a.pixels, screen.Buffer());
    EXPECT_EQ(a.pitch, 5);
    EXPECT_EQ(a.size, 20u);
    EXPECT_EQ((RectLTRB{a.left, a.top, a.right, a.bottom}), (RectLTRB{10, 20, 14, 23}));
    // Areas are packed without gaps, so the second starts right after the 20 bytes of the first.
    EXPECT_EQ(b.pixels, screen.Buffer() + 20);
    EXPECT_EQ(b.size, 9u);
    EXPECT_EQ(screen.Used(), 29u);
    // Ending the frame takes back all areas at once; their pixel pointers must not be used
    // afterwards, as the next area starts at the front again.
    screen.EndFrame();
    EXPECT_EQ(screen.Used(), 0u);
    ASSERT_EQ(screen.AllocArea({0, 0, 9, 9}, &a), 1); // exactly the capacity
    EXPECT_EQ(a.pixels, screen.Buffer());
    screen.SetBuffer(0);
    EXPECT_EQ(screen.Buffer(), nullptr);
    EXPECT_EQ(screen.Capacity(), 0u);
}

TEST_F(ScreenTest, MemoryScreenOutOfRoomAsksForAFullRedraw)
{
    TestMemoryScreen screen;
    screen.SetBuffer(50);
    ScreenArea a;
    ASSERT_EQ(screen.AllocArea({0, 0, 5, 5}, &a), 1); // 36 bytes
    uint32_t before = screen.RedrawRequests();
    // Cleared so that a pointer written by the failing call would be noticed. 36 + 16 = 52 bytes
    // exceed the 50 available, and the failure must leave the fill level at 36.
    a.pixels = nullptr;
    EXPECT_EQ(screen.AllocArea({0, 0, 3, 3}, &a), 0); // 16 more do not fit
    EXPECT_EQ(a.pixels, nullptr);
    EXPECT_EQ(screen.Used(), 36u);
    // The counter is only compared with its earlier value, as the tests do not depend on how far
    // it moves.
    EXPECT_NE(screen.RedrawRequests(), before);
    screen.EndFrame();
    EXPECT_EQ(screen.AllocArea({0, 0, 3, 3}, &a), 1);
}

TEST_F(ScreenTest, SetModeSizesScreenBufferAndPalette)
{
    palette_.Fade(256, 0); // no display palette yet: waits
    DirectXScreen screen(&palette_);
    EXPECT_EQ(screen.GetWidth(), 0);
    screen.SetMode(640, 480, 8, 1);
    EXPECT_EQ(display_.Width(), 640);
    EXPECT_EQ(display_.Height(), 480);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 480);
    EXPECT_EQ(screen.ClipRect(), (RectXYWH{0, 0, 640, 480}));
    EXPECT_EQ(screen.ModeDepth(), 8);
    EXPECT_EQ(screen.FullScreen(), 1);
    // One byte per pixel for the whole screen and 1024 bytes more, 308224 in all.
    EXPECT_EQ(screen.Capacity(), 640u * 480u + 1024u);
    EXPECT_EQ(palette_.DDPalette(), &display_);
    const DisplayScreenState& s = GetDisplayScreenState();
    EXPECT_EQ(s.primary, &display_);
    EXPECT_EQ(s.windowRect, (RectLTRB{0, 0, 640, 480}));
    EXPECT_EQ((std::vector<int>{s.modeWidth, s.modeHeight, s.modeDepth, s.fullScreen}),
              (std::vector<int>{640, 480, 8, 1}));
}

TEST_F(ScreenTest, SameModeAgainKeepsTheSurfaceAndOnlyClearsIt)
{
    DirectXScreen first(&palette_);
    first.SetMode(640, 480, 8, 1);
    int32_t pitch = 0;
    uint8_t* pixels = first.LockSurface(&pitch);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pitch, 640);
    // With a pitch of 640, byte 1000 is the pixel at column 360 of row 1.
    pixels[1000] = 7;
    first.UnlockSurface();
    EXPECT_FALSE(first.Locked());
    ASSERT_EQ(FramePixel(1000 % 640, 1000 / 640), 7);
    palette_.Black(); // entries pushed
    platform::PaletteEntry marker{1, 2, 3};
    // Written straight to the display, behind the palette system's back, so that pushing the
    // palette again would overwrite the marker.
    display_.SetPalette(5, 1, &marker);

    VESAScreen second(&palette_);
    // A different screen object of another class asks for the same mode. The match is found in the
    // shared state, so no second request reaches the display and only the pixels are cleared.
    second.SetMode(640, 480, 8, 1);
    EXPECT_EQ(display_.modes.size(), 1u);
    EXPECT_EQ(FramePixel(1000 % 640, 1000 / 640), 0);
    platform::PaletteEntry shown[256];
    display_.GetPalette(shown);
    EXPECT_EQ(shown[5].b, 3); // the palette is left alone
    EXPECT_EQ(second.Capacity(), 640u * 480u + 1024u);

    RecordingDisplay other; // a new display starts without a mode
    platform::SetDisplay(&other);
    second.SetMode(640, 480, 8, 1);
    EXPECT_EQ(other.modes.size(), 1u);
    // Put back before the local display goes out of scope, so that the global pointer never refers
    // to a destroyed one.
    platform::SetDisplay(&display_);

    second.SetMode(320, 240, 8, 1); // a new mode goes through the display
    EXPECT_EQ(display_.modes.back(), std::make_pair(320, 240));
    display_.GetPalette(shown);
    EXPECT_EQ(shown[5].b, 0); // a new display palette is black
}

TEST_F(ScreenTest, VesaModeNumbers)
{
    const struct {
        int32_t mode, width, height;
    } cases[] = {{0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}};
    for (const auto& c : cases) {
        VESAScreen screen(&palette_);
        screen.SetVesaMode(c.mode, 1);
        EXPECT_EQ(display_.modes.back(), std::make_pair(c.width, c.height)) << c.mode;
        EXPECT_EQ(screen.GetWidth(), c.width);
        EXPECT_EQ(screen.GetHeight(), c.height);
        EXPECT_EQ(screen.ModeDepth(), 8);
    }
    VESAScreen screen(&palette_);
    // A number outside the four above ends in a request for 0 x 0, which the display refuses.
    ExpectFatal([&] { screen.SetVesaMode(0x102, 1); }, "Could not set mode!");
    EXPECT_EQ(display_.modes.back(), std::make_pair(0, 0));
}

TEST_F(ScreenTest, ModeFailures)
{
    DirectXScreen screen(&palette_);
    ExpectFatal([&] { screen.SetMode(640, 480, 8, 0); }, "Windowed in release!");
    // The size is valid here, so it is the depth of 16 that is refused.
    ExpectFatal([&] { screen.SetMode(640, 480, 16, 1); }, "Could not set mode!");
    platform::SetDisplay(nullptr);
    ExpectFatal([&] { screen.SetMode(640, 480, 8, 1); }, "Could not set mode!");
}

TEST_F(ScreenTest, PresentCopiesAreasOntoTheDisplayOncePerFrame)
{
    DirectXScreen screen(&palette_);
    screen.SetMode(320, 240, 8, 1);
    ScreenArea areas[2];
    ASSERT_EQ(screen.AllocArea({10, 5, 13, 6}, &areas[0]), 1);
    ASSERT_EQ(screen.AllocArea({318, 239, 319, 239}, &areas[1]), 1);
    for (uint32_t i = 0; i < areas[0].size; ++i) areas[0].pixels[i] = static_cast<uint8_t>(i + 1);
    areas[1].pixels[0] = 50;
    areas[1].pixels[1] = 51;
    // Counted after the mode is set, so that presents made while setting it do not matter.
    int presents = display_.PresentCount();
    screen.PresentArea(areas[0]);
    // The first area locks the surface and the lock is kept for the following ones; EndFrame
    // releases it and presents once, however many areas were drawn.
    EXPECT_TRUE(screen.Locked());
    screen.PresentArea(areas[1]);
    screen.EndFrame();
    EXPECT_FALSE(screen.Locked());
    EXPECT_EQ(screen.Used(), 0u);
    EXPECT_EQ(display_.PresentCount(), presents + 1);
    EXPECT_EQ(FramePixel(10, 5), 1);
    EXPECT_EQ(FramePixel(13, 5), 4);
    // The area is 4 wide and filled with 1 to 8 row by row, so its second row starts with 5. The
    // pixel just right of it must stay 0.
    EXPECT_EQ(FramePixel(10, 6), 5);
    EXPECT_EQ(FramePixel(13, 6), 8);
    EXPECT_EQ(FramePixel(14, 6), 0);
    EXPECT_EQ(FramePixel(318, 239), 50);
    EXPECT_EQ(FramePixel(319, 239), 51);
}

TEST_F(ScreenTest, AreaReachingPastTheSurfaceIsCut)
{
    DirectXScreen screen(&palette_);
    screen.SetMode(320, 240, 8, 1);
    ScreenArea area;
    // Columns -2 and -1 and rows 240 and 241 are off the surface. Cutting must also advance the
    // source: display pixel (0, 238) is area pixel (2, 0), value 102, and (1, 239) is (3, 1),
    // index 7, value 107.
    ASSERT_EQ(screen.AllocArea({-2, 238, 1, 241}, &area), 1); // 4 x 4, partly off
    for (uint32_t i = 0; i < area.size; ++i) area.pixels[i] = static_cast<uint8_t>(100 + i);
    screen.PresentArea(area);
    screen.EndFrame();
    EXPECT_EQ(FramePixel(0, 238), 102);
    EXPECT_EQ(FramePixel(1, 239), 107);
}

TEST_F(ScreenTest, FailedLockSkipsTheAreaAndAsksForAFullRedraw)
{
    DirectXScreen screen(&palette_);
    screen.SetMode(320, 240, 8, 1);
    ScreenArea area;
    ASSERT_EQ(screen.AllocArea({0, 0, 0, 0}, &area), 1);
    area.pixels[0] = 9;
    uint32_t before = screen.RedrawRequests();
    display_.SetLockFails(true);
    screen.PresentArea(area);
    EXPECT_FALSE(screen.Locked());
    EXPECT_NE(screen.RedrawRequests(), before);
    display_.SetLockFails(false);
    // The area still holds its pixels because the frame has not ended, so presenting it again is
    // enough once the lock works.
    screen.PresentArea(area); // the next call tries again
    screen.EndFrame();
    EXPECT_EQ(FramePixel(0, 0), 9);

    // Starts at -1 to show that a failed lock writes 0 to the pitch and does not leave it alone.
    int32_t pitch = -1;
    display_.SetLockFails(true);
    EXPECT_EQ(screen.LockSurface(&pitch), nullptr);
    EXPECT_EQ(pitch, 0);
}

TEST_F(ScreenTest, GameScreenPresentsViewAtItsOffset)
{
    GameScreenVESA screen(&palette_, 80, 60, 640, 480);
    // The clip rectangle is in view coordinates, where the display's top left corner is (-80,
    // -60). View pixel (0, 0) therefore lands at (80, 60).
    EXPECT_EQ(screen.ClipRect(), (RectXYWH{-80, -60, 640, 480}));
    screen.SetMode(1);
    EXPECT_EQ(display_.modes.back(), std::make_pair(640, 480));
    ScreenArea area;
    ASSERT_EQ(screen.AllocArea({0, 0, 479, 359}, &area), 1);
    EXPECT_EQ(area.size, 480u * 360u);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 480; ++x) area.pixels[y * area.pitch + x] = static_cast<uint8_t>(1 + (x + y) % 200);
    screen.PresentArea(area);
    screen.EndFrame();

    std::vector<uint8_t> frame = display_.Frame();
    // Mismatches are counted so that a shifted picture gives one failure and not up to 307200.
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // The view is 480 x 360, so it ends before column 80 + 480 = 560 and row 60 + 360 =
            // 420.
            bool inside = x >= 80 && x < 560 && y >= 60 && y < 420;
            uint8_t want = inside ? static_cast<uint8_t>(1 + (x - 80 + y - 60) % 200) : 0;
            wrong += frame[static_cast<size_t>(y) * 640 + x] != want;
        }
    }
    EXPECT_EQ(wrong, 0);
    if (wrong) {
        auto grey = testsupport::GreyPalette();
        testsupport::DumpIndexedPng("game_screen_offset.png", frame.data(), 640, 480, 640, grey.data());
    }

    GameScreenX small(&palette_, 0, 0, 320, 240);
    small.SetMode(1);
    EXPECT_EQ(display_.modes.back(), std::make_pair(320, 240));
    EXPECT_EQ(small.GetWidth(), 320);
}

TEST_F(ScreenTest, DeletingAScreenBlanksTheDisplay)
{
    // Held by pointer so that the screen can be deleted in the middle of the test and the frame
    // read afterwards, while the display still exists.
    auto screen = std::make_unique<VESAScreen>(&palette_);
    screen->SetVesaMode(0x101, 1);
    ScreenArea area;
    ASSERT_EQ(screen->AllocArea({0, 0, 639, 479}, &area), 1);
    std::fill(area.pixels, area.pixels + area.size, uint8_t{33});
    screen->PresentArea(area);
    screen->EndFrame();
    ASSERT_EQ(FramePixel(639, 479), 33);
    screen.reset();
    std::vector<uint8_t> frame = display_.Frame();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), 640 * 480);

    DirectXScreen never(&palette_); // without a mode nothing is touched
}

} // namespace
