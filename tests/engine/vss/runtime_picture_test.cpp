// Run-time pictures loaded through the type-34 manager from archives written
// by the test writer: the record, the angle tables, the box, the ".HR"
// choice, rescaling and the checks of broken resources.
#include "engine/vss/runtime_picture.h"

#include "engine/mem_res/name_checksum.h"
#include "engine/mem_res/rle.h"
#include "engine/vos/geometry.h"
#include "engine/vss/shared_rtimep.h"
#include "support/archive_writer.h"
#include "support/fatal_expect.h"
#include "support/rle_encoder.h"
#include "support/rtimep_fixture.h"
#include "support/runtime_picture_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorn::test;

constexpr int32_t kType = static_cast<int32_t>(SharedTypeId::RTimeP);

// Gives each frame a different third argument (0, 31, 62 and so on), so the frames of one picture
// can be told apart. The other fields keep the writer's defaults until a test changes them.
RuntimePictureDesc Picture(uint32_t w, uint32_t h, int frames = 2)
{
    RuntimePictureDesc d;
    d.width = w;
    d.height = h;
    for (int i = 0; i < frames; ++i) d.frames.push_back(MakeRuntimeFrame(w, h, i * 31));
    return d;
}

// Returns the picture through the shared cache. Each successful call takes one reference, so a
// test that wants the picture freed must release it as many times as it called this, then purge.
// The pointer dangles after that.
RuntimePicture* Get(const char* name, uint32_t flag = 0, SharedKey* key = nullptr)
{
    RuntimePicture* p = nullptr;
    SharedKey k = GetSharedData(SharedTypeId::RTimeP, name, &p, flag);
    if (key) *key = k;
    return p;
}

TEST(RuntimePictureLoad, FillsTheRecordAndChargesTheResourceAndItsBuffers)
{
    RTimePEngine engine;
    RuntimePictureDesc desc = Picture(20, 11, 3);
    desc.baseScaleX = 0x20000;
    desc.baseScaleY = 0x18000;
    RuntimePictureImage img = BuildRuntimePicture(desc);
    engine.Open(ArchiveWriter().Add("RTP.Boat", img.bytes, true));

    SharedKey key = 0;
    RuntimePicture* p = Get("RTP.Boat", 0, &key);
    ASSERT_NE(p, nullptr);
    // The key depends only on the name, as a checksum over 32 padded bytes, so tests can recompute
    // it when they release a picture.
    EXPECT_EQ(key, Crc32PaddedName("RTP.Boat", 32));
    EXPECT_STREQ(p->name, "RTP.Boat");
    EXPECT_EQ(p->frameCount, 3u);
    EXPECT_EQ(p->width, 20u);
    EXPECT_EQ(p->height, 11u);
    EXPECT_EQ(p->side, img.side);
    // The picture sits centred in a square of img.side pixels. The shift rounds down, so an odd
    // margin leaves its extra pixel on the right or at the bottom.
    EXPECT_EQ(p->xOffset, (img.side - 20) >> 1);
    EXPECT_EQ(p->yOffset, (img.side - 11) >> 1);
    EXPECT_EQ(p->extent, img.extent);
    EXPECT_EQ(p->scaleX, 0x20000); // manager at 1.0
    EXPECT_EQ(p->scaleY, 0x18000);
    // Scales are 16.16 fixed point and divide the size: 0x20000 is 2.0 and halves the extent
    // across, while 0x18000 is 1.5. The added 1 on each axis makes this bound larger than the
    // rounded quotient alone.
    const uint64_t bw = RoundDivFixed(img.extent, 0x20000) + 1, bh = RoundDivFixed(img.extent, 0x18000) + 1;
    EXPECT_EQ(p->largestBoxArea, bw * bh);
    // Eleven picture rows plus one spare row, each as wide as the square. Rows of the square
    // outside the picture share the spare one.
    const uint32_t unpack = 12 * img.side;
    EXPECT_EQ(p->unpackSize, unpack);
    EXPECT_EQ(SharedBytesInUse(), static_cast<int64_t>(img.bytes.size() + unpack + 0x1020));

    // Each row of the square points at its stored row; every frame's data
    // unpacks to the stored picture.
    EXPECT_EQ(p->rowOffsets[p->yOffset], 0u);
    // Stored rows are img.side bytes apart, so the last picture row, 10, starts at 10 * side. Row
    // 0 of the square lies above the picture and therefore points at the spare row, which starts
    // at 11 * side.
    EXPECT_EQ(p->rowOffsets[p->yOffset + 10], 10 * img.side);
    EXPECT_EQ(p->rowOffsets[0], 11 * img.side);
    for (uint32_t f = 0; f < 3; ++f) {
        // The 0xCC filling makes a byte that was not cleared or unpacked differ from a blank one.
        std::vector<uint8_t> out(unpack, 0xCC);
        ASSERT_EQ(ClearAndUnpackRle8(p->resource + p->frames[f].offset, p->frames[f].length, out.data(), unpack, unpack),
                  RleResult::Ok);
        // Looks up picture pixel (9, 4) the way a drawer would: the row table gives the start of
        // the row and xOffset skips the left margin. In the unpadded source the same pixel is at 4
        // * 20 + 9 = 89.
        EXPECT_EQ(out[size_t{p->rowOffsets[p->yOffset + 4]} + p->xOffset + 9], desc.frames[f][4 * 20 + 9]);
    }
}

TEST(RuntimePictureTables, FollowTheTurnedAxesAtTheScale)
{
    RuntimePicture p;
    std::vector<int32_t> storage(4 * 256);
    p.block = reinterpret_cast<uint8_t*>(storage.data());
    // The tables are laid end to end in one block of 1024 entries, 256 per table, one entry for
    // each angle of the full circle.
    for (int t = 0; t < 4; ++t) p.tables[t] = storage.data() + 256 * t;
    BuildPictureTables(&p, 0x8000, 0x20000);
    for (int a : {0, 1, 32, 64, 100, 128, 200, 255}) {
        SCOPED_TRACE(a);
        // The product needs 64 bits: a cosine of 0x10000 times a scale of 0x20000 is 2^33.
        // Shifting by 16 brings it back to 16.16. Tables 0 and 1 use the x scale and the angle -a;
        // tables 2 and 3 use the y scale and start a quarter turn, 64 steps, further on.
        EXPECT_EQ(p.tables[0][a], static_cast<int32_t>((int64_t{Cosine(-a)} * 0x8000) >> 16));
        EXPECT_EQ(p.tables[1][a], static_cast<int32_t>((int64_t{Sine(-a)} * 0x8000) >> 16));
        EXPECT_EQ(p.tables[2][a], static_cast<int32_t>((int64_t{Cosine(64 - a)} * 0x20000) >> 16));
        EXPECT_EQ(p.tables[3][a], static_cast<int32_t>((int64_t{Sine(64 - a)} * 0x20000) >> 16));
    }
    // At angle 0 a step right is one scaled column, a step down one scaled row.
    EXPECT_EQ(p.tables[0][0], 0x8000);
    EXPECT_EQ(p.tables[1][0], 0);
    EXPECT_EQ(p.tables[2][0], 0);
    EXPECT_EQ(p.tables[3][0], 0x20000);
}

TEST(RuntimePictureBox, SubtractsTwoPixelsPerAxisAndTurnsWithTheAngle)
{
    // At angle 0 and scale 1.0 a 40 x 24 picture spans 39 and 23 pixel steps, and one more is
    // taken off each, giving 38 x 22. At 45 degrees each side adds 39 * 0.707, about 28, so the
    // box is 28 + 28 - 1 = 55. In the 1 x 30 case only the width is too small, yet both sizes
    // become 0.
    struct Case {
        uint32_t w, h;
        int32_t angle;
        Fixed sx, sy;
        int32_t bw, bh;
    } cases[] = {
        {40, 24, 0, 0x10000, 0x10000, 38, 22},   // (w - 2) x (h - 2)
        {40, 24, 64, 0x10000, 0x10000, 22, 38},  // a quarter turn swaps the axes
        {40, 24, 128, 0x10000, 0x10000, 38, 22},
        {40, 24, 0, 0x8000, 0x8000, 78, 46},     // scale 0.5: round(w / 0.5) - 2
        {40, 24, 0, 0x20000, 0x10000, 18, 22},   // scale 2.0 across
        {40, 40, 32, 0x10000, 0x10000, 55, 55},  // 39 cos 45 twice, rounded, less 1
        {2, 2, 0, 0x10000, 0x10000, 0, 0},       // too small: no box
        {1, 30, 0, 0x10000, 0x10000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " a=" << c.angle << " s=" << c.sx);
        RuntimeBox b = ComputeRuntimeBox(c.w, c.h, c.angle, c.sx, c.sy);
        EXPECT_EQ(b.width, c.bw);
        EXPECT_EQ(b.height, c.bh);
        // The halves round down, so the 55 wide box has a half width of 27.
        EXPECT_EQ(b.halfWidth, c.bw >> 1);
        EXPECT_EQ(b.halfHeight, c.bh >> 1);
    }
}

TEST(RuntimePictureLoad, TakesTheHighResolutionVariantOnlyWithTheFlagAndCachesUnderThePlainName)
{
    RTimePEngine engine;
    engine.Open(ArchiveWriter()
                    .Add("RTP.Heli", BuildRuntimePictureResource(Picture(10, 10, 1)))
                    .Add("RTP.Heli.HR", BuildRuntimePictureResource(Picture(20, 20, 1)))
                    .Add("RTP.Tank", BuildRuntimePictureResource(Picture(12, 12, 1))));

    // The flag picks the variant when it exists, the plain name otherwise.
    RuntimePicture* hr = Get("RTP.Heli", 1);
    ASSERT_NE(hr, nullptr);
    EXPECT_EQ(hr->width, 20u);
    EXPECT_STREQ(hr->name, "RTP.Heli");
    RuntimePicture* tank = Get("RTP.Tank", 1);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->width, 12u);

    // The first load decides what the name stands for until it is freed.
    EXPECT_EQ(Get("RTP.Heli", 0), hr);
    // Two loads of this name took two references. Both must go before the purge can free the
    // picture; otherwise the next request would return the 20 pixel variant again.
    ReleaseSharedData(kType, Crc32PaddedName("RTP.Heli", 32));
    ReleaseSharedData(kType, Crc32PaddedName("RTP.Heli", 32));
    PurgeSharedCache(kPurgeEverything);
    RuntimePicture* plain = Get("RTP.Heli", 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->width, 10u);
}

TEST(SharedRTimePScale, RescalesLoadedPicturesExceptFixedScaleOnes)
{
    RTimePEngine engine;
    RuntimePictureDesc fixed = Picture(16, 16, 1);
    fixed.fixedScale = 1;
    fixed.baseScaleX = fixed.baseScaleY = 0x18000;
    RuntimePictureDesc plain = Picture(16, 16, 1);
    plain.baseScaleX = 0x20000;
    engine.Open(ArchiveWriter()
                    .Add("RTP.Fixed", BuildRuntimePictureResource(fixed))
                    .Add("RTP.Plain", BuildRuntimePictureResource(plain))
                    .Add("RTP.Later", BuildRuntimePictureResource(plain)));

    // Set before anything is loaded, so the first two pictures must pick up 0.5 while loading and
    // not through a later rescale.
    engine.manager().SetScale(0x8000, 0x8000);
    RuntimePicture* f = Get("RTP.Fixed");
    RuntimePicture* p = Get("RTP.Plain");
    ASSERT_TRUE(f && p);
    EXPECT_EQ(f->scaleX, 0x18000); // loaded at 0.5, but fixed
    EXPECT_EQ(p->scaleX, 0x10000); // 2.0 x 0.5
    EXPECT_EQ(p->scaleY, 0x8000);

    // The new scale is applied to the base scale, not to the current one: 2.0 x 1.5 = 3.0, or
    // 0x30000. Starting from the current 1.0 would give 1.5.
    engine.manager().SetScale(0x18000, 0x10000);
    EXPECT_EQ(f->scaleX, 0x18000);
    EXPECT_EQ(f->scaleY, 0x18000);
    // The tables have the scale multiplied in, so they must change together with scaleX and
    // scaleY. Entry 0 of table 0 equals the x scale, and entry 0 of table 3 the y scale.
    EXPECT_EQ(f->tables[0][0], 0x18000);
    EXPECT_EQ(p->scaleX, 0x30000);
    EXPECT_EQ(p->scaleY, 0x10000);
    EXPECT_EQ(p->tables[0][0], 0x30000);
    EXPECT_EQ(p->tables[3][0], 0x10000);
    // A picture loaded afterwards starts at the manager's scale.
    RuntimePicture* later = Get("RTP.Later");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->scaleX, 0x30000);

    // A freed picture is no longer touched.
    ReleaseSharedData(kType, Crc32PaddedName("RTP.Plain", 32));
    PurgeSharedCache(kPurgeEverything);
    engine.manager().SetScale(0x10000, 0x10000);
    // The base scale 2.0 at manager scale 1.0. Reaching it shows that the remaining picture is
    // still rescaled after another one has been freed. From here on p must not be read.
    EXPECT_EQ(later->scaleX, 0x20000);
}

TEST(RuntimePictureLoad, ABrokenResourceIsAFatalErrorNamingIt)
{
    const RuntimePictureImage good = BuildRuntimePicture(Picture(8, 6, 2));
    // With six picture rows and the spare one, a row may start no later than 6 * S. The case that
    // stores 6 * S + 1 would read one byte past the 7 * S byte buffer.
    const uint32_t S = good.side;
    struct Case {
        const char* what;
        std::function<void(RuntimePictureImage&)> breakIt;
    } cases[] = {
        {"header cut short", [](RuntimePictureImage& i) { i.bytes.resize(0x60); }},
        {"no frames", [](RuntimePictureImage& i) { i.PutU32(0x30, 0); }},
        {"frame table past the end", [](RuntimePictureImage& i) { i.PutU32(0x30, 0x10000000); }},
        {"side below the width", [](RuntimePictureImage& i) { i.PutU32(0x44, 7); }},
        {"side beyond any sense", [](RuntimePictureImage& i) { i.PutU32(0x44, 0x7FFFFFFF); }},
        {"zero base scale", [](RuntimePictureImage& i) { i.PutU32(0x54, 0); }},
        {"row outside the frame", [S](RuntimePictureImage& i) { i.PutU32(0x70 + 4 * 3, 6 * S + 1); }},
        {"frame offset past the end", [](RuntimePictureImage& i) { i.PutU32(i.frameTable + 4, 0x00FFFFFF); }},
        {"packed length past the end", [](RuntimePictureImage& i) { i.PutU32(i.framePositions[1], 0x10000); }},
        {"frame unpacking past its rows",
         [](RuntimePictureImage& i) {
             // Frame 1's data replaced by a fill longer than the frame.
             std::vector<uint8_t> big = RleWriter().Skip(7 * 40).Fill(63, 5).Fill(63, 5).Fill(63, 5).take();
             // Cutting here works because frame 1 is the last of the two frames, so no other
             // frame's data is lost.
             i.bytes.resize(i.framePositions[1]);
             // The packed length is a four byte little-endian number in front of the data. Writing
             // the low byte and then three zeros is right only while the stream is shorter than
             // 256 bytes.
             i.bytes.push_back(static_cast<uint8_t>(big.size()));
             i.bytes.insert(i.bytes.end(), {0, 0, 0});
             i.bytes.insert(i.bytes.end(), big.begin(), big.end());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case keeps the byte count from carrying over, so the zero checked
        // below belongs to this case alone.
        RTimePEngine engine;
        RuntimePictureImage img = good;
        c.breakIt(img);
        engine.Open(ArchiveWriter().Add("RTP.Broken", img.bytes));
        EXPECT_FATAL(Get("RTP.Broken"), "Shared RTimeP: broken run-time picture RTP.Broken", ".\\system\\sdata");
        // A refused load must give back what it had charged before the check failed.
        EXPECT_EQ(SharedBytesInUse(), 0);
    }
}

} // namespace
