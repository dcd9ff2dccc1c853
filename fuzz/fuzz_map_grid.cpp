// Reads the input as one layer of the border-line grid (a 4-byte length of
// the block resource, the blocks, then the line records) and asks every
// cell for its lines and crossings.
#include "fuzz_common.h"
#include "world/core/mission_world.h"
#include "world/data/map_grid.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    uint32_t split = 0;
    std::memcpy(&split, data, 4);
    split = split % static_cast<uint32_t>(size - 3);
    std::vector<uint8_t> blocks(data + 4, data + 4 + split);
    std::vector<uint8_t> lines(data + 4 + split, data + size);
    ScopedMissionWorld world;
    bool loaded = false;
    vorn::fuzz::Guarded([&] {
        ReadMapGridLayer(2, blocks, lines, "FUZZ.MapBlocks2", "FUZZ.MapLines2");
        loaded = true;
    });
    if (!loaded) return 0;
    const MapGridLayer& l = CurrentMapGrid().layers[2];
    vorn::fuzz::Check(l.cellOffsets.size() == static_cast<size_t>(l.width) * static_cast<size_t>(l.height));
    const int32_t w = l.width < 64 ? l.width : 64;
    const int32_t h = l.height < 64 ? l.height : 64;
    for (int32_t cy = -1; cy <= h; ++cy) {
        for (int32_t cx = -1; cx <= w; ++cx) {
            // Cell centres, wrapping like any 16.16 position would.
            const auto x = static_cast<int32_t>((static_cast<uint32_t>(l.originX + cx) * 32u + 16u) << 16);
            const auto y = static_cast<int32_t>((static_cast<uint32_t>(l.originY + cy) * 32u + 16u) << 16);
            vorn::fuzz::Guarded([&] {
                const CellLines cell = GetCellLines(2, x, y);
                for (int32_t i = 0; i < cell.size(); ++i) vorn::fuzz::Check(GetMapLine(2, cell[i]).classMask != 0);
                IsLineCrossed(2, x, y, 9);
            });
        }
    }
    return 0;
}
