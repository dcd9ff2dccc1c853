// Zoomed patterns: the four corners of a picture at smaller sizes, steps and
// limits, frames built from corners, edges and tiles against a model of the
// same layout, oversizes reading only inside their pieces, broken frames.
#include "frontend/shows/zoomed_pattern.h"

#include "support/archive_writer.h"
#include "support/resource_fixture.h"
#include "support/sprite_res_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorn::test;

std::vector<uint8_t> Draw(VSS_Pattern& p, int32_t w, int32_t h, uint8_t fill = 0xEE)
{
    std::vector<uint8_t> out(size_t(w) * h, fill);
    p.Draw({0, 0, w, h}, out.data(), w);
    return out;
}

// A w x h frame whose pixel (x, y) is 1 + x + 10 y (never 0).
SpriteFrameDesc Numbered(uint16_t w, uint16_t h)
{
    SpriteFrameDesc f = MakePatternFrame(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.pixels[size_t(y) * w + x] = static_cast<uint8_t>(1 + x + 10 * y);
    return f;
}

class ZoomedTest : public ::testing::Test {
protected:
    void OpenPicture(uint16_t w, uint16_t h)
    {
        SpriteResDesc d;
        d.frames = {Numbered(w, h)};
        engine_.Open(ArchiveWriter().Add("SPR.Z", BuildSpriteResource(d)), "pic" + std::to_string(n_++) + ".rta");
    }
    ResourceEngine engine_;
    int n_ = 0;
};

TEST_F(ZoomedTest, SmallerSizesKeepTheCornersAndLeaveOutTheMiddle)
{
    OpenPicture(5, 4);
    ZoomedPattern z("SPR.Z");
    int32_t w = -1, h = -1;
    z.GetSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    z.SetZoom(3, 4, 0, 0);
    // w2 = 1 column from the left, 2 from the right: columns 0, 3 and 4.
    const std::vector<uint8_t> shown = Draw(z, 3, 4);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(shown[size_t(y) * 3 + 0], 1 + 0 + 10 * y);
        EXPECT_EQ(shown[size_t(y) * 3 + 1], 1 + 3 + 10 * y);
        EXPECT_EQ(shown[size_t(y) * 3 + 2], 1 + 4 + 10 * y);
    }
    // At full size the pieces join into the picture.
    z.SetZoom(5, 4, 0, 0);
    const std::vector<uint8_t> whole = Draw(z, 5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(whole[size_t(y) * 5 + x], 1 + x + 10 * y);
}

TEST_F(ZoomedTest, StepsStayInsideTheLimits)
{
    OpenPicture(9, 7);
    ZoomedPattern z("SPR.Z");
    int32_t w = 0, h = 0;
    z.Step(); // even with steps of 0 the first step reaches the minimum
    z.GetSize(&w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    z.SetZoom(0, -1, 4, 3); // sizes kept, steps stored
    z.GetSize(&w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    z.Step();
    z.Step();
    z.GetSize(&w, &h);
    EXPECT_EQ(w, 9); // stops exactly at the maximum
    EXPECT_EQ(h, 7);
    z.SetZoomLimits(3, 3, 5, 20);
    z.GetSize(&w, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 7);
}

TEST_F(ZoomedTest, OversizesDrawOnlyWhatThePictureHolds)
{
    OpenPicture(4, 3);
    ZoomedPattern z("SPR.Z");
    z.SetZoom(12, 9, 0, 0); // no limit applies to SetZoom
    const std::vector<uint8_t> shown = Draw(z, 12, 9);
    // The left pieces stop at the picture's width, the right pieces start
    // where the picture does: the middle stays as it was.
    EXPECT_EQ(shown[0], 1);
    EXPECT_EQ(shown[3], 4);
    EXPECT_EQ(shown[4], 0xEE);
    EXPECT_EQ(shown[12 * 4 + 6], 0xEE);
    ZoomedPatternA a("SPR.Z");
    a.level = 0xFF;
    a.SetZoom(40, 40, 0, 0);
    Draw(a, 40, 40);
}

// The frame picture: L 2, Tw 3, R 1 columns; T 1, Th 2, B 2 rows; pixel
// (x, y) is 1 + x + 10 y.
struct FrameFixture {
    static constexpr int L = 2, Tw = 3, R = 1, T = 1, Th = 2, B = 2;
    static constexpr int P = L + Tw + R, Rows = T + Th + B;
    std::vector<uint8_t> picture;
    FrameFixture()
    {
        for (int y = 0; y < Rows; ++y)
            for (int x = 0; x < P; ++x) picture.push_back(static_cast<uint8_t>(1 + x + 10 * y));
    }
    static std::vector<uint8_t> Description(const std::string& picture, std::vector<int32_t> words = {})
    {
        if (words.empty()) words = {L, Tw, R, T, Th, B, 1, 2, 0, 3};
        std::vector<uint8_t> d;
        for (int32_t w : words)
            for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
        d.insert(d.end(), picture.begin(), picture.end());
        d.push_back(0);
        return d;
    }
    // What the frame shows at (x, y) of a w x h size: 0 inside.
    uint8_t Model(int x, int y, int w, int h) const
    {
        const int mw = w - L - R, mh = h - T - B;
        int sx, sy;
        bool middleX = false, middleY = false;
        if (x < L) sx = x;
        else if (x < L + mw) sx = L + (x - L) % Tw, middleX = true;
        else sx = L + Tw + (x - L - mw);
        if (y < T) sy = y;
        else if (y < T + mh) sy = T + (y - T) % Th, middleY = true;
        else sy = T + Th + (y - T - mh);
        if (middleX && middleY) return 0;
        return picture[size_t(sy) * P + sx];
    }
};

TEST_F(ZoomedTest, FrameIsBuiltFromCornersEdgesAndTiles)
{
    FrameFixture fx;
    engine_.Open(ArchiveWriter()
                     .Add("FRAME.Desc", FrameFixture::Description("FRAME.Pic"))
                     .Add("FRAME.Pic", fx.picture));
    ZoomedFrame f("FRAME.Desc", 8, 4); // built 8 + 3 by 4 + 3
    EXPECT_EQ(f.builtWidth, 11);
    EXPECT_EQ(f.builtHeight, 7);
    int32_t w = 0, h = 0;
    f.GetSize(&w, &h);
    EXPECT_EQ(w, 2 + 1 + 1);
    EXPECT_EQ(h, 1 + 1 + 2);
    for (auto [iw, ih] : std::vector<std::pair<int, int>>{{8, 4}, {5, 2}, {1, 1}}) {
        f.SetZoom(iw, ih, 0, 0);
        f.GetSize(&w, &h);
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const std::vector<uint8_t> shown = Draw(f, w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(shown[size_t(y) * w + x], fx.Model(x, y, w, h)) << x << "," << y;
    }
    // Never wider than built, and an oversize reads only its pieces.
    f.SetZoom(30, 30, 0, 0);
    Draw(f, 33, 33);
    f.SetZoomLimits(2, 2, 100, 100);
    f.Step();
    f.GetSize(&w, &h);
    EXPECT_EQ(w, 33);
}

TEST_F(ZoomedTest, BrokenFramesAreFatal)
{
    FrameFixture fx;
    using W = std::vector<int32_t>;
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {{1, 2, 3}, "FRAME.Bad"},                                           // short of ten words
        {FrameFixture::Description("FRAME.Pic", W{2, 0, 1, 1, 2, 2, 0, 0, 0, 0}), "FRAME.Bad"}, // Tw 0
        {FrameFixture::Description("FRAME.Pic", W{-2, 3, 1, 1, 2, 2, 0, 0, 0, 0}), "FRAME.Bad"},
        {FrameFixture::Description("FRAME.Pic", W{2, 3, 1, 1, 2, 2, -9, 0, 0, 0}), "FRAME.Bad"}, // Mw < 0
        {FrameFixture::Description("FRAME.Short"), "FRAME.Short"},          // picture short of its size
    };
    int n = 0;
    for (const auto& [desc, named] : cases) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> bytes = desc;
        if (n == 0) bytes.push_back(0);
        engine_.Open(ArchiveWriter().Add("FRAME.Bad", bytes).Add("FRAME.Short", {1, 2, 3}).Add("FRAME.Pic", fx.picture),
                     "bad" + std::to_string(n) + ".rta");
        try {
            ZoomedFrame f("FRAME.Bad", 4, 4);
            ADD_FAILURE() << "accepted";
        } catch (const FatalErrorException& e) {
            EXPECT_NE(std::string(e.what()).find("Broken frame data " + named + "!"), std::string::npos) << e.what();
        }
        CloseAllResourceSources(engine_.fs());
        ++n;
    }
}

} // namespace
