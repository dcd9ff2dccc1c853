// The engine's managers loading fonts, huge pictures, sprite resources and
// files from archives written by the test writers.
#include "engine/mem_res/shared_managers.h"

#include "engine/mem_res/name_checksum.h"
#include "engine/mem_res/rle.h"
#include "support/archive_writer.h"
#include "support/fatal_expect.h"
#include "support/font_writer.h"
#include "support/huge_picture_writer.h"
#include "support/resource_fixture.h"
#include "support/rle_encoder.h"
#include "support/sprite_res_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace vorn::test;

// The source name expected with fatal errors raised while checking loaded records.
constexpr const char* kSdata = ".\\system\\sdata";

// Fills blocks of 9 by 5 pixels, some with zeros and the others with a diagonal pattern, so the
// encoder meets both long runs and changing bytes. At y = 0, x = 20 lies in block 2 and gives 20 %
// 11 = 9, while x = 50 lies in block 5 and gives 0. Widening w first keeps the product from
// wrapping at 32 bits.
std::vector<uint8_t> Picture(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> p(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) p[size_t{y} * w + x] = static_cast<uint8_t>(((x / 9) ^ (y / 5)) % 5 == 0 ? 0 : (x + y) % 11);
    }
    return p;
}

// Asks the shared managers for a resource and returns the record they hand back, or null if they
// set none. The caller must choose the Record that belongs to the type id. The reference taken is
// not given back here.
template <class Record>
Record* Load(SharedTypeId type, const char* name)
{
    Record* r = nullptr;
    GetSharedData(type, name, &r);
    return r;
}

TEST(SharedFontLoad, FillsTheRecordAndReadsALineGapOfZeroAsOne)
{
    ResourceEngine engine;
    FontDesc desc = MakeBlockFont(40, 6);
    desc.lineGap = 0;
    desc.headerWord20 = 0x1234;
    desc.dataArea = {9, 8, 7};
    FontImage img = BuildFont(desc);
    // The entry is stored packed, yet the sizes checked below are those of the unpacked font.
    engine.Open(ArchiveWriter().Add("FONT.Small", img.bytes, true));

    FontRecord* f = Load<FontRecord>(SharedTypeId::Font, "FONT.Small");
    ASSERT_NE(f, nullptr);
    // Shared items are identified by the checksum of the name padded to 32 bytes, not by the name
    // itself.
    EXPECT_EQ(f->key, Crc32PaddedName("FONT.Small", 32));
    EXPECT_EQ(f->glyphCount, 40u);
    EXPECT_EQ(f->headerWord20, 0x1234u);
    EXPECT_EQ(f->lineHeight, 6u);
    EXPECT_EQ(f->lineGap, 1);
    EXPECT_EQ(f->size, img.bytes.size());
    // The font is the only thing loaded, so the shared total must equal its size exactly.
    EXPECT_EQ(SharedBytesInUse(), static_cast<int64_t>(img.bytes.size()));
    EXPECT_EQ(f->DataArea()[0], 9);
    const uint8_t* g = f->Glyph(33);
    // A glyph starts with its width, and its pixels begin at byte 2. For glyph 33 of the block
    // font the width is 33 % 5 + 1 = 4 and the pixels hold 33.
    EXPECT_EQ(g[0], 33 % 5 + 1);
    EXPECT_EQ(g[1], 1);
    EXPECT_EQ(g[2], 33);
    EXPECT_EQ(f->GlyphForCode(200), f->Glyph(32)); // past the glyph count: the space
}

TEST(SharedFontLoad, BrokenFontsAreFatal)
{
    FontDesc desc = MakeBlockFont(3, 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    {
        FontDesc s = desc;
        // Only the format number differs from a good font, so the error must be the one about the
        // format.
        s.format = 6;
        cases.push_back({"format", BuildFontResource(s), "Shared Font: unknown font format"});
    }
    {
        FontImage img = BuildFont(desc);
        // Bytes 18 and 19 hold the count, which now reads 65535 instead of 3.
        img.bytes[18] = 0xFF; // glyph count: the table runs past the end
        img.bytes[19] = 0xFF;
        cases.push_back({"glyph table", img.bytes, "Shared Font: broken font FONT"});
    }
    // These 30 zero bytes must be reported as a broken font and not as an unknown format, so the
    // length has to be checked before the header is believed.
    cases.push_back({"short", std::vector<uint8_t>(30, 0), "Shared Font: broken font FONT"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceEngine engine;
        engine.Open(ArchiveWriter().Add("FONT", c.bytes));
        EXPECT_FATAL(Load<FontRecord>(SharedTypeId::Font, "FONT"), c.message, kSdata);
        // Manager 1 holds the fonts. A failed load must not leave an item behind, or the next
        // request for the name would find a record that was never filled.
        EXPECT_EQ(FindSharedManager(1)->ItemCount(), 0u);
    }
}

// A glyph is checked when it is used: a font with a broken glyph loads, its
// other glyphs serve, and the broken one used is the fatal error naming it.
TEST(SharedFontLoad, ABrokenGlyphIsFatalOnlyWhenUsed)
{
    const FontDesc desc = MakeBlockFont(3, 4);
    struct Case {
        const char* what;
        uint32_t broken;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        FontImage img = BuildFont(desc);
        // Offsets take 4 bytes each, so + 4 picks glyph 1 and + 2 its third byte. That adds 0xF0
        // << 16, about 15.7 million, to the offset.
        img.bytes[FontImage::kGlyphTable + 4 + 2] = 0xF0; // glyph 1's offset far past the end
        cases.push_back({"glyph offset past the end", 1, img.bytes});
    }
    {
        FontImage img = BuildFont(desc);
        // The first byte of a glyph is its width. At 200 pixels over 4 rows the last glyph needs
        // far more bytes than the file has left.
        img.bytes[img.glyphOffsets[2]] = 200; // the last glyph's pixels run past the end
        cases.push_back({"glyph too wide", 2, img.bytes});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceEngine engine;
        engine.Open(ArchiveWriter().Add("FONT", c.bytes));
        FontRecord* f = Load<FontRecord>(SharedTypeId::Font, "FONT");
        ASSERT_NE(f, nullptr);
        for (uint32_t g = 0; g < 3; ++g) {
            if (g == c.broken) {
                EXPECT_FATAL(f->Glyph(g), "Shared Font: broken glyph " + std::to_string(g) + " of font FONT", kSdata);
                // The lookup by character code must run the same check as the lookup by index.
                EXPECT_FATAL(f->GlyphForCode(static_cast<uint8_t>(g)),
                             "Shared Font: broken glyph " + std::to_string(g) + " of font FONT", kSdata);
            } else {
                EXPECT_EQ(f->Glyph(g)[0], g % 5 + 1);
                // Glyphs are filled with their own number, except that glyph 0 is filled with 1.
                EXPECT_EQ(f->Glyph(g)[2], g == 0 ? 1 : g);
            }
        }
    }
}

TEST(SharedHPictureLoad, FullScreenPictureInSixteenStrips)
{
    ResourceEngine engine;
    HugePictureDesc desc;
    desc.width = 640;
    desc.height = 480;
    desc.pixels = Picture(640, 480);
    desc.strips = 16;
    HugePictureImage img = BuildHugePicture(desc);
    // 307200 pixels divide evenly into 16 strips of 19200, so no strip needs a length of its own
    // and the flag stays clear.
    EXPECT_EQ(img.stripLength, 19200u);
    EXPECT_FALSE(img.lastFlag);
    engine.Open(ArchiveWriter().Add("PIC.Title", img.bytes));

    HugePictureRecord* p = Load<HugePictureRecord>(SharedTypeId::HPicture, "PIC.Title");
    ASSERT_NE(p, nullptr);
    // The record holds a table of 482 row offsets, two more than the height, followed by one byte
    // for each pixel: 1928 + 307200.
    EXPECT_EQ(SharedBytesInUse(), 482 * 4 + 307200);
    EXPECT_EQ(p->width, 640u);
    EXPECT_EQ(p->height, 480u);
    EXPECT_EQ(p->pixelCount, 307200u);
    // The table runs on past the last row: row 480 would start at 307200, right behind the pixels,
    // and row 481 one row further. Those offsets can be read but do not point at pixels.
    for (uint32_t row : {0u, 1u, 2u, 479u, 481u}) EXPECT_EQ(p->RowOffset(row), row * 640);
    EXPECT_EQ(std::vector<uint8_t>(p->Pixels(), p->Pixels() + p->pixelCount), desc.pixels);
}

TEST(SharedHPictureLoad, ShorterLastStripAndUncoveredPixels)
{
    ResourceEngine engine;
    HugePictureDesc desc;
    desc.width = 100;
    desc.height = 7;
    desc.pixels = Picture(100, 7);
    desc.strips = 3;
    HugePictureImage img = BuildHugePicture(desc);
    EXPECT_TRUE(img.lastFlag);
    // 700 / 3 is rounded up to 234, so two full strips take 468 pixels and the last gets 232.
    EXPECT_EQ(img.lastLength, 700u - 2 * 234);
    HugePictureDesc shortDesc = desc;
    shortDesc.stripLength = 200; // three strips of 200 cover 600 of 700 pixels
    std::vector<uint8_t> shortPic = BuildHugePicture(shortDesc).bytes;
    // With the flag clear, the third strip is as long as the others and nothing fills pixels 600
    // to 699.
    shortPic[26] = 0; // no last-strip flag
    engine.Open(ArchiveWriter().Add("PIC.A", img.bytes).Add("PIC.B", shortPic));

    HugePictureRecord* a = Load<HugePictureRecord>(SharedTypeId::HPicture, "PIC.A");
    EXPECT_EQ(std::vector<uint8_t>(a->Pixels(), a->Pixels() + 700), desc.pixels);
    HugePictureRecord* b = Load<HugePictureRecord>(SharedTypeId::HPicture, "PIC.B");
    std::vector<uint8_t> expected(desc.pixels.begin(), desc.pixels.begin() + 600);
    // Pixels that no strip reaches must be zero, not whatever the memory held before.
    expected.resize(700, 0);
    EXPECT_EQ(std::vector<uint8_t>(b->Pixels(), b->Pixels() + 700), expected);
}

TEST(SharedHPictureLoad, BrokenPicturesAreFatal)
{
    HugePictureDesc desc;
    desc.width = 40;
    desc.height = 10;
    desc.pixels = Picture(40, 10);
    desc.strips = 4;
    const HugePictureImage good = BuildHugePicture(desc);
    auto patchU32 = [](std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        auto b = good.bytes;
        // The table has one more offset than there are strips. The extra one marks where the last
        // strip ends, so for 4 strips it is entry 4.
        patchU32(b, HugePictureImage::kStripTable + 4 * 4, 100000); // the end offset
        cases.push_back({"strip past the end", b});
    }
    {
        auto b = good.bytes;
        // A strip's size is the next offset minus its own, here -1, which would turn into a huge
        // number if taken as unsigned.
        patchU32(b, HugePictureImage::kStripTable + 4, good.stripOffsets[2] + 1); // strip 1 ends before it starts
        cases.push_back({"strip offsets out of order", b});
    }
    {
        auto b = good.bytes;
        // Strips 0 and 1 now fill all 400 pixels, so strip 2 would start right behind the picture.
        b[28] = 200; // strips of 200 bytes: the third has no room left
        cases.push_back({"strips overrun the picture", b});
    }
    cases.push_back({"short", std::vector<uint8_t>(40, 0)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceEngine engine;
        engine.Open(ArchiveWriter().Add("PIC", c.bytes));
        EXPECT_FATAL(Load<HugePictureRecord>(SharedTypeId::HPicture, "PIC"), "Shared HPicture: broken picture PIC", kSdata);
    }
}

// The last strip is cut at the picture's end, whether its length or its codes
// reach past it.
TEST(SharedHPictureLoad, TheLastStripIsCutAtThePicturesEnd)
{
    auto patchU32 = [](std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    HugePictureDesc desc;
    desc.width = 40;
    desc.height = 10;
    desc.pixels = Picture(40, 10);
    desc.strips = 4; // 100 pixels each
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> pixels;
    };
    std::vector<Case> cases;
    {
        HugePictureImage img = BuildHugePicture(desc);
        // Byte 26 is the flag that gives the last strip its own length, stored low byte first at
        // 30: 44 + 256 = 300. Three strips of 100 come before it, so only 100 pixels remain.
        img.bytes[26] = 1; // the last strip claims 300 bytes where 100 are left
        img.bytes[30] = 44;
        img.bytes[31] = 1;
        cases.push_back({"last strip's length", img.bytes, desc.pixels});
    }
    {
        HugePictureDesc one = desc;
        one.strips = 1;
        HugePictureImage img = BuildHugePicture(one);
        // Seven runs of 63 make 441 pixels for a picture of 400, so the last run has to be cut in
        // the middle.
        std::vector<uint8_t> strip = RleWriter().Fill(63, 1).Fill(63, 2).Fill(63, 3).Fill(63, 4).Fill(63, 5).Fill(63, 6).Fill(63, 7).take();
        // Drops the encoded strip but keeps the header and offset table. The end offset is then
        // set to the new strip's size before its bytes are appended, because the loader takes the
        // strip's length from the table.
        img.bytes.resize(img.PackedBase());
        patchU32(img.bytes, HugePictureImage::kStripTable + 4, static_cast<uint32_t>(strip.size()));
        img.bytes.insert(img.bytes.end(), strip.begin(), strip.end());
        std::vector<uint8_t> pixels;
        // Builds the same runs by hand and stops at 400: six full runs give 378 pixels, and value
        // 7 fills the remaining 22.
        for (uint8_t v = 1; pixels.size() < 400; ++v) pixels.insert(pixels.end(), std::min<size_t>(63, 400 - pixels.size()), v);
        cases.push_back({"last strip's codes", img.bytes, pixels});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceEngine engine;
        engine.Open(ArchiveWriter().Add("PIC", c.bytes));
        HugePictureRecord* pic = Load<HugePictureRecord>(SharedTypeId::HPicture, "PIC");
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(pic->Pixels(), pic->Pixels() + pic->pixelCount), c.pixels);
    }
}

TEST(SharedSpriteResLoad, VersionOneLoadsTheSameFramesAsVersionTwo)
{
    ResourceEngine engine;
    SpriteResDesc v2;
    v2.frames = {MakePatternFrame(12, 9, 0), MakePatternFrame(5, 17, 3), MakePatternFrame(1, 1, 1), MakePatternFrame(30, 2, 6)};
    SpriteResDesc v1 = v2;
    v1.version = 1;
    // The version 1 resource is also stored packed in the archive; that packing is separate from
    // the sprite version and must make no difference to the result.
    engine.Open(ArchiveWriter().Add("SPR.Two", BuildSpriteResource(v2)).Add("SPR.One", BuildSpriteResource(v1), true));

    SpriteResRecord* a = Load<SpriteResRecord>(SharedTypeId::SpriteRes, "SPR.Two");
    SpriteResRecord* b = Load<SpriteResRecord>(SharedTypeId::SpriteRes, "SPR.One");
    ASSERT_EQ(a->frameCount, 4u);
    ASSERT_EQ(b->frameCount, 4u);
    EXPECT_EQ(a->dataLength, b->dataLength);
    // Version 1 data has to end up in memory in the same layout as version 2, so code that uses
    // the record need not know the version.
    EXPECT_EQ(std::vector<uint8_t>(a->block, a->block + a->dataLength), std::vector<uint8_t>(b->block, b->block + b->dataLength));
    // The total counts the sizes of the resources as built, not the length of the converted
    // blocks.
    EXPECT_EQ(SharedBytesInUse(), static_cast<int64_t>(BuildSpriteResource(v2).size() + BuildSpriteResource(v1).size()));
    for (uint32_t i = 0; i < 4; ++i) {
        SpriteFrameHeader h = b->Header(i);
        EXPECT_EQ(h.width, v2.frames[i].width);
        EXPECT_EQ(h.height, v2.frames[i].height);
        EXPECT_EQ(h.unpackedSize, uint32_t{h.width} * h.height);
        // The filler shows up any pixel that the unpacker fails to write, which a zeroed buffer
        // could hide.
        std::vector<uint8_t> frame(h.unpackedSize, 0xEE);
        EXPECT_EQ(UnpackRleFrame(b->FrameData(i), frame.data(), frame.size(), h, 0), RleResult::Ok);
        EXPECT_EQ(frame, v2.frames[i].pixels);
    }
}

TEST(SharedSpriteResLoad, BrokenSpriteResourcesAreFatal)
{
    SpriteResDesc desc;
    desc.frames = {MakePatternFrame(6, 4, 0), MakePatternFrame(3, 3, 2)};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    {
        SpriteResDesc v1 = desc;
        v1.version = 1;
        // The rest of the resource is well formed, so the load is refused for its compression type
        // alone.
        v1.compressionType = 1;
        cases.push_back({"compression type 1", BuildSpriteResource(v1), "Unsupported compression type"});
    }
    {
        SpriteResImage img = BuildSpriteRes(desc);
        // With two frames the table holds two offsets and then the total, which starts at byte 8.
        // Its low byte becomes 240, more than these frames of 24 and 9 pixels take up.
        img.bytes[SpriteResImage::kOffsetTable + 8] = 0xF0; // total packed length past the end
        cases.push_back({"packed frames past the end", img.bytes, "Shared SpriteRes: broken sprite resource SPR"});
    }
    {
        SpriteResImage img = BuildSpriteRes(desc);
        // The count now reads 255 instead of 2.
        img.bytes[18] = 0xFF; // frame count: the tables run past the end
        cases.push_back({"frame count", img.bytes, "Shared SpriteRes: broken sprite resource SPR"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceEngine engine;
        engine.Open(ArchiveWriter().Add("SPR", c.bytes));
        EXPECT_FATAL(Load<SpriteResRecord>(SharedTypeId::SpriteRes, "SPR"), c.message, kSdata);
    }
}

// A frame is checked when it is unpacked: the resource loads with a broken
// frame, the others unpack, and the broken one is the fatal error naming it.
TEST(SharedSpriteResLoad, ABrokenFrameIsFatalOnlyWhenUnpacked)
{
    SpriteResDesc desc;
    desc.frames = {MakePatternFrame(6, 4, 0), MakePatternFrame(3, 3, 2), MakePatternFrame(5, 2, 4)};
    struct Case {
        const char* what;
        uint32_t broken;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        SpriteResImage img = BuildSpriteRes(desc);
        // The packed length sits 4 bytes into a frame's header. Setting its low byte to 240 makes
        // frame 1 claim more than the data holds.
        img.bytes[img.HeaderOffset(1) + 4] = 0xF0; // frame 1's packed length
        cases.push_back({"frame past the packed data", 1, img.bytes});
    }
    {
        SpriteResDesc s = desc;
        // Stores the given codes instead of encoding the frame's pixels, so the header and offsets
        // stay consistent and only unpacking shows the fault.
        s.frames[1].usePacked = true;
        s.frames[1].packed = RleWriter().Fill(10, 4).take(); // 10 bytes into a 3 x 3 frame
        cases.push_back({"frame codes overrun", 1, BuildSpriteResource(s)});
    }
    {
        SpriteResImage img = BuildSpriteRes(desc);
        // A frame of 6 x 4 needs 24 bytes. A buffer made from the stated size of 5 would be too
        // small for it.
        img.bytes[img.HeaderOffset(0)] = 5; // unpacked size below width x height
        cases.push_back({"frame smaller than its size", 0, img.bytes});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceEngine engine;
        engine.Open(ArchiveWriter().Add("SPR", c.bytes));
        SpriteResRecord* r = Load<SpriteResRecord>(SharedTypeId::SpriteRes, "SPR");
        ASSERT_NE(r, nullptr);
        for (uint32_t i = 0; i < 3; ++i) {
            if (i == c.broken) {
                // CheckedFrame does the checking, so it must be called before the frame's data is
                // unpacked; loading has accepted the resource as it is.
                EXPECT_FATAL(r->CheckedFrame(i), "Shared SpriteRes: broken frame " + std::to_string(i) + " of sprite resource SPR", kSdata);
                continue;
            }
            const SpriteFrameHeader h = r->CheckedFrame(i);
            std::vector<uint8_t> frame(h.unpackedSize);
            EXPECT_EQ(UnpackRleFrame(r->FrameData(i), frame.data(), frame.size(), h, 0), RleResult::Ok);
            EXPECT_EQ(frame, desc.frames[i].pixels);
        }
    }
}

TEST(SharedHolders, AttachTwiceHoldsOneReference)
{
    ResourceEngine engine;
    SpriteResDesc desc;
    desc.frames = {MakePatternFrame(4, 4, 1)};
    HugePictureDesc pic;
    pic.width = 8;
    pic.height = 8;
    pic.pixels = Picture(8, 8);
    engine.Open(ArchiveWriter().Add("SPR", BuildSpriteResource(desc)).Add("PIC", BuildHugePictureResource(pic)));
    SharedKey sprKey = Crc32PaddedName("SPR", 32);
    {
        SpriteRes s;
        s.Attach("SPR");
        const SpriteResRecord* first = s.record;
        // Attaching the same name again must not take another reference, since the holder gives
        // back only one when it goes away.
        s.Attach("SPR");
        EXPECT_EQ(s.record, first);
        EXPECT_EQ(s.key, sprKey);
        EXPECT_EQ(FindSharedManager(3)->FindItem(sprKey)->referenceCount, 1);

        HugePicture h;
        h.Attach("PIC");
        h.Attach("PIC");
        EXPECT_EQ(FindSharedManager(2)->FindItem(h.key)->referenceCount, 1);
        // Items go on the unused list only when their last reference is dropped, and both holders
        // are still alive here.
        EXPECT_TRUE(SharedUnusedList().empty());
    }
    // Leaving the inner block destroyed both holders, which released their references, but the
    // item can still be found by its key.
    EXPECT_EQ(FindSharedManager(3)->FindItem(sprKey)->referenceCount, 0);
    EXPECT_EQ(SharedUnusedList().size(), 2u); // both stay cached, unused
}

TEST(SharedFileLoad, WholeFilesInTwoSeparatePools)
{
    ResourceEngine engine;
    engine.Open(ArchiveWriter().AddText("TXT.Help", "help text", true));
    FileRecord* a = Load<FileRecord>(SharedTypeId::File, "TXT.Help");
    // Loading one name under both type ids gives two records, each with its own copy of the data.
    FileRecord* b = Load<FileRecord>(SharedTypeId::LockedFile, "TXT.Help");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(std::string(a->data, a->data + a->size), "help text");
    EXPECT_EQ(std::string(b->data, b->data + b->size), "help text");
    // The text is 9 bytes long and is held twice.
    EXPECT_EQ(SharedBytesInUse(), 18);
    // The name lookup fails in the file system before any file record is filled, so the error
    // carries that module's source name and not the one of the shared managers.
    EXPECT_FATAL(Load<FileRecord>(SharedTypeId::File, "TXT.None"), "Resource/file TXT.None not found!",
                 ".\\mem_res\\fileres");
}

} // namespace
