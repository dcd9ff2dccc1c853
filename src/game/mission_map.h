// A mission's map: the playfield bounds, the small-map placement, the
// objectives with their texts, the message table, the ground tiles and their
// index, the ground surface and its border strips, the map patterns and the
// small-map picture. LoadMissionMap reads them from the open archives (every
// resource checked: broken data is the fatal error naming it); the tiles, the
// index and the small-map picture may come from the KeptMapData instead.
// The readers below are what the loader and the fuzz target share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct KeptMapData;
class MapPatternNT;
class PriorityPattern;
class SolidPattern;
class SolidSurfPPattern;
class SolidSurfPattern;
class Sprite;
class SurfacePattern;

inline constexpr int32_t kMaxObjectives = 4;
inline constexpr int32_t kTileBytes = 1024;

// The playfield in world pixels (32 per tile).
struct MapBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The small-map block of the resolution.
struct MapScaleBlock {
    int32_t pictureX = 0;  // numerators of the picture's place in the small map
    int32_t pictureY = 0;
    int32_t divisor = 1;   // world pixels per small-map pixel
    int32_t originX = 0;   // the status bar's map picture
    int32_t originY = 0;
    int32_t scale = 1;     // world pixels per picture pixel
    int32_t clockX = 0;    // the picture's offset on the clock page
    int32_t clockY = 0;
};

struct MapScale {
    MapBounds bounds;
    MapScaleBlock block;
};

struct MapObjective {
    uint32_t stateMask = 0;
    uint32_t mapCell = 0; // column bits 0-7, row bits 8-15, both from 1
};

struct MapObjectives {
    uint32_t objectivesMask = 0;
    uint32_t failingMask = 0;
    int32_t sectorOriginX = 0;
    int32_t sectorOriginY = 0;
    int32_t sectorWidth = 1;
    int32_t sectorHeight = 1;
    int32_t clockHidden = 0;
    int32_t clockStart = 0;
    int32_t count = 0;
    MapObjective objectives[kMaxObjectives];
};

// An optional "%s.MapPattern%i" picture.
struct MapPatternPicture {
    bool present = false;
    int32_t a = 0; // the two words handed to the patterns that use it
    int32_t b = 0;
    std::vector<uint8_t> pixels;
};

struct MapPatternRecord {
    int32_t x, y, width, height, fifth, picture, reserved0, reserved1;
};

// Readers: each checks its resource (named by `name` in the fatal error).
MapScale ReadMapScaleData(const std::vector<uint8_t>& bytes, const std::string& name, bool highRes);
MapObjectives ReadMapObjectives(const std::vector<uint8_t>& bytes, const std::string& name);
// Offsets of the header, then title and description per objective.
std::vector<size_t> ReadObjectiveNames(const std::vector<uint8_t>& bytes, int32_t count, const std::string& name);
std::vector<uint32_t> ReadGameMessages(const std::vector<uint8_t>& bytes, const std::string& name);
int32_t CheckMapTiles(const std::vector<uint8_t>& bytes, const std::string& name);
// Width and height of an index whose tile numbers lie in 0 to tiles - 1 or
// are -1, at least columns x rows.
void CheckMapIndex(const std::vector<uint8_t>& bytes, int32_t tileCount, int32_t columns, int32_t rows,
                   const std::string& name, int32_t* width, int32_t* height);
// Width and height of a picture that holds them.
void CheckMapPicture(const std::vector<uint8_t>& bytes, const std::string& name, int32_t* width, int32_t* height);
MapPatternPicture ReadMapPatternPicture(const std::vector<uint8_t>& bytes, const std::string& name);
std::vector<MapPatternRecord> ReadMapPatterns(const std::vector<uint8_t>& bytes, const MapPatternPicture pictures[2],
                                              const std::string& name);

// What the loaded map holds for the run.
struct MissionMapState {
    MissionMapState();
    ~MissionMapState();

    bool loaded = false;
    MapScale scale;
    MapObjectives objectives;
    std::vector<uint8_t> names;
    const char* objectivesHeader = "";
    const char* objectiveTitles[kMaxObjectives] = {};
    const char* objectiveTexts[kMaxObjectives] = {};
    int32_t currentObjective = 0;

    int32_t indexWidth = 0;
    int32_t indexHeight = 0;
    std::vector<uint8_t*> tileTable; // index width x height
    std::unique_ptr<SurfacePattern> surface;

    std::unique_ptr<SolidPattern> smallMapSolid;
    std::unique_ptr<PriorityPattern> smallMapPriority;
    Sprite* smallMapSolidSprite = nullptr;
    Sprite* smallMapPrioritySprite = nullptr;
    Sprite* smallMapPictureSprite = nullptr;

    MapPatternPicture patternPictures[2];
    std::vector<std::unique_ptr<SolidSurfPPattern>> patterns;
    std::vector<Sprite*> patternSprites;

    std::unique_ptr<SolidSurfPattern> strips[4]; // left, top, right, bottom
    Sprite* stripSprites[4] = {};
};
MissionMapState& MissionMap();

// Steps 1 to 13 of the map's loading, for the mission (map) id.
void LoadMissionMap(int32_t missionId, KeptMapData& kept);
// Frees what belongs to the run; the kept data stays.
void FreeMissionMap();
// The first objective not yet done; the last one (count - 1) when all are.
void UpdateObjectiveIndex();
