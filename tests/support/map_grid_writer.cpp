/*
 * Turns line segments into the two images of a grid layer: fixed-size line records, and a block
 * image that lists for each 32 x 32 cell the segments near it. Cell lists refer to records by
 * index, so both images must come from the same segment order. AddMapGrid stores such a pair for
 * each of three layers.
 */
#include "support/map_grid_writer.h"

#include "common/byte_io.h"

#include <algorithm>

namespace worldtest {

namespace {

struct Box {
    int32_t x, y, w, h;
};

// Both end points belong to the box, hence the + 1: x from 10 to 20 with margin 2 gives left 8 and
// width 15.
Box Bounds(const GridSegment& s, int32_t margin)
{
    const int32_t left = std::min(s.x1, s.x2) - margin;
    const int32_t top = std::min(s.y1, s.y2) - margin;
    const int32_t right = std::max(s.x1, s.x2) + margin;
    const int32_t bottom = std::max(s.y1, s.y2) + margin;
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

std::vector<uint8_t> WriteMapLine(const GridSegment& s, int32_t margin)
{
    const Box b = Bounds(s, margin);
    vorn::ByteWriter w;
    w.i32(s.id);
    w.zeros(16);
    // Coordinates are stored as 16.16 fixed point; the shift is done unsigned so that negative
    // values keep their bit pattern, -3 becoming 0xFFFD0000.
    w.i32(static_cast<int32_t>(static_cast<uint32_t>(s.x1) << 16));
    w.i32(static_cast<int32_t>(static_cast<uint32_t>(s.y1) << 16));
    w.i32(static_cast<int32_t>(static_cast<uint32_t>(s.x2) << 16));
    w.i32(static_cast<int32_t>(static_cast<uint32_t>(s.y2) << 16));
    w.i32(b.x);
    w.i32(b.y);
    w.i32(b.w);
    w.i32(b.h);
    w.i32(s.slide);
    w.i32(s.push);
    w.u32(s.classMask);
    return w.take();
}

GridImages WriteGridLayer(const GridLayerSpec& spec)
{
    GridImages out;
    vorn::ByteWriter lines;
    for (const GridSegment& s : spec.segments) {
        const std::vector<uint8_t> rec = WriteMapLine(s, spec.margin);
        lines.bytes(rec.data(), rec.size());
    }
    out.lines = lines.take();

    const int32_t cells = std::max(0, spec.width) * std::max(0, spec.height);
    vorn::ByteWriter blocks;
    blocks.i32(spec.originX);
    blocks.i32(spec.originY);
    blocks.i32(spec.width);
    blocks.i32(spec.height);
    const size_t tableAt = blocks.size();
    // Reserves one offset per cell, row by row, since list positions are known only as the lists
    // are written.
    blocks.zeros(static_cast<size_t>(cells) * 4);
    // The origin is rounded down to a whole cell: 70 gives cell 2, whose left edge is 64.
    const int32_t cellX0 = spec.originX >> 5;
    const int32_t cellY0 = spec.originY >> 5;
    for (int32_t cy = 0; cy < spec.height; ++cy) {
        for (int32_t cx = 0; cx < spec.width; ++cx) {
            blocks.putU32At(tableAt + static_cast<size_t>(cy * spec.width + cx) * 4,
                            static_cast<uint32_t>(blocks.size()));
            const int32_t left = (cellX0 + cx) * 32;
            const int32_t top = (cellY0 + cy) * 32;
            for (size_t i = 0; i < spec.segments.size(); ++i) {
                const Box b = Bounds(spec.segments[i], spec.margin);
                // Tests the box rather than the line, so a diagonal is also listed in cells it
                // only passes near. A box that ends exactly at a cell's edge does not count.
                if (b.x < left + 32 && b.x + b.w > left && b.y < top + 32 && b.y + b.h > top)
                    blocks.u16(static_cast<uint16_t>(i));
            }
            // Ends each list, including an empty one, so 0xFFFF cannot serve as a segment index.
            blocks.u16(0xFFFF);
        }
    }
    out.blocks = blocks.take();
    return out;
}

void AddMapGrid(vorn::test::ArchiveWriter& archive, const std::string& mapName,
                const std::vector<GridLayerSpec>& layers)
{
    for (int layer = 0; layer < 3; ++layer) {
        GridLayerSpec spec;
        if (static_cast<size_t>(layer) < layers.size()) {
            spec = layers[static_cast<size_t>(layer)];
        } else {
            // A layer not given still gets both resources, its block image being just the 16-byte
            // header.
            spec.width = 0;
            spec.height = 0;
        }
        GridImages images = WriteGridLayer(spec);
        archive.Add(mapName + ".MapBlocks" + std::to_string(layer), images.blocks)
            .Add(mapName + ".MapLines" + std::to_string(layer), images.lines);
    }
}

} // namespace worldtest
