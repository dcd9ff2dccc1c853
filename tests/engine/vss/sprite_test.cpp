/*
 * Pins down how a sprite turns calls that show, move, resize or repattern it into redraw work for
 * the system that owns it. The fixture keeps the system locked, so a change can be read from
 * flags, recorded rectangles and extra rectangles until Update unlocks, which draws, and locks
 * again. Add hands each new sprite to the system and notes it in owned_, from where the destructor
 * removes it. Patterns are locals of the tests and so die before those sprites, which relies on a
 * dying pattern unlinking itself from them.
 */
#include "engine/system/fatal.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_pattern.h"
#include "engine/vss/vss_system.h"
#include "support/frame_screen.h"
#include "support/test_patterns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using testsupport::FrameScreen;
using testsupport::PicturePattern;
using testsupport::SolidPattern;

namespace {

// A system on a 64 x 48 screen, held locked as the game's loops hold theirs,
// so the tests can look at what a change queued.
class SpriteTest : public ::testing::Test {
protected:
    // The grid is 4 x 3 cells of 16 pixels (1 << 4), which is exactly the 64 x 48 screen.
    SpriteTest() : system_({0, 0, 4, 3}, 4, 16, 40), screen_(64, 48)
    {
        system_.SetScreen(&screen_);
        system_.Lock();
    }
    ~SpriteTest() override
    {
        // The 1 asks for deletion, which waits for the update inside Unlock, so the removals have
        // to come first.
        for (Sprite* s : owned_) system_.RemoveSprite(s, 1);
        system_.Unlock();
    }
    template <typename T = Sprite>
    T* Add(VSS_Pattern* pattern, int32_t x, int32_t y, int32_t show = 0)
    {
        T* s = new T(pattern, show, 4);
        s->SetPosition(x, y, 0);
        system_.AddSprite(0, s);
        owned_.push_back(s);
        return s;
    }
    // Runs an update and locks again.
    void Update()
    {
        system_.Unlock();
        system_.Lock();
    }
    bool OnList(const Sprite* s) const { return (s->flags & kSpriteOnList) != 0; }

    VSS_System system_;
    FrameScreen screen_;
    std::vector<Sprite*> owned_;
};

TEST_F(SpriteTest, ShowAndHideCountAndTellTheOwnerOnlyAtTheEdge)
{
    SolidPattern p(4, 4, 1);
    Sprite* s = Add(&p, 0, 0, -2);
    Update();
    // Show and Hide return whether the sprite was visible before the call, that is, whether the
    // counter was 0 or more. Three Shows from -2 give 0, 0, 1 and three Hides from 1 give 1, 1, 0.
    EXPECT_EQ(s->Show(), 0);
    EXPECT_EQ(s->showCounter, -1);
    EXPECT_EQ(s->IsHidden(), 1);
    EXPECT_FALSE(OnList(s)) << "still hidden: nothing to redraw";
    EXPECT_EQ(s->Show(), 0);
    EXPECT_EQ(s->IsHidden(), 0);
    EXPECT_TRUE(s->flags & kSpriteShowPending);
    EXPECT_EQ(s->Show(), 1);
    EXPECT_EQ(s->showCounter, 1);
    Update();
    EXPECT_EQ(s->Hide(), 1);
    EXPECT_FALSE(OnList(s));
    EXPECT_EQ(s->Hide(), 1);
    EXPECT_TRUE(s->flags & kSpriteHidePending);
    EXPECT_EQ(s->Hide(), 0);
    EXPECT_EQ(s->showCounter, -2);
    // Hidden and shown again before the update: redrawn in place.
    Update();
    Sprite* t = Add(&p, 8, 8);
    Update();
    t->Hide();
    t->Show();
    // Equality, not a bit test: neither pending flag may be left once the Hide and the Show have
    // cancelled out.
    EXPECT_EQ(t->flags, kSpriteOnList);
}

TEST_F(SpriteTest, PositionRedrawsOnlyWhenItChangesAndSizeAlways)
{
    SolidPattern p(4, 4, 1);
    Sprite* s = Add(&p, 10, 12);
    Update();
    s->SetPosition(10, 12, 0);
    s->SetX(10, 0);
    // A last argument of 1 makes the value relative, so this is a move by nothing, while the two
    // calls above name the present place.
    s->SetY(0, 1);
    EXPECT_FALSE(OnList(s));
    s->SetSize(4, 4);
    EXPECT_TRUE(OnList(s));
    Update();
    s->SetX(3, 1);
    s->SetY(20, 0);
    int32_t x = 0, y = 0;
    s->GetPosition(&x, &y);
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 20);
    // The recorded rectangle follows each call at once (10 + 3 = 13, then y = 20), while lastDrawn
    // stays at the last update's place, which still has to be erased.
    EXPECT_EQ(s->recorded, (RectXYWH{13, 20, 4, 4}));
    EXPECT_EQ(s->lastDrawn, (RectXYWH{10, 12, 4, 4})) << "where it was drawn, not the place in between";
}

TEST_F(SpriteTest, SetPatternFollowsTheNewSizeUnlessKeptAndKeepsItForNone)
{
    SolidPattern a(4, 5, 1), b(9, 7, 2);
    Sprite* s = Add(&a, 0, 0);
    Sprite* t = Add(&a, 0, 0);
    // A pattern links its sprites newest first, so t heads the list and s is its tail. SetPattern
    // must unlink s there, link it into b and return the pattern it replaced.
    EXPECT_EQ(a.sprites, t);
    EXPECT_EQ(t->patternNext, s);
    EXPECT_EQ(s->SetPattern(&b, 0), &a);
    EXPECT_EQ(a.sprites, t);
    EXPECT_EQ(t->patternNext, nullptr);
    EXPECT_EQ(b.sprites, s);
    EXPECT_EQ(s->Rect(), (RectXYWH{0, 0, 9, 7}));
    // The 1 keeps the sprite's size: still 9 x 7 although a is 4 x 5.
    EXPECT_EQ(s->SetPattern(&a, 1), &b);
    EXPECT_EQ(s->Rect(), (RectXYWH{0, 0, 9, 7}));
    EXPECT_EQ(s->SetPattern(nullptr, 0), &a);
    EXPECT_EQ(s->Rect(), (RectXYWH{0, 0, 9, 7}));
    EXPECT_EQ(s->SetPattern(nullptr, 0), nullptr);
    EXPECT_EQ(a.sprites, t);
    EXPECT_EQ(b.sprites, nullptr);
}

TEST_F(SpriteTest, CSpriteAlignsAroundItsAnchor)
{
    SolidPattern p(11, 7, 1);
    CSprite c(&p, 0, 4);
    c.anchorX = 100;
    c.anchorY = 50;
    c.SetAlignment(1, 0);
    // Centring takes 11 >> 1 = 5 as hot spot and places x at 100 - 5 + 1 = 96.
    EXPECT_EQ(c.hotX, 5);
    EXPECT_EQ(c.x, 96);
    EXPECT_EQ(c.y, 0) << "an axis whose alignment stays is left alone";
    c.SetAlignment(0, 0);
    EXPECT_EQ(c.hotX, 0);
    EXPECT_EQ(c.x, 100) << "left alignment puts the position on the anchor";
    c.SetAlignment(1, 0);

    // Setting the field directly leaves the placing to UpdateSize, which gives 100 - 10 = 90.
    // SetAlignment below steps back by the full width instead, 100 - 11 = 89.
    c.alignH = 2;
    c.UpdateSize();
    EXPECT_EQ(c.hotX, 10);
    EXPECT_EQ(c.x, 90);

    CSprite d(&p, 0, 4);
    d.anchorX = 100;
    d.SetAlignment(2, 2);
    EXPECT_EQ(d.hotX, 10);
    EXPECT_EQ(d.x, 89);
    EXPECT_EQ(d.hotY, 6);
    EXPECT_EQ(d.y, -7);
    d.SetAlignment(2, 7); // other values leave the axis alone
    EXPECT_EQ(d.hotY, 6);
    EXPECT_EQ(d.y, -7);
    EXPECT_EQ(d.alignV, 7);

    // Centred vertically by UpdateSize: hot spot h >> 1, one below the anchor's centre.
    CSprite e(&p, 0, 4);
    e.anchorY = 30;
    e.alignV = 1;
    e.UpdateSize();
    EXPECT_EQ(e.hotY, 3);
    EXPECT_EQ(e.y, 28);
}

TEST_F(SpriteTest, CSpriteMovesByItsHotSpotAndCarriesTheAnchor)
{
    SolidPattern p(11, 7, 1);
    auto* c = Add<CSprite>(&p, 0, 0);
    c->anchorX = 100;
    c->anchorY = 40;
    c->SetAlignment(1, 1);
    c->MoveTo(200, 150, 0);
    int32_t x = 0, y = 0;
    c->GetPosition(&x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    EXPECT_EQ(c->x, 195);
    // The anchor moves by as much as the sprite does: x goes from 96 to 195, so 100 + 99 = 199.
    // MoveTo and GetPosition speak of the hot spot, which is x + 5.
    EXPECT_EQ(c->anchorX, 199);
    EXPECT_EQ(c->anchorY, 149);
    c->MoveTo(-5, 2, 1);
    EXPECT_EQ(c->x, 190);
    EXPECT_EQ(c->anchorX, 194);
    c->SetX(20, 0);
    c->GetPosition(&x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 152);
    c->SetY(3, 1);
    c->GetPosition(&x, &y);
    EXPECT_EQ(y, 155);
    EXPECT_TRUE(OnList(c));
}

TEST_F(SpriteTest, PatternTellsItsSpritesOfChanges)
{
    SolidPattern p(4, 4, 1);
    Sprite* s = Add(&p, 10, 10);
    Sprite* t = Add(&p, 30, 20);
    Update();
    // SetSize changes the pattern alone; its sprites take the new size when UpdateSprites runs.
    p.SetSize(6, 5);
    p.UpdateSprites();
    EXPECT_EQ(s->Rect(), (RectXYWH{10, 10, 6, 5}));
    EXPECT_EQ(t->Rect(), (RectXYWH{30, 20, 6, 5}));
    EXPECT_TRUE(OnList(s) && OnList(t));
    Update();

    // The rectangle is in the pattern's own coordinates and is shifted by each sprite's position:
    // (30 + 1, 20 + 2) for t.
    p.UpdateSpritesRect({1, 2, 3, 1});
    ASSERT_EQ(system_.ExtraRectCount(), 2);
    EXPECT_EQ(system_.ExtraRect(0), (RectXYWH{31, 22, 3, 1})) << "the newest sprite first";
    EXPECT_EQ(system_.ExtraRect(1), (RectXYWH{11, 12, 3, 1}));
    Update();

    // Redraw: each sprite's recorded place with the pattern's size becomes the
    // covered rectangle; the one handled last stays.
    t->SetPosition(40, 30, 0);
    p.SetSize(5, 5);
    p.RedrawSprites();
    ASSERT_EQ(system_.ExtraRectCount(), 2);
    EXPECT_EQ(system_.ExtraRect(0), (RectXYWH{40, 30, 5, 5}));
    EXPECT_EQ(system_.ExtraRect(1), (RectXYWH{10, 10, 5, 5}));
    EXPECT_EQ(system_.coveredRect, (RectXYWH{10, 10, 5, 5}));
    Update();
    EXPECT_EQ(system_.coveredRect.w, 0) << "disabled after the update";

    // A sprite of no system is passed over.
    Sprite loose(&p, 0, 4);
    p.RedrawSprites();
    loose.InvalidateRect({0, 0, 2, 2});
    EXPECT_EQ(system_.ExtraRectCount(), 2);
}

TEST_F(SpriteTest, DeletedPatternLetsGoOfItsSprites)
{
    SolidPattern background(64, 48, 0);
    Add(&background, 0, 0);
    auto* p = new SolidPattern(4, 4, 9);
    Sprite* s = Add(p, 2, 2);
    Sprite loose(p, 0, 4);
    Update();
    ASSERT_EQ(screen_.Pixel(3, 3), 9);
    // Deleting the pattern clears the pointer in both sprites, owned or not, and queues the owned
    // one so that its old picture gets erased.
    delete p;
    EXPECT_EQ(s->pattern, nullptr);
    EXPECT_EQ(loose.pattern, nullptr);
    EXPECT_TRUE(OnList(s));
    Update();
    EXPECT_EQ(screen_.Pixel(3, 3), 0) << "redrawn without it";
}

TEST_F(SpriteTest, GridRectangleIsClippedToTheGrid)
{
    SolidPattern p(20, 10, 1);
    Sprite* s = Add(&p, -5, 40); // the grid covers 0..63 x 0..47
    Update();
    // The sprite spans -5..14 and 40..49; cut to the grid that leaves 20 - 5 = 15 columns and 48 -
    // 40 = 8 rows.
    EXPECT_EQ(s->rect.x, 0);
    EXPECT_EQ(s->rect.y, 40);
    EXPECT_EQ(s->rect.w, 15);
    EXPECT_EQ(s->rect.h, 8);
    EXPECT_NE(s->firstCell, -1);
    s->SetPosition(-30, 0, 0); // wholly outside
    Update();
    // A firstCell of -1 means that the sprite is entered in no cell.
    EXPECT_EQ(s->firstCell, -1);
}

// Ends the process with the code the death test expects. The message goes to stderr because that
// is where the test looks for its text.
void PrintFatalAndExit(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::_Exit(1);
}

TEST(SpriteDeathTest, DeletingASpriteOfASystemIsFatal)
{
    EXPECT_EXIT(
        {
            SetFatalHandler(PrintFatalAndExit);
            VSS_System system({0, 0, 1, 1}, 16, 65536, 20);
            SolidPattern p(4, 4, 1);
            auto* s = new Sprite(&p, 0, 4);
            system.AddSprite(0, s);
            delete s;
        },
        ::testing::ExitedWithCode(1), "Sprite destruction within VSS!\nFile: \\.\\\\vss\\\\vss_spr, Line: [0-9]+");
}

} // namespace
