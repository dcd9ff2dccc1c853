// `KeptMapData`: the map data that stays loaded from one mission run to the
// next. The map loader and the status bar fill it while its kept flag is
// clear and reuse it while it is set; the mission run sets the flag, the
// base hub frees it (FreeKeptMapData). The record owns its buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class MapPatternNT;

struct KeptMapData {
    KeptMapData();
    ~KeptMapData();
    KeptMapData(const KeptMapData&) = delete;
    KeptMapData& operator=(const KeptMapData&) = delete;

    int32_t kept = 0;
    std::vector<uint8_t> tiles; // "%s.MapTiles": 1024 bytes per tile
    int32_t tileCount = 0;
    std::vector<uint8_t> index; // "%s.MapIndex" whole
    // "%s.MapPicture%s" whole; the pattern shows its pixels after the two
    // size words.
    std::vector<uint8_t> mapPictureData;
    std::unique_ptr<MapPatternNT> mapPicture;
    // The status bar's "%s.SMapPicture%s" whole (pixels after 8 bytes).
    std::vector<uint8_t> smallMapPicture;
};

// When the kept flag is set: clears it and frees everything the record
// holds. A clear flag does nothing.
void FreeKeptMapData(KeptMapData& kept);
