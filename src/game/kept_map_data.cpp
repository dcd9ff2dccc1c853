/*
 * Frees the map data kept between mission runs, once per set flag.
 */
#include "game/kept_map_data.h"

#include "engine/vss/map_pattern.h"

KeptMapData::KeptMapData() = default;
KeptMapData::~KeptMapData() = default;

void FreeKeptMapData(KeptMapData& kept)
{
    if (!kept.kept) return;
    kept.kept = 0;
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<uint8_t>().swap(kept.tiles);
    kept.tileCount = 0;
    std::vector<uint8_t>().swap(kept.index);
    // The pattern's pixels point into mapPictureData, so it goes first.
    kept.mapPicture.reset();
    std::vector<uint8_t>().swap(kept.mapPictureData);
    std::vector<uint8_t>().swap(kept.smallMapPicture);
}
