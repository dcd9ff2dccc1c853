// The border-line grid: the cell under a point and the first cell for
// points off the grid, the bounds' open edges, class masks, and a random
// grid against a walk over every line; broken data is fatal when read.
#include "world/data/map_grid.h"

#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "support/map_grid_writer.h"
#include "world_data_fixture.h"

#include <random>

namespace worldtest {
namespace {

// Tests border-line queries against grids written by the tests themselves. The fixture turns layer
// specs into archive resources and loads them; queries take points in 16.16 fixed point, which the
// helper here makes from whole pixels. A query rounds its point to a pixel, picks a 32-pixel cell
// and tries the lines listed there, first by their bounds, then by side and squared distance. Some
// tests patch the resource bytes before loading to reach empty or broken lists.
constexpr int32_t P(int32_t pixels) { return pixels << 16; }

class MapGridTest : public WorldDataTest {
protected:
    // Opens two archives, where a resource in the first hides one of the same name in the second.
    // A test can therefore pass one patched table in first and let AddMapGrid write the rest. The
    // Unused entry gives the first archive some content even when the caller adds none.
    void Load(const std::vector<GridLayerSpec>& layers, vorn::test::ArchiveWriter first = {})
    {
        first.Add("Unused", {0});
        Open(first);
        vorn::test::ArchiveWriter archive;
        AddMapGrid(archive, "TESTMAP", layers);
        Open(archive);
        LoadMapGrid(1);
    }
};

// A vertical wall at x = 100 from y = 40 to 200 on layer 2, bounds grown by 4.
GridLayerSpec Wall()
{
    GridLayerSpec s;
    s.width = 10;
    s.height = 10;
    s.segments = {{100, 40, 100, 200}};
    return s;
}

TEST_F(MapGridTest, APointNearTheLineOrOnItsSideCrossesIt)
{
    Load({GridLayerSpec{}, GridLayerSpec{}, Wall()});
    // Direction (0, 160) downwards: SideOfLine gives 1 on the side with
    // k <= 0, -1 within the distance.
    EXPECT_EQ(IsLineCrossed(2, P(101), P(100), 9), 1) << "within 3 pixels";
    EXPECT_EQ(IsLineCrossed(2, P(100), P(100), 9), 1) << "on the line";
    EXPECT_EQ(IsLineCrossed(2, P(90), P(100), 9), 0) << "outside the bounds";
    // Both points lie 4 pixels from the wall and within its bounds of 96 to 104. The squared
    // distance 16 exceeds the limit 9, so only the side can decide.
    const int32_t right = IsLineCrossed(2, P(104), P(100), 9);
    const int32_t left = IsLineCrossed(2, P(96), P(100), 9);
    EXPECT_NE(right, left) << "one side of the line counts, the other does not";
    EXPECT_EQ(IsLineCrossed(0, P(100), P(100), 9), 0) << "another layer";
    // 0x7FFF is just under half a pixel, the largest fraction that still rounds down.
    EXPECT_EQ(IsLineCrossed(2, P(100) + 0x7FFF, P(100), 0), 1) << "rounds to pixel 100";
}

TEST_F(MapGridTest, TheRightAndBottomEdgesOfTheBoundsAreOutside)
{
    // Bounds x 96..104 (w 9): 105 is the right edge, excluded.
    GridLayerSpec s = Wall();
    Load({s, s, s});
    const MapLine& line = GetMapLine(2, 0);
    EXPECT_EQ(line.bounds.x + line.bounds.w, 105);
    // A limit of 1000 pixels squared puts every tested point near enough, so only the bounds can
    // reject one. Columns 104 and 105 share a cell, as do rows 204 and 205, so a change of cell
    // cannot explain the different results.
    EXPECT_EQ(IsLineCrossed(2, P(104), P(100), 1000000), 1);
    EXPECT_EQ(IsLineCrossed(2, P(105), P(100), 1000000), 0);
    EXPECT_EQ(IsLineCrossed(2, P(100), P(204), 1000000), 1);
    EXPECT_EQ(IsLineCrossed(2, P(100), P(205), 1000000), 0);
}

TEST_F(MapGridTest, PointsOffTheGridUseTheFirstCell)
{
    GridLayerSpec s;
    s.originX = 64; // cell origin 2
    s.originY = -64;
    s.width = 3;
    s.height = 3;
    s.margin = 0;
    s.segments = {{70, -60, 80, -60}, {140, 20, 150, 20}}; // in cell (0, 0) and (2, 2)
    Load({s});
    EXPECT_EQ(GetCellLines(0, P(72), P(-60)).size(), 1);
    EXPECT_EQ(GetCellLines(0, P(72), P(-60))[0], 0);
    EXPECT_EQ(GetCellLines(0, P(145), P(20))[0], 1);
    for (auto [x, y] : {std::pair{63, 0}, {160, 0}, {100, -65}, {100, 32}, {-5000, 9000}}) {
        const CellLines lines = GetCellLines(0, P(x), P(y));
        ASSERT_EQ(lines.size(), 1) << x << "," << y;
        EXPECT_EQ(lines[0], 0) << x << "," << y;
    }
    EXPECT_TRUE(GetCellLines(1, P(100), P(0)).empty()) << "a grid without cells has no lines";
    EXPECT_EQ(IsLineCrossed(1, P(100), P(0), 9), 0);
    EXPECT_EQ(CurrentMapGrid().layers[0].originY, -2) << "the origin shifted with its sign";
}

TEST_F(MapGridTest, AStoredClassMaskOf0ReadsAs1)
{
    GridLayerSpec s = Wall();
    s.segments.push_back({10, 10, 20, 10, 0});
    s.segments.push_back({10, 10, 20, 10, 6});
    Load({s});
    EXPECT_EQ(GetMapLine(0, 0).classMask, 1u);
    EXPECT_EQ(GetMapLine(0, 1).classMask, 1u);
    EXPECT_EQ(GetMapLine(0, 2).classMask, 6u);
}

TEST_F(MapGridTest, ACellListStartingWithTheTerminatorCrossesNothing)
{
    GridLayerSpec s = Wall();
    // The block image has a 16-byte header, then one 4-byte little-endian offset per cell, row by
    // row, so cell (3, 3) of a grid 10 wide is entry 33.
    GridImages images = WriteGridLayer(s);
    // Cell (3, 3) holds the wall; point it at the first cell's empty list.
    const uint32_t emptyList = images.blocks[16] | (images.blocks[17] << 8);
    for (int i = 0; i < 4; ++i) images.blocks[16 + (3 * 10 + 3) * 4 + i] = static_cast<uint8_t>(emptyList >> (8 * i));
    vorn::test::ArchiveWriter first;
    first.Add("TESTMAP.MapBlocks2", images.blocks);
    Load({GridLayerSpec{}, GridLayerSpec{}, s}, first);
    EXPECT_EQ(IsLineCrossed(2, P(100), P(100), 9), 0);
    // Pixel row 140 falls in cell row 4, whose offset was not patched.
    EXPECT_EQ(IsLineCrossed(2, P(100), P(140), 9), 1) << "the next cell down still lists it";
}

TEST_F(MapGridTest, ARandomGridAgreesWithAWalkOverEveryLine)
{
    std::mt19937 rng(20260101);
    GridLayerSpec s;
    s.originX = -96;
    s.originY = 32;
    s.width = 12;
    s.height = 9;
    s.margin = 3;
    std::uniform_int_distribution<int32_t> px(-96, -96 + 12 * 32 - 1), py(32, 32 + 9 * 32 - 1), len(-40, 40);
    for (int i = 0; i < 40; ++i) {
        // Start points stay on the grid, but lengths of up to 40 pixels let segments run over its
        // edge.
        const int32_t x = px(rng), y = py(rng);
        s.segments.push_back({x, y, x + len(rng), y + len(rng)});
    }
    Load({s, s, s});
    std::vector<MapLine> records;
    // The walk uses the records as loaded, bounds included, so a mismatch points at the cell
    // lookup and not at how a line was stored.
    for (size_t i = 0; i < s.segments.size(); ++i) records.push_back(GetMapLine(2, static_cast<int32_t>(i)));
    std::uniform_int_distribution<int32_t> fx(P(-96), P(-96 + 12 * 32) - 1), fy(P(32), P(32 + 9 * 32) - 1);
    int crossings = 0;
    for (int i = 0; i < 4000; ++i) {
        // The limit cycles through 0, 4, 16 and 36, the squares of 0, 2, 4 and 6 pixels.
        const int32_t x = fx(rng), y = fy(rng), d = (i % 4) * (i % 4) * 4;
        const int32_t rx = FixedRound(x), ry = FixedRound(y);
        // A point in the last half pixel rounds up to 288 or 320, one past the grid. The query
        // would then use the first cell while the walk tries every line, so the two need not
        // agree.
        if ((rx >> 5) >= (-96 + 12 * 32) >> 5 || (ry >> 5) >= (32 + 9 * 32) >> 5) continue; // rounded off the grid
        int32_t brute = 0;
        for (const MapLine& line : records) {
            if (!PointInRect(line.bounds, rx, ry)) continue;
            if (SideOfLine(rx, ry, FixedRound(line.x1), FixedRound(line.y1), FixedRound(line.x2 - line.x1),
                           FixedRound(line.y2 - line.y1), d) != 0) {
                brute = 1;
                break;
            }
        }
        const int32_t grid = IsLineCrossed(2, x, y, d);
        ASSERT_EQ(grid, brute) << "point " << rx << "," << ry << " distance " << d;
        crossings += grid;
    }
    // Guards against agreement that means nothing because both sides always answer 0.
    EXPECT_GT(crossings, 100);
}

struct BrokenGrid {
    std::string name;
    std::function<void(GridImages&)> breakIt;
    // True when LoadMapGrid itself must fail, false when the damage shows only once a query reads
    // the cell.
    bool atLoad;
    std::string message;
};

class BrokenGrids : public MapGridTest, public ::testing::WithParamInterface<BrokenGrid> {};

// Writes little-endian without a bounds check, so the caller must keep at + 4 within the vector.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

TEST_P(BrokenGrids, AreFatalNamingTheResourceWhenUsed)
{
    GridLayerSpec s = Wall();
    GridImages images = WriteGridLayer(s);
    GetParam().breakIt(images);
    vorn::test::ArchiveWriter first;
    first.Add("TESTMAP.MapBlocks1", images.blocks).Add("TESTMAP.MapLines1", images.lines);
    // Repeats the steps of Load by hand, because the fatal call must sit inside EXPECT_FATAL.
    if (GetParam().atLoad) {
        first.Add("Unused", {0});
        Open(first);
        vorn::test::ArchiveWriter archive;
        AddMapGrid(archive, "TESTMAP", {s, s, s});
        Open(archive);
        EXPECT_FATAL(LoadMapGrid(1), GetParam().message, "vornmisc");
        return;
    }
    Load({s, s, s}, first);
    // Pixel 300 lies in cell (9, 9), while the cases that load patch entry 33, cell (3, 3).
    EXPECT_EQ(IsLineCrossed(1, P(300), P(300), 9), 0) << "a cell nobody visits stops nothing";
    EXPECT_FATAL(IsLineCrossed(1, P(100), P(100), 9), GetParam().message, "vornmisc");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenGrids,
    ::testing::Values(
        BrokenGrid{"NegativeWidth", [](GridImages& g) { PutU32(g.blocks, 8, 0xFFFFFFFFu); }, true,
                   "Broken resource TESTMAP.MapBlocks1!"},
        BrokenGrid{"CellTableBeyondTheResource", [](GridImages& g) { PutU32(g.blocks, 12, 1000); }, true,
                   "Broken resource TESTMAP.MapBlocks1!"},
        BrokenGrid{"ShortHeader", [](GridImages& g) { g.blocks.resize(10); }, true,
                   "Broken resource TESTMAP.MapBlocks1!"},
        BrokenGrid{"OffsetOutsideTheResource",
                   [](GridImages& g) { PutU32(g.blocks, 16 + 33 * 4, static_cast<uint32_t>(g.blocks.size())); },
                   false, "Broken resource TESTMAP.MapBlocks1!"},
        BrokenGrid{"ListWithoutTerminator",
                   [](GridImages& g) {
                       g.blocks.resize(g.blocks.size() + 2, 0);
                       PutU32(g.blocks, 16 + 33 * 4, static_cast<uint32_t>(g.blocks.size() - 2));
                   },
                   false, "Broken resource TESTMAP.MapBlocks1!"},
        BrokenGrid{"LineNumberBeyondTheLines",
                   [](GridImages& g) {
                       const size_t at = g.blocks.size();
                       // Entry 1 followed by the terminator 0xFFFF; the layer has a single line,
                       // number 0.
                       g.blocks.insert(g.blocks.end(), {1, 0, 0xFF, 0xFF});
                       PutU32(g.blocks, 16 + 33 * 4, static_cast<uint32_t>(at));
                   },
                   false, "Broken resource TESTMAP.MapLines1!"},
        BrokenGrid{"NegativeLineNumber",
                   [](GridImages& g) {
                       const size_t at = g.blocks.size();
                       // The first entry is -2, because -1 would simply end the list.
                       g.blocks.insert(g.blocks.end(), {0xFE, 0xFF, 0xFF, 0xFF});
                       PutU32(g.blocks, 16 + 33 * 4, static_cast<uint32_t>(at));
                   },
                   false, "Broken resource TESTMAP.MapLines1!"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace worldtest
