// Runtime_P_Pattern against a straightforward sampler of the picture's
// pixels written here, its render cache, the rescaling paths and the render
// buffer.
#include "engine/vss/runtime_p_pattern.h"

#include "engine/mem_res/name_checksum.h"
#include "engine/vos/geometry.h"
#include "engine/vss/blitters.h"
#include "engine/vss/sprite.h"
#include "engine/vss/view_services.h"
#include "engine/vss/vss_system.h"
#include "support/archive_writer.h"
#include "support/frame_screen.h"
#include "support/test_patterns.h"
#include "support/rtimep_fixture.h"
#include "support/runtime_picture_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vorn::test;

// Unequal sides make a quarter turn visible as swapped box sizes.
constexpr int32_t kW = 40, kH = 24;

// The picture's pixels, looked up directly: the frame as written, placed in
// its square, colour 0 outside the picture.
struct Reference {
    // ExpectMatches sets this before each Render; the tests that call Render directly must set it
    // themselves.
    std::vector<uint8_t> frame;
    int64_t w = kW, h = kH, side = 0, xOffset = 0, yOffset = 0;

    // Takes coordinates in the square, not in the picture, so the offsets come off first. The
    // range check has to precede the lookup, because a negative index cast to size_t would land
    // far outside the frame.
    uint8_t Square(int64_t x, int64_t y) const
    {
        const int64_t px = x - xOffset, py = y - yOffset;
        if (px < 0 || py < 0 || px >= w || py >= h) return 0;
        return frame[size_t(py * w + px)];
    }
    // Divides a pixel count by a 16.16 scale and rounds to the nearest pixel. A smaller scale
    // gives a larger picture: 40 at 0x10000 stays 40, at 0x8000 it becomes 80.
    static int64_t RoundDiv(int64_t v, int64_t s) { return ((v << 32) / s + 0x8000) >> 16; }

    // Every box pixel sampled at its turned and scaled source point.
    std::vector<uint8_t> Render(int32_t a, int64_t sx, int64_t sy, int32_t* bw, int32_t* bh) const
    {
        // Spans between first and last pixel, one less than the scaled size: 39 and 23 at scale
        // 1.0.
        const int64_t W = RoundDiv(w, sx) - 1, H = RoundDiv(h, sy) - 1;
        // Rounded length of one side's projection on an axis, with the sign dropped so that the
        // box size is right in every quadrant. At angle 0 the width is 39 + 0 - 1 = 38; at angle
        // 64 it is 0 + 23 - 1 = 22.
        auto part = [](int64_t t, int64_t n) { return ((t * n < 0 ? -t * n : t * n) + 0x8000) >> 16; };
        *bw = int32_t(part(Cosine(a), W) + part(Cosine(a + 64), H) - 1);
        *bh = int32_t(part(Sine(a), W) + part(Sine(a + 64), H) - 1);
        // The box centre is pinned to the picture centre, so the steps below count from here.
        const int64_t hw = *bw >> 1, hh = *bh >> 1;
        // Source steps for one box pixel to the right (t0, t1) and one down (t2, t3). The angle is
        // negated because the walk goes from the turned box back to the unturned picture.
        const int64_t t0 = (Cosine(-a) * sx) >> 16, t1 = (Sine(-a) * sx) >> 16;
        const int64_t t2 = (Cosine(64 - a) * sy) >> 16, t3 = (Sine(64 - a) * sy) >> 16;
        std::vector<uint8_t> out;
        for (int64_t j = 0; j < *bh; ++j) {
            for (int64_t i = 0; i < *bw; ++i) {
                const int64_t u = (xOffset << 16) + ((w >> 1) << 16) + (i - hw) * t0 + (j - hh) * t2;
                const int64_t v = (yOffset << 16) + ((h >> 1) << 16) + (i - hw) * t1 + (j - hh) * t3;
                // The shift rounds down for negative values too, so a point just left of or above
                // the square becomes -1 and reads as colour 0 instead of repeating the edge pixel.
                out.push_back(Square(u >> 16, v >> 16));
            }
        }
        return out;
    }
};

class RuntimePatternTest : public ::testing::Test {
protected:
    RuntimePatternTest()
    {
        desc_.width = kW;
        desc_.height = kH;
        for (int f = 0; f < 3; ++f) desc_.frames.push_back(MakeRuntimeFrame(kW, kH, f * 50));
        // Built once and used twice: its offsets place the reference, and its bytes go into the
        // archive that the pattern loads, so both see the same layout.
        RuntimePictureImage img = BuildRuntimePicture(desc_);
        ref_.side = img.side;
        ref_.xOffset = img.xOffset;
        ref_.yOffset = img.yOffset;
        RuntimePictureDesc tiny;
        tiny.width = tiny.height = 2;
        // Two pixels a side give a box of 2 - 1 - 1 = 0, the case of a picture with nothing to
        // draw.
        tiny.frames.push_back({5, 6, 7, 8});
        engine_.Open(ArchiveWriter().Add("RTP.Boat", img.bytes).Add("RTP.Dot", BuildRuntimePictureResource(tiny)));
    }

    // The whole box drawn onto colour 0.
    static std::vector<uint8_t> Drawn(Runtime_P_Pattern& p)
    {
        int32_t w = 0, h = 0;
        p.GetSize(&w, &h);
        // Starts at colour 0, which is also what the reference gives outside the picture, so
        // pixels that Draw leaves alone still compare equal.
        std::vector<uint8_t> out(size_t(w) * h, 0);
        if (w > 0 && h > 0) p.Draw({0, 0, w, h}, out.data(), w);
        return out;
    }

    // The pattern must already be set to this frame, angle and scale; the arguments only steer the
    // reference. Sizes are asserted first, since the pixel lists are comparable only for equal
    // boxes. It draws the pattern, so it can add one to RenderCount.
    void ExpectMatches(Runtime_P_Pattern& p, int frame, int32_t a, int64_t sx, int64_t sy)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame << " angle " << a << " scale " << sx);
        ref_.frame = desc_.frames[size_t(frame)];
        int32_t bw = 0, bh = 0;
        std::vector<uint8_t> want = ref_.Render(a, sx, sy, &bw, &bh);
        int32_t w = 0, h = 0;
        p.GetSize(&w, &h);
        ASSERT_EQ(w, bw);
        ASSERT_EQ(h, bh);
        EXPECT_EQ(Drawn(p), want);
    }

    RTimePEngine engine_;
    RuntimePictureDesc desc_;
    Reference ref_;
};

TEST_F(RuntimePatternTest, RendersEqualTheStraightforwardSampler)
{
    Runtime_P_Pattern p;
    p.Open("RTP.Boat");
    EXPECT_EQ(p.GetFrameCount(), 3u);
    // Angles are 256ths of a turn: quarter and half turns, then two oblique ones.
    for (int32_t a : {0, 64, 128, 32, 200}) {
        p.SetAngle(a);
        ExpectMatches(p, 0, a, 0x10000, 0x10000);
    }
    // The angle is still 200 from the last pass of the loop.
    p.SetFrame(2);
    ExpectMatches(p, 2, 200, 0x10000, 0x10000);

    // The view zoomed in to 0.5: every loaded picture rescales, the pattern
    // takes the new scale at its refresh.
    engine_.manager().SetScale(0x8000, 0x8000);
    p.Refresh();
    for (int32_t a : {0, 64, 128}) {
        p.SetAngle(a);
        ExpectMatches(p, 2, a, 0x8000, 0x8000);
    }
    p.Close();
}

TEST_F(RuntimePatternTest, RendersOnlyAfterAChangeOfFrameAngleOrScale)
{
    Runtime_P_Pattern p;
    p.Open("RTP.Boat");
    EXPECT_EQ(p.RenderCount(), 0u); // a frame is rendered only for a draw
    Drawn(p);
    Drawn(p);
    EXPECT_EQ(p.RenderCount(), 1u);
    // Setting the values already in force must not discard the render.
    p.SetAngle(0);
    p.SetFrame(0);
    Drawn(p);
    EXPECT_EQ(p.RenderCount(), 1u);
    p.SetAngle(10);
    p.SetAngle(11);
    // Two angle changes before one draw cost a single render, since the work waits for the draw.
    Drawn(p);
    EXPECT_EQ(p.RenderCount(), 2u);
    p.SetFrame(1);
    Drawn(p);
    EXPECT_EQ(p.RenderCount(), 3u);
    // Next frame after the last, and a frame past the count, are frame 0.
    p.SetFrame(2);
    p.SetFrame(-1);
    EXPECT_EQ(p.currentFrame, 0u);
    p.SetFrame(1);
    p.SetFrame(3);
    EXPECT_EQ(p.currentFrame, 0u);
    EXPECT_EQ(p.selectedFrame, 0u);
    Drawn(p);
    // The last render showed frame 1 and the pattern now stands at frame 0; the frames selected in
    // between were never drawn.
    EXPECT_EQ(p.RenderCount(), 4u);
    // A refresh renders again at the same angle; so does a scale of the
    // pattern's own, and setting it back.
    p.Refresh();
    EXPECT_EQ(p.angle, 11u);
    Drawn(p);
    EXPECT_EQ(p.RenderCount(), 5u);
    // A zero leaves that axis at the engine's scale, so only the width halves, from 40 to 20
    // pixels before the box is taken.
    p.SetScale(0x20000, 0);
    int32_t w = 0, h = 0;
    p.GetSize(&w, &h);
    EXPECT_EQ(p.scaleX, 0x20000);
    EXPECT_EQ(p.Picture()->tables[0][0], 0x20000);
    ExpectMatches(p, 0, 11, 0x20000, 0x10000);
    p.SetScale(0, 0);
    EXPECT_EQ(p.Picture()->tables[0][0], 0x10000);
    ExpectMatches(p, 0, 11, 0x10000, 0x10000);
    // One render for each of the two ExpectMatches calls since the count was 5.
    EXPECT_EQ(p.RenderCount(), 7u);
    p.Close();
}

TEST_F(RuntimePatternTest, TheRenderBufferGrowsWhenThePictureIsShownLarger)
{
    Runtime_P_Pattern p;
    p.Open("RTP.Boat"); // loaded at 1.0, no resolution factor
    Drawn(p);
    const size_t loaded = p.RenderBufferSize();
    EXPECT_EQ(loaded, p.Picture()->largestBoxArea);
    engine_.manager().SetScale(0x4000, 0x4000); // zoomed in to 0.25: a box of about 16 times the area
    p.Refresh();
    // At an eighth of a turn the 160 by 96 picture needs a box of 112 + 67 - 1 = 178 pixels each
    // way, more than the buffer made at scale 1.0 holds.
    p.SetAngle(32);
    ExpectMatches(p, 0, 32, 0x4000, 0x4000);
    EXPECT_GT(p.RenderBufferSize(), loaded);
    EXPECT_EQ(p.RenderBufferSize(), size_t(p.box.width) * p.box.height);
    p.Close();
    EXPECT_EQ(p.RenderBufferSize(), 0u);
}

class FactorServices : public ViewServices {
public:
    // Together with the 4 in the geometry below, this makes the first buffer four times the
    // largest box area.
    int32_t PilotResolution() override { return 1; }
    ScreenGeometry GetScreenGeometry() override { return {4, 0, 0}; }
};

TEST_F(RuntimePatternTest, TheResolutionsAreaFactorSizesTheFirstBuffer)
{
    FactorServices services;
    ViewServices* old = InstallViewServices(&services);
    Runtime_P_Pattern p;
    p.Open("RTP.Boat");
    Drawn(p);
    EXPECT_EQ(p.RenderBufferSize(), 4 * p.Picture()->largestBoxArea);
    p.Close();
    // The services object is local to this test, so the previous one has to be back before it goes
    // out of scope.
    InstallViewServices(old);
}

TEST_F(RuntimePatternTest, CloseGivesThePictureBackAndFreesNoBufferThatWasNeverMade)
{
    Runtime_P_Pattern p;
    p.Open("RTP.Boat");
    EXPECT_TRUE(SharedUnusedList().empty());
    p.Close();
    // Nothing was drawn, so no buffer was ever allocated and Close has only the picture to give
    // back.
    EXPECT_EQ(p.RenderBufferSize(), 0u);
    ASSERT_EQ(SharedUnusedList().size(), 1u);
    // Unused pictures are found by the checksum of their name padded to 32 bytes.
    EXPECT_EQ(SharedUnusedList()[0].key, Crc32PaddedName("RTP.Boat", 32));
    // Opened again, it starts from frame 0.
    p.Open("RTP.Boat");
    p.SetFrame(2);
    p.Close();
    p.Open("RTP.Boat");
    EXPECT_EQ(p.currentFrame, 0u);
    p.SetFrame(2);
    EXPECT_EQ(p.selectedFrame, 2u);
    p.Close();
}

TEST_F(RuntimePatternTest, APictureTooSmallForABoxDrawsNothing)
{
    Runtime_P_Pattern p;
    p.Open("RTP.Dot");
    // Starting at -1 shows that GetSize really writes the zeros.
    int32_t w = -1, h = -1;
    p.GetSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    std::vector<uint8_t> out(16, 0x55);
    p.Draw({0, 0, 4, 4}, out.data(), 4);
    EXPECT_EQ(out, std::vector<uint8_t>(16, 0x55));
    EXPECT_EQ(p.RenderCount(), 0u);
    // The base size is the picture's own and does not depend on the empty box.
    p.GetBaseSize(&w, &h);
    EXPECT_EQ(w, 2);
    p.Close();
}

// Counts the changes it is told of.
class CountingPattern : public VSS_Pattern {
public:
    void Draw(const RectXYWH&, uint8_t*, int32_t) override {}
    void GetSize(int32_t* w, int32_t* h) override { *w = *h = 1; }
    void Changed() override { ++changes; }
    int changes = 0;
};

TEST_F(RuntimePatternTest, SpritesAndTheBoundShadowFollowTheBox)
{
    VSS_System system({0, 0, 4, 4}, 8, 256, 20);
    testsupport::FrameScreen screen(200, 200);
    system.SetScreen(&screen);
    system.Lock();
    testsupport::SolidPattern ground(200, 200, 0); // the opaque layer under the picture
    auto* background = new Sprite(&ground, 0, 4);
    system.AddSprite(-1, background);
    Runtime_P_Pattern p;
    CountingPattern shadow;
    // Bound before Open, so that the change reported while opening is counted.
    p.shadow = &shadow;
    p.Open("RTP.Boat");
    EXPECT_GT(shadow.changes, 0);
    auto* sprite = new Sprite(&p, 0, 4);
    sprite->SetPosition(20, 30, 0);
    system.AddSprite(0, sprite);
    EXPECT_EQ(sprite->width, kW - 2);
    EXPECT_EQ(sprite->height, kH - 2);
    const int before = shadow.changes;
    p.SetAngle(64);
    EXPECT_EQ(shadow.changes, before + 1);
    // The quarter turn swaps the box from 38 by 22 to 22 by 38, and the sprite follows without
    // being touched here.
    EXPECT_EQ(sprite->width, kH - 2);
    EXPECT_EQ(sprite->height, kW - 2);
    // Releasing the lock runs the update, so the screen can be read only after this.
    system.Unlock();
    // The update drew the turned picture.
    ref_.frame = desc_.frames[0];
    int32_t bw = 0, bh = 0;
    std::vector<uint8_t> want = ref_.Render(64, 0x10000, 0x10000, &bw, &bh);
    for (int32_t y = 0; y < bh; ++y)
        for (int32_t x = 0; x < bw; ++x) EXPECT_EQ(screen.Pixel(20 + x, 30 + y), want[size_t(y) * bw + x]);
    system.Lock();
    // Both sprites leave the system before the pattern closes, because this one still points at
    // it.
    system.RemoveSprite(sprite, 1);
    system.RemoveSprite(background, 1);
    system.Unlock();
    p.Close();
}

TEST_F(RuntimePatternTest, ShadowDrawsTheShapeThroughTheShadowStub)
{
    PatchBlitStubs(2);
    Runtime_P_Pattern p;
    p.Open("RTP.Boat");
    int32_t w = 0, h = 0;
    p.GetSize(&w, &h);
    std::vector<uint8_t> out(size_t(w) * h, 0x33);
    p.DrawShadow({0, 0, w, h}, out.data(), w, 0x80);
    const std::vector<uint8_t> shape = Drawn(p);
    // Only whether a picture pixel is zero matters here, not its colour: zero keeps the 0x33
    // background and any other value gives the same blend.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], shape[i] ? Blend(0xF0, 0x33, 0x80) : 0x33) << i;
    p.Close();
    // The stubs are shared by all blitting, so they are put back for later tests.
    ResetBlitStubs();
}

} // namespace
