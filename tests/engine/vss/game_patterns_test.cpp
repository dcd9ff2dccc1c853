// The game's small pattern classes drawing through the blitters' modes.
#include "engine/vss/game_patterns.h"

#include "engine/vss/blitters.h"
#include "support/archive_writer.h"
#include "support/resource_fixture.h"
#include "support/sprite_res_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vorn::test;

// A 6 x 4 bitmap with transparent pixels, owned by the test.
std::vector<uint8_t> Bitmap()
{
    // Every fifth pixel from index 0 is 0, the transparent colour. The others are 30 + i, from 31
    // to 53, so none of them is 0 by accident.
    std::vector<uint8_t> b(24);
    for (size_t i = 0; i < b.size(); ++i) b[i] = i % 5 == 0 ? 0 : static_cast<uint8_t>(30 + i);
    return b;
}

template <class P>
std::vector<uint8_t> DrawPart(P& p, const RectXYWH& part, uint8_t fill)
{
    // The buffer is exactly the part's size and its pitch is part.w, so the part's top left pixel
    // lands at out[0]. A pixel still holding the fill value was left undrawn.
    std::vector<uint8_t> out(size_t(part.w) * part.h, fill);
    p.Draw(part, out.data(), part.w);
    return out;
}

class GamePatternTest : public ::testing::Test {
protected:
    // PatchBlitStubs changes state that outlives a test, so it is undone here, even when a test
    // fails early.
    ~GamePatternTest() override { ResetBlitStubs(); }
};

TEST_F(GamePatternTest, SprPatternShDrawsItsPatternTranslucently)
{
    ResourceEngine engine;
    SpriteResDesc desc;
    desc.frames.push_back(MakePatternFrame(7, 5, 2));
    engine.Open(ArchiveWriter().Add("SPR.Shot", BuildSpriteResource(desc)));
    SprPattern_ shown;
    shown.Load("SPR.Shot");
    SprPattern_SH sh(&shown, 0xFF);
    int32_t w = 0, h = 0;
    sh.GetSize(&w, &h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    // Level 0xFF copies opaquely, zeros too; 0xFE leaves them out.
    EXPECT_EQ(DrawPart(sh, {1, 1, 5, 3}, 0x55), [&] {
        std::vector<uint8_t> want;
        for (int y = 1; y < 4; ++y)
            for (int x = 1; x < 6; ++x) want.push_back(desc.frames[0].pixels[size_t(y) * 7 + x]);
        return want;
    }());
    sh.level = 0xFE;
    EXPECT_EQ(DrawPart(sh, {0, 0, 7, 5}, 0x55), DrawPart(shown, {0, 0, 7, 5}, 0x55));
}

TEST_F(GamePatternTest, MapPatternShadowAndBlendOverTheBitmap)
{
    std::vector<uint8_t> bitmap = Bitmap();
    MapPatternSH shadow(6, 4, nullptr);
    shadow.pixels = bitmap.data();
    EXPECT_EQ(shadow.level, 0x30);
    EXPECT_EQ(DrawPart(shadow, {0, 0, 6, 4}, 0x44), std::vector<uint8_t>(24, 0x44)); // the stub is off
    PatchBlitStubs(2);
    std::vector<uint8_t> out = DrawPart(shadow, {0, 0, 6, 4}, 0x44);
    // The bitmap serves only as a mask here: where it is not 0, colour 0xF0 is blended over 0x44
    // at level 0x30, whatever the bitmap's own value is.
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], bitmap[i] ? Blend(0xF0, 0x44, 0x30) : 0x44) << i;

    MapPatternA blend(6, 4, nullptr);
    blend.pixels = bitmap.data();
    blend.level = 0xFF;
    EXPECT_EQ(DrawPart(blend, {0, 0, 6, 4}, 0x44), bitmap);
    blend.level = 0xFE;
    out = DrawPart(blend, {2, 1, 3, 2}, 0x44);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The part starts at (2, 1), so out[0] comes from bitmap[8], which is 38, and out[2]
            // from bitmap[10], which is 0 and keeps 0x44.
            const uint8_t b = bitmap[size_t(1 + y) * 6 + 2 + x];
            EXPECT_EQ(out[size_t(y) * 3 + x], b ? b : 0x44);
        }
}

TEST_F(GamePatternTest, SolidPatternFillsWhateverPartIsAskedFor)
{
    SolidPattern block;
    block.colour = 0x3C3C3C3C;
    block.width = 30;
    block.height = 20;
    int32_t w = 0, h = 0;
    block.GetSize(&w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(DrawPart(block, {0, 0, 30, 20}, 0), std::vector<uint8_t>(600, 0x3C));
    // The four bytes of colour are equal, so the expected fill is the same wherever the part
    // begins.
    EXPECT_EQ(DrawPart(block, {17, 9, 5, 4}, 0), std::vector<uint8_t>(20, 0x3C));
}

} // namespace
