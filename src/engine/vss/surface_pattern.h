// The patterns of a mission's ground, drawn per requested rectangle straight
// from the map's 32 x 32 tiles, so that a sprite system that redraws only the
// changed rectangles costs only those rectangles' tiles:
//   SurfacePattern     the tiled map itself
//   SolidSurfPattern   one tile repeated without end (beyond the map's edges)
//   SolidSurfPPattern  a tile of any size repeated behind what is drawn
//   PriorityPattern    a large area that draws nothing
// The map loader fills their fields; none owns the memory it points to.
// Also SetScreenViewOrigin, which places the game view on the display.
#pragma once

#include "engine/vss/vss_pattern.h"

#include <cstdint>

class GameScreen;

class SurfacePattern : public VSS_Pattern {
public:
    // Opaque copies of the tiles under the part, row of tiles by row of tiles.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    // columns x 32, rows x 32.
    void GetSize(int32_t* width, int32_t* height) override;

    int32_t columns = 0; // the map's width in tiles
    int32_t rows = 0;
    // columns x rows pointers, row by row, each to 1024 bytes (pitch 32).
    uint8_t* const* tiles = nullptr;
};

class SolidSurfPattern : public VSS_Pattern {
public:
    // The pixel at (x, y) is the tile's (x & 31, y & 31).
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* tile = nullptr; // 32 x 32, pitch 32
};

class SolidSurfPPattern : public VSS_Pattern {
public:
    // The pixel at (x, y) is the tile's (x mod tw, y mod th), drawn behind:
    // only where the destination holds the key.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* tile = nullptr; // pitch = tile width
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    uint8_t key = 0;
};

class PriorityPattern : public VSS_Pattern {
public:
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;
    // Updates and then redraws its sprites whole.
    void Changed() override;

    int32_t width = 0;
    int32_t height = 0;
};

// Puts the game view at the screen geometry's view origin (x, y) on the
// display: the game screen's view offset becomes (x, y) and its origin, the
// display's top left corner in view coordinates, (-x, -y). The game flow
// calls it when it builds the game view and whenever the view size changes.
void SetScreenViewOrigin(GameScreen* screen);
