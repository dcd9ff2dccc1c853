// The ground patterns drawing parts of a tiled map against a reference of the
// whole surface, and the view origin of the game screen.
#include "engine/vss/surface_pattern.h"

#include "engine/vss/game_screen.h"
#include "engine/vss/sprite.h"
#include "engine/vss/view_services.h"
#include "engine/vss/vss_system.h"
#include "support/frame_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr uint8_t kSentinel = 0xAB;

// Draws the part into a buffer with a border of sentinels around it and
// checks every pixel against the reference, and that nothing else changed.
void ExpectPart(VSS_Pattern& pattern, const RectXYWH& part, const std::function<uint8_t(int32_t, int32_t)>& want,
                const std::vector<uint8_t>* before = nullptr)
{
    SCOPED_TRACE(testing::Message() << "part " << part.x << "," << part.y << " " << part.w << "x" << part.h);
    const int32_t pitch = part.w + 6;
    std::vector<uint8_t> buffer = before ? *before : std::vector<uint8_t>(size_t(pitch) * (part.h + 4), kSentinel);
    const std::vector<uint8_t> original = buffer;
    pattern.Draw(part, buffer.data() + 2 * pitch + 3, pitch);
    for (int32_t y = 0; y < part.h + 4; ++y) {
        for (int32_t x = 0; x < pitch; ++x) {
            const size_t i = size_t(y) * pitch + x;
            const bool inside = x >= 3 && x < 3 + part.w && y >= 2 && y < 2 + part.h;
            const uint8_t expected = inside ? want(part.x + x - 3, part.y + y - 2) : original[i];
            ASSERT_EQ(buffer[i], expected) << "at " << x - 3 << "," << y - 2;
        }
    }
}

// A map of 10 x 3 tiles; each tile's pixels tell the tile and the place.
struct Map {
    static constexpr int32_t kColumns = 10, kRows = 3;
    std::vector<std::vector<uint8_t>> tiles;
    std::vector<uint8_t*> table;
    Map()
    {
        for (int32_t t = 0; t < kColumns * kRows; ++t) {
            std::vector<uint8_t> tile(1024);
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x) tile[size_t(y) * 32 + x] = static_cast<uint8_t>(t * 7 + x * 3 + y * 5);
            tiles.push_back(tile);
        }
        for (auto& t : tiles) table.push_back(t.data());
    }
    static uint8_t At(int32_t x, int32_t y)
    {
        const int32_t t = (y >> 5) * kColumns + (x >> 5);
        return static_cast<uint8_t>(t * 7 + (x & 31) * 3 + (y & 31) * 5);
    }
};

TEST(SurfacePattern, DrawsEachPartFromTheTilesUnderIt)
{
    Map map;
    SurfacePattern surface;
    surface.columns = Map::kColumns;
    surface.rows = Map::kRows;
    surface.tiles = map.table.data();
    int32_t w = 0, h = 0;
    surface.GetSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 96);

    const RectXYWH parts[] = {
        {5, 6, 10, 12},    // inside one tile
        {31, 0, 70, 40},   // one column from the first tile column, then whole tiles
        {0, 31, 33, 2},    // one row from the first tile row, then one from the next
        {300, 10, 20, 86}, // at the right edge: the table's last column
        {0, 0, 320, 96},   // the whole map
        {64, 64, 32, 32},  // exactly one tile
    };
    for (const RectXYWH& p : parts) ExpectPart(surface, p, Map::At);
}

TEST(SolidSurfPattern, RepeatsItsTileEveryThirtyTwoPixels)
{
    Map map;
    SolidSurfPattern sea;
    sea.width = 0x780;
    sea.height = 0x780;
    sea.tile = map.tiles[4].data();
    auto want = [&](int32_t x, int32_t y) { return map.tiles[4][size_t(y & 31) * 32 + (x & 31)]; };
    ExpectPart(sea, {7, 3, 90, 70}, want);
    ExpectPart(sea, {7 + 32, 3 + 32, 90, 70}, want);
    EXPECT_EQ(want(10, 20), want(10 + 32, 20 + 32));
    ExpectPart(sea, {0x780 - 40, 0x780 - 5, 40, 5}, want);
}

TEST(SolidSurfPPattern, DrawsItsTileBehindWhatIsThere)
{
    // A 5 x 3 tile, drawn only where the destination holds the key.
    std::vector<uint8_t> tile(15);
    for (size_t i = 0; i < tile.size(); ++i) tile[i] = static_cast<uint8_t>(100 + i);
    SolidSurfPPattern back;
    back.width = 200;
    back.height = 100;
    back.tile = tile.data();
    back.tileWidth = 5;
    back.tileHeight = 3;
    back.key = 9;

    const RectXYWH part{13, 7, 17, 8};
    const int32_t pitch = part.w + 6;
    std::vector<uint8_t> before(size_t(pitch) * (part.h + 4), kSentinel);
    for (size_t i = 0; i < before.size(); i += 3) before[i] = back.key; // every third pixel is key
    auto want = [&](int32_t x, int32_t y) {
        const size_t i = size_t(y - part.y + 2) * pitch + (x - part.x + 3);
        return before[i] == back.key ? tile[size_t(y % 3) * 5 + x % 5] : before[i];
    };
    ExpectPart(back, part, want, &before);
}

TEST(PriorityPattern, DrawsNothingAndRedrawsItsSpritesWhole)
{
    PriorityPattern area;
    area.width = 0x780;
    area.height = 0x780;
    std::vector<uint8_t> buffer(64, kSentinel);
    area.Draw({0, 0, 8, 8}, buffer.data(), 8);
    EXPECT_EQ(buffer, std::vector<uint8_t>(64, kSentinel));

    VSS_System system({0, 0, 8, 8}, 8, 256, 20);
    testsupport::FrameScreen screen(640, 480);
    system.SetScreen(&screen);
    system.Lock();
    auto* sprite = new Sprite(&area, 0, 4);
    sprite->SetPosition(-10, -20, 0);
    system.AddSprite(0, sprite);
    system.Unlock();
    system.Lock();
    area.Changed();
    EXPECT_EQ(system.coveredRect, (RectXYWH{-10, -20, 0x780, 0x780}));
    system.RemoveSprite(sprite, 1);
    system.Unlock();
}

class GeometryServices : public ViewServices {
public:
    int32_t PilotResolution() override { return 1; }
    ScreenGeometry GetScreenGeometry() override { return geometry; }
    ScreenGeometry geometry;
};

TEST(ScreenViewOrigin, PlacesTheViewAtTheGeometrysOrigin)
{
    GeometryServices services;
    // A view 80 and 60 pixels in from the display's top left corner.
    services.geometry.viewOriginX = -80;
    services.geometry.viewOriginY = -60;
    ViewServices* old = InstallViewServices(&services);
    PaletteSystem palette;
    GameScreenVESA screen(&palette, 0, 0, 640, 480);
    SetScreenViewOrigin(&screen);
    EXPECT_EQ(screen.OffsetX(), 80);
    EXPECT_EQ(screen.OffsetY(), 60);
    EXPECT_EQ(screen.ClipRect(), (RectXYWH{-80, -60, 640, 480}));
    InstallViewServices(old);
}

} // namespace
