// The map's border lines: three layers of 64-byte line records, each layer
// covered by a grid of 32-pixel cells listing the lines near each cell
// ("%s.MapBlocks%i" and "%s.MapLines%i"). Munitions ask IsLineCrossed; the
// ground borders walk GetCellLines and read the records with GetMapLine.
// A cell's list is checked when it is read: a broken one is the fatal error
// naming its resource, so a broken cell that nothing visits stops nothing.
#pragma once

#include "engine/vss/rect.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMapGridLayers = 3;
constexpr int kMapLineSize = 64;

struct MapLine {
    int32_t id = 0;
    int32_t x1 = 0; // 16.16
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    RectXYWH bounds; // whole pixels; right and bottom edges excluded
    int32_t slideDirection = 0;
    int32_t pushDirection = 0;
    uint32_t classMask = 1; // a stored 0 reads as 1
};

struct MapGridLayer {
    int32_t originX = 0; // in cells
    int32_t originY = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> cellOffsets; // into blocks
    std::vector<uint8_t> blocks;       // the "%s.MapBlocks%i" resource
    std::vector<MapLine> lines;
    std::string blocksName;
    std::string linesName;
};

struct MapGrid {
    MapGridLayer layers[kMapGridLayers];
};

// The line numbers of one cell, checked against the layer's lines.
class CellLines {
public:
    CellLines() = default;
    CellLines(const uint8_t* list, int32_t count) : list_(list), count_(count) {}
    int32_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    int32_t operator[](int32_t i) const
    {
        return static_cast<int16_t>(list_[2 * i] | (list_[2 * i + 1] << 8));
    }

private:
    const uint8_t* list_ = nullptr;
    int32_t count_ = 0;
};

// Loads the three layers of the mission's map; broken headers or cell
// tables are fatal errors naming the resource.
void LoadMapGrid(int32_t missionId);
// One layer from its two resources' bytes (names for the fatal errors).
void ReadMapGridLayer(int32_t layer, std::vector<uint8_t> blocks, const std::vector<uint8_t>& lines,
                      const std::string& blocksName, const std::string& linesName);
void FreeMapGrid();
MapGrid& CurrentMapGrid();

// The list of the cell under the 16.16 point; a point off the grid gets the
// first cell's list; a grid without cells has no lines.
CellLines GetCellLines(int32_t layer, int32_t x, int32_t y);
// Line number n of the layer (n from a checked cell list).
const MapLine& GetMapLine(int32_t layer, int32_t n);
// 1 when a line of the point's cell holds the rounded point in its bounds
// and SideOfLine against it with the squared distance is not 0.
int32_t IsLineCrossed(int32_t layer, int32_t x, int32_t y, int32_t squaredDistance);
