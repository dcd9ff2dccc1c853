// Builds a mission's map resources (scale data, objectives and their names,
// messages, tiles, tile index, map picture, map-pattern pictures and records,
// and an empty border-line grid), and the resources the mission's view set-up
// reads (status-bar data and mask, fonts, loading picture and palette, game
// palette and colour tables, in-game help picture).
#pragma once

#include "support/archive_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

struct MapPatternSpec {
    int32_t x, y, width, height, fifth, picture;
};

struct MissionMapSpec {
    std::string name = "M01";
    std::string language = "RUS";
    int32_t left = 1, top = 2, right = 4, bottom = 5; // playfield in tiles
    int32_t blockHigh[8] = {64, 96, 4, 10, 20, 8, 3, 5};
    int32_t blockLow[8] = {32, 48, 8, 11, 21, 16, 6, 7};
    uint32_t objectivesMask = 0x7;
    uint32_t failingMask = 0x100;
    int32_t sectorOriginX = 0, sectorOriginY = 512, sectorWidth = 64, sectorHeight = 64;
    int32_t clockHidden = 0, clockStart = 300;
    std::vector<std::pair<uint32_t, uint32_t>> objectives = {{0x1, 0x0101}, {0x6, 0x0203}};
    std::vector<std::string> names = {"Objectives", "Title 1", "Text 1", "Title 2", "Text 2"};
    std::vector<uint32_t> messages = {500, 501, 502};
    int32_t tileCount = 3; // tile t is filled with 0x10 + t
    int32_t indexWidth = 6, indexHeight = 8;
    std::vector<int16_t> index; // empty: cell i holds i % tileCount, the last -1
    int32_t pictureWidth = 8, pictureHeight = 6;
    bool patternPictures[2] = {true, false};
    int32_t patternPictureSize[2][2] = {{4, 2}, {3, 3}};
    bool withPatterns = true;
    std::vector<MapPatternSpec> patterns = {{100, 120, 40, 30, 7, 0}, {200, 60, 16, 16, 9, 0}};
};

std::vector<uint8_t> BuildMapScaleData(const MissionMapSpec& spec);
std::vector<uint8_t> BuildMapObjectives(const MissionMapSpec& spec);
std::vector<uint8_t> BuildObjectiveNames(const MissionMapSpec& spec);
std::vector<uint8_t> BuildGameMessages(const MissionMapSpec& spec);
std::vector<uint8_t> BuildMapTiles(const MissionMapSpec& spec);
std::vector<uint8_t> BuildMapIndex(const MissionMapSpec& spec);
// u32 width, u32 height, pixel i = i & 0xFF.
std::vector<uint8_t> BuildMapPicture(int32_t width, int32_t height);
std::vector<uint8_t> BuildMapPatterns(const MissionMapSpec& spec);

// Every resource of the map (both picture resolutions); "name" keys.
void AddMissionMap(ArchiveWriter& archive, const MissionMapSpec& spec);

struct MissionViewSpec {
    int32_t smallMapWidth = 40;
    int32_t smallMapHeight = 30;
    int32_t smallMapCentreX = 20;
    int32_t smallMapCentreY = 22;
    bool helpPicture = true;
    std::string language = "RUS";
};
// 112 bytes, every word 0 but the small map's size and centre.
std::vector<uint8_t> BuildStatusBarData(const MissionViewSpec& spec);
// "SB_Data", "SB_MapMask", "SystemFont", "Font_MLoad" (plain and ".HR"),
// "LOAD_1.Pict", "LOAD_1.Pal", "MISS.GamePalette", "MISS.GameAlpha" and
// "InGameHelp" with the language (plain and ".HR", when asked).
void AddMissionViewResources(ArchiveWriter& archive, const MissionViewSpec& spec);

} // namespace vorn::test
