/*
 * Loads the border lines of a map and finds those near a point. Each layer is filled in two steps:
 * ParseBlocks resets it and reads the cell grid, then ParseLines adds the line records, so the
 * order matters. The raw block bytes stay in the layer because GetCellLines returns a view into
 * them, not a copy. A CellLines is therefore valid only until its layer is read again or freed.
 */
#include "world/data/map_grid.h"

#include "common/byte_io.h"
#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "world/core/mission_world.h"
#include "world/core/world_services.h"
#include "world/data/world_resource.h"

#include <cstdio>

namespace {

constexpr int32_t kCellShift = 5;

std::string LayerName(const std::string& map, const char* kind, int layer)
{
    return map + kind + std::to_string(layer);
}

void ParseBlocks(MapGridLayer& l, std::vector<uint8_t> blocks, const std::string& blocksName,
                 const std::string& linesName)
{
    l = MapGridLayer{};
    l.blocksName = blocksName;
    l.linesName = linesName;
    // Moved into the layer before the reader is made, so that the reader runs over the bytes the
    // layer keeps.
    l.blocks = std::move(blocks);
    vorn::ByteReader r(l.blocks);
    const int32_t originX = r.i32();
    const int32_t originY = r.i32();
    l.width = r.i32();
    l.height = r.i32();
    if (!r.ok() || l.width < 0 || l.height < 0) BrokenResource(__LINE__, l.blocksName);
    // The product needs 64 bits: 65536 by 65536 cells would be 0 in 32 bits and pass the check
    // below.
    const uint64_t cells = static_cast<uint64_t>(l.width) * static_cast<uint64_t>(l.height);
    if (cells > r.remaining() / 4) BrokenResource(__LINE__, l.blocksName);
    // The stored origin is in pixels. The shift rounds down, so -40 gives cell -2, the same way
    // GetCellLines rounds a point.
    l.originX = originX >> kCellShift;
    l.originY = originY >> kCellShift;
    l.cellOffsets.resize(static_cast<size_t>(cells));
    // The offsets count from the start of the resource, header included, and are not checked until
    // a cell is visited.
    for (uint32_t& offset : l.cellOffsets) offset = r.u32();
}

void ParseLines(MapGridLayer& l, const std::vector<uint8_t>& lines)
{
    // Only whole records count: 130 bytes give 2 lines and the last 2 bytes stay unread.
    l.lines.resize(lines.size() / kMapLineSize);
    vorn::ByteReader lr(lines);
    for (MapLine& line : l.lines) {
        line.id = lr.i32();
        // These 16 bytes are not kept, but the skip is needed to make up the 64 bytes of a record.
        lr.skip(16);
        line.x1 = lr.i32();
        line.y1 = lr.i32();
        line.x2 = lr.i32();
        line.y2 = lr.i32();
        line.bounds.x = lr.i32();
        line.bounds.y = lr.i32();
        line.bounds.w = lr.i32();
        line.bounds.h = lr.i32();
        line.slideDirection = lr.i32();
        line.pushDirection = lr.i32();
        line.classMask = lr.u32();
        if (line.classMask == 0) line.classMask = 1;
    }
}

void LoadLayer(MapGridLayer& l, const std::string& map, int layer)
{
    const std::string blocksName = LayerName(map, ".MapBlocks", layer);
    const std::string linesName = LayerName(map, ".MapLines", layer);
    ParseBlocks(l, LoadWholeResource(blocksName), blocksName, linesName);
    ParseLines(l, LoadWholeResource(linesName));
}

const MapGridLayer* Layer(int32_t layer)
{
    // A null result means a layer out of range; GetCellLines answers it with an empty list,
    // GetMapLine with the fatal error.
    if (layer < 0 || layer >= kMapGridLayers) return nullptr;
    return &CurrentMapGrid().layers[layer];
}

} // namespace

MapGrid& CurrentMapGrid() { return CurrentMission().Get<MapGrid>(); }

void LoadMapGrid(int32_t missionId)
{
    const std::string map = GetMissionMapName(missionId);
    for (int layer = 0; layer < kMapGridLayers; ++layer) LoadLayer(CurrentMapGrid().layers[layer], map, layer);
}

void ReadMapGridLayer(int32_t layer, std::vector<uint8_t> blocks, const std::vector<uint8_t>& lines,
                      const std::string& blocksName, const std::string& linesName)
{
    if (layer < 0 || layer >= kMapGridLayers) return;
    MapGridLayer& l = CurrentMapGrid().layers[layer];
    ParseBlocks(l, std::move(blocks), blocksName, linesName);
    ParseLines(l, lines);
}

void FreeMapGrid()
{
    for (MapGridLayer& l : CurrentMapGrid().layers) l = MapGridLayer{};
}

CellLines GetCellLines(int32_t layer, int32_t x, int32_t y)
{
    const MapGridLayer* l = Layer(layer);
    if (!l || l->cellOffsets.empty()) return {};
    // A point at pixel 100 lies in column 3; with the grid's origin at column 1, cx is 2.
    const int32_t cx = (FixedRound(x) >> kCellShift) - l->originX;
    const int32_t cy = (FixedRound(y) >> kCellShift) - l->originY;
    size_t cell = 0;
    if (cx >= 0 && cy >= 0 && cx < l->width && cy < l->height)
        cell = static_cast<size_t>(cy) * static_cast<size_t>(l->width) + static_cast<size_t>(cx);
    const uint32_t offset = l->cellOffsets[cell];
    const size_t size = l->blocks.size();
    // At least the 2 bytes of an end mark must fit. Subtracting after the first test cannot wrap.
    if (offset >= size || (size - offset) < 2) BrokenResource(__LINE__, l->blocksName);
    const uint8_t* list = l->blocks.data() + offset;
    // The number of 16-bit entries up to the end of the resource, so a list without an end mark
    // stops there.
    const size_t room = (size - offset) / 2;
    int32_t count = 0;
    for (;; ++count) {
        if (static_cast<size_t>(count) >= room) BrokenResource(__LINE__, l->blocksName);
        const uint16_t v = static_cast<uint16_t>(list[2 * count] | (list[2 * count + 1] << 8));
        // The end mark must be tested before the sign, as 0xFFFF would read as line -1 and be
        // fatal.
        if (v == 0xFFFF) break;
        const int16_t n = static_cast<int16_t>(v);
        if (n < 0 || static_cast<size_t>(n) >= l->lines.size()) BrokenResource(__LINE__, l->linesName);
    }
    return CellLines(list, count);
}

const MapLine& GetMapLine(int32_t layer, int32_t n)
{
    const MapGridLayer* l = Layer(layer);
    if (!l || n < 0 || static_cast<size_t>(n) >= l->lines.size())
        BrokenResource(__LINE__, l ? l->linesName : std::string("MapLines"));
    return l->lines[static_cast<size_t>(n)];
}

int32_t IsLineCrossed(int32_t layer, int32_t x, int32_t y, int32_t squaredDistance)
{
    const CellLines lines = GetCellLines(layer, x, y);
    const int32_t px = FixedRound(x);
    const int32_t py = FixedRound(y);
    for (int32_t i = 0; i < lines.size(); ++i) {
        // A list with entries proves that the layer exists and that its line numbers are in range,
        // so the record is read without further checks.
        const MapLine& line = CurrentMapGrid().layers[layer].lines[static_cast<size_t>(lines[i])];
        if (!PointInRect(line.bounds, px, py)) continue;
        const int32_t dirX = FixedRound(WrapSub(line.x2, line.x1));
        const int32_t dirY = FixedRound(WrapSub(line.y2, line.y1));
        if (SideOfLine(px, py, FixedRound(line.x1), FixedRound(line.y1), dirX, dirY, squaredDistance) != 0) return 1;
    }
    return 0;
}
