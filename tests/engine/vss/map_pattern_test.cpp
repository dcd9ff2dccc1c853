// Bitmap patterns: pixels read whole from a resource or supplied by the
// owner, drawn transparently or opaquely from any part.
#include "engine/vss/map_pattern.h"

#include "support/archive_writer.h"
#include "support/frame_checksum.h"
#include "support/resource_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vorn::test;
using testsupport::RenderPattern;

// w x h pixels, (x, y) = 1 + x + 10 y, with colour 0 on the diagonal.
std::vector<uint8_t> Bitmap(int w, int h)
{
    std::vector<uint8_t> p(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[y * w + x] = x == y ? 0 : uint8_t(1 + x + 10 * y);
    return p;
}

TEST(MapPattern, ReadsItsPixelsFromTheResourceAndDrawsAnyPart)
{
    ResourceEngine engine;
    engine.Open(ArchiveWriter().Add("MAP.Pic", Bitmap(6, 4), true));
    MapPattern t(6, 4, "MAP.Pic");
    MapPatternNT nt(6, 4, "MAP.Pic");
    EXPECT_EQ(t.external, 0);
    int32_t w, h;
    t.GetSize(&w, &h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(RenderPattern(nt, 0xEE).pixels, Bitmap(6, 4));

    // The part (2, 1, 3, 3): transparent leaves the diagonal's destination.
    std::vector<uint8_t> a(9, 0xEE), b(9, 0xEE);
    t.Draw({2, 1, 3, 3}, a.data(), 3);
    nt.Draw({2, 1, 3, 3}, b.data(), 3);
    std::vector<uint8_t> opaque, transparent;
    for (int y = 1; y < 4; ++y)
        for (int x = 2; x < 5; ++x) {
            uint8_t v = x == y ? 0 : uint8_t(1 + x + 10 * y);
            opaque.push_back(v);
            transparent.push_back(v ? v : 0xEE);
        }
    EXPECT_EQ(a, transparent);
    EXPECT_EQ(b, opaque);
}

TEST(MapPattern, AShortResourceReadsAsColourZeroBeyondItsEnd)
{
    ResourceEngine engine;
    engine.Open(ArchiveWriter().Add("MAP.Short", std::vector<uint8_t>(5, 9)));
    MapPatternNT p(4, 3, "MAP.Short");
    std::vector<uint8_t> want(12, 0);
    for (int i = 0; i < 5; ++i) want[i] = 9;
    EXPECT_EQ(RenderPattern(p, 0xEE).pixels, want);
}

TEST(MapPattern, WithoutANameTheOwnerSuppliesAndKeepsThePixels)
{
    std::vector<uint8_t> mine = Bitmap(3, 3);
    {
        MapPattern p(3, 3, nullptr);
        EXPECT_EQ(p.external, 1);
        EXPECT_EQ(p.pixels, nullptr);
        std::vector<uint8_t> dst(9, 0xEE);
        p.Draw({0, 0, 3, 3}, dst.data(), 3); // nothing to draw yet
        EXPECT_EQ(dst, std::vector<uint8_t>(9, 0xEE));
        p.pixels = mine.data();
        MapPattern::Load(&p, 2, 2, nullptr); // forgets them, frees nothing
        EXPECT_EQ(p.pixels, nullptr);
        p.pixels = mine.data();
        EXPECT_EQ(RenderPattern(p, 0xEE).pixels, (std::vector<uint8_t>{0xEE, 2, 3, 11}));
    } // the destructor leaves the owner's pixels alone
    EXPECT_EQ(mine, Bitmap(3, 3));
}

} // namespace
