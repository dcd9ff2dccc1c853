/*
 * Loads a mission's map resources, checks them and builds the patterns and sprites that show the
 * world and the small map. The readers turn raw bytes into records and stop the program through
 * BrokenMap on bad data, so LoadMissionMap can index and divide by their results without further
 * tests. Tiles, index and map picture live in KeptMapData and may outlast a run; the rest belongs
 * to MissionMapState. Many pointers lead into those buffers, so the kept data must stay in place
 * until FreeMissionMap has taken the map down. UpdateObjectiveIndex derives the current objective
 * from the mission state.
 */
#include "game/mission_map.h"

#include "common/byte_io.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/system/fatal.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/surface_pattern.h"
#include "engine/vss/vss_system.h"
#include "game/kept_map_data.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/core/world_services.h"
#include "world/data/map_grid.h"
#include "world/data/world_resource.h"

#include <cstdio>
#include <cstring>

MissionMapState::MissionMapState() = default;
MissionMapState::~MissionMapState() = default;

namespace {

constexpr const char* kModule = "vorn_l";

// Does not return, so code after a failed check may rely on the condition. The precision of 200
// leaves room in the buffer for the fixed words around a long name.
[[noreturn]] void BrokenMap(const std::string& name, int line)
{
    char text[256];
    std::snprintf(text, sizeof text, "Broken map data %.200s!", name.c_str());
    FatalError(text, kModule, line);
}

// For the optional resources; with no file system they count as absent.
bool ResourcePresent(const std::string& name)
{
    ResourceFileSystem* fs = GetResourceFileSystem();
    return fs && ResourceExists(*fs, name.c_str()) == 1;
}

// Takes the pointer by reference and clears it, so a second call does nothing. Without a layer the
// sprite was never handed over and is deleted here.
void RemoveSprite(VSS_System* layer, Sprite*& sprite)
{
    if (!sprite) return;
    if (layer)
        layer->RemoveSprite(sprite, 1);
    else
        delete sprite;
    sprite = nullptr;
}

// Null while the mission has no view; callers then build or drop their sprites without a layer.
VSS_System* WorldLayer()
{
    SattView* view = CurrentMission().view;
    return view ? view->worldLayer : nullptr;
}

VSS_System* SmallMapLayer() { return SetupState().smallMapLayer.get(); }

} // namespace

MissionMapState& MissionMap() { return CurrentMission().Get<MissionMapState>(); }

// --- Readers -------------------------------------------------------------------

MapScale ReadMapScaleData(const std::vector<uint8_t>& bytes, const std::string& name, bool highRes)
{
    // 80 bytes are 16 of bounds and two 32-byte scale blocks, at offsets 16 and 48.
    if (bytes.size() < 80) BrokenMap(name, __LINE__);
    vorn::ByteReader r(bytes);
    const int32_t left = r.i32();
    const int32_t top = r.i32();
    const int32_t right = r.i32();
    const int32_t bottom = r.i32();
    MapScale s;
    // The file gives the bounds in tiles with right and bottom inclusive; they become pixels at 32
    // per tile. Left 2 and right 5 give left 64 and width (5 - 2 + 1) * 32 = 128. The unsigned
    // arithmetic wraps on extreme values, where signed overflow would be undefined.
    s.bounds.left = static_cast<int32_t>(static_cast<uint32_t>(left) * 32u);
    s.bounds.top = static_cast<int32_t>(static_cast<uint32_t>(top) * 32u);
    s.bounds.width = static_cast<int32_t>((static_cast<uint32_t>(right) - static_cast<uint32_t>(left) + 1u) * 32u);
    s.bounds.height = static_cast<int32_t>((static_cast<uint32_t>(bottom) - static_cast<uint32_t>(top) + 1u) * 32u);
    r.seek(highRes ? 16 : 48);
    MapScaleBlock& b = s.block;
    b.pictureX = r.i32();
    b.pictureY = r.i32();
    b.divisor = r.i32();
    b.originX = r.i32();
    b.originY = r.i32();
    b.scale = r.i32();
    b.clockX = r.i32();
    b.clockY = r.i32();
    // LoadMissionMap divides the picture position by the divisor, so zero must not get through.
    if (b.divisor < 1 || b.scale < 1) BrokenMap(name, __LINE__);
    return s;
}

MapObjectives ReadMapObjectives(const std::vector<uint8_t>& bytes, const std::string& name)
{
    vorn::ByteReader r(bytes);
    MapObjectives o;
    o.objectivesMask = r.u32();
    o.failingMask = r.u32();
    o.sectorOriginX = r.i32();
    o.sectorOriginY = r.i32();
    o.sectorWidth = r.i32();
    o.sectorHeight = r.i32();
    o.clockHidden = r.i32();
    o.clockStart = r.i32();
    const uint32_t count = r.u32();
    // One ok() test covers all nine reads above. The count is limited before the loop because the
    // entries go into an array of fixed size.
    if (!r.ok() || count > kMaxObjectives || o.sectorWidth == 0 || o.sectorHeight == 0) BrokenMap(name, __LINE__);
    o.count = static_cast<int32_t>(count);
    for (int32_t i = 0; i < o.count; ++i) {
        o.objectives[i].stateMask = r.u32();
        o.objectives[i].mapCell = r.u32();
    }
    if (!r.ok()) BrokenMap(name, __LINE__);
    return o;
}

std::vector<size_t> ReadObjectiveNames(const std::vector<uint8_t>& bytes, int32_t count, const std::string& name)
{
    std::vector<size_t> offsets;
    size_t pos = 0;
    // The order is header, then title and text of each objective: two objectives need five
    // strings.
    const int32_t texts = 1 + 2 * count;
    for (int32_t i = 0; i < texts; ++i) {
        // A previous string that ended on the last byte leaves pos equal to the size, which counts
        // as a missing string. Requiring the zero inside the buffer lets the texts be used later
        // as C strings.
        const void* end = pos < bytes.size() ? std::memchr(bytes.data() + pos, 0, bytes.size() - pos) : nullptr;
        if (!end) BrokenMap(name, __LINE__);
        offsets.push_back(pos);
        // Steps over the terminator: for the bytes A, 0, B, C, 0 the offsets are 0 and 2.
        pos = static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes.data()) + 1;
    }
    return offsets;
}

std::vector<uint32_t> ReadGameMessages(const std::vector<uint8_t>& bytes, const std::string& name)
{
    vorn::ByteReader r(bytes);
    const uint32_t count = r.u32();
    // Dividing the size instead of multiplying the count avoids overflow on a huge count, and ok()
    // comes first so that size() - 4 cannot wrap. A 12-byte resource holds at most (12 - 4) / 4 =
    // 2 ids.
    if (!r.ok() || (bytes.size() - 4) / 4 < count) BrokenMap(name, __LINE__);
    std::vector<uint32_t> ids(count);
    for (uint32_t& id : ids) id = r.u32();
    return ids;
}

int32_t CheckMapTiles(const std::vector<uint8_t>& bytes, const std::string& name)
{
    // A partial tile at the end is ignored: 2500 bytes hold two tiles of 1024.
    const size_t count = bytes.size() / kTileBytes;
    if (count < 1) BrokenMap(name, __LINE__);
    return static_cast<int32_t>(count);
}

void CheckMapIndex(const std::vector<uint8_t>& bytes, int32_t tileCount, int32_t columns, int32_t rows,
                   const std::string& name, int32_t* width, int32_t* height)
{
    vorn::ByteReader r(bytes);
    const int32_t w = r.i32();
    const int32_t h = r.i32();
    if (!r.ok() || w < 1 || h < 1) BrokenMap(name, __LINE__);
    // Computed in 64 bits, since the product of two large 32-bit sizes would overflow.
    const uint64_t cells = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if ((bytes.size() - 8) / 2 < cells) BrokenMap(name, __LINE__);
    // The index may be larger than the map's bounds but must not be smaller.
    if (w < columns || h < rows) BrokenMap(name, __LINE__);
    for (uint64_t i = 0; i < cells; ++i) {
        const int16_t t = r.i16();
        // -1 is the one negative value let through; LoadMissionMap replaces it with the last tile.
        // Every other value must name an existing tile, as it becomes a pointer offset there.
        if (t != -1 && (t < 0 || t >= tileCount)) BrokenMap(name, __LINE__);
    }
    *width = w;
    *height = h;
}

void CheckMapPicture(const std::vector<uint8_t>& bytes, const std::string& name, int32_t* width, int32_t* height)
{
    vorn::ByteReader r(bytes);
    const uint32_t w = r.u32();
    const uint32_t h = r.u32();
    // Larger values would turn negative in the signed results.
    if (!r.ok() || w > 0x7FFFFFFF || h > 0x7FFFFFFF) BrokenMap(name, __LINE__);
    if ((bytes.size() - 8) < static_cast<uint64_t>(w) * h) BrokenMap(name, __LINE__);
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
}

MapPatternPicture ReadMapPatternPicture(const std::vector<uint8_t>& bytes, const std::string& name)
{
    vorn::ByteReader r(bytes);
    MapPatternPicture p;
    p.a = r.i32();
    p.b = r.i32();
    if (!r.ok() || p.a < 1 || p.b < 1) BrokenMap(name, __LINE__);
    const uint64_t size = static_cast<uint64_t>(p.a) * static_cast<uint64_t>(p.b);
    if (bytes.size() - 8 < size) BrokenMap(name, __LINE__);
    // The pixels are copied, so the picture does not depend on the resource bytes after the
    // return.
    p.pixels.assign(bytes.begin() + 8, bytes.begin() + 8 + static_cast<std::ptrdiff_t>(size));
    p.present = true;
    return p;
}

std::vector<MapPatternRecord> ReadMapPatterns(const std::vector<uint8_t>& bytes, const MapPatternPicture pictures[2],
                                              const std::string& name)
{
    vorn::ByteReader r(bytes);
    const uint32_t count = r.u32();
    // Each record is eight 32-bit words, hence 32 bytes after the 4-byte count.
    if (!r.ok() || (bytes.size() - 4) / 32 < count) BrokenMap(name, __LINE__);
    std::vector<MapPatternRecord> records(count);
    for (MapPatternRecord& m : records) {
        m.x = r.i32();
        m.y = r.i32();
        m.width = r.i32();
        m.height = r.i32();
        m.fifth = r.i32();
        m.picture = r.i32();
        m.reserved0 = r.i32();
        m.reserved1 = r.i32();
        // The range test has to come before the next line, which uses the value as an index.
        if (m.picture != 0 && m.picture != 1) BrokenMap(name, __LINE__);
        if (!pictures[m.picture].present) BrokenMap(name, __LINE__);
    }
    return records;
}

// --- Loading -----------------------------------------------------------------------

void UpdateObjectiveIndex()
{
    // The current objective is the first whose mask bits are not all set in the mission state.
    // With masks 1, 2 and 4, state 3 completes the first two and gives index 2; state 2 gives
    // index 0, since order decides and not progress. When all are complete the last index stays
    // current, and a count of zero gives -1.
    MissionMapState& map = MissionMap();
    const uint32_t state = CurrentMission().missionState;
    const int32_t count = map.objectives.count;
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t mask = map.objectives.objectives[k].stateMask;
        if ((state & mask) != mask) {
            map.currentObjective = k;
            return;
        }
    }
    map.currentObjective = count - 1;
}

// The kept flag must be set only when the record holds data of this same map and resolution,
// because the names are not compared here. While it is clear, tiles, index and picture are loaded
// into the record; the flag itself is not changed.
void LoadMissionMap(int32_t missionId, KeptMapData& kept)
{
    MissionWorld& world = CurrentMission();
    MissionMapState& map = MissionMap();
    const std::string m = GetMissionMapName(missionId);
    const bool highRes = CurrentPilot().options.resolution == 1;

    std::string name = m + ".MapScaleData";
    map.scale = ReadMapScaleData(LoadWholeResource(name), name, highRes);
    const MapBounds& bounds = map.scale.bounds;

    name = m + ".MapObjectives";
    map.objectives = ReadMapObjectives(LoadWholeResource(name), name);
    world.objectivesMask = map.objectives.objectivesMask;
    world.failingMask = map.objectives.failingMask;

    name = m + ".MapONames." + GetTextString(kWorldTextLanguageSuffix);
    map.names = LoadWholeResource(name);
    const std::vector<size_t> offsets = ReadObjectiveNames(map.names, map.objectives.count, name);
    const char* texts = reinterpret_cast<const char*>(map.names.data());
    // Header, titles and texts point into map.names, so that vector must not change while they are
    // in use.
    map.objectivesHeader = texts + offsets[0];
    for (int32_t i = 0; i < map.objectives.count; ++i) {
        map.objectiveTitles[i] = texts + offsets[static_cast<size_t>(1 + 2 * i)];
        map.objectiveTexts[i] = texts + offsets[static_cast<size_t>(2 + 2 * i)];
    }

    name = m + ".GameMsg.RUS";
    world.gameMessages = ReadGameMessages(LoadWholeResource(name), name);
    map.currentObjective = 0;

    const std::string tilesName = m + ".MapTiles";
    if (!kept.kept) {
        kept.tiles = LoadWholeResource(tilesName);
        kept.tileCount = static_cast<int32_t>(kept.tiles.size() / kTileBytes);
    }
    // Tiles and index are checked on every load, kept or not, since the bounds they are checked
    // against were just read again.
    const int32_t tileCount = CheckMapTiles(kept.tiles, tilesName);

    const std::string indexName = m + ".MapIndex";
    if (!kept.kept) kept.index = LoadWholeResource(indexName);
    const int32_t columns = bounds.width / 32;
    const int32_t rows = bounds.height / 32;
    CheckMapIndex(kept.index, tileCount, columns, rows, indexName, &map.indexWidth, &map.indexHeight);
    const size_t cells = static_cast<size_t>(map.indexWidth) * static_cast<size_t>(map.indexHeight);
    map.tileTable.assign(cells, nullptr);
    for (size_t i = 0; i < cells; ++i) {
        // Cells are little-endian 16-bit values after two 4-byte sizes: bytes 0x34, 0x12 give
        // 0x1234, and 0xFF, 0xFF give -1 through the signed cast.
        const int16_t t = static_cast<int16_t>(kept.index[8 + 2 * i] | (kept.index[9 + 2 * i] << 8));
        const int32_t tile = t == -1 ? tileCount - 1 : t;
        // Points straight into kept.tiles; resizing or freeing that buffer would leave the whole
        // table dangling.
        map.tileTable[i] = kept.tiles.data() + static_cast<size_t>(tile) * kTileBytes;
    }

    map.surface = std::make_unique<SurfacePattern>();
    map.surface->columns = columns;
    map.surface->rows = rows;
    map.surface->tiles = map.tileTable.data();
    VSS_System* smallMap = SmallMapLayer();
    map.smallMapSolid = std::make_unique<SolidPattern>();
    map.smallMapSolid->colour = 0xEEEEEEEEu;
    map.smallMapSolid->width = 1920;
    map.smallMapSolid->height = 1920;
    map.smallMapSolidSprite = new Sprite(map.smallMapSolid.get(), -1, 4);
    map.smallMapPriority = std::make_unique<PriorityPattern>();
    map.smallMapPriority->width = 1920;
    map.smallMapPriority->height = 1920;
    map.smallMapPrioritySprite = new Sprite(map.smallMapPriority.get(), -1, 4);

    const std::string pictureName = m + ".MapPicture" + (highRes ? ".HR" : "");
    if (!kept.kept) {
        kept.mapPictureData = LoadWholeResource(pictureName);
        int32_t w = 0;
        int32_t h = 0;
        CheckMapPicture(kept.mapPictureData, pictureName, &w, &h);
        kept.mapPicture = std::make_unique<MapPatternNT>(1, 1, nullptr);
        // Shows the loaded bytes in place, past the two size words, so mapPictureData must live as
        // long as the pattern.
        kept.mapPicture->pixels = kept.mapPictureData.data() + 8;
        kept.mapPicture->width = w;
        kept.mapPicture->height = h;
    }
    // Catches a record whose flag is set although no picture was stored in it.
    if (!kept.mapPicture) BrokenMap(pictureName, __LINE__);
    const MapScaleBlock& block = map.scale.block;
    map.smallMapPictureSprite = new Sprite(kept.mapPicture.get(), -1, 4);
    // The stored position is scaled down by whole-number division: 100 with divisor 4 gives 25,
    // and -7 with divisor 2 gives -3.
    map.smallMapPictureSprite->SetPosition(block.pictureX / block.divisor, block.pictureY / block.divisor, 0);
    map.smallMapPictureSprite->Show();
    map.smallMapSolidSprite->Show();
    map.smallMapPrioritySprite->Show();
    if (smallMap) {
        smallMap->AddSprite(5, map.smallMapPictureSprite);
        smallMap->AddSprite(4, map.smallMapSolidSprite);
        smallMap->AddSprite(3, map.smallMapPrioritySprite);
    }
    map.smallMapSolidSprite->SetPosition(-200, -200, 0);
    map.smallMapPrioritySprite->SetPosition(-200, -200, 0);

    for (int i = 0; i < 2; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".MapPattern%i", i);
        name = m + suffix;
        // Cleared first, so a mission without this resource does not keep the picture of the one
        // before; present then stays false.
        map.patternPictures[i] = MapPatternPicture{};
        if (ResourcePresent(name)) map.patternPictures[i] = ReadMapPatternPicture(LoadWholeResource(name), name);
    }

    VSS_System* worldLayer = WorldLayer();
    name = m + ".MapPatterns";
    if (ResourcePresent(name)) {
        for (const MapPatternRecord& r : ReadMapPatterns(LoadWholeResource(name), map.patternPictures, name)) {
            const MapPatternPicture& picture = map.patternPictures[r.picture];
            auto pattern = std::make_unique<SolidSurfPPattern>();
            pattern->width = r.width;
            pattern->height = r.height;
            // Only the low byte is used: 0x1FF becomes 0xFF.
            pattern->key = static_cast<uint8_t>(r.fifth);
            // Points into the picture's pixels, so map.patternPictures must not be reassigned
            // while the patterns exist.
            pattern->tile = picture.pixels.data();
            pattern->tileWidth = picture.a;
            pattern->tileHeight = picture.b;
            auto* sprite = new Sprite(pattern.get(), 0, 4);
            sprite->SetPosition(r.x, r.y, 0);
            if (worldLayer) worldLayer->AddSprite(3, sprite);
            // Moving the unique_ptr does not move the pattern, so the pointer given to the sprite
            // stays valid even when the vector grows.
            map.patterns.push_back(std::move(pattern));
            map.patternSprites.push_back(sprite);
        }
    }

    const int32_t left = bounds.left;
    const int32_t top = bounds.top;
    const int32_t width = bounds.width;
    const int32_t height = bounds.height;
    // Each row is width, height, x, y: the left, top, right and bottom borders around the map.
    // With left 0 and width 4096 the left strip is 2048 wide from x -2047, and the right one is
    // 6143 - 4096 = 2047 wide from x 4096.
    const int32_t strips[4][4] = {
        {left + 2048, 8191, -2047, -2047},
        {width, top + 2048, left, -2047},
        {6143 - (left + width), 8191, left + width, -2047},
        {width, 6143 - (top + height), left, top + height},
    };
    for (int i = 0; i < 4; ++i) {
        auto strip = std::make_unique<SolidSurfPattern>();
        strip->width = strips[i][0];
        strip->height = strips[i][1];
        // The borders repeat the tile of the map's first cell, which exists because the index has
        // at least one cell.
        strip->tile = map.tileTable[0];
        auto* sprite = new Sprite(strip.get(), 0, 4);
        sprite->SetPosition(strips[i][2], strips[i][3], 0);
        if (worldLayer) worldLayer->AddSprite(0, sprite);
        map.strips[i] = std::move(strip);
        map.stripSprites[i] = sprite;
    }
    map.loaded = true;

    LoadMapGrid(missionId);
}

void FreeMissionMap()
{
    MissionMapState& map = MissionMap();
    FreeMapGrid();
    std::vector<uint8_t*>().swap(map.tileTable);
    std::vector<uint32_t>().swap(CurrentMission().gameMessages);
    std::vector<uint8_t>().swap(map.names);
    // The header becomes an empty string, while titles and texts become null, so readers of those
    // must test them. All of them pointed into the names buffer just freed.
    map.objectivesHeader = "";
    for (int i = 0; i < kMaxObjectives; ++i) map.objectiveTitles[i] = map.objectiveTexts[i] = nullptr;
    VSS_System* worldLayer = WorldLayer();
    // Sprites go before the patterns they were built on, and the patterns before the pictures
    // whose pixels they use.
    for (Sprite*& sprite : map.patternSprites) RemoveSprite(worldLayer, sprite);
    map.patternSprites.clear();
    map.patterns.clear();
    for (MapPatternPicture& picture : map.patternPictures) picture = MapPatternPicture{};
    for (int i = 0; i < 4; ++i) {
        RemoveSprite(worldLayer, map.stripSprites[i]);
        map.strips[i].reset();
    }
    map.surface.reset();
    VSS_System* smallMap = SmallMapLayer();
    // Only the sprite goes; its pattern belongs to the kept map data and can serve the next run.
    RemoveSprite(smallMap, map.smallMapPictureSprite);
    RemoveSprite(smallMap, map.smallMapSolidSprite);
    RemoveSprite(smallMap, map.smallMapPrioritySprite);
    map.smallMapSolid.reset();
    map.smallMapPriority.reset();
    map.loaded = false;
}
