// Builds a map's border-line grid from segments: "%s.MapLines%i" with one
// 64-byte record per segment, and "%s.MapBlocks%i" whose 32-pixel cells list
// every segment whose bounds (grown by a margin) touch the cell.
#pragma once

#include "support/archive_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace worldtest {

struct GridSegment {
    int32_t x1, y1, x2, y2; // whole pixels
    uint32_t classMask = 1;
    int32_t slide = 0;
    int32_t push = 0;
    int32_t id = 0;
};

struct GridLayerSpec {
    int32_t originX = 0; // world pixels
    int32_t originY = 0;
    int32_t width = 8; // cells
    int32_t height = 8;
    int32_t margin = 4; // pixels added around each segment's bounds
    std::vector<GridSegment> segments;
};

struct GridImages {
    std::vector<uint8_t> blocks;
    std::vector<uint8_t> lines;
};

// One 64-byte line record with its bounds: the segment's box grown by margin.
std::vector<uint8_t> WriteMapLine(const GridSegment& s, int32_t margin);
GridImages WriteGridLayer(const GridLayerSpec& spec);
// Adds the three layers (missing ones empty: no cells, no lines).
void AddMapGrid(vorn::test::ArchiveWriter& archive, const std::string& mapName,
                const std::vector<GridLayerSpec>& layers);

} // namespace worldtest
