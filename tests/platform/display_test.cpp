/*
 * Checks how the two displays take modes, frames and palettes. A caller sets a mode, locks the
 * frame, writes one palette index per pixel and unlocks; only then does the frame count as shown.
 * A palette change calls for a new presentation without any drawing. The headless display is
 * checked by its stored frame and counter, the SDL one by its placement arithmetic and its request
 * callback.
 */
#include "platform/headless/headless_display.h"
#include "platform/sdl/sdl_display.h"

#include <gtest/gtest.h>

namespace {

using platform::HeadlessDisplay;
using platform::PaletteEntry;
using platform::SdlDisplay;

TEST(HeadlessDisplay, OffersTheThreeLogicalModes)
{
    HeadlessDisplay d;
    EXPECT_EQ(d.Lock(), nullptr); // no mode yet
    for (auto [w, h] : {std::pair{640, 480}, {320, 240}, {320, 200}}) {
        EXPECT_TRUE(d.HasMode(w, h));
        ASSERT_TRUE(d.SetMode(w, h));
        EXPECT_EQ(d.Width(), w);
        EXPECT_EQ(d.Height(), h);
        EXPECT_EQ(d.Frame().size(), static_cast<size_t>(w) * h);
    }
    EXPECT_FALSE(d.SetMode(800, 600));
    EXPECT_FALSE(d.HasMode(640, 400));
    // The refused 800x600 leaves the last good mode, 320x200, in force.
    EXPECT_EQ(d.Width(), 320);
}

TEST(HeadlessDisplay, UnlockPresentsTheFrameAndPaletteChangesPresentAgain)
{
    HeadlessDisplay d;
    ASSERT_TRUE(d.SetMode(320, 200));
    uint8_t* p = d.Lock();
    ASSERT_NE(p, nullptr);
    p[0] = 7;
    p[319] = 8;
    p[320 * 199 + 5] = 9; // rows are exactly the width apart
    EXPECT_EQ(d.Frame()[0], 0); // not shown until unlocked
    int before = d.PresentCount();
    d.Unlock();
    std::vector<uint8_t> f = d.Frame();
    EXPECT_EQ(f[0], 7);
    EXPECT_EQ(f[319], 8);
    EXPECT_EQ(f[320 * 199 + 5], 9);

    const PaletteEntry entries[2] = {{1, 2, 3}, {4, 5, 6}};
    d.SetPalette(254, 2, entries);
    // Only entries[0] has a place, at 255, where it overwrites the {4, 5, 6} set just before;
    // hence the red value of 1 below.
    d.SetPalette(255, 5, entries); // entries past 255 are ignored
    PaletteEntry out[256];
    d.GetPalette(out);
    EXPECT_EQ(out[254].b, 3);
    EXPECT_EQ(out[255].r, 1);
    // One presentation for Unlock and one for each SetPalette.
    EXPECT_EQ(d.PresentCount(), before + 3);
}

TEST(SdlDisplay, FrameIsScaledByAWholeNumberAndCentred)
{
    struct Case {
        int w, h, outW, outH;
        SDL_Rect expected;
    };
    // The factor is the smaller whole quotient of the two sides, but at least 1, and the rest is
    // split evenly. For 320x240 on 1920x1080 the quotients are 6 and 4, so the frame is 1280x960
    // at (320, 60). On 600x400 the offsets turn negative: (600 - 640) / 2 is -20.
    const Case cases[] = {
        {640, 480, 1280, 1024, {0, 32, 1280, 960}},
        {640, 480, 1920, 1080, {320, 60, 1280, 960}},
        {320, 240, 1920, 1080, {320, 60, 1280, 960}},
        {320, 200, 640, 480, {0, 40, 640, 400}},
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {640, 480, 800, 600, {80, 60, 640, 480}},
        {640, 480, 600, 400, {-20, -40, 640, 480}}, // too small: shown unscaled
    };
    for (const Case& c : cases) {
        SDL_Rect r = SdlDisplay::Placement(c.w, c.h, c.outW, c.outH);
        EXPECT_EQ(r.x, c.expected.x) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.y, c.expected.y) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.w, c.expected.w) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.h, c.expected.h) << c.outW << "x" << c.outH;
    }
}

TEST(SdlDisplay, DrawingAsksForAPresentation)
{
    // Static, so that the lambda can count without a capture and still convert to a plain function
    // pointer; it is reset because it would outlast a repeated run.
    static int requests;
    requests = 0;
    SdlDisplay d([](void*) { ++requests; }, nullptr);
    EXPECT_FALSE(d.SetMode(1024, 768));
    EXPECT_EQ(requests, 0);
    ASSERT_TRUE(d.SetMode(640, 480));
    ASSERT_NE(d.Lock(), nullptr);
    d.Unlock();
    const PaletteEntry e{9, 9, 9};
    d.SetPalette(0, 1, &e);
    EXPECT_EQ(requests, 3);
}

} // namespace
