/*
 * Checks the blit and fill routines pixel for pixel against plain per-pixel models on random
 * blocks, under identity tables, random loaded tables and no tables. The fixture creates the
 * colour tables and resets the stubs before a test and frees them afterwards, because both are
 * state the tests share. CheckAll draws a random block, runs a routine on its own copy and
 * compares the whole destination buffer with what Reference computes. The later tests pin down
 * special levels, tables that change between runs, the patchable stubs and how many timer polls
 * happen during a draw.
 */
#include "engine/system/timers.h"
#include "engine/vss/blitters.h"
#include "engine/vss/color_tables.h"
#include "platform/periodic_timer.h"
#include "support/color_table_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

// The blend written out plainly from a colour-table resource, the way the
// tables are meant to be read.
struct ReferenceTables {
    // One row of 256 colours per level, indexed level * 256 + colour.
    std::vector<uint8_t> scale = std::vector<uint8_t>(65536);
    // Indexed by scaled destination * 256 + scaled source, so swapping the two operands reads a
    // different entry.
    std::vector<uint8_t> mix = std::vector<uint8_t>(65536);

    // Each row maps a colour to itself, so mix returns its second operand and Blend gives back the
    // source at whatever level.
    static ReferenceTables Identity()
    {
        ReferenceTables t;
        for (int row = 0; row < 256; ++row)
            for (int c = 0; c < 256; ++c) t.scale[row * 256 + c] = t.mix[row * 256 + c] = uint8_t(c);
        return t;
    }
    // The resource holds 32 scale rows of 256 bytes, 0x2000 in all, followed by the full 256 x 256
    // mix table.
    static ReferenceTables FromResource(const std::vector<uint8_t>& res)
    {
        ReferenceTables t;
        // Eight levels share a stored row, so level 100 reads row 12. Levels 252 to 255 bypass the
        // resource and keep the colour whole, which leaves row 31 serving 248 to 251.
        for (int level = 0; level < 256; ++level)
            for (int c = 0; c < 256; ++c)
                t.scale[level * 256 + c] = level >= 252 ? uint8_t(c) : res[(level / 8) * 256 + c];
        // Column 0 is forced to the row number: a source that scales to colour 0 leaves the scaled
        // destination as it is, whatever the resource stores there.
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) t.mix[a * 256 + b] = b == 0 ? uint8_t(a) : res[0x2000 + a * 256 + b];
        return t;
    }
    uint8_t Blend(uint8_t s, uint8_t d, uint8_t level) const
    {
        // The two weights add up to 255: level 60 reads the source through row 60 and the
        // destination through row 195. The destination picks the mix row and the source the
        // column.
        return mix[scale[(255 - level) * 256 + d] * 256 + scale[level * 256 + s]];
    }
};

// Pitches are in bytes and at least w; the bytes of a row past w are slack that a routine must not
// touch.
struct Block {
    int w, h, srcPitch, dstPitch;
    std::vector<uint8_t> src, dst;
};

// Builds a block of 1 to 40 pixels a side with up to 9 slack bytes a row, so odd widths and
// pitches that differ between source and destination both turn up.
Block RandomBlock(std::mt19937& rng)
{
    std::uniform_int_distribution<int> size(1, 40), slack(0, 9), byte(0, 255), coin(0, 2);
    Block b;
    b.w = size(rng);
    b.h = size(rng);
    b.srcPitch = b.w + slack(rng);
    b.dstPitch = b.w + slack(rng);
    b.src.resize(static_cast<size_t>(b.srcPitch) * b.h);
    // Sized by pitch, so the slack of the last row exists too and can be compared.
    b.dst.resize(static_cast<size_t>(b.dstPitch) * b.h);
    // A third of the pixels are 0 or the key 0x11, the rest random.
    for (auto& v : b.src) v = coin(rng) ? uint8_t(byte(rng)) : uint8_t(coin(rng) ? 0 : 0x11);
    // About a third of the destination gets the key, since BlitBehind writes just where the
    // destination equals it.
    for (auto& v : b.dst) v = coin(rng) ? uint8_t(byte(rng)) : uint8_t(0x11);
    return b;
}

// Runs the reference per pixel over the block's destination.
std::vector<uint8_t> Reference(const Block& b, const std::function<uint8_t(uint8_t s, uint8_t d)>& pixel)
{
    // Starting from the old destination keeps the slack bytes in the expected result, so a write
    // past the width shows up as a mismatch.
    std::vector<uint8_t> out = b.dst;
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            // A reference into the output: the pixel function receives the old destination colour
            // before the result overwrites it.
            uint8_t& d = out[y * b.dstPitch + x];
            d = pixel(b.src[y * b.srcPitch + x], d);
        }
    return out;
}

class BlittersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Leaves identity tables in place, which a test may replace through SetColorTables.
        InitColorTables();
        ResetBlitStubs();
    }
    void TearDown() override
    {
        FreeColorTables();
        // The stubs are global, so a mode patched in by one test would otherwise carry over into
        // the next.
        ResetBlitStubs();
    }

    // Every routine against its reference on random blocks and levels.
    void CheckAll(const ReferenceTables& ref, uint32_t seed)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE(round);
            Block b = RandomBlock(rng);
            // The first four rounds force levels 0xFC to 0xFF, where the scale rows turn into
            // identity and 0xFE and 0xFF take their own paths; random levels would seldom hit
            // them.
            const uint8_t level = round < 4 ? uint8_t(0xFC + round) : uint8_t(byte(rng));
            // Every fifth round uses colour 0, the case in which FillTranslucent must leave the
            // block alone.
            const uint8_t colour = round % 5 == 0 ? 0 : uint8_t(byte(rng));
            const uint8_t key = 0x11;
            // Gives each routine a fresh copy of the block, so no result depends on what an
            // earlier routine drew, and returns the destination with its slack.
            auto run = [&](auto&& blit) {
                Block copy = b;
                blit(copy);
                return copy.dst;
            };
            EXPECT_EQ(run([&](Block& c) { BlitOpaque(c.src.data(), c.srcPitch, c.dst.data(), c.dstPitch, c.w, c.h); }),
                      Reference(b, [](uint8_t s, uint8_t) { return s; }));
            EXPECT_EQ(run([&](Block& c) {
                          BlitTransparent(c.src.data(), c.srcPitch, c.dst.data(), c.dstPitch, c.w, c.h);
                      }),
                      Reference(b, [](uint8_t s, uint8_t d) { return s ? s : d; }));
            EXPECT_EQ(run([&](Block& c) {
                          BlitKeyed(c.src.data(), c.srcPitch, c.dst.data(), c.dstPitch, c.w, c.h, key);
                      }),
                      Reference(b, [&](uint8_t s, uint8_t d) { return s != key ? s : d; }));
            EXPECT_EQ(run([&](Block& c) {
                          BlitBehind(c.src.data(), c.srcPitch, c.dst.data(), c.dstPitch, c.w, c.h, key);
                      }),
                      Reference(b, [&](uint8_t s, uint8_t d) { return d == key ? s : d; }));
            // The multiplication repeats the colour in all four bytes of the word: 0x05 becomes
            // 0x05050505.
            EXPECT_EQ(run([&](Block& c) { FillBlock(c.dst.data(), c.dstPitch, c.w, c.h, colour * 0x01010101u); }),
                      Reference(b, [&](uint8_t, uint8_t) { return colour; }));
            EXPECT_EQ(run([&](Block& c) { FillTranslucent(c.dst.data(), c.dstPitch, c.w, c.h, colour, level); }),
                      Reference(b, [&](uint8_t, uint8_t d) { return colour ? ref.Blend(colour, d, level) : d; }));
            EXPECT_EQ(run([&](Block& c) {
                          BlitTranslucent(c.src.data(), c.srcPitch, c.dst.data(), c.dstPitch, c.w, c.h, level);
                      }),
                      Reference(b, [&](uint8_t s, uint8_t d) -> uint8_t {
                          // This test has to come before the one for colour 0, because level 0xFF
                          // copies zeros as well.
                          if (level == 0xFF) return s;
                          if (s == 0) return d;
                          // Level 0xFE skips colour 0 but copies the other pixels unblended.
                          return level == 0xFE ? s : ref.Blend(s, d, level);
                      }));
            // The source serves as a mask here: where it is not 0, colour 0xF0 is blended in,
            // whatever the source colour was.
            EXPECT_EQ(run([&](Block& c) {
                          BlitTranslucentShadow(c.src.data(), c.srcPitch, c.dst.data(), c.dstPitch, c.w, c.h, level);
                      }),
                      Reference(b, [&](uint8_t s, uint8_t d) { return s ? ref.Blend(0xF0, d, level) : d; }));
            // Setting the low bit keeps the colour away from 0, which the fills and blits treat as
            // a case of their own.
            EXPECT_EQ(Blend(uint8_t(colour | 1), b.dst[0], level), ref.Blend(uint8_t(colour | 1), b.dst[0], level));
        }
    }
};

TEST_F(BlittersTest, MatchReferenceWithIdentityTables)
{
    CheckAll(ReferenceTables::Identity(), 1);
}

TEST_F(BlittersTest, MatchReferenceWithLoadedTables)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> res = testsupport::BuildColorTableResource(testsupport::RandomColorTables(rng));
    // The live tables and the reference below come from the same bytes, so a difference lies in
    // the expansion or in the blending.
    SetColorTables(res.data());
    CheckAll(ReferenceTables::FromResource(res), 2);
}

// The translucent blit as it was first written, three lookups a pixel in the
// live tables: the blit's faster forms must give the same pixels.
void TranslucentAsFirstWritten(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                               int32_t height, uint8_t level)
{
    // Reads the live tables at the time of the call, so they must exist and must not change before
    // the blit under test has run.
    const ColorTablesState& t = GetColorTablesState();
    const uint8_t* scaleD = t.scale + ((255 - level) << 8);
    const uint8_t* scaleS = t.scale + (level << 8);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t sc = src[x];
            const uint8_t dc = dst[x];
            const uint8_t blended = t.mix[(scaleD[dc] << 8) | scaleS[sc]];
            // Source colour 0 keeps the destination even though the mix lookup has already been
            // done for it.
            dst[x] = sc ? blended : dc;
        }
        src += srcPitch;
        dst += dstPitch;
    }
}

// Large and small blocks at levels met again and anew, over tables that
// change between runs: every block as the first form blends it.
TEST_F(BlittersTest, TranslucentMatchesItsFirstFormOnLargeAndSmallBlocks)
{
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> byte(0, 255);
    // Setting new tables while the same levels come round again would expose a blit that reuses
    // results worked out from the previous tables.
    for (int tables = 0; tables < 3; ++tables) {
        SCOPED_TRACE(tables);
        const std::vector<uint8_t> res = testsupport::BuildColorTableResource(testsupport::RandomColorTables(rng));
        SetColorTables(res.data());
        // Levels 1 and 7 share source row 0 but not the destination row: 254 is an identity row,
        // while 248 reads stored row 31.
        const uint8_t levels[] = {1, 64, 128, 192, 253, uint8_t(byte(rng)), uint8_t(byte(rng)), 7};
        for (int round = 0; round < 24; ++round) {
            SCOPED_TRACE(round);
            const uint8_t level = levels[std::uniform_int_distribution<int>(0, 7)(rng)];
            // Two rounds in three are large, so both sizes alternate under the same tables.
            const bool large = round % 3 != 2;
            Block b;
            b.w = large ? std::uniform_int_distribution<int>(120, 331)(rng) : std::uniform_int_distribution<int>(1, 30)(rng);
            b.h = large ? std::uniform_int_distribution<int>(140, 200)(rng) : std::uniform_int_distribution<int>(1, 30)(rng);
            b.srcPitch = b.w + std::uniform_int_distribution<int>(0, 9)(rng);
            b.dstPitch = b.w + std::uniform_int_distribution<int>(0, 9)(rng);
            b.src.resize(static_cast<size_t>(b.srcPitch) * b.h);
            b.dst.resize(static_cast<size_t>(b.dstPitch) * b.h);
            // At least a quarter of the source is 0, which mixes skipped and blended pixels within
            // a row.
            for (auto& v : b.src) v = byte(rng) < 64 ? 0 : uint8_t(byte(rng));
            for (auto& v : b.dst) v = uint8_t(byte(rng));
            // Copied before either blit runs, so both start from the same destination.
            Block expected = b;
            TranslucentAsFirstWritten(expected.src.data(), b.srcPitch, expected.dst.data(), b.dstPitch, b.w, b.h, level);
            BlitTranslucent(b.src.data(), b.srcPitch, b.dst.data(), b.dstPitch, b.w, b.h, level);
            ASSERT_EQ(b.dst, expected.dst) << int(level) << " " << b.w << " x " << b.h;
        }
    }
}

TEST_F(BlittersTest, TranslucentSpecialLevelsAndColourZero)
{
    std::mt19937 rng(3);
    std::vector<uint8_t> res = testsupport::BuildColorTableResource(testsupport::RandomColorTables(rng));
    SetColorTables(res.data());
    const uint8_t src[4] = {0, 5, 0, 6};
    uint8_t dst[4] = {9, 9, 9, 9};
    // Level 0xFF is a plain copy: the zeros in the source overwrite the 9s.
    BlitTranslucent(src, 4, dst, 4, 4, 1, 0xFF);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{0, 5, 0, 6}));
    std::fill(dst, dst + 4, 9);
    BlitTranslucent(src, 4, dst, 4, 4, 1, 0xFE);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{9, 5, 9, 6}));
    // Colour 0 must change nothing at any level, including 0xFE and 0xFF.
    for (int level = 0; level < 256; ++level) {
        uint8_t d[3] = {1, 77, 200};
        FillTranslucent(d, 3, 3, 1, 0, uint8_t(level));
        ASSERT_EQ(std::vector<uint8_t>(d, d + 3), (std::vector<uint8_t>{1, 77, 200})) << level;
    }
}

TEST_F(BlittersTest, IdentityTablesMakeTranslucentTransparent)
{
    std::mt19937 rng(11);
    Block b = RandomBlock(rng);
    Block t = b;
    // With identity tables the blend returns the source and colour 0 is skipped, which is just
    // what BlitTransparent does.
    BlitTranslucent(b.src.data(), b.srcPitch, b.dst.data(), b.dstPitch, b.w, b.h, 100);
    BlitTransparent(t.src.data(), t.srcPitch, t.dst.data(), t.dstPitch, t.w, t.h);
    EXPECT_EQ(b.dst, t.dst);
}

TEST_F(BlittersTest, WithoutTablesBlendsShowTheSource)
{
    // Undoes the fixture's setup; TearDown calls this again, so freeing twice has to work.
    FreeColorTables();
    EXPECT_EQ(Blend(42, 7, 100), 42);
    const uint8_t src[3] = {0, 3, 4};
    uint8_t dst[3] = {8, 8, 8};
    BlitTranslucent(src, 3, dst, 3, 3, 1, 100);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 3), (std::vector<uint8_t>{8, 3, 4}));
    FillTranslucent(dst, 3, 3, 1, 5, 100);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 3), (std::vector<uint8_t>{5, 5, 5}));
    // Draws over the 5s left by the fill: source 0 keeps the 5, the other two pixels become 0xF0
    // unblended.
    BlitTranslucentShadow(src, 3, dst, 3, 3, 1, 100);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 3), (std::vector<uint8_t>{5, 0xF0, 0xF0}));
}

TEST_F(BlittersTest, StubsFollowPatchBlitStubs)
{
    std::mt19937 rng(5);
    std::vector<uint8_t> res = testsupport::BuildColorTableResource(testsupport::RandomColorTables(rng));
    SetColorTables(res.data());
    const ReferenceTables ref = ReferenceTables::FromResource(res);
    const uint8_t src[4] = {0, 5, 0, 6};
    // Draws one row of four pixels at level 60 through a stub, over a fresh destination of 9s.
    auto through = [&](LevelBlitFunction stub) {
        std::vector<uint8_t> dst{9, 9, 9, 9};
        stub(src, 4, dst.data(), 4, 4, 1, 60);
        return dst;
    };
    const std::vector<uint8_t> untouched{9, 9, 9, 9};
    EXPECT_EQ(through(TranslucentBlitStub), untouched);
    EXPECT_EQ(through(ShadowBlitStub), untouched);
    // Mode 1 makes both stubs draw the source colours unblended and skip colour 0; the level has
    // no effect.
    PatchBlitStubs(1);
    EXPECT_EQ(through(TranslucentBlitStub), (std::vector<uint8_t>{9, 5, 9, 6}));
    EXPECT_EQ(through(ShadowBlitStub), (std::vector<uint8_t>{9, 5, 9, 6}));
    PatchBlitStubs(2);
    EXPECT_EQ(through(TranslucentBlitStub),
              (std::vector<uint8_t>{9, ref.Blend(5, 9, 60), 9, ref.Blend(6, 9, 60)}));
    // The shadow gives one shade for source 5 and source 6 alike, as it ignores the source colour.
    const uint8_t shade = ref.Blend(0xF0, 9, 60);
    EXPECT_EQ(through(ShadowBlitStub), (std::vector<uint8_t>{9, shade, 9, shade}));
    // Mode 0 brings back the state in which both stubs draw nothing.
    PatchBlitStubs(0);
    EXPECT_EQ(through(TranslucentBlitStub), untouched);
    EXPECT_EQ(through(ShadowBlitStub), untouched);
}

// The poll point: a soft timer due at every poll counts the calls.
int g_polls = 0;
void CountPoll(int32_t)
{
    ++g_polls;
    platform::FireTimerTicks(1); // due again at the next poll
}

TEST_F(BlittersTest, PollPointOncePerRowWhereLongBlocksAreDrawn)
{
    platform::SetHeadless(true);
    InitTimers(9);
    int32_t enable = 1;
    // Without the timer the counts below would mean nothing, so the test stops here if it was not
    // added.
    ASSERT_GE(AddSoftTimer(CountPoll, &enable, 1), 0);
    const int w = 16, h = 13;
    std::vector<uint8_t> src(w * h, 3), dst(w * h, 0);
    // Expected polls per draw: h, or 13, for the routines that poll once a row, and 0 for the
    // three that do not poll.
    const struct {
        const char* name;
        std::function<void()> draw;
        int polls;
    } cases[] = {
        {"BlitOpaque", [&] { BlitOpaque(src.data(), w, dst.data(), w, w, h); }, h},
        {"BlitTransparent", [&] { BlitTransparent(src.data(), w, dst.data(), w, w, h); }, h},
        {"BlitTranslucent", [&] { BlitTranslucent(src.data(), w, dst.data(), w, w, h, 80); }, h},
        {"BlitTranslucent FE", [&] { BlitTranslucent(src.data(), w, dst.data(), w, w, h, 0xFE); }, h},
        {"BlitTranslucent FF", [&] { BlitTranslucent(src.data(), w, dst.data(), w, w, h, 0xFF); }, h},
        {"shadow", [&] { BlitTranslucentShadow(src.data(), w, dst.data(), w, w, h, 80); }, h},
        {"FillTranslucent", [&] { FillTranslucent(dst.data(), w, w, h, 4, 80); }, h},
        {"BlitKeyed", [&] { BlitKeyed(src.data(), w, dst.data(), w, w, h, 0); }, 0},
        {"BlitBehind", [&] { BlitBehind(src.data(), w, dst.data(), w, w, h, 0); }, 0},
        {"FillBlock", [&] { FillBlock(dst.data(), w, w, h, 0x05050505u); }, 0},
    };
    for (const auto& c : cases) {
        // Makes the timer due before the draw, so the first poll already counts; CountPoll then
        // makes it due again for the next row.
        platform::FireTimerTicks(1);
        g_polls = 0;
        c.draw();
        EXPECT_EQ(g_polls, c.polls) << c.name;
        PollPoint(); // settle the pending tick
    }
    ShutdownTimers();
}

} // namespace
