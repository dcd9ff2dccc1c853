// The sprite-pattern family over sprite resources written by the test
// writers: frame selection, lazy and delta unpacking, the drawing modes and
// the doubled copy.
#include "engine/vss/spr_pattern.h"

#include "engine/mem_res/name_checksum.h"
#include "engine/mem_res/shared_managers.h"
#include "engine/vss/color_tables.h"
#include "support/archive_writer.h"
#include "support/fatal_expect.h"
#include "support/frame_checksum.h"
#include "support/resource_fixture.h"
#include "support/rle_encoder.h"
#include "support/sprite_res_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace vorn::test;
using testsupport::RenderedFrame;
using testsupport::RenderPattern;

constexpr uint8_t kFill = 0xEE;

// Frame i of the "ANIM" resource: (3 + i) x (2 + i), pixel (x, y) is
// 10 * (i + 1) + x + y, with a hole of colour 0 at (1, 1).
SpriteFrameDesc AnimFrame(int i)
{
    SpriteFrameDesc f;
    f.width = static_cast<uint16_t>(3 + i);
    f.height = static_cast<uint16_t>(2 + i);
    f.pixels.resize(size_t{f.width} * f.height);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) f.pixels[y * f.width + x] = static_cast<uint8_t>(10 * (i + 1) + x + y);
    f.pixels[1 * f.width + 1] = 0;
    return f;
}

SpriteFrameDesc Solid(uint16_t w, uint16_t h, uint8_t colour)
{
    return {w, h, std::vector<uint8_t>(size_t{w} * h, colour), {}, false};
}

// A 4 x 3 frame 0 of colour 1, then deltas that each paint one column:
// frame k (k >= 1) sets column k - 1 to colour 10 + k and leaves the rest.
SpriteFrameDesc DeltaFrame(int k)
{
    if (k == 0) return Solid(4, 3, 1);
    SpriteFrameDesc f{4, 3, std::vector<uint8_t>(12, 0), {}, false};
    for (int y = 0; y < 3; ++y) f.pixels[y * 4 + (k - 1)] = static_cast<uint8_t>(10 + k);
    return f;
}

std::vector<uint8_t> Bytes(SpriteResDesc desc) { return BuildSpriteResource(desc); }

class SprPatternTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SpriteResDesc anim;
        for (int i = 0; i < 5; ++i) anim.frames.push_back(AnimFrame(i));
        SpriteResDesc delta;
        for (int k = 0; k < 5; ++k) delta.frames.push_back(DeltaFrame(k));
        // A delta larger than frame 0: 4 x 3 first, then 10 x 10 of colour 7.
        SpriteResDesc bigDelta;
        bigDelta.frames = {Solid(4, 3, 1), Solid(10, 10, 7)};
        SpriteResDesc two;
        two.frames = {Solid(2, 2, 3), Solid(6, 1, 4)};
        engine_.Open(ArchiveWriter()
                         .Add("ANIM", Bytes(anim))
                         .Add("DELTA", Bytes(delta))
                         .Add("BIGDELTA", Bytes(bigDelta))
                         .Add("TWO", Bytes(two)));
    }

    static int32_t References(const char* name)
    {
        const SharedItem* item = FindSharedManager(3)->FindItem(Crc32PaddedName(name, 32));
        return item ? item->referenceCount : -1;
    }

    // The expected draw of AnimFrame(i): transparent over kFill, or opaque.
    static RenderedFrame Expected(int i, bool opaque)
    {
        SpriteFrameDesc f = AnimFrame(i);
        RenderedFrame r{f.width, f.height, f.pixels};
        if (!opaque)
            for (auto& p : r.pixels)
                if (p == 0) p = kFill;
        return r;
    }

    ResourceEngine engine_;
};

TEST_F(SprPatternTest, UnpacksEveryFrameAtLoadAndLetsTheResourceGo)
{
    SprPattern_ p;
    p.Load("ANIM");
    EXPECT_EQ(References("ANIM"), 0); // cached, not held
    ASSERT_EQ(p.FrameCount(), 5);
    for (int i = 0; i < 5; ++i) {
        p.SetFrame(i, 0);
        RenderedFrame r = RenderPattern(p, kFill);
        EXPECT_EQ(r.pixels, Expected(i, false).pixels) << "frame " << i;
        EXPECT_EQ(r.width, 3 + i);
        EXPECT_EQ(r.height, 2 + i);
    }
    SprPatternNT nt;
    nt.Load("ANIM");
    nt.SetFrame(2, 0);
    EXPECT_EQ(RenderPattern(nt, kFill).pixels, Expected(2, true).pixels);
}

TEST_F(SprPatternTest, NextFrameWrapsAndIndicesThatNameNoFrameAreIgnored)
{
    std::unique_ptr<SprPatternBase> patterns[] = {std::make_unique<SprPattern_>(), std::make_unique<SprPatternP>()};
    for (auto& p : patterns) {
        p->Load("ANIM");
        p->SetFrame(4, 0);
        p->SetFrame(-1, 0);
        EXPECT_EQ(p->CurrentFrame(), 0) << "the last of 5 frames is followed by frame 0";
        p->SetFrame(-1, 0);
        EXPECT_EQ(p->CurrentFrame(), 1);
        for (int32_t bad : {5, 99, -2, -1000}) {
            p->SetFrame(bad, 1);
            EXPECT_EQ(p->CurrentFrame(), 1) << bad;
        }
        int32_t w, h;
        p->GetSize(&w, &h);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 3);
        EXPECT_EQ(RenderPattern(*p, kFill).pixels, Expected(1, false).pixels);
    }
}

TEST_F(SprPatternTest, LazyPatternUnpacksAFrameOnlyWhenFirstDrawnAfterSelection)
{
    SprPatternP p;
    p.Load("TWO");
    EXPECT_EQ(References("TWO"), 1); // kept while the pattern lives
    EXPECT_EQ(p.framePending, 1);
    EXPECT_EQ(RenderPattern(p, kFill).pixels, std::vector<uint8_t>(4, 3));
    EXPECT_EQ(p.framePending, 0);

    // Frame 0 of "TWO" packs as one fill code: its value byte follows the
    // control byte. Changing it shows whether the frame is unpacked again.
    const SpriteResRecord* rec = nullptr;
    GetSharedData(SharedTypeId::SpriteRes, "TWO", &rec);
    uint8_t* packed = const_cast<uint8_t*>(rec->FrameData(0));
    ASSERT_EQ(packed[0] & 3, 2);
    packed[1] = 9;
    EXPECT_EQ(RenderPattern(p, kFill).pixels, std::vector<uint8_t>(4, 3)) << "drawn again without unpacking";
    p.SetFrame(0, 1);
    EXPECT_EQ(RenderPattern(p, kFill).pixels, std::vector<uint8_t>(4, 3)) << "selecting the current frame is nothing";

    p.SetFrame(1, 0);
    EXPECT_EQ(RenderPattern(p, kFill).pixels, std::vector<uint8_t>(6, 4));
    p.SetFrame(0, 0);
    EXPECT_EQ(RenderPattern(p, kFill).pixels, std::vector<uint8_t>(4, 9)) << "unpacked again after coming back";
    ReleaseSharedData(SharedTypeId::SpriteRes, Crc32PaddedName("TWO", 32));
}

TEST_F(SprPatternTest, LazyPatternsDrawTransparentOpaqueOrAtTheirLevel)
{
    InitColorTables();
    SprPatternP p;
    SprPatternPNT nt;
    SprPatternPA pa;
    for (SprPatternP* q : {&p, static_cast<SprPatternP*>(&nt), static_cast<SprPatternP*>(&pa)}) {
        q->Load("ANIM");
        q->SetFrame(3, 0);
    }
    EXPECT_EQ(RenderPattern(p, kFill).pixels, Expected(3, false).pixels);
    EXPECT_EQ(RenderPattern(nt, kFill).pixels, Expected(3, true).pixels);
    pa.SetLevel(0xFF, 0);
    EXPECT_EQ(RenderPattern(pa, kFill).pixels, Expected(3, true).pixels) << "0xFF copies zeros too";
    pa.SetLevel(0xFE, 1);
    EXPECT_EQ(RenderPattern(pa, kFill).pixels, Expected(3, false).pixels) << "0xFE leaves colour 0 out";
    // The translucent slot takes its level from the caller.
    RenderedFrame r{6, 5, std::vector<uint8_t>(30, kFill)};
    p.DrawTranslucent({0, 0, 6, 5}, r.pixels.data(), 6, 0xFF);
    EXPECT_EQ(r.pixels, Expected(3, true).pixels);
    FreeColorTables();
}

TEST_F(SprPatternTest, DeltaPatternDrawsEachFrameOverThePreviousPicture)
{
    SprPatternD d;
    d.Load("DELTA");
    EXPECT_EQ(References("DELTA"), 1);
    auto picture = [&] { return RenderPattern(d, kFill).pixels; };
    // Columns painted so far: frame k has painted columns 0 to k - 1.
    auto expected = [](int painted) {
        std::vector<uint8_t> v(12, 1);
        for (int y = 0; y < 3; ++y)
            for (int c = 0; c < painted; ++c) v[y * 4 + c] = static_cast<uint8_t>(11 + c);
        return v;
    };
    EXPECT_EQ(picture(), expected(0));
    d.SetFrame(-1, 0);
    EXPECT_EQ(picture(), expected(1));
    d.SetFrame(-1, 0);
    EXPECT_EQ(picture(), expected(2));

    d.SetFrame(3, 0); // any explicit frame restarts
    EXPECT_EQ(d.CurrentFrame(), 0);
    EXPECT_EQ(picture(), expected(0));
    d.SetFrame(0, 0); // the current one is nothing
    EXPECT_EQ(picture(), expected(0));
    // So does an index that names no frame.
    for (int32_t other : {5, 99, -2}) {
        d.SetFrame(-1, 0);
        d.SetFrame(-1, 0);
        ASSERT_EQ(picture(), expected(2));
        d.SetFrame(other, 0);
        EXPECT_EQ(d.CurrentFrame(), 0) << other;
        EXPECT_EQ(picture(), expected(0)) << other;
    }

    for (int i = 0; i < 4; ++i) d.SetFrame(-1, 0);
    EXPECT_EQ(d.CurrentFrame(), 4);
    EXPECT_EQ(picture(), expected(4));
    // From the last frame -1 comes round to frame 0, drawn over the last
    // picture like every other step.
    d.SetFrame(-1, 0);
    EXPECT_EQ(d.CurrentFrame(), 0);
    EXPECT_EQ(picture(), std::vector<uint8_t>(12, 1));

    SprPatternDNT dnt;
    dnt.Load("DELTA");
    dnt.SetFrame(-1, 0);
    EXPECT_EQ(RenderPattern(dnt, kFill).pixels, expected(1));
}

TEST_F(SprPatternTest, DeltaLargerThanFrameZeroStaysInsideTheBuffer)
{
    SprPatternD d;
    d.Load("BIGDELTA");
    d.SetFrame(-1, 0);
    int32_t w, h;
    d.GetSize(&w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(RenderPattern(d, kFill).pixels, std::vector<uint8_t>(12, 7)); // the part that fits
}

TEST_F(SprPatternTest, DoubledDeltaPatternReportsAndDrawsTwiceItsFrame)
{
    SprPatternDNT_2 d;
    d.Load("DELTA");
    d.SetFrame(-1, 0);
    int32_t w, h;
    d.GetSize(&w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    RenderedFrame r = RenderPattern(d, kFill);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(r.At(x, y), x >> 1 == 0 ? 11 : 1) << x << "," << y;
    // One column at an odd x: one pixel per row, source pixel x >> 1.
    std::vector<uint8_t> column(6, kFill);
    d.Draw({1, 0, 1, 6}, column.data(), 1);
    EXPECT_EQ(column, std::vector<uint8_t>(6, 11));
}

TEST(DrawDoubledRect, WritesExactlyTheRectOfTheEnlargedPicture)
{
    // A 5 x 4 source of distinct pixels.
    std::vector<uint8_t> src(20);
    for (int i = 0; i < 20; ++i) src[i] = static_cast<uint8_t>(i + 1);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int w = 1; w <= 10 - x; w += 3)
                for (int h = 1; h <= 8 - y; ++h) {
                    constexpr int kPitch = 12;
                    std::vector<uint8_t> dst(kPitch * 10, 0);
                    DrawDoubledRect({x, y, w, h}, dst.data() + kPitch + 1, kPitch, src.data(), 5);
                    for (int j = 0; j < 10; ++j)
                        for (int i = 0; i < kPitch; ++i) {
                            bool inside = i >= 1 && i < 1 + w && j >= 1 && j < 1 + h;
                            uint8_t want = inside ? src[((y + j - 1) >> 1) * 5 + ((x + i - 1) >> 1)] : 0;
                            ASSERT_EQ(dst[j * kPitch + i], want)
                                << "rect " << x << "," << y << " " << w << "x" << h << " at " << i << "," << j;
                        }
                }
}

TEST_F(SprPatternTest, PartsBeyondTheFrameAreNotDrawnAndUnloadedPatternsDrawNothing)
{
    SprPattern_ p;
    std::vector<uint8_t> dst(8 * 6, kFill);
    p.Draw({0, 0, 8, 6}, dst.data(), 8);
    p.SetFrame(-1, 1);
    EXPECT_EQ(dst, std::vector<uint8_t>(8 * 6, kFill));

    p.Load("ANIM"); // frame 0 is 3 x 2
    p.Draw({1, 0, 7, 6}, dst.data(), 8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t want = kFill;
            if (x < 2 && y < 2) want = Expected(0, false).At(x + 1, y);
            EXPECT_EQ(dst[y * 8 + x], want) << x << "," << y;
        }
}

TEST_F(SprPatternTest, LoadingAgainReplacesTheFrames)
{
    SprPatternP p;
    p.Load("ANIM");
    p.Load("TWO");
    EXPECT_EQ(References("ANIM"), 0);
    EXPECT_EQ(References("TWO"), 1);
    EXPECT_EQ(p.FrameCount(), 2);
    SprPattern_ q;
    q.Load("ANIM");
    q.SetFrame(3, 0);
    q.Load("TWO");
    EXPECT_EQ(q.CurrentFrame(), 0);
    EXPECT_EQ(RenderPattern(q, kFill).pixels, std::vector<uint8_t>(4, 3));
}

TEST_F(SprPatternTest, GoldenChecksums)
{
    SprPattern_ anim;
    anim.Load("ANIM");
    SprPatternDNT_2 doubled;
    doubled.Load("DELTA");
    doubled.SetFrame(-1, 0);
    doubled.SetFrame(-1, 0);
    struct Case {
        const char* name;
        RenderedFrame frame;
        uint32_t checksum;
    } cases[] = {
        {"spr_anim_frame0", RenderPattern(anim, kFill), 0x86a459bbu},
        {"spr_anim_frame4", (anim.SetFrame(4, 0), RenderPattern(anim, kFill)), 0xb288651fu},
        {"spr_delta_doubled", RenderPattern(doubled, kFill), 0x140768efu},
    };
    for (auto& c : cases) {
        uint32_t sum = c.frame.Checksum();
        if (sum != c.checksum) c.frame.Dump(c.name);
        EXPECT_EQ(testsupport::ChecksumText(sum), testsupport::ChecksumText(c.checksum)) << c.name;
    }
}

// A broken frame is found when it is unpacked: the lazy pattern draws the
// frames before it and stops at it; the delta pattern at the step onto it; the
// pattern that unpacks every frame at load refuses the resource there.
TEST_F(SprPatternTest, ABrokenFrameIsFatalWhenItIsUnpacked)
{
    SpriteResDesc desc;
    for (int i = 0; i < 3; ++i) desc.frames.push_back(AnimFrame(i));
    desc.frames[2].usePacked = true;
    desc.frames[2].packed = RleWriter().Fill(60, 4).take(); // 60 bytes into a 5 x 4 frame
    engine_.Open(ArchiveWriter().Add("BROKEN", Bytes(desc)), "broken.rta");
    const std::string fatal = "Shared SpriteRes: broken frame 2 of sprite resource BROKEN";
    const char* sdata = ".\\system\\sdata";

    SprPatternP lazy;
    lazy.Load("BROKEN");
    EXPECT_EQ(RenderPattern(lazy, kFill).pixels, Expected(0, false).pixels);
    lazy.SetFrame(1, 0);
    EXPECT_EQ(RenderPattern(lazy, kFill).pixels, Expected(1, false).pixels);
    lazy.SetFrame(2, 0);
    EXPECT_FATAL(lazy.PrepareFrame(), fatal, sdata);

    SprPatternD delta;
    delta.Load("BROKEN");
    delta.SetFrame(-1, 0);
    EXPECT_FATAL(delta.SetFrame(-1, 0), fatal, sdata);

    SprPattern_ eager;
    EXPECT_FATAL(eager.Load("BROKEN"), fatal, sdata);
}

} // namespace
