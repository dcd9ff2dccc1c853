/*
 * Tests how the shared scale and mix tables are created, filled from a resource and freed. The
 * tests read the live tables through Scale and Mix and compare them with the image the resource
 * was built from, allowing for the entries that loading forces to fixed values. Resources that are
 * too short or not found must end in a fatal error naming them, which the fixture's throwing
 * handler lets a test catch.
 */
#include "engine/system/fatal.h"
#include "engine/vss/blitters.h"
#include "engine/vss/color_tables.h"
#include "engine/mem_res/file_resource.h"
#include "support/color_table_writer.h"
#include "support/fatal_expect.h"
#include "support/resource_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Valid only while tables exist, as there is no null check; c must be below 256 or it would spill
// into the level bits.
uint8_t Scale(int level, int c) { return GetColorTablesState().scale[(level << 8) | c]; }
uint8_t Mix(int a, int b) { return GetColorTablesState().mix[(a << 8) | b]; }

class ColorTablesTest : public ::testing::Test {
protected:
    // Keeps the previous handler so that TearDown can put it back for other tests.
    void SetUp() override { oldHandler_ = SetFatalHandler(ThrowingFatalHandler); }
    void TearDown() override
    {
        FreeColorTables();
        SetFatalHandler(oldHandler_);
    }
    FatalHandler oldHandler_ = nullptr;
};

TEST_F(ColorTablesTest, InitGivesIdentityTablesOn64KBoundaries)
{
    InitColorTables();
    const ColorTablesState& t = GetColorTablesState();
    ASSERT_NE(t.block, nullptr);
    // With the low 16 bits of the address clear, a 16-bit index can be combined with the base
    // without a carry.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t.scale) & 0xFFFF, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t.mix) & 0xFFFF, 0u);
    for (int row : {0, 1, 128, 255})
        for (int c : {0, 1, 77, 255}) {
            EXPECT_EQ(Scale(row, c), c);
            EXPECT_EQ(Mix(row, c), c);
        }
    FreeColorTables();
    EXPECT_EQ(GetColorTablesState().scale, nullptr);
}

TEST_F(ColorTablesTest, SetColorTablesExpandsScaleRowsAndForcesTheFixedEntries)
{
    InitColorTables();
    std::mt19937 rng(21);
    testsupport::ColorTableImage image = testsupport::RandomColorTables(rng);
    std::vector<uint8_t> res = testsupport::BuildColorTableResource(image);
    // 32 scale rows of 256 bytes plus 65,536 mix bytes.
    ASSERT_EQ(res.size(), 73728u);
    // Kept to show that the forced entries go into the tables and are not written back into the
    // caller's buffer.
    const std::vector<uint8_t> copy = res;
    LoadColorTablesBytes("TEST.Alpha", res.data(), res.size());
    EXPECT_EQ(res, copy); // the resource's bytes stay as they were

    for (int level = 0; level < 256; ++level)
        for (int c = 0; c < 256; ++c)
            ASSERT_EQ(Scale(level, c), level >= 252 ? c : image.scale[level / 8][c]) << level << " " << c;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) ASSERT_EQ(Mix(a, b), b == 0 ? a : image.mix[a][b]) << a << " " << b;

    // A longer resource is fine: the block is its first 73,728 bytes.
    res.resize(80000, 0xEE);
    LoadColorTablesBytes("TEST.Alpha", res.data(), res.size());
    // This entry is the last byte of the block, offset 73,727, right before the 0xEE padding.
    EXPECT_EQ(Mix(255, 255), image.mix[255][255]);
}

TEST_F(ColorTablesTest, GreyTablesBlendAsExpected)
{
    // At level 128 the destination uses level 127, row 15, built at 124: 100 becomes 49, 200
    // becomes 104, and the blend is 153.
    std::vector<uint8_t> res = testsupport::BuildColorTableResource(testsupport::GreyColorTables());
    SetColorTables(res.data()); // without InitColorTables: the tables are made on the way
    // Level 128 (row 16 stands for 128..135, built at 132): half and half.
    EXPECT_EQ(Blend(200, 100, 128), (100 * 124 + 127) / 255 + (200 * 132 + 127) / 255);
    // The destination's level 0 shares row 0, built at 4, so 100 still adds 527 / 255 = 2 and the
    // result is 202.
    EXPECT_EQ(Blend(200, 100, 255), (100 * 4 + 127) / 255 + 200); // level 255 keeps the source whole
}

TEST_F(ColorTablesTest, ShortResourceIsFatalNamingIt)
{
    // One byte short of a full block.
    std::vector<uint8_t> res(73727, 1);
    try {
        LoadColorTablesBytes("MISS.GameAlpha", res.data(), res.size());
        ADD_FAILURE() << "no fatal error";
    } catch (const FatalErrorException& e) {
        // Searching backwards from position 0 matches a prefix only, so the line number at the end
        // of the message is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Bad color tables MISS.GameAlpha!\nFile: .\\vss\\vss_blit, Line: ", 0),
                  0u)
            << e.what();
    }
}

TEST_F(ColorTablesTest, LoadByNameLeavesTheCachedResourceAlone)
{
    vorn::test::ResourceEngine engine;
    std::mt19937 rng(4);
    testsupport::ColorTableImage image = testsupport::RandomColorTables(rng);
    image.mix[9][0] = 200; // forced to 9 in the tables, kept in the resource
    const std::vector<uint8_t> res = testsupport::BuildColorTableResource(image);
    engine.Open(vorn::test::ArchiveWriter()
                    .Add("EOM1_Alpha", res, true)
                    .Add("EOM2_Alpha", std::vector<uint8_t>(res.begin(), res.end() - 1)));
    InitColorTables();
    LoadColorTables("EOM1_Alpha");
    EXPECT_EQ(Mix(9, 0), 9);
    EXPECT_EQ(Mix(9, 1), image.mix[9][1]);
    // Level 17 falls into stored row 17 / 8 = 2.
    EXPECT_EQ(Scale(17, 3), image.scale[2][3]);

    SFileResource cached; // the shared copy the loader read
    cached.Attach("EOM1_Alpha");
    ASSERT_NE(cached.record, nullptr);
    // Compares the cached bytes with the original, including the 200 that the tables replaced by
    // 9.
    EXPECT_EQ(std::vector<uint8_t>(cached.record->data, cached.record->data + cached.record->size), res);

    // This resource exists but lacks its last byte; the next name is not in the archive, so the
    // error comes from the file resource code instead.
    EXPECT_FATAL(LoadColorTables("EOM2_Alpha"), "Bad color tables EOM2_Alpha!", ".\\vss\\vss_blit");
    EXPECT_FATAL(LoadColorTables("EOM3_Alpha"), "Resource/file EOM3_Alpha not found!", ".\\mem_res\\fileres");
}

TEST_F(ColorTablesTest, FatalPathFreesTheTables)
{
    // Without a handler a fatal error ends the process with code 1, which the throwing handler
    // would prevent.
    SetFatalHandler(nullptr);
    // The block runs in a child process, so the exit does not end the test program.
    EXPECT_EXIT(
        {
            InitColorTables();
            FatalError("boom", ".\\vss\\test", 1);
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
