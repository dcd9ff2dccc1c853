/*
 * Tests the LZHUF decoder against stored reference blocks and against blocks made by the test
 * encoder. A block does not tell its unpacked size, so each test passes the size along and
 * compares the whole output. Further tests cover the state the decoder starts from, which must be
 * the same for every block, and the edge cases of no output and of input that ends too early.
 */
#include "engine/mem_res/lzhuf.h"

#include "engine/mem_res/resource_file_io.h"
#include "support/archive_writer.h"
#include "support/lzhuf_encoder.h"
#include "support/resource_fixture.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using vorn::test::LzhufEncode;

// The 0xCD filling makes a byte the decoder failed to write visible; a buffer of zeros would hide
// it in the all-zero case.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& block, size_t size)
{
    std::vector<uint8_t> out(size, 0xCD);
    LzhufDecode(block.data(), block.size(), out.data(), size);
    return out;
}

TEST(Lzhuf, ReferenceBlocksDecodeToTheirData)
{
    std::string dir = vorn::test::SharedTestDataDir();
    // Missing reference files fail the test instead of skipping it.
    ASSERT_FALSE(dir.empty()) << "reference vectors not found (set VORN_TESTDATA)";
    for (const char* name : {"abc", "spaces_then_text", "text_12k", "random_64k", "directory_700"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> block = vorn::test::ReadFileBytes(dir + "/lzhuf/" + name + ".lzh");
        std::vector<uint8_t> expected = vorn::test::ReadFileBytes(dir + "/lzhuf/" + name + ".bin");
        EXPECT_EQ(Decode(block, expected.size()), expected);
    }
}

TEST(Lzhuf, EncoderOutputDecodesBack)
{
    std::mt19937 rng(7);
    auto random = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (auto& b : v) b = static_cast<uint8_t>(rng());
        return v;
    };
    auto repetitive = [&](size_t n) {
        std::vector<uint8_t> v(n);
        // The phrase is 17 characters long. The XOR changes its low two bits every 4,096 bytes, so
        // 'r' becomes 's' in the second stretch, and the encoder has to find new matches there.
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>("resource archive "[i % 17] ^ ((i / 4096) & 3));
        return v;
    };
    std::vector<std::vector<uint8_t>> cases = {
        {}, {'x'}, std::vector<uint8_t>(1 << 20, 0), random(100000), random(1 << 20), repetitive(1 << 20),
        std::vector<uint8_t>(5000, ' '),
    };
    for (const auto& data : cases) {
        SCOPED_TRACE(data.size());
        std::vector<uint8_t> block = LzhufEncode(data);
        EXPECT_EQ(Decode(block, data.size()), data);
        // The bound must hold for any block. The long runs press on it most, as they give many
        // output bytes for each block byte.
        EXPECT_LE(data.size(), LzhufMaxOutput(block.size()));
    }
    // Without matches each byte is one symbol, so the length alone sets how often the tree is
    // rebuilt. Shorter data would lose the later rebuilds.
    std::vector<uint8_t> data = random(70000); // literals only: the tree is rebuilt three times
    EXPECT_EQ(Decode(LzhufEncode(data, {.matches = false}), data.size()), data);
}

TEST(Lzhuf, FirstMatchCopiesTheRingsSpaces)
{
    // One match at position 0, copying from ring byte 4,035.
    std::vector<uint8_t> spaces(60, ' ');
    // Nothing has been decoded at position 0, so the match can only copy what the ring is filled
    // with at the start. Three bytes are too few for 60 literals, which proves that a match was
    // used.
    std::vector<uint8_t> block = LzhufEncode(spaces);
    EXPECT_LE(block.size(), 3u);
    EXPECT_EQ(Decode(block, 60), spaces);
}

TEST(Lzhuf, BlocksDecodeIndependently)
{
    std::vector<uint8_t> a(3000), b(5000);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i % 13 + 'a');
    std::vector<uint8_t> ea = LzhufEncode(a), eb = LzhufEncode(b);
    // Decoded before a as well as after it: a tree or ring left over from a would change the
    // second result.
    std::vector<uint8_t> bAlone = Decode(eb, b.size());
    EXPECT_EQ(Decode(ea, a.size()), a);
    EXPECT_EQ(Decode(eb, b.size()), bAlone);
    EXPECT_EQ(bAlone, b);
}

TEST(Lzhuf, OutputSizeZeroTouchesNothingAndShortInputReadsZeros)
{
    std::vector<uint8_t> out(4, 0xEE);
    LzhufDecode(nullptr, 0, out.data(), 0);
    EXPECT_EQ(out, std::vector<uint8_t>(4, 0xEE));
    vorn::test::TempDir dir;
    std::string path = dir.Write("block", {1, 2, 3, 4, 5, 6});
    int f = ResourceFileOpen(path.c_str());
    ReadLzhufBlock(f, out.data(), 6, 0); // the file is not read
    EXPECT_EQ(out, std::vector<uint8_t>(4, 0xEE));
    // The next read still gets the first byte, so the call above did not move the file position.
    uint8_t first[2] = {};
    EXPECT_EQ(ResourceFileRead(f, first, 2), 2);
    EXPECT_EQ(first[0], 1);
    ResourceFileClose(f);

    // A block cut short decodes on from zero bits without reading past it.
    std::vector<uint8_t> data(2000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 5);
    std::vector<uint8_t> block = LzhufEncode(data, {.matches = false}); // about a byte per byte
    block.resize(block.size() / 2);
    std::vector<uint8_t> got = Decode(block, data.size());
    // About 1,000 of the 2,000 literals survive the cut, so the first 200 lie well inside. What
    // follows the cut is decoded from zero bits and has no expected value.
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 200, got.begin()));
}

} // namespace
