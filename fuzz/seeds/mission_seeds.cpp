#include "seeds.h"
#include "support/mission_map_writer.h"

using namespace vorn::test;

VORN_FUZZ_SEEDS(mission_map)
{
    const MissionMapSpec spec;
    const std::vector<uint8_t> resources[] = {
        BuildMapScaleData(spec),  BuildMapObjectives(spec),     BuildObjectiveNames(spec),
        BuildGameMessages(spec),  BuildMapTiles(spec),          BuildMapIndex(spec),
        BuildMapPicture(8, 6),    BuildMapPicture(4, 2),        BuildMapPatterns(spec),
    };
    // The count byte: one flag each for the pictures, 2 objectives, a 3-tile
    // set over a 2 x 2 playfield.
    const uint8_t args[] = {1, 0, 2, 0, 0, 0x0A, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        sink.Put(i, vorn::fuzz::WithPrefix({static_cast<uint8_t>(i), args[i]}, resources[i]));
}
