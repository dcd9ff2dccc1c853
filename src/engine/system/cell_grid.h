// Spatial index of sprites, bodies and sensors: the world is cut into square
// cells of 1 << shift units and every member is linked into each cell its
// bounding rectangle covers. Each cell is a doubly linked list threaded
// through the members: a member keeps one pair of links per covered cell.
#pragma once

#include <cstdint>

class GridMember;

// Names one link slot of a member. A cell head with a null member is empty.
struct GridLink {
    GridMember* member = nullptr;
    int32_t slot = 0;
};

// The slot word of a link that ends a cell's list (and of an unused link).
constexpr int32_t kGridLinkEnd = 0xFFFF;

struct GridCellRect {
    int32_t column = 0;
    int32_t row = 0;
    int32_t columns = 0;
    int32_t rows = 0;
};

struct GridRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

class CellGrid {
public:
    // The grid rectangle is in cells: first column, first row, columns, rows.
    CellGrid(int32_t firstColumn, int32_t firstRow, int32_t columns, int32_t rows, int32_t cellShift,
             int32_t cellSize);
    virtual ~CellGrid();
    CellGrid(const CellGrid&) = delete;
    CellGrid& operator=(const CellGrid&) = delete;

    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t cellShift = 0;
    int32_t cellSize = 0;
    GridLink* cells = nullptr; // columns x rows heads, row by row
};

// The first part of every sprite, body and sensor.
class GridMember {
public:
    explicit GridMember(int32_t linkCapacity);
    virtual ~GridMember();
    GridMember(const GridMember&) = delete;
    GridMember& operator=(const GridMember&) = delete;

    // Writes the member's current bounding rectangle into rect.
    virtual void UpdateGridRect() = 0;

    int32_t placed = 0;
    // Index (relative to the grid rectangle) of the top-left covered cell;
    // -1 while the member is in no cell.
    int32_t firstCell = -1;
    int32_t cellCount = 0;
    int32_t linkCapacity = 0;
    int32_t visitStamp = 0;
    GridCellRect cellRect; // absolute cell numbers; all 0 when outside the grid
    GridRect rect;         // world units
    // Slot s = row x columns + column over the cell rectangle. Within a cell
    // the newest member comes first; a first member's previous link is
    // {null, cell index}, a last member's next link {null, kGridLinkEnd}.
    GridLink* prevLinks = nullptr;
    GridLink* nextLinks = nullptr;
};

// Links the member into every cell of its rectangle. A member whose cell
// rectangle sticks out of the grid (edges may touch) is in no cell at all.
// The member must not be linked already (refused, and an assertion in debug
// builds).
void PlaceMember(CellGrid* grid, GridMember* member);
// Unlinks the member from all its cells; nothing for a member in no cell.
void RemoveMember(CellGrid* grid, GridMember* member);
