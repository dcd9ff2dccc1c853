/*
 * Keeps, for each cell of a world grid, a linked list of the members whose rectangles touch it.
 * PlaceMember asks the member for its rectangle, turns it into cells and puts the member at the
 * front of each list; RemoveMember takes it out again using only what was stored at placing. A
 * member that moves must therefore be removed and placed again, with the same grid passed to both
 * calls. The grid and the members each own their link arrays, but neither owns the other.
 */
#include "engine/system/cell_grid.h"

#include "engine/mem_res/mem_pool.h"

#include <cassert>
#include <cstring>

namespace {

// Takes the count in 64 bits so that products such as columns x rows do not overflow before the
// allocation. The memory comes raw from MemAlloc, so each link is set to its empty value here.
GridLink* AllocLinks(int64_t count)
{
    if (count < 0) count = 0;
    size_t bytes = static_cast<size_t>(count) * sizeof(GridLink);
    auto* links = static_cast<GridLink*>(MemAlloc(bytes));
    for (int64_t i = 0; i < count; ++i) links[i] = GridLink{};
    return links;
}

constexpr GridLink kEndLink{nullptr, kGridLinkEnd};

} // namespace

// Negative sizes become 0, and the shift is held to 0 to 31 so that the shifts in PlaceMember stay
// defined.
CellGrid::CellGrid(int32_t firstColumn_, int32_t firstRow_, int32_t columns_, int32_t rows_,
                   int32_t cellShift_, int32_t cellSize_)
    : firstColumn(firstColumn_),
      firstRow(firstRow_),
      columns(columns_ < 0 ? 0 : columns_),
      rows(rows_ < 0 ? 0 : rows_),
      cellShift(cellShift_ < 0 ? 0 : (cellShift_ > 31 ? 31 : cellShift_)),
      cellSize(cellSize_)
{
    cells = AllocLinks(static_cast<int64_t>(columns) * rows);
}

CellGrid::~CellGrid() { MemFree(cells); }

GridMember::GridMember(int32_t linkCapacity_) : linkCapacity(linkCapacity_ < 0 ? 0 : linkCapacity_)
{
    // One block holds both arrays: with capacity 4 it has 8 links and nextLinks starts at the
    // fifth. Only prevLinks may be freed.
    prevLinks = AllocLinks(2 * static_cast<int64_t>(linkCapacity));
    nextLinks = prevLinks + linkCapacity;
}

// Does not unlink, so RemoveMember must come first; otherwise cells and neighbours would still
// point to this member.
GridMember::~GridMember() { MemFree(prevLinks); }

void PlaceMember(CellGrid* grid, GridMember* member)
{
    if (member->firstCell != -1) {
        assert(!"PlaceMember: the member is linked already");
        return;
    }
    // Set before the grid test, so a member outside the grid has placed 1 and firstCell -1.
    member->placed = 1;
    member->UpdateGridRect();

    // Cell rectangle, worked in 64 bits so that x + w - 1 cannot overflow.
    const int32_t shift = grid->cellShift;
    const GridRect& r = member->rect;
    // The shift rounds down for negative positions too: with shift 6, x -10 is in column -1. For x
    // 100 and w 60 the columns run from 1 to 2 (159 >> 6), so cols is 2.
    const int64_t col0 = static_cast<int64_t>(r.x) >> shift;
    const int64_t row0 = static_cast<int64_t>(r.y) >> shift;
    int64_t cols = ((static_cast<int64_t>(r.x) + r.w - 1) >> shift) - col0 + 1;
    int64_t rows = ((static_cast<int64_t>(r.y) + r.h - 1) >> shift) - row0 + 1;
    if (cols < 0) cols = 0;
    if (rows < 0) rows = 0;

    const bool inside = col0 >= grid->firstColumn && row0 >= grid->firstRow &&
                        col0 + cols <= static_cast<int64_t>(grid->firstColumn) + grid->columns &&
                        row0 + rows <= static_cast<int64_t>(grid->firstRow) + grid->rows;
    if (!inside) {
        member->firstCell = -1;
        member->cellRect = GridCellRect{};
        member->cellCount = 0;
        return;
    }

    member->cellRect = GridCellRect{static_cast<int32_t>(col0), static_cast<int32_t>(row0),
                                    static_cast<int32_t>(cols), static_cast<int32_t>(rows)};
    const int32_t count = static_cast<int32_t>(cols * rows);
    member->cellCount = count;
    // The old links need no copying, since the member is in no list at this point. Two spare slots
    // let it grow a little without another allocation.
    if (count > member->linkCapacity) {
        MemFree(member->prevLinks);
        member->linkCapacity = count + 2;
        member->prevLinks = AllocLinks(2 * static_cast<int64_t>(member->linkCapacity));
        member->nextLinks = member->prevLinks + member->linkCapacity;
    }

    const int32_t first = static_cast<int32_t>((row0 - grid->firstRow) * grid->columns + (col0 - grid->firstColumn));
    member->firstCell = first;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t col = 0; col < cols; ++col) {
            const int32_t slot = row * static_cast<int32_t>(cols) + col;
            const int32_t cell = first + row * grid->columns + col;
            GridLink& head = grid->cells[cell];
            // The old head is saved as the next link before it is overwritten below, and the
            // former first member gets this one as its previous link in place of the cell index.
            if (head.member) {
                member->nextLinks[slot] = head;
                head.member->prevLinks[head.slot] = GridLink{member, slot};
            } else {
                member->nextLinks[slot] = kEndLink;
            }
            member->prevLinks[slot] = GridLink{nullptr, cell};
            head = GridLink{member, slot};
        }
    }
}

void RemoveMember(CellGrid* grid, GridMember* member)
{
    if (member->firstCell == -1) return;
    member->placed = 0;
    // Uses the stored cell rectangle, so the member's rect may have changed since it was placed.
    const int32_t slots = member->cellRect.columns * member->cellRect.rows;
    for (int32_t slot = 0; slot < slots; ++slot) {
        const GridLink prev = member->prevLinks[slot];
        const GridLink next = member->nextLinks[slot];
        // A null previous member marks the first in the list; its slot word is then the cell
        // index, which leads straight to the head to update.
        if (!prev.member) {
            grid->cells[prev.slot] = next;
            if (next.member) next.member->prevLinks[next.slot] = GridLink{nullptr, prev.slot};
        } else {
            prev.member->nextLinks[prev.slot] = next;
            if (next.member) next.member->prevLinks[next.slot] = prev;
        }
        member->prevLinks[slot] = kEndLink;
        member->nextLinks[slot] = kEndLink;
    }
    // Lets PlaceMember accept the member again; cellRect and cellCount keep their old values until
    // then.
    member->firstCell = -1;
}
