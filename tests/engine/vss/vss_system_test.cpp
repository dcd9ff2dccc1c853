/*
 * Proves that a sprite system's incremental updates leave the same picture as drawing everything
 * anew, and that removals and frees take effect at the right update. The fixture holds the system
 * locked: changes queue up, and Frame unlocks to run one update whose rectangles the screen logs.
 * Single cases check those rectangles exactly, including the fallback to one band when a store
 * overflows and changes arriving during the drawing. The Oracle then applies seeded random changes
 * and compares every frame drawn on an attached screen with RenderFromScratch.
 */
#include "engine/system/fatal.h"
#include "engine/system/timers.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_pattern.h"
#include "engine/vss/vss_system.h"
#include "platform/periodic_timer.h"
#include "support/fatal_expect.h"
#include "support/frame_screen.h"
#include "support/reference_renderer.h"
#include "support/test_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using testsupport::FrameScreen;
using testsupport::PicturePattern;
using testsupport::RenderFromScratch;
using testsupport::SolidPattern;

namespace {

// Colour of the sprite behind all others; finding it in a pixel shows that whatever stood there
// was erased.
constexpr uint8_t kBackground = 1;

// Tells when it is deleted.
class TracedSprite : public Sprite {
public:
    // The flag is written from the destructor, so it must outlive the sprite, even one whose
    // deletion waits for an update.
    TracedSprite(VSS_Pattern* p, bool* deleted) : Sprite(p, 0, 4), deleted_(deleted) {}
    ~TracedSprite() override { *deleted_ = true; }

private:
    bool* deleted_;
};

// The same for a pattern, to see when the system frees one that was handed to it.
class TracedPattern : public SolidPattern {
public:
    TracedPattern(int32_t w, int32_t h, uint8_t c, bool* deleted) : SolidPattern(w, h, c), deleted_(deleted) {}
    ~TracedPattern() override { *deleted_ = true; }

private:
    bool* deleted_;
};

// Gives a braced list a type, which it needs as an argument of an EXPECT macro. Right and bottom
// are inclusive: a 64 x 48 screen is {0, 0, 63, 47}.
std::vector<RectLTRB> L(std::initializer_list<RectLTRB> r) { return r; }

// A 64 x 48 screen with an opaque background sprite, held locked between
// frames as the game's loops hold their systems.
class VssSystemTest : public ::testing::Test {
protected:
    // The capacity is the number of dirty rectangles that the system merges before it falls back
    // to one band; derived fixtures lower it to reach that case.
    explicit VssSystemTest(int32_t capacity = 40)
        : system_({0, 0, 4, 3}, 4, 16, capacity), screen_(64, 48), background_(64, 48, kBackground)
    {
        // Fatal errors have to throw here, so that a test can check the message and carry on in
        // the same process.
        oldHandler_ = SetFatalHandler(ThrowingFatalHandler);
        system_.SetScreen(&screen_);
        system_.Lock();
        // Priority -100 lies below every priority the tests use. The frame that follows draws the
        // background, so a test starts with nothing queued.
        Keep(&background_, 0, 0, -100);
        Frame();
    }
    ~VssSystemTest() override
    {
        for (Sprite* s : sprites_) {
            // Removing a sprite twice is fatal, so those already removed are skipped. The check
            // reads the sprite itself: a test that has a kept sprite deleted by an update must
            // take it out of sprites_ first.
            if (s->owner == &system_ && !(s->flags & kSpriteRemoved)) system_.RemoveSprite(s, 1);
        }
        system_.Unlock();
        SetFatalHandler(oldHandler_);
    }

    // A sprite the fixture removes at the end.
    Sprite* Keep(VSS_Pattern* p, int32_t x, int32_t y, int32_t priority = 0, bool behind = false)
    {
        auto* s = new Sprite(p, 0, 4);
        s->SetPosition(x, y, 0);
        if (behind) {
            system_.AddSpriteBehind(priority, s);
        } else {
            system_.AddSprite(priority, s);
        }
        sprites_.push_back(s);
        return s;
    }
    // The update of one frame; the log then holds what it did.
    void Frame()
    {
        // Cleared before the unlock, since the unlock is what draws; the log then covers this
        // update alone.
        screen_.ClearLog();
        system_.Unlock();
        system_.Lock();
    }
    void ExpectFrameIsAFullRedraw(const std::string& where = "")
    {
        // The reference is drawn from sprites_, so a visible sprite that was not added through
        // Keep would show up as a difference.
        const std::vector<uint8_t> want = RenderFromScratch(sprites_, &system_, screen_.ClipRect(), 0);
        EXPECT_EQ(screen_.frame, want) << where;
    }

    VSS_System system_;
    FrameScreen screen_;
    SolidPattern background_;
    std::vector<Sprite*> sprites_;
    FatalHandler oldHandler_ = nullptr;
};

TEST_F(VssSystemTest, SetScreenDrawsTheWholeScreenOnce)
{
    VSS_System other({0, 0, 4, 3}, 4, 16, 20);
    FrameScreen screen(64, 48);
    // This system is not locked, so the redraw happens inside SetScreen itself.
    other.SetScreen(&screen);
    EXPECT_EQ(screen.allocated, L({{0, 0, 63, 47}}));
    EXPECT_EQ(screen.endFrames, 1) << "an empty tree still ends the frame";
    EXPECT_TRUE(screen.presented.empty());
}

TEST_F(VssSystemTest, MovingTwiceRedrawsTheOldAndTheFinalPlaceOnly)
{
    SolidPattern p(8, 8, 5);
    Sprite* s = Keep(&p, 0, 0);
    Frame();
    s->SetPosition(20, 0, 0);
    s->SetPosition(40, 0, 0);
    Frame();
    // The place at x = 20 was never drawn and needs no repair. What is left is 0..7, where the
    // sprite was, and 40..47, where it ends up.
    EXPECT_EQ(screen_.allocated, L({{0, 0, 7, 7}, {40, 0, 47, 7}}));
    EXPECT_EQ(screen_.presented, screen_.allocated);
    EXPECT_EQ(screen_.endFrames, 1);
    EXPECT_EQ(screen_.Pixel(44, 4), 5);
    EXPECT_EQ(screen_.Pixel(4, 4), kBackground);
    ExpectFrameIsAFullRedraw();
}

TEST_F(VssSystemTest, MovingAndMovingBackGivesOneRectangle)
{
    SolidPattern p(8, 8, 5);
    Sprite* s = Keep(&p, 10, 10);
    Frame();
    s->SetPosition(30, 30, 0);
    s->SetPosition(10, 10, 0);
    Frame();
    // The old and the new place are the same here, so they merge into a single rectangle.
    EXPECT_EQ(screen_.allocated, L({{10, 10, 17, 17}}));
}

TEST_F(VssSystemTest, AddedAndRemovedBeforeAnUpdateLeavesNothingAndIsDeleted)
{
    SolidPattern p(8, 8, 5);
    bool deleted = false;
    auto* s = new TracedSprite(&p, &deleted);
    s->SetPosition(4, 4, 0);
    system_.AddSprite(3, s);
    // The sprite sits in the system's list until the update, so the deletion asked for by the 1
    // has to wait. The pattern is released straight away and may go sooner.
    system_.RemoveSprite(s, 1);
    EXPECT_EQ(p.sprites, nullptr) << "the pattern is let go at once";
    EXPECT_FALSE(deleted);
    Frame();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(screen_.Pixel(6, 6), kBackground);
    // No part was ever asked of the pattern: the sprite came and went without being drawn.
    EXPECT_TRUE(p.parts.empty());

    // Never added: deleted at once with the flag, left alone without it.
    bool gone = false;
    system_.RemoveSprite(new TracedSprite(&p, &gone), 1);
    EXPECT_TRUE(gone);
    TracedSprite loose(&p, &gone);
    gone = false;
    system_.RemoveSprite(&loose, 0);
    EXPECT_FALSE(gone);
}

TEST_F(VssSystemTest, RemovedSpriteWithoutDeleteIsLetGoAndCanComeBack)
{
    SolidPattern p(8, 8, 5);
    auto s = std::make_unique<Sprite>(&p, 0, 4);
    s->SetPosition(4, 4, 0);
    system_.AddSprite(0, s.get());
    Frame();
    ASSERT_EQ(screen_.Pixel(6, 6), 5);
    system_.RemoveSprite(s.get(), 0);
    EXPECT_EQ(s->owner, &system_) << "until the update";
    Frame();
    EXPECT_EQ(s->owner, nullptr);
    EXPECT_EQ(screen_.allocated, L({{4, 4, 11, 11}}));
    EXPECT_EQ(screen_.Pixel(6, 6), kBackground);
    // The removal took the pattern away, so it has to be set again before the sprite comes back.
    s->SetPattern(&p, 0);
    system_.AddSprite(0, s.get());
    Frame();
    EXPECT_EQ(screen_.Pixel(6, 6), 5);
    system_.RemoveSprite(s.get(), 0);
    // This update clears the owner. Without it the unique_ptr would delete a sprite that still
    // belongs to a system, which is fatal.
    Frame();
}

TEST_F(VssSystemTest, RemovingASpriteThatShowsNoPatternStillLetsItGo)
{
    bool deleted = false;
    auto* s = new TracedSprite(nullptr, &deleted);
    // No pattern supplies a size, so it is set by hand; the sprite then has an area although it
    // draws nothing.
    s->SetSize(6, 6);
    system_.AddSprite(0, s);
    Frame();
    system_.RemoveSprite(s, 1);
    Frame();
    EXPECT_TRUE(deleted);
}

TEST_F(VssSystemTest, PrioritiesAndSequencesDecideTheDrawingOrder)
{
    SolidPattern a(10, 10, 11), b(10, 10, 12), c(20, 20, 13), d(30, 30, 14), e(25, 25, 15);
    Sprite* first = Keep(&a, 0, 0, 5);
    Sprite* second = Keep(&b, 5, 5, 5);
    Keep(&d, 0, 0, 4);
    Sprite* behind = Keep(&c, 0, 0, 5, true);
    Sprite* evenFurther = Keep(&e, 0, 0, 5, true);
    Frame();
    // Each pixel is covered by fewer sprites than the one before it in depth: (7, 7) by all five,
    // (2, 2) by all but b, (17, 17) by c, d and e, (22, 22) by d and e, (27, 27) by d alone.
    EXPECT_EQ(screen_.Pixel(7, 7), 12) << "the later of one priority in front";
    EXPECT_EQ(screen_.Pixel(2, 2), 11);
    EXPECT_EQ(screen_.Pixel(17, 17), 13) << "added behind: behind both";
    EXPECT_EQ(screen_.Pixel(22, 22), 15) << "added behind later: further behind";
    EXPECT_EQ(screen_.Pixel(27, 27), 14) << "a lower priority behind them all";
    // Within one priority the sequence decides, lowest at the back. Adding behind takes a number
    // below those in use, so the later of two such sprites ends up further back.
    EXPECT_LT(evenFurther->sequence, behind->sequence);
    EXPECT_LT(behind->sequence, first->sequence);
    EXPECT_LT(first->sequence, second->sequence);

    system_.SetSpritePriority(6, first);
    Frame();
    EXPECT_EQ(screen_.Pixel(7, 7), 11) << "a higher priority in front";
    // A change of priority leaves the place alone, so the sprite's own 10 x 10 area is all that
    // needs drawing.
    EXPECT_EQ(screen_.allocated, L({{0, 0, 9, 9}}));
    ExpectFrameIsAFullRedraw();
}

TEST_F(VssSystemTest, NoScreenKeepsTheBooksAndTheNextScreenIsRedrawnWhole)
{
    SolidPattern p(8, 8, 5);
    Sprite* s = Keep(&p, 0, 0);
    Frame();
    system_.SetScreen(nullptr);
    s->SetPosition(30, 20, 0);
    Sprite* t = Keep(&p, 50, 2);
    bool deleted = false;
    auto* gone = new TracedSprite(&p, &deleted);
    // Added and removed while no screen is attached: the update must still work through its lists,
    // or this sprite would never be deleted.
    system_.AddSprite(0, gone);
    system_.RemoveSprite(gone, 1);
    Frame();
    EXPECT_TRUE(deleted) << "the bookkeeping runs without a screen";
    EXPECT_EQ(system_.DirtyListHead(), nullptr);
    EXPECT_TRUE(screen_.allocated.empty());
    EXPECT_EQ(screen_.Pixel(2, 2), 5) << "not drawn";
    t->Hide();
    system_.AddDirtyRect({0, 0, 5, 5});
    system_.SetScreen(&screen_);
    EXPECT_TRUE(screen_.allocated.empty()) << "locked: the redraw waits for the update";
    Frame();
    // The whole screen takes the place of everything queued: the Hide and the extra rectangle add
    // no rectangles of their own.
    EXPECT_EQ(screen_.allocated, L({{0, 0, 63, 47}}));
    EXPECT_EQ(screen_.endFrames, 1);
    ExpectFrameIsAFullRedraw();
    Frame();
    EXPECT_TRUE(screen_.allocated.empty()) << "nothing left over";
}

TEST_F(VssSystemTest, CoveredRectangleSwallowsTheRectanglesStrictlyInside)
{
    SolidPattern p(8, 8, 5);
    Sprite* s = Keep(&p, 10, 10);
    Sprite* t = Keep(&p, 0, 20);
    Frame();
    s->SetPosition(20, 12, 0);
    t->SetPosition(0, 24, 0); // outside the covered rectangle
    system_.AddDirtyRect({5, 5, 40, 30});
    // The rectangle is queued as dirty and also named as covered; the covered one is what lets
    // smaller rectangles inside it be dropped.
    system_.coveredRect = {5, 5, 40, 30};
    Frame();
    // Both places of s lie inside 5..44 x 5..34 and vanish. Those of t span 0..7 x 20..31 and
    // stick out on the left, so the rows 20..31 widen to 0..44, which splits the area into three
    // bands.
    EXPECT_EQ(screen_.allocated, L({{5, 5, 44, 19}, {0, 20, 44, 31}, {5, 32, 44, 34}}));
    ExpectFrameIsAFullRedraw();

    // The pattern's own redraw does the same.
    s->SetPosition(21, 12, 0);
    // Redrawing the background makes its 64 x 48 the covered rectangle, so the move of s is
    // swallowed too.
    background_.RedrawSprites();
    Frame();
    EXPECT_EQ(screen_.allocated, L({{0, 0, 63, 47}}));
    EXPECT_EQ(system_.coveredRect.w, 0);
}

TEST_F(VssSystemTest, BeyondFortyDirtyRectanglesTheLastGrows)
{
    PicturePattern picture(64, 48, 7);
    Sprite* s = Keep(&picture, 0, 0, 0);
    (void)s;
    Frame();
    // 45 separate changes of the picture, each told as its own rectangle.
    for (int i = 0; i < 45; ++i) {
        // Steps of 7 and 9 pixels keep the 3 x 2 parts apart, so no two of them touch and each
        // counts as a rectangle of its own.
        const RectXYWH part{(i % 9) * 7, (i / 9) * 9, 3, 2};
        picture.Paint(part, static_cast<uint8_t>(100 + i));
        picture.UpdateSpritesRect(part);
    }
    // The list stops at 40 entries; later rectangles widen the last one instead of being lost.
    // From x = 21 to 56 + 3 = 59 makes its width 38.
    EXPECT_EQ(system_.ExtraRectCount(), 40);
    // The 40th (index 39) is (21, 36); the later ones run to (56, 36) + (3, 2).
    EXPECT_EQ(system_.ExtraRect(39), (RectXYWH{21, 36, 38, 2}));
    Frame();
    // The last part has i = 44, so it is painted with 100 + 44 = 144 at (56, 36), which contains
    // this pixel.
    EXPECT_EQ(screen_.Pixel(57, 37), 144) << "the 45th change is shown";
    ExpectFrameIsAFullRedraw();
    EXPECT_EQ(system_.ExtraRectCount(), 0);
}

TEST_F(VssSystemTest, SpritesReachingPastTheScreenAreDrawnWhereTheyShow)
{
    SolidPattern p(10, 10, 9);
    struct Case {
        int32_t x, y;
        int32_t px, py; // a pixel of the sprite on the screen
    };
    // One case for each edge and two for corners. At x = 58, for example, the sprite spans 58..67
    // and shows in 58..63.
    const Case cases[] = {{-5, 10, 0, 12}, {10, -5, 12, 0}, {58, 10, 63, 12}, {10, 42, 12, 47}, {-8, -8, 1, 1},
                          {60, 44, 63, 47}};
    for (const Case& c : cases) {
        Sprite* s = Keep(&p, c.x, c.y);
        Frame();
        EXPECT_EQ(screen_.Pixel(c.px, c.py), 9) << c.x << "," << c.y;
        ExpectFrameIsAFullRedraw();
        system_.RemoveSprite(s, 1);
        // Keep put the sprite last, and the next update deletes it, so it leaves the list before
        // Frame.
        sprites_.pop_back();
        Frame();
        EXPECT_EQ(screen_.Pixel(c.px, c.py), kBackground);
    }
}

TEST_F(VssSystemTest, CollectionStaysInsideASmallerGrid)
{
    // A grid of 2 x 2 cells of 16 (16..47 both ways) under the 64 x 48 screen.
    VSS_System small({1, 1, 2, 2}, 4, 16, 20);
    FrameScreen screen(64, 48);
    small.SetScreen(&screen);
    SolidPattern background(64, 48, kBackground), p(16, 8, 3);
    Sprite back(&background, 0, 4), inside(&p, 0, 4), straddling(&p, 0, 4), outside(&p, 0, 4);
    inside.SetPosition(20, 20, 0);
    straddling.SetPosition(40, 30, 0);
    outside.SetPosition(50, 2, 0);
    small.Lock();
    small.AddSprite(-1, &back);
    small.AddSprite(0, &inside);
    small.AddSprite(0, &straddling);
    small.AddSprite(0, &outside);
    small.Unlock();
    EXPECT_EQ(screen.Pixel(22, 22), 3);
    // The sprite spans 40..55 x 30..37. It is found through the cells it shares with the grid, and
    // the part beyond 47 is drawn with it.
    EXPECT_EQ(screen.Pixel(54, 32), 3) << "drawn whole though it sticks out of the grid";
    EXPECT_EQ(screen.Pixel(56, 4), kBackground) << "not in the grid: never found";
    EXPECT_EQ(screen.Pixel(2, 2), kBackground) << "the background reaching past the grid is drawn whole";
    small.Lock();
    for (Sprite* s : {&back, &inside, &straddling, &outside}) small.RemoveSprite(s, 0);
    // The sprites live on the stack and may be destroyed once this unlock has cleared their owner.
    small.Unlock();
}

TEST_F(VssSystemTest, ScreenOriginMovesTheClipRectangle)
{
    // A screen whose top-left pixel is (-16, -8), as the game screen's.
    VSS_System sys({-1, -1, 6, 5}, 4, 16, 20);
    FrameScreen screen(64, 48, -16, -8, 0);
    sys.SetScreen(&screen);
    EXPECT_EQ(screen.allocated, L({{-16, -8, 47, 39}}));
    SolidPattern p(10, 10, 4);
    Sprite s(&p, 0, 4);
    s.SetPosition(-20, -10, 0);
    sys.Lock();
    sys.AddSprite(0, &s);
    screen.ClearLog();
    sys.Unlock();
    // The sprite spans -20..-11 x -10..-1; cut at the screen's corner (-16, -8), this is what
    // remains.
    EXPECT_EQ(screen.allocated, L({{-16, -8, -11, -1}}));
    EXPECT_EQ(screen.Pixel(-16, -8), 4);
    // The system is unlocked here, so the removal completes within the call and s can be destroyed
    // at the end of the scope.
    sys.RemoveSprite(&s, 0);
}

TEST_F(VssSystemTest, LockCountsAndUpdatesWhenItReturnsToZero)
{
    // The count is 0 when unlocked and goes down with each Lock, so the fixture's single lock
    // reads -1. Lock and Unlock return whether the system was unlocked before the call, that is,
    // whether the count was 0 or more.
    EXPECT_EQ(system_.LockCount(), -1);
    EXPECT_EQ(system_.Lock(), 0) << "nested deeper";
    SolidPattern p(4, 4, 5);
    Sprite* s = Keep(&p, 0, 0);
    (void)s;
    screen_.ClearLog();
    EXPECT_EQ(system_.Unlock(), 0);
    EXPECT_EQ(screen_.endFrames, 0);
    EXPECT_EQ(system_.Unlock(), 0);
    EXPECT_EQ(screen_.endFrames, 1);
    EXPECT_EQ(system_.Unlock(), 1) << "more unlocks than locks";
    // This Lock just makes up for the surplus Unlock, bringing the count from 1 to 0; the next one
    // really locks.
    EXPECT_EQ(system_.Lock(), 1);
    EXPECT_EQ(system_.Lock(), 1);
    // Unlocked, every change is drawn at once.
    system_.Unlock();
    screen_.ClearLog();
    s->SetPosition(10, 0, 0);
    EXPECT_EQ(screen_.endFrames, 1);
    system_.Lock();
    // Nothing changed: no band, no frame ended.
    Frame();
    EXPECT_EQ(screen_.endFrames, 0);
    system_.AddDirtyRect({100, 100, 5, 5});
    Frame();
    // A queued rectangle alone does not end a frame: after clipping to the 64 x 48 screen nothing
    // is left of it.
    EXPECT_EQ(screen_.endFrames, 0) << "outside the screen: no band";
}

TEST_F(VssSystemTest, SpriteOfASystemIsRefusedByEveryOther)
{
    SolidPattern p(4, 4, 5);
    Sprite* s = Keep(&p, 0, 0);
    VSS_System other({0, 0, 1, 1}, 16, 65536, 20);
    const char kModule[] = ".\\vss\\vss_main";
    // The system that already owns the sprite refuses it just as a foreign one does.
    for (VSS_System* target : {&system_, &other}) {
        EXPECT_FATAL(target->AddSprite(0, s), "Sprite already belongs to VSS!", kModule);
        EXPECT_FATAL(target->AddSpriteBehind(0, s), "Sprite already belongs to VSS!", kModule);
    }
    EXPECT_EQ(s->owner, &system_);
    // The refused calls must not leave a lock behind, or the later updates would never run.
    EXPECT_EQ(system_.LockCount(), -1);
    system_.RemoveSprite(s, 1);
    sprites_.pop_back();
    // The first removal is still waiting for the update, so the sprite exists and its state can be
    // checked. A Frame in between would have deleted it.
    EXPECT_FATAL(system_.RemoveSprite(s, 1), "Sprite already deleted!!", kModule);
}

TEST_F(VssSystemTest, ScreenThatMissedSomethingGetsAWholeRedraw)
{
    Frame();
    screen_.RequestFullRedraw();
    Frame();
    EXPECT_EQ(screen_.allocated, L({{0, 0, 63, 47}}));
    Frame();
    EXPECT_TRUE(screen_.allocated.empty());
}

TEST_F(VssSystemTest, DrawsEachPartOfASpriteAtItsPlaceInTheArea)
{
    PicturePattern picture(16, 16, 3);
    Sprite* s = Keep(&picture, 10, 10);
    Frame();
    // The first frame drew the whole picture; its entry is dropped so that the list shows just the
    // two parts.
    picture.parts.clear();
    system_.AddDirtyRect({0, 0, 14, 12});  // meets the sprite in (10, 10, 4, 2)
    system_.AddDirtyRect({20, 20, 10, 10}); // meets it in (20, 20, 6, 6)
    Frame();
    // Parts are relative to the sprite: 20 - 10 = 10 for the second one, which is 6 wide because
    // the sprite ends at 25.
    EXPECT_EQ(picture.parts, (std::vector<RectXYWH>{{0, 0, 4, 2}, {10, 10, 6, 6}}));
    // A picture pixel of 0 is transparent and lets the background through.
    EXPECT_EQ(screen_.Pixel(11, 11), picture.Pixel(1, 1) ? picture.Pixel(1, 1) : kBackground);
    (void)s;
    ExpectFrameIsAFullRedraw();
}

// ---- Falling back to one band ----

class SmallCapacityTest : public VssSystemTest {
protected:
    // With room for four rectangles, three moved sprites are enough to overflow.
    SmallCapacityTest() : VssSystemTest(4) {}
};

TEST_F(SmallCapacityTest, MoreDirtyRectanglesThanTheCapacityRedrawOneBandOverThemAll)
{
    SolidPattern p(4, 4, 5);
    std::vector<Sprite*> moved;
    for (int i = 0; i < 3; ++i) moved.push_back(Keep(&p, 4 + 10 * i, 4));
    Frame();
    for (Sprite* s : moved) s->SetPosition(0, 20, 1); // two rectangles each: six
    Frame();
    // The old places start at (4, 4) and the new ones end at (27, 27); one rectangle spans all
    // six.
    EXPECT_EQ(screen_.allocated, L({{4, 4, 27, 27}}));
    EXPECT_EQ(system_.Bands()[1].top, kZoneBandEnd);
    ExpectFrameIsAFullRedraw();
    EXPECT_EQ(system_.DirtyListHead(), nullptr) << "every sprite's bookkeeping done";
    for (Sprite* s : moved) EXPECT_NE(s->firstCell, -1);

    // Up to the capacity they merge as usual.
    moved[0]->SetPosition(1, 0, 1);
    moved[1]->SetPosition(40, 40, 0);
    Frame();
    EXPECT_EQ(screen_.allocated.size(), 3u);
    ExpectFrameIsAFullRedraw();
}

class WideCapacityTest : public ::testing::Test {};

TEST_F(WideCapacityTest, MoreAreasThanTheStoreHoldsRedrawOneBand)
{
    // 50 columns crossed by 50 rows: 100 rectangles, more than 2,500 spans
    // for a store of 1,600 areas.
    VSS_System system({0, 0, 1, 1}, 16, 65536, 100);
    FrameScreen screen(128, 128);
    system.SetScreen(&screen);
    SolidPattern background(128, 128, kBackground), column(1, 100, 2), row(100, 1, 3);
    std::vector<Sprite*> sprites;
    system.Lock();
    auto add = [&](VSS_Pattern* p, int32_t x, int32_t y, int32_t show) {
        auto* s = new Sprite(p, show, 4);
        s->SetPosition(x, y, 0);
        system.AddSprite(show == 0 ? -1 : 0, s);
        sprites.push_back(s);
        return s;
    };
    add(&background, 0, 0, 0);
    for (int i = 0; i < 50; ++i) add(&column, 2 * i, 0, -1);
    for (int i = 0; i < 50; ++i) add(&row, 0, 2 * i, -1);
    system.Unlock();
    system.Lock();
    // Each line adds one rectangle, 100 in all, which is exactly the capacity. It is the store of
    // areas that overflows here, not the list of rectangles.
    for (size_t i = 1; i < sprites.size(); ++i) sprites[i]->Show();
    screen.ClearLog();
    system.Unlock();
    const ZoneBand* bands = system.Bands();
    EXPECT_EQ(bands[0].top, 0);
    EXPECT_EQ(bands[0].bottom, 99);
    EXPECT_EQ(bands[0].areas[0].left, 0);
    EXPECT_EQ(bands[0].areas[0].right, 99);
    // A null pixels pointer ends a band's areas, so the band holds the single area 0..99.
    EXPECT_EQ(bands[0].areas[1].pixels, nullptr);
    EXPECT_EQ(bands[1].top, kZoneBandEnd);
    EXPECT_EQ(screen.presented, L({{0, 0, 99, 99}}));
    EXPECT_EQ(screen.frame, RenderFromScratch(sprites, &system, screen.ClipRect(), 0));
    system.Lock();
    for (Sprite* s : sprites) system.RemoveSprite(s, 1);
    system.Unlock();
}

// ---- Changes made while the system draws ----

struct TimerScript {
    VSS_System* system = nullptr;
    Sprite* victim = nullptr;
    Sprite* mover = nullptr;
    int runs = 0;
};
// Global because the timer callback receives no more than a number and has no other way to reach
// the sprites.
TimerScript g_script;

void ChangeSpritesInsideTheDrawing(int32_t)
{
    TimerScript& t = g_script;
    // Later ticks must not act again: by then the victim may be deleted.
    if (t.runs++ > 0) return;
    // Read before the removal, which takes the pattern away from the sprite at once.
    VSS_Pattern* pattern = t.victim->pattern;
    t.system->RemoveSprite(t.victim, 1);
    t.system->FreePatternAfterUpdate(pattern);
    t.mover->SetPosition(40, 30, 0);
}

class DrawTimeChangesTest : public VssSystemTest {
protected:
    void SetUp() override
    {
        // Without a real timer the ticks come from FireTimerTicks, so the test decides when one
        // falls due.
        platform::SetHeadless(true);
        InitTimers(9);
    }
    void TearDown() override { ShutdownTimers(); }
};

TEST_F(DrawTimeChangesTest, ChangesFromASoftTimerWaitForTheNextUpdate)
{
    bool patternDeleted = false;
    // The victim's picture is drawn with the polling blitter, so the timer
    // runs in the middle of drawing it.
    struct FreeablePicture : PicturePattern {
        FreeablePicture(bool* flag) : PicturePattern(20, 20, 5), deleted(flag) {}
        ~FreeablePicture() override { *deleted = true; }
        bool* deleted;
    };
    auto* picture = new FreeablePicture(&patternDeleted);
    SolidPattern moverPattern(6, 6, 8);
    // Not added through Keep, because an update of this test deletes it and the fixture would
    // still look at it.
    Sprite* victim = new Sprite(picture, 0, 4);
    victim->SetPosition(5, 5, 0);
    system_.AddSprite(1, victim);
    Sprite* mover = Keep(&moverPattern, 30, 2);
    g_script = {&system_, victim, mover, 0};
    int32_t enable = 1;
    ASSERT_GE(AddSoftTimer(ChangeSpritesInsideTheDrawing, &enable, 1), 0);

    // The tick falls due before the frame, and the callback runs when the blitter polls, halfway
    // through the drawing.
    platform::FireTimerTicks(1);
    Frame();
    EXPECT_EQ(g_script.runs, 1) << "ran inside the drawing";
    EXPECT_FALSE(patternDeleted) << "not after the update it came in";
    // The update under way may still be using the sprite and its pattern, so both stay until the
    // next one.
    EXPECT_EQ(victim->owner, &system_);
    EXPECT_NE(system_.DirtyListHead(), nullptr) << "the changes wait";

    Frame();
    EXPECT_TRUE(patternDeleted) << "after the next one";
    EXPECT_EQ(screen_.Pixel(10, 10), kBackground);
    EXPECT_EQ(screen_.Pixel(42, 32), 8);
    EXPECT_EQ(screen_.Pixel(32, 4), kBackground);
    ExpectFrameIsAFullRedraw();
}

TEST_F(VssSystemTest, PatternsWaitingToBeFreedGoAfterTheNextUpdate)
{
    bool deleted = false;
    system_.FreePatternAfterUpdate(new TracedPattern(4, 4, 1, &deleted));
    EXPECT_EQ(system_.PatternsWaitingToBeFreed(), 1u);
    Frame();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(system_.PatternsWaitingToBeFreed(), 0u);

    // And at the latest with the system.
    bool later = false;
    {
        VSS_System sys({0, 0, 1, 1}, 16, 65536, 20);
        sys.Lock();
        // The system is destroyed while still locked, so no update has run and its destructor is
        // what frees the pattern.
        sys.FreePatternAfterUpdate(new TracedPattern(4, 4, 1, &later));
    }
    EXPECT_TRUE(later);
}

TEST_F(VssSystemTest, DestroyingTheSystemCarriesOutPendingRemovals)
{
    bool deleted = false;
    {
        VSS_System sys({0, 0, 1, 1}, 16, 65536, 20);
        SolidPattern p(4, 4, 1);
        sys.Lock();
        auto* s = new TracedSprite(&p, &deleted);
        sys.AddSprite(0, s);
        // The removal is left pending under the lock. It has already released the pattern, which
        // is destroyed before the system as it was declared later.
        sys.RemoveSprite(s, 1);
    }
    EXPECT_TRUE(deleted);
}

// ---- The oracle: incremental updates against a redraw from scratch ----

struct OracleConfig {
    const char* name;
    int32_t width, height, originX, originY;
    RectXYWH grid;
    // Cells are 1 << shift pixels wide and high: 32 for a shift of 5, and 65536 for 16, where one
    // cell holds the whole screen.
    int32_t shift;
    int32_t capacity;
};

class Oracle {
public:
    Oracle(const OracleConfig& c, uint32_t seed)
        : config_(c), rng_(seed), system_(c.grid, c.shift, 1 << c.shift, c.capacity),
          screen_(c.width, c.height, c.originX, c.originY, 0), background_(c.width, c.height, kBackground)
    {
        screen_.logging = false;
        for (int i = 0; i < 4; ++i) {
            solids_.push_back(std::make_unique<SolidPattern>(Pick(1, 30), Pick(1, 30), static_cast<uint8_t>(20 + i)));
            // Multiplying by 8 leaves room for the four indexes, so no two pictures of
            // neighbouring seeds share a seed value.
            pictures_.push_back(std::make_unique<PicturePattern>(Pick(1, 30), Pick(1, 30), seed * 8 + i));
        }
        system_.SetScreen(&screen_);
        system_.Lock();
        auto* bg = new Sprite(&background_, 0, 4);
        bg->SetPosition(c.originX, c.originY, 0);
        // The background stays at index 0, and AnyLive starts at 1, so the random changes never
        // move, hide or remove it and it covers the whole screen in every frame.
        system_.AddSprite(-100, bg);
        sprites_.push_back(bg);
        for (int i = 0; i < 6; ++i) AddOne();
    }
    ~Oracle()
    {
        std::vector<Sprite*> letGo;
        for (Sprite* s : sprites_) {
            // Sprites still in the system are deleted by the unlock below. Those removed without
            // deletion belong to this class again and are deleted afterwards, when no owner is
            // left that would make it fatal.
            if (s->owner && !(s->flags & kSpriteRemoved)) {
                system_.RemoveSprite(s, 1);
            } else {
                letGo.push_back(s);
            }
        }
        system_.Unlock();
        for (Sprite* s : letGo) delete s;
    }

    // One frame of random changes, then the update. False with a message on
    // the first difference.
    bool Step(int step, std::string* why)
    {
        const int changes = Pick(0, 9);
        for (int i = 0; i < changes; ++i) Change();
        system_.Unlock();
        system_.Lock();
        // With no screen attached there is no fresh frame to compare. What went wrong meanwhile
        // would show after the whole redraw that follows a new SetScreen.
        if (!system_.Screen()) return true;
        const std::vector<uint8_t> want = RenderFromScratch(sprites_, &system_, screen_.ClipRect(), 0);
        if (screen_.frame == want) return true;
        // The search has no bound of its own: the frames were just found unequal, so it stops at a
        // difference as long as both have the same size. The index is then turned into screen
        // coordinates with the origin added.
        size_t i = 0;
        while (screen_.frame[i] == want[i]) ++i;
        *why = std::string(config_.name) + " step " + std::to_string(step) + ": first difference at (" +
               std::to_string(static_cast<int32_t>(i % config_.width) + config_.originX) + ", " +
               std::to_string(static_cast<int32_t>(i / config_.width) + config_.originY) + "): " +
               std::to_string(screen_.frame[i]) + " instead of " + std::to_string(want[i]);
        return false;
    }

private:
    // Both ends are included: Pick(0, 9) takes the remainder by 10. hi must not be below lo, as hi
    // = lo - 1 would divide by zero.
    int Pick(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<uint32_t>(hi - lo + 1)); }
    VSS_Pattern* AnyPattern()
    {
        // The cast gives both branches one type; the two pattern classes have no common pointer
        // type that the operator could choose by itself.
        return Pick(0, 1) ? static_cast<VSS_Pattern*>(solids_[Pick(0, 3)].get()) : pictures_[Pick(0, 3)].get();
    }
    // Patterns are up to 30 pixels wide, so -30 and the 5 past the edge also yield sprites that
    // are partly or wholly off the screen.
    int32_t AnyX() { return config_.originX + Pick(-30, config_.width + 5); }
    int32_t AnyY() { return config_.originY + Pick(-30, config_.height + 5); }
    // A sprite of the system, not the background, not being removed.
    Sprite* AnyLive()
    {
        std::vector<Sprite*> live;
        for (size_t i = 1; i < sprites_.size(); ++i) {
            if (sprites_[i]->owner == &system_ && !(sprites_[i]->flags & kSpriteRemoved)) live.push_back(sprites_[i]);
        }
        return live.empty() ? nullptr : live[static_cast<size_t>(Pick(0, static_cast<int>(live.size()) - 1))];
    }

    void AddOne()
    {
        Sprite* s = nullptr;
        if (Pick(0, 2) == 0) {
            // A starting counter of -1 hides about half of the new sprites, so that a later Show
            // has something to bring in.
            auto* c = new CSprite(AnyPattern(), Pick(-1, 0), Pick(1, 4));
            c->anchorX = AnyX();
            c->anchorY = AnyY();
            // An alignment of 3 is none of the three real ones and leaves its axis alone.
            c->SetAlignment(static_cast<uint8_t>(Pick(0, 3)), static_cast<uint8_t>(Pick(0, 3)));
            s = c;
        } else {
            s = new Sprite(AnyPattern(), Pick(-1, 0), Pick(1, 4));
            s->SetPosition(AnyX(), AnyY(), 0);
        }
        if (Pick(0, 3) == 0) {
            system_.AddSpriteBehind(Pick(-2, 2), s);
        } else {
            system_.AddSprite(Pick(-2, 2), s);
        }
        sprites_.push_back(s);
    }

    void Change()
    {
        // Null when no sprite is left besides the background, hence the checks in the cases below.
        Sprite* s = AnyLive();
        switch (Pick(0, 19)) {
        case 0:
        case 1:
            AddOne();
            break;
        case 2:
            if (s) {
                const int del = Pick(0, 1);
                system_.RemoveSprite(s, del);
                // The coming update deletes the sprite, so the pointer goes now. One removed
                // without deletion stays in the list and can be added again by case 3.
                if (del) sprites_.erase(std::find(sprites_.begin(), sprites_.end(), s));
            }
            break;
        case 3:
            for (Sprite* d : sprites_) {
                // The owner is cleared by the update, so a sprite removed earlier in the same step
                // is not picked yet. Its pattern is gone and has to be set first.
                if (!d->owner) {
                    d->SetPattern(AnyPattern(), 0);
                    system_.AddSprite(Pick(-2, 2), d);
                    break;
                }
            }
            break;
        case 4:
        case 5:
        case 6:
            if (s) s->SetPosition(AnyX(), AnyY(), 0);
            break;
        case 7:
            if (s) s->SetPosition(Pick(-6, 6), Pick(-6, 6), 1);
            break;
        case 8:
            if (s) Pick(0, 1) ? s->SetX(Pick(-4, 4), 1) : s->SetY(AnyY(), 0);
            break;
        case 9:
            // A cast of null gives null, so this one test covers both a missing sprite and one of
            // the plain class.
            if (auto* c = dynamic_cast<CSprite*>(s)) c->MoveTo(AnyX(), AnyY(), Pick(0, 1));
            break;
        case 10:
            if (s) Pick(0, 1) ? s->Hide() : s->Show();
            break;
        case 11:
            if (s) system_.SetSpritePriority(Pick(-2, 2), s);
            break;
        case 12:
            if (s) s->SetPattern(AnyPattern(), Pick(0, 3) == 0);
            break;
        case 13:
            // Sides of 0 are wanted too: an empty sprite must neither draw nor upset the merging.
            if (s) s->SetSize(Pick(0, 40), Pick(0, 40));
            break;
        case 14: {
            PicturePattern* p = pictures_[Pick(0, 3)].get();
            // The part can reach past the picture, whose sides may be as short as 1.
            const RectXYWH part{Pick(0, 20), Pick(0, 20), Pick(1, 12), Pick(1, 12)};
            p->Paint(part, static_cast<uint8_t>(Pick(0, 255)));
            p->UpdateSpritesRect(part);
            break;
        }
        case 15: {
            const int i = Pick(0, 3);
            if (Pick(0, 1)) {
                // The sprites must be told after a change of size, or they would keep the old one;
                // both ways of telling them get used.
                pictures_[i]->Resize(Pick(1, 30), Pick(1, 30));
                pictures_[i]->UpdateSprites();
            } else {
                solids_[i]->SetSize(Pick(1, 30), Pick(1, 30));
                solids_[i]->Changed();
            }
            break;
        }
        case 16: {
            SolidPattern* p = solids_[Pick(0, 3)].get();
            p->SetColour(static_cast<uint8_t>(Pick(0, 255)));
            p->RedrawSprites();
            break;
        }
        case 17:
            // Up to 50 rectangles exceed the smaller capacities of 6 and 20, so the fallback to
            // one band comes up regularly.
            for (int i = Pick(1, 50); i > 0; --i) {
                system_.AddDirtyRect({AnyX(), AnyY(), Pick(0, 20), Pick(0, 20)});
            }
            break;
        case 18:
            // Many small changes of one picture in one frame.
            for (int i = Pick(30, 60); i > 0; --i) {
                PicturePattern* p = pictures_[Pick(0, 3)].get();
                const RectXYWH part{Pick(0, 28), Pick(0, 28), Pick(1, 3), Pick(1, 3)};
                p->Paint(part, static_cast<uint8_t>(Pick(1, 255)));
                p->UpdateSpritesRect(part);
            }
            break;
        case 19:
            switch (Pick(0, 3)) {
            case 0:
                system_.SetScreen(system_.Screen() ? nullptr : &screen_);
                break;
            case 1:
                screen_.RequestFullRedraw();
                break;
            default:
                // Two of the four picks put a missing screen back, so that long stretches without
                // any comparison are rare.
                if (!system_.Screen()) system_.SetScreen(&screen_);
                break;
            }
            break;
        }
    }

    OracleConfig config_;
    std::mt19937 rng_;
    VSS_System system_;
    FrameScreen screen_;
    SolidPattern background_;
    std::vector<std::unique_ptr<SolidPattern>> solids_;
    std::vector<std::unique_ptr<PicturePattern>> pictures_;
    std::vector<Sprite*> sprites_;
};

TEST(VssSystemOracle, IncrementalUpdatesEqualAFullRedraw)
{
    // The three set-ups differ in how the grid meets the screen: cells that fit it exactly, a
    // screen starting at (-16, -8) with a capacity so low that it overflows often, and a single
    // cell that sorts nothing out.
    const OracleConfig configs[] = {
        {"cells of 32", 96, 64, 0, 0, {0, 0, 3, 2}, 5, 150},
        {"offset screen, small capacity", 96, 64, -16, -8, {-1, -1, 4, 3}, 5, 6},
        {"one big cell", 80, 60, 0, 0, {0, 0, 1, 1}, 16, 20},
    };
    for (const OracleConfig& c : configs) {
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            // Every seed starts with a fresh system and runs 80 steps. The first difference ends
            // the test and names the seed, set-up and step needed to run it again.
            Oracle oracle(c, seed);
            std::string why;
            for (int step = 0; step < 80; ++step) {
                ASSERT_TRUE(oracle.Step(step, &why)) << "seed " << seed << " " << why;
            }
        }
    }
}

} // namespace
