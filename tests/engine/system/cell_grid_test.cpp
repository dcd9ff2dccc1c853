/*
 * Checks how rectangular members are linked into the cells of a grid. Each cell heads a doubly
 * linked list, and a link is a pair of member and slot, because a member has one slot for each
 * cell it covers. The tests place and remove members with PlaceMember and RemoveMember and walk
 * the lists to compare their content and order, newest placement first. The last test does this
 * with thousands of random moves against a simple model.
 */
#include "engine/system/cell_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <vector>

namespace {

// A test sets next, and the rectangle takes effect only when UpdateGridRect copies it to rect
// during placement. The capacity is the number of link slots the member starts with.
class TestMember : public GridMember {
public:
    explicit TestMember(int32_t capacity, GridRect r = {}) : GridMember(capacity), next(r) {}
    void UpdateGridRect() override { rect = next; }
    GridRect next;
};

// The members of cell i (relative index), head first, with their slots.
std::vector<GridLink> Walk(const CellGrid& grid, int32_t cell)
{
    std::vector<GridLink> out;
    // The slot stored in a link tells which entry of that member's nextLinks continues this cell's
    // list; its other entries belong to other cells.
    for (GridLink l = grid.cells[cell]; l.member; l = l.member->nextLinks[l.slot]) {
        out.push_back(l);
        // Stops the walk if a broken list runs in a circle, so the test fails on the comparison
        // and does not hang.
        if (out.size() > 1000) break;
    }
    return out;
}

std::vector<GridMember*> Members(const CellGrid& grid, int32_t cell)
{
    std::vector<GridMember*> out;
    for (const GridLink& l : Walk(grid, cell)) out.push_back(l.member);
    return out;
}

// The column and row in cells are absolute and include the grid's origin, while firstCell is an
// index into the grid's own array.
struct ColumnCase {
    GridRect rect;
    GridCellRect cells; // expected; all 0 and firstCell -1 when outside
    int32_t firstCell;
};

// The last column comes from x + w - 1. For x 60 and w 10 that is 60 >> 6 = 0 to 69 >> 6 = 1, two
// columns; with the grid starting at column -1, firstCell is (0 + 1) + 0 * 4 = 1. A rectangle that
// sticks out on one side only still counts as wholly outside and is linked nowhere.
TEST(CellGrid, CellRectangleFromTheMemberRectangle)
{
    // Grid of 4 x 4 cells of 64 starting at cell (-1, 0).
    const ColumnCase cases[] = {
        {{60, 0, 10, 1}, {0, 0, 2, 1}, 1},      // crosses from column 0 into 1
        {{64, 0, 64, 1}, {1, 0, 1, 1}, 2},      // exactly column 1
        {{-1, 0, 1, 64}, {-1, 0, 1, 1}, 0},     // arithmetic shift: column -1
        {{-64, 192, 256, 64}, {-1, 3, 4, 1}, 12}, // touches the last column and row
        {{-64, 193, 256, 64}, {}, -1},          // one row further out
        {{-65, 0, 10, 10}, {}, -1},             // left of the first column
        {{0, 0, 193, 10}, {}, -1},              // sticks out on the right
        {{INT32_MAX - 10, 0, 100, 1}, {}, -1},  // x + w - 1 beyond 32 bits
    };
    for (const ColumnCase& c : cases) {
        CellGrid grid(-1, 0, 4, 4, 6, 64);
        TestMember m(4, c.rect);
        PlaceMember(&grid, &m);
        SCOPED_TRACE(testing::Message() << "x=" << c.rect.x << " y=" << c.rect.y << " w=" << c.rect.w);
        // The flag is set even for a member outside the grid; firstCell tells whether it is
        // linked.
        EXPECT_EQ(m.placed, 1);
        EXPECT_EQ(m.firstCell, c.firstCell);
        EXPECT_EQ(m.cellRect.column, c.cells.column);
        EXPECT_EQ(m.cellRect.row, c.cells.row);
        EXPECT_EQ(m.cellRect.columns, c.cells.columns);
        EXPECT_EQ(m.cellRect.rows, c.cells.rows);
        int linked = 0;
        // Adding up all 16 lists also catches links in cells that the rectangle does not cover.
        for (int32_t i = 0; i < 16; ++i) linked += static_cast<int>(Members(grid, i).size());
        EXPECT_EQ(linked, c.cells.columns * c.cells.rows);
        RemoveMember(&grid, &m);
    }
}

TEST(CellGrid, RemovalKeepsTheOthersNewestFirst)
{
    // New members go to the front, so removing a, b or c takes out the tail, the middle or the
    // head of the list.
    for (int removed = 0; removed < 3; ++removed) {
        CellGrid grid(0, 0, 2, 2, 6, 64);
        TestMember a(1, {1, 1, 2, 2}), b(1, {3, 3, 2, 2}), c(1, {5, 5, 2, 2});
        TestMember* order[] = {&a, &b, &c};
        for (TestMember* m : order) PlaceMember(&grid, m);
        ASSERT_EQ(Members(grid, 0), (std::vector<GridMember*>{&c, &b, &a}));

        RemoveMember(&grid, order[removed]);
        std::vector<GridMember*> expect;
        for (int i = 2; i >= 0; --i) {
            if (i != removed) expect.push_back(order[i]);
        }
        EXPECT_EQ(Members(grid, 0), expect) << "removed " << removed;
        EXPECT_EQ(order[removed]->placed, 0);
        EXPECT_EQ(order[removed]->firstCell, -1);
        EXPECT_EQ(order[removed]->prevLinks[0].member, nullptr);
        EXPECT_EQ(order[removed]->nextLinks[0].slot, kGridLinkEnd);
        // The head's previous link names its cell; the tail ends the list.
        std::vector<GridLink> links = Walk(grid, 0);
        EXPECT_EQ(links.front().member->prevLinks[0].member, nullptr);
        EXPECT_EQ(links.front().member->prevLinks[0].slot, 0);
        EXPECT_EQ(links.back().member->nextLinks[0].member, nullptr);
        EXPECT_EQ(links.back().member->nextLinks[0].slot, kGridLinkEnd);
        // The member removed above is passed again here, which must do nothing.
        for (TestMember* m : order) RemoveMember(&grid, m);
        EXPECT_EQ(grid.cells[0].member, nullptr);
    }
}

TEST(CellGrid, RemovingAMemberInNoCellChangesNothing)
{
    CellGrid grid(0, 0, 2, 2, 6, 64);
    TestMember inside(1, {0, 0, 8, 8});
    TestMember outside(1, {-100, 0, 8, 8});
    TestMember fresh(1);
    PlaceMember(&grid, &inside);
    PlaceMember(&grid, &outside);
    RemoveMember(&grid, &outside);
    RemoveMember(&grid, &fresh);
    EXPECT_EQ(outside.placed, 1); // the flag is only cleared for a linked member
    EXPECT_EQ(fresh.placed, 0);
    EXPECT_EQ(Members(grid, 0), (std::vector<GridMember*>{&inside}));
    // A member placed outside may be placed again (that is how it moves).
    outside.next = {70, 70, 4, 4};
    PlaceMember(&grid, &outside);
    EXPECT_EQ(Members(grid, 3), (std::vector<GridMember*>{&outside}));
}

TEST(CellGrid, PlacementGrowsLinksToCellsPlusTwo)
{
    CellGrid grid(0, 0, 4, 4, 6, 64);
    // 10 + 128 - 1 = 137 ends in column 2 and 70 + 150 - 1 = 219 in row 3. That makes 9 cells, so
    // the capacity grows from 1 to 9 + 2 = 11.
    TestMember m(1, {10, 70, 128, 150}); // columns 0..2, rows 1..3
    PlaceMember(&grid, &m);
    EXPECT_EQ(m.cellCount, 9);
    EXPECT_EQ(m.linkCapacity, 11);
    for (int32_t row = 1; row <= 3; ++row) {
        for (int32_t col = 0; col <= 2; ++col) {
            std::vector<GridLink> links = Walk(grid, row * 4 + col);
            ASSERT_EQ(links.size(), 1u);
            EXPECT_EQ(links[0].member, &m);
            // For example row 2, column 1 must use slot (2 - 1) * 3 + 1 = 4.
            EXPECT_EQ(links[0].slot, (row - 1) * 3 + col); // slots row by row
        }
    }
    EXPECT_TRUE(Walk(grid, 3).empty());
    RemoveMember(&grid, &m);
    for (int32_t i = 0; i < 16; ++i) EXPECT_TRUE(Walk(grid, i).empty());
    // A smaller placement keeps the grown block.
    m.next = {0, 0, 1, 1};
    PlaceMember(&grid, &m);
    EXPECT_EQ(m.linkCapacity, 11);
    RemoveMember(&grid, &m);
}

#ifndef NDEBUG
// Built only without NDEBUG, where placing a linked member ends the process. EXPECT_DEATH runs the
// block in a child process and looks for the text in its error output.
TEST(CellGridDeathTest, PlacingALinkedMemberAgainIsRefused)
{
    EXPECT_DEATH(
        {
            CellGrid grid(0, 0, 2, 2, 6, 64);
            TestMember m(1, {0, 0, 8, 8});
            PlaceMember(&grid, &m);
            PlaceMember(&grid, &m);
        },
        "linked already");
}
#endif

// Random moves against a model: each cell holds exactly the members whose
// cell rectangle covers it, newest placement first.
TEST(CellGrid, RandomMovesMatchAModel)
{
    constexpr int kCols = 6, kRows = 5, kShift = 4;
    CellGrid grid(-2, -1, kCols, kRows, kShift, 16);
    // The fixed seed repeats the same moves on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    // Held by pointer so that the members keep their addresses, which the grid's links store.
    std::vector<std::unique_ptr<TestMember>> members;
    std::vector<int64_t> stamp(12, -1); // placement time, -1 when in no cell
    for (int i = 0; i < 12; ++i) members.push_back(std::make_unique<TestMember>(1));
    int64_t now = 0;
    for (int step = 0; step < 3000; ++step) {
        int i = static_cast<int>(rng() % members.size());
        TestMember& m = *members[i];
        // A linked member must be taken out before it is placed again; for one in no cell this
        // does nothing.
        RemoveMember(&grid, &m);
        stamp[i] = -1;
        if (rng() % 4 == 0) continue;
        // The grid covers x from -32 to 63 and y from -16 to 63, so some of these rectangles fall
        // outside and get no stamp.
        std::uniform_int_distribution<int> pos(-50, 90), size(0, 60);
        m.next = {pos(rng), pos(rng), size(rng), size(rng)};
        PlaceMember(&grid, &m);
        if (m.firstCell != -1) stamp[i] = ++now;
    }
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            std::vector<std::pair<int64_t, GridMember*>> expect;
            for (size_t i = 0; i < members.size(); ++i) {
                const TestMember& m = *members[i];
                if (stamp[i] < 0) continue;
                // Turns the array position into absolute cell coordinates by adding the grid's
                // origin (-2, -1), since cellRect is absolute.
                int ac = col - 2, ar = row - 1;
                if (ac >= m.cellRect.column && ac < m.cellRect.column + m.cellRect.columns &&
                    ar >= m.cellRect.row && ar < m.cellRect.row + m.cellRect.rows) {
                    expect.push_back({stamp[i], members[i].get()});
                }
            }
            // Sorting through reverse iterators puts the highest stamp first. Stamps are unique,
            // so the pointers never decide the order.
            std::sort(expect.rbegin(), expect.rend());
            std::vector<GridMember*> want;
            for (auto& e : expect) want.push_back(e.second);
            ASSERT_EQ(Members(grid, row * kCols + col), want) << "cell " << col << "," << row;
        }
    }
}

} // namespace
