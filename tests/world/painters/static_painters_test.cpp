// The static animations: the frame clock's cases, the level of the
// translucent painter, their places on the screen and ground layers, and
// the stamp a negative hold leaves on the ground.
#include "world/painters/static_painters.h"

#include "engine/vos/geometry.h"
#include "support/painter_scene.h"
#include "world/painters/vbirth.h"

#include <gtest/gtest.h>

namespace painterstest {
namespace {

using Result = StaticClock::Result;

// Gives a clock as it stands before its first advance: a full period to wait and the frame at its
// default. The hold argument counts in units of eight periods, so 2 is stored as 16 and -3 as -24.
StaticClock Clock(uint32_t period, int32_t holdArgument, int32_t loop, uint32_t start = 0)
{
    StaticClock c;
    c.period = period;
    c.wait = period;
    c.hold = holdArgument * 8;
    c.loop = loop;
    c.lastClock = start;
    return c;
}

// The 9 steps since clock 0 use up the first wait of 4 and a second one, which gives frame 2, and
// the step left over takes the next wait down to 3. Advance works from the difference to the last
// clock value, so one call can cross several frames.
TEST(StaticClock, PeriodFourFirstPaintNineStepsLater)
{
    StaticClock c = Clock(4, 0, 0);
    EXPECT_EQ(c.Advance(9, 10), Result::Live);
    EXPECT_EQ(c.frame, 2u);
    EXPECT_EQ(c.wait, 3u);
    EXPECT_EQ(c.Advance(11, 10), Result::Live); // within the wait
    EXPECT_EQ(c.frame, 2u);
    EXPECT_EQ(c.wait, 1u);
    EXPECT_EQ(c.Advance(11, 10), Result::Live); // no step: nothing
    EXPECT_EQ(c.wait, 1u);
}

// With a period of 0 the wait stays 0 and each elapsed step counts as one frame, so clock 5 gives
// frame 5. Ten frames have the indices 0 to 9, and reaching 10 ends the animation.
TEST(StaticClock, PeriodZeroAdvancesAFramePerStep)
{
    StaticClock c = Clock(0, 0, 0);
    EXPECT_EQ(c.Advance(5, 10), Result::Live);
    EXPECT_EQ(c.frame, 5u);
    EXPECT_EQ(c.wait, 0u);
    EXPECT_EQ(c.Advance(6, 10), Result::Live);
    EXPECT_EQ(c.frame, 6u);
    EXPECT_EQ(c.Advance(10, 10), Result::Ended);
}

// Three frames end at index 2. The third step would make the index 3, and with a hold of 0 that
// ends the clock at once.
TEST(StaticClock, HoldZeroEndsWhenTheLastFrameWouldPass)
{
    StaticClock c = Clock(1, 0, 0);
    EXPECT_EQ(c.Advance(2, 3), Result::Live);
    EXPECT_EQ(c.frame, 2u);
    EXPECT_EQ(c.Advance(3, 3), Result::Ended);
    // A paint that skips the last frame ends it as well.
    StaticClock skip = Clock(1, 0, 0);
    EXPECT_EQ(skip.Advance(3, 3), Result::Ended);
}

TEST(StaticClock, HoldTwoStaysSixteenPeriodsOnTheLastFrame)
{
    StaticClock c = Clock(1, 2, 0);
    EXPECT_EQ(c.hold, 16);
    uint32_t now = 2;
    EXPECT_EQ(c.Advance(now, 3), Result::Live); // the last frame is reached
    EXPECT_EQ(c.frame, 2u);
    // The arrival on frame 2 does not count towards the hold: 15 further steps stay live, and the
    // 16th, after the loop, ends the clock.
    for (int advance = 1; advance < 16; ++advance) {
        ASSERT_EQ(c.Advance(++now, 3), Result::Live) << advance;
        EXPECT_EQ(c.frame, 2u);
    }
    EXPECT_EQ(c.Advance(++now, 3), Result::Ended);
}

TEST(StaticClock, LoopingHoldOneHoldsOnlyAfterTheFirstPass)
{
    StaticClock c = Clock(1, 1, 1);
    uint32_t now = 2;
    EXPECT_EQ(c.Advance(now, 3), Result::Live);
    std::vector<uint32_t> frames;
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(c.Advance(++now, 3), Result::Live);
        frames.push_back(c.frame);
    }
    // The arrival came before the loop, so the seven leading 2s are the rest of the hold of 8 and
    // the eighth step wraps to 0. From then on frame 2 lasts one step like the others.
    EXPECT_EQ(frames, (std::vector<uint32_t>{2, 2, 2, 2, 2, 2, 2, 0, 1, 2, 0, 1, 2, 0}));
}

TEST(StaticClock, NegativeHoldMarksTheStampAndTheCounterWraps)
{
    StaticClock c = Clock(4, -3, 0, 0xFFFFFFFE);
    // Unsigned subtraction carries over the wrap: 1 - 0xFFFFFFFE is 3, so the wait drops from 4 to
    // 1 and the frame stays 0.
    EXPECT_EQ(c.Advance(1, 10), Result::Live); // 3 steps across the wrap
    EXPECT_EQ(c.frame, 0u);
    EXPECT_EQ(c.wait, 1u);
    EXPECT_EQ(c.Advance(2, 10), Result::Live);
    EXPECT_EQ(c.frame, 1u);
    // With a negative hold, running past the end still returns Live. The mark is put in wait, and
    // the frame rests at 10, one past the last index, so it cannot serve as a frame index as it
    // stands.
    EXPECT_EQ(c.Advance(0x7FFFFFFF, 10), Result::Live);
    EXPECT_EQ(c.wait, kStampMark);
    EXPECT_EQ(c.frame, 10u);
}

// The picture's pixels turned and scaled, sampled straight from the frame as
// written into its square.
std::vector<uint8_t> ReferenceRender(const std::vector<uint8_t>& frame, int64_t w, int64_t h,
                                     const vorn::test::RuntimePictureImage& img, int32_t a, int32_t* bw, int32_t* bh)
{
    const int64_t sx = 0x10000, sy = 0x10000;
    // The length of one side's projection: absolute value, rounded from 16.16 to whole pixels. An
    // unturned 16 by 12 frame has W 15 and H 11, which gives a box of 14 by 10, from 15 + 0 - 1
    // and 0 + 11 - 1.
    auto part = [](int64_t t, int64_t n) { return ((t * n < 0 ? -t * n : t * n) + 0x8000) >> 16; };
    const int64_t W = w - 1, H = h - 1;
    *bw = int32_t(part(Cosine(a), W) + part(Cosine(a + 64), H) - 1);
    *bh = int32_t(part(Sine(a), W) + part(Sine(a + 64), H) - 1);
    const int64_t hw = *bw >> 1, hh = *bh >> 1;
    // The steps turn by -a because the loop goes from the box back to the frame. Finding a source
    // for each target pixel leaves no holes in the result.
    const int64_t t0 = (Cosine(-a) * sx) >> 16, t1 = (Sine(-a) * sx) >> 16;
    const int64_t t2 = (Cosine(64 - a) * sy) >> 16, t3 = (Sine(64 - a) * sy) >> 16;
    std::vector<uint8_t> out;
    for (int64_t j = 0; j < *bh; ++j) {
        for (int64_t i = 0; i < *bw; ++i) {
            const int64_t u = (int64_t{img.xOffset} << 16) + ((w >> 1) << 16) + (i - hw) * t0 + (j - hh) * t2;
            const int64_t v = (int64_t{img.yOffset} << 16) + ((h >> 1) << 16) + (i - hw) * t1 + (j - hh) * t3;
            // The offsets added above are whole pixels and cancel here. The right shift rounds
            // down, so a point just left of the frame gives -1 and becomes 0 instead of falling
            // into column 0.
            const int64_t px = (u >> 16) - img.xOffset, py = (v >> 16) - img.yOffset;
            out.push_back(px < 0 || py < 0 || px >= w || py >= h ? 0 : frame[size_t(py * w + px)]);
        }
    }
    return out;
}

// Gives the first match in the view's list order, or nullptr. With two painters of type T in the
// view, the later one is not seen.
template <class T>
T* FindPainter(SattView& view)
{
    for (Painter* p = view.First(); p; p = p->next) {
        if (auto* found = dynamic_cast<T*>(p)) return found;
    }
    return nullptr;
}

std::vector<uint8_t> DrawWhole(Runtime_P_Pattern& picture)
{
    int32_t w = 0, h = 0;
    picture.GetSize(&w, &h);
    // Cleared before the draw so that two calls on one picture start alike and their pixels can be
    // compared.
    picture.rendered = 0;
    std::vector<uint8_t> out(size_t(w) * size_t(h), 0);
    picture.Draw({0, 0, w, h}, out.data(), w);
    return out;
}

class StaticPainterTest : public ::testing::Test {
protected:
    // Static, so it needs nothing from the fixture: the initializer of image calls it during
    // construction, and the stamp test calls it again to get the same frame pixels for its
    // reference.
    static vorn::test::RuntimePictureDesc WreckDesc()
    {
        vorn::test::RuntimePictureDesc desc;
        desc.width = 16;
        desc.height = 12;
        for (int f = 0; f < 3; ++f) desc.frames.push_back(vorn::test::MakeRuntimeFrame(16, 12, 11 + f * 60));
        return desc;
    }
    StaticPainterTest() : scene(vorn::test::ArchiveWriter().Add("RTP.Wreck", image.bytes))
    {
        // The view is zoomed: the stamp draws at the base scale all the same.
        scene.engine.manager().SetScale(0x8000, 0x8000);
    }

    // Must stay declared before scene. Members are initialized in declaration order, and the
    // scene's archive is built from image.bytes.
    vorn::test::RuntimePictureImage image = vorn::test::BuildRuntimePicture(WreckDesc());
    PainterScene scene;
};

TEST_F(StaticPainterTest, ScreenLayerPlacesUnderATurningCamera)
{
    auto* smoke = new StaticPainterS(scene.view.get(), "RTP.Smoke", 0x1010, 0x1A8000, 0x207FFF, 20, 1, 2, 0);
    auto* ware = new StaticPainterI(scene.view.get(), "RTP.Unit", 0x300, 0x1A8000, 0x207FFF, 20, 1, 2, 0, 1,
                                    0x30000);
    scene.Paint();
    EXPECT_EQ(smoke->sprite->owner, scene.screenLayer.get());
    EXPECT_EQ(ware->sprite->owner, scene.worldLayer.get());
    EXPECT_EQ(ware->shadowSprite->priority, 0x2FF);
    for (auto [cx, cy, angle] : {std::tuple{0, 0, 0}, {26, 32, 77}, {-40, 90, 250}}) {
        scene.SetCamera(cx, cy, angle);
        scene.Steps(3);
        scene.Paint();
        int32_t wantX = 0, wantY = 0, x = 0, y = 0;
        scene.Expected(0x1A8000, 0x207FFF, &wantX, &wantY);
        PainterScene::HotSpot(smoke->sprite, &x, &y);
        EXPECT_EQ(x, wantX) << angle;
        EXPECT_EQ(y, wantY) << angle;
        // At camera angle 77 the heading of 20 gives 57; at camera angle 0 the -20 wraps to 236.
        EXPECT_EQ(smoke->picture.angle, uint32_t(WrapAngle256(angle - 20)));
        // The ground layer: world pixels and the heading alone.
        PainterScene::HotSpot(ware->sprite, &x, &y);
        // The x of 0x1A8000 is 26.5 and rounds up to 27, while the y of 0x207FFF lies just below
        // 32.5 and rounds down to 32. Neither moves with the camera.
        EXPECT_EQ(x, 27);
        EXPECT_EQ(y, 32);
        EXPECT_EQ(ware->picture.angle, 20u);
        PainterScene::HotSpot(ware->shadowSprite, &x, &y);
        EXPECT_EQ(x, FixedRound(0x1A8000 - ware->shadowX));
        EXPECT_EQ(y, FixedRound(0x207FFF - ware->shadowY));
    }
}

TEST_F(StaticPainterTest, NegativeHoldStampsTheLastFrameOnTheGround)
{
    const int32_t heading = 40;
    // Uses the same picture as the blow, but with a period of 100, so the 12 steps below leave it
    // on its first frame and its pixels can be compared before and after the stamp is made.
    auto* other = new StaticPainterS(scene.view.get(), "RTP.Wreck", 0x1000, 0, 0, 90, 1, 100, 0);
    auto* blow = new StaticPainterS(scene.view.get(), "RTP.Wreck", 0x1000, 0x287FFF, 0x1E8000, heading, 0, 4, -2);
    scene.Paint();
    const std::vector<uint8_t> otherBefore = DrawWhole(other->picture);
    scene.Steps(12); // the frame would pass the last of three
    scene.Paint();
    ASSERT_EQ(FindPainter<StaticSMPainter>(*scene.view), nullptr);
    scene.Paint(); // the stamp joins, the animation is gone
    auto* stamp = FindPainter<StaticSMPainter>(*scene.view);
    ASSERT_NE(stamp, nullptr);
    // The loop compares addresses and does not read through blow, which the view has dropped by
    // now.
    for (Painter* p = scene.view->First(); p; p = p->next) EXPECT_NE(p, blow);

    // The stamp shows frame index 2, the last one, although the animation's index had run on to 3.
    // The heading of 40 goes in as 64 - 40 = 24.
    int32_t bw = 0, bh = 0;
    const std::vector<uint8_t> want = ReferenceRender(WreckDesc().frames[2], 16, 12, image,
                                                      WrapAngle256(64 - heading), &bw, &bh);
    EXPECT_EQ(stamp->picture->width, bw);
    EXPECT_EQ(stamp->picture->height, bh);
    EXPECT_EQ(std::vector<uint8_t>(stamp->picture->pixels, stamp->picture->pixels + bw * bh), want);
    EXPECT_EQ(stamp->sprite->owner, scene.worldLayer.get());
    EXPECT_EQ(stamp->sprite->priority, 0x100);
    int32_t x = 0, y = 0;
    PainterScene::HotSpot(stamp->sprite, &x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 31);
    EXPECT_EQ(DrawWhole(other->picture), otherBefore) << "the picture's other patterns render as before";

    scene.Steps(127); // 64 x 2 steps from its insertion
    scene.Paint();
    EXPECT_EQ(FindPainter<StaticSMPainter>(*scene.view), stamp);
    // The 128th step uses up the stamp's time. As with the blow, the first paint ends it and the
    // second finds it out of the list.
    scene.Steps(1);
    scene.Paint();
    scene.Paint();
    EXPECT_EQ(FindPainter<StaticSMPainter>(*scene.view), nullptr);
}

TEST_F(StaticPainterTest, StampOfAnEmptyBoxLeavesNothing)
{
    new StaticPainterS(scene.view.get(), "RTP.Dot", 0x1000, 0, 0, 0, 0, 1, -1);
    scene.engine.manager().SetScale(0x10000, 0x10000);
    scene.Paint();
    scene.Steps(5);
    scene.Paint();
    // A stamp joins the view one paint after it is made, so without this second paint the empty
    // list would not show that none was left.
    scene.Paint();
    EXPECT_EQ(scene.view->First(), nullptr);
}

TEST_F(StaticPainterTest, TranslucentLevelsOpaqueOnlyFromTheFirstPaint)
{
    // Insertion and painting are called by hand here, so the level can be read between them.
    auto* opaque = new StaticPainterA(scene.view.get(), "RTP.Smoke", 0x100, 0xFF, 0, 0, 0, 1, 2, 0);
    opaque->OnInsert();
    EXPECT_EQ(opaque->picture.level, 0x80);
    opaque->Paint();
    EXPECT_EQ(opaque->picture.level, 0xFF);
    opaque->OnRemove();
    scene.view->RemovePainter(opaque);
    scene.view->FlushRemovals();

    auto* flash = new StaticPainterA(scene.view.get(), "RTP.Smoke", 0x100, 0xFE, 0, 0, 0, 1, 2, 0);
    flash->OnInsert();
    EXPECT_EQ(flash->picture.level, 0xFE);
    // The painter keeps the new level to itself until its next Paint hands it to the picture.
    flash->SetLevel(0x50);
    EXPECT_EQ(flash->picture.level, 0xFE);
    flash->Paint();
    EXPECT_EQ(flash->picture.level, 0x50);

    // 0xFE is the plain transparent copy, 0xFF the opaque one.
    Runtime_P_Pattern plain;
    plain.Open("RTP.Smoke");
    plain.SetFrame(static_cast<int32_t>(flash->picture.currentFrame));
    int32_t w = 0, h = 0;
    plain.GetSize(&w, &h);
    auto draw = [&](Runtime_P_Pattern& p) {
        // The 0xFD background marks pixels that the draw did not touch. The opaque copy must leave
        // none of them.
        std::vector<uint8_t> out(size_t(w) * h, 0xFD);
        p.Draw({0, 0, w, h}, out.data(), w);
        return out;
    };
    flash->picture.SetLevel(0xFE);
    EXPECT_EQ(draw(flash->picture), draw(plain));
    flash->picture.SetLevel(0xFF);
    const std::vector<uint8_t> full = draw(flash->picture);
    EXPECT_NE(full, draw(plain));
    EXPECT_EQ(std::count(full.begin(), full.end(), 0xFD), 0);
    plain.Close();
    flash->OnRemove();
    scene.view->RemovePainter(flash);
    scene.view->FlushRemovals();
}

} // namespace
} // namespace painterstest
