/*
 * Exercises the run-length unpackers on hand-made and encoder-made streams, checking both the
 * result code and the bytes left in the destination. A code byte c with bit 0 set skips c >> 1
 * bytes; otherwise bit 1 chooses between filling and copying c >> 2 bytes. Skipped bytes keep
 * their old contents, so what a buffer holds beforehand is part of the expected result.
 */
#include "engine/mem_res/rle.h"

#include "engine/mem_res/sprite_res.h"
#include "support/rle_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using vorn::test::RleEncode;
using vorn::test::RleWriter;

TEST(Rle, SkipFillCopyExample)
{
    // 0x03 skips 1 byte, 0x0A fills 2 with the 0x07 after it, and 0x08 copies the 2 bytes that
    // follow. That covers 5 of the 8 bytes, so the last three keep 0xEE.
    const uint8_t packed[] = {0x03, 0x0A, 0x07, 0x08, 0x41, 0x42};
    std::vector<uint8_t> dst(8, 0xEE);
    EXPECT_EQ(UnpackRle8(packed, sizeof packed, dst.data(), dst.size()), RleResult::Ok);
    EXPECT_EQ(dst, (std::vector<uint8_t>{0xEE, 0x07, 0x07, 0x41, 0x42, 0xEE, 0xEE, 0xEE}));
}

TEST(Rle, EmptyCodesAndLongestSkip)
{
    // 0x00 copies nothing; 0x02 fills nothing; 0xFF skips 127.
    const uint8_t packed[] = {0x00, 0x02, 0x55, 0xFF, 0x06, 0x09};
    std::vector<uint8_t> dst(128, 0);
    EXPECT_EQ(UnpackRle8(packed, sizeof packed, dst.data(), dst.size()), RleResult::Ok);
    EXPECT_EQ(std::count(dst.begin(), dst.end(), 0), 127);
    // The first byte after the skip. 0x06 fills exactly one byte, so this also shows that the two
    // empty codes did not move the position.
    EXPECT_EQ(dst[127], 0x09);
}

TEST(Rle, EncoderRoundTripUsesAllThreeCodes)
{
    std::mt19937 rng(3);
    std::vector<uint8_t> pixels(5000);
    // Bands of 97 pixels take turns: zeros that can be skipped, one repeated value that can be
    // filled, and random values from 0 to 3 that call for copies.
    for (size_t i = 0; i < pixels.size(); ++i) {
        size_t band = (i / 97) % 3;
        pixels[i] = band == 0 ? 0 : band == 1 ? 0x33 : static_cast<uint8_t>(rng() % 4);
    }
    std::vector<uint8_t> packed = RleEncode(pixels);
    bool skip = false, fill = false, copy = false;
    // Steps by the size of the code: 1 byte for a skip, 2 for a fill with its value, 1 plus the
    // data for a copy. A copy of length zero does not count as one seen.
    for (size_t i = 0; i < packed.size();) {
        uint8_t c = packed[i];
        if (c & 1) { skip = true; i += 1; }
        else if (c & 2) { fill = true; i += 2; }
        else { copy = copy || (c >> 2) > 0; i += 1 + (c >> 2); }
    }
    EXPECT_TRUE(skip && fill && copy);
    // Has to start as zeros, because pixels packed as skips are not written.
    std::vector<uint8_t> dst(pixels.size(), 0);
    EXPECT_EQ(CheckRle8(packed.data(), packed.size(), dst.size()), RleResult::Ok);
    EXPECT_EQ(UnpackRle8(packed.data(), packed.size(), dst.data(), dst.size()), RleResult::Ok);
    EXPECT_EQ(dst, pixels);
}

TEST(Rle, OverrunsStopAtTheLimits)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> packed;
        size_t dstLength;
        RleResult result;
        std::vector<uint8_t> after; // the destination afterwards (plus guard bytes)
    };
    // A write that does not fit is carried out as far as it goes before the error: 0x10 asks for 4
    // bytes, finds 2 and still leaves 7, 8. A skip may pass the end, since the limit matters at
    // the next write.
    std::vector<Case> cases = {
        {"fill past the end", RleWriter().Skip(2).Fill(4, 9).take(), 4, RleResult::DestinationOverrun, {0, 0, 9, 9}},
        {"copy past the end", RleWriter().Copy({1, 2, 3, 4, 5}).take(), 3, RleResult::DestinationOverrun, {1, 2, 3}},
        {"copy past the data", {0x10, 7, 8}, 6, RleResult::PackedOverrun, {7, 8, 0, 0, 0, 0}},
        {"fill without its value", {0x0A}, 4, RleResult::PackedOverrun, {0, 0, 0, 0}},
        {"skip past the end writes nothing", RleWriter().Fill(2, 5).Skip(100).take(), 4, RleResult::Ok, {5, 5, 0, 0}},
        {"write after a skip past the end", RleWriter().Skip(10).Fill(1, 5).take(), 4, RleResult::DestinationOverrun, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Eight guard bytes lie beyond the length given to the unpacker, and the expected data
        // pads them with 0, so a stray value there fails the comparison.
        std::vector<uint8_t> dst(c.dstLength + 8, 0);
        EXPECT_EQ(CheckRle8(c.packed.data(), c.packed.size(), c.dstLength), c.result);
        EXPECT_EQ(UnpackRle8(c.packed.data(), c.packed.size(), dst.data(), c.dstLength), c.result);
        std::vector<uint8_t> expected = c.after;
        expected.resize(c.dstLength + 8, 0);
        EXPECT_EQ(dst, expected);
    }
}

TEST(Rle, FrameFillAndPictureClear)
{
    SpriteFrameHeader h;
    h.width = 4;
    h.height = 3;
    h.unpackedSize = 12;
    std::vector<uint8_t> packed = RleWriter().Skip(5).Fill(2, 1).take();
    h.packedSize = static_cast<uint32_t>(packed.size());

    std::vector<uint8_t> frame(14, 0xEE);
    EXPECT_EQ(UnpackRleFrame(packed.data(), frame.data(), frame.size(), h, 5), RleResult::Ok);
    EXPECT_EQ(frame, (std::vector<uint8_t>{5, 5, 5, 5, 5, 1, 1, 5, 5, 5, 5, 5, 0xEE, 0xEE}));
    std::fill(frame.begin(), frame.end(), 0xEE);
    EXPECT_EQ(UnpackRleFrame(packed.data(), frame.data(), frame.size(), h, -1), RleResult::Ok); // keeps what was there
    EXPECT_EQ(frame[0], 0xEE);
    EXPECT_EQ(frame[5], 1);
    // The header's 12 bytes do not fit in 10, although this stream stops writing at byte 7.
    EXPECT_EQ(UnpackRleFrame(packed.data(), frame.data(), 10, h, 5), RleResult::DestinationOverrun);

    std::vector<uint8_t> pic(10, 0xEE);
    // The last argument is the number of bytes cleared before unpacking, so bytes 8 and 9 keep
    // 0xEE.
    EXPECT_EQ(UnpackRlePicture(packed.data(), packed.size(), pic.data(), pic.size(), 8), RleResult::Ok);
    EXPECT_EQ(pic, (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 1, 0, 0xEE, 0xEE}));
    std::fill(pic.begin(), pic.end(), 0xEE);
    EXPECT_EQ(ClearAndUnpackRle8(packed.data(), packed.size(), pic.data(), pic.size(), 0), RleResult::Ok);
    EXPECT_EQ(pic[0], 0xEE);
    // Both the clear of 12 bytes and the stream's 7 exceed the limit of 6.
    EXPECT_EQ(ClearAndUnpackRle8(packed.data(), packed.size(), pic.data(), 6, 12), RleResult::DestinationOverrun);
}

} // namespace
