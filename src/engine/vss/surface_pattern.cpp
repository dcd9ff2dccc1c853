#include "engine/vss/surface_pattern.h"

#include "engine/vss/blitters.h"
#include "engine/vss/game_screen.h"
#include "engine/vss/spr_pattern_part.h"
#include "engine/vss/view_services.h"

#include <algorithm>

namespace {

constexpr int32_t kTileSide = 32;

// Walks the tiles under the part (already cut to the surface, so x, y >= 0)
// row of tiles by row of tiles: the first row is entered at row y mod th,
// the first column at x mod tw, every further one at 0; each part is drawn
// from the tile at (tile column, tile row) with the tile's width as pitch.
template <class TileAt, class DrawPart>
void WalkTiles(const RectXYWH& part, uint8_t* dst, int32_t pitch, int32_t tw, int32_t th, TileAt tileAt,
               DrawPart drawPart)
{
    int32_t tileRow = part.y / th;
    int32_t row = part.y % th;
    int32_t rowsLeft = part.h;
    while (rowsLeft > 0) {
        const int32_t partHeight = std::min(th - row, rowsLeft);
        int32_t tileColumn = part.x / tw;
        int32_t column = part.x % tw;
        int32_t columnsLeft = part.w;
        uint8_t* d = dst;
        while (columnsLeft > 0) {
            const int32_t partWidth = std::min(tw - column, columnsLeft);
            const uint8_t* tile = tileAt(tileColumn, tileRow);
            if (tile) drawPart(tile + static_cast<ptrdiff_t>(row) * tw + column, tw, d, partWidth, partHeight);
            else FillBlock(d, pitch, partWidth, partHeight, 0); // a hole in the map shows colour 0
            d += partWidth;
            columnsLeft -= partWidth;
            column = 0;
            ++tileColumn;
        }
        dst += static_cast<ptrdiff_t>(pitch) * partHeight;
        rowsLeft -= partHeight;
        row = 0;
        ++tileRow;
    }
}

} // namespace

void SurfacePattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    if (!tiles || !CutPatternPart(part, columns * kTileSide, rows * kTileSide, &dst, pitch, &inside)) return;
    WalkTiles(
        inside, dst, pitch, kTileSide, kTileSide,
        [this](int32_t tx, int32_t ty) -> const uint8_t* { return tiles[static_cast<ptrdiff_t>(ty) * columns + tx]; },
        [pitch](const uint8_t* src, int32_t srcPitch, uint8_t* d, int32_t w, int32_t h) {
            BlitOpaque(src, srcPitch, d, pitch, w, h);
        });
}

void SurfacePattern::GetSize(int32_t* width, int32_t* height)
{
    *width = columns * kTileSide;
    *height = rows * kTileSide;
}

void SolidSurfPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    if (!tile || !CutPatternPart(part, width, height, &dst, pitch, &inside)) return;
    WalkTiles(
        inside, dst, pitch, kTileSide, kTileSide, [this](int32_t, int32_t) { return tile; },
        [pitch](const uint8_t* src, int32_t srcPitch, uint8_t* d, int32_t w, int32_t h) {
            BlitOpaque(src, srcPitch, d, pitch, w, h);
        });
}

void SolidSurfPattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}

void SolidSurfPPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    if (!tile || tileWidth <= 0 || tileHeight <= 0 || !CutPatternPart(part, width, height, &dst, pitch, &inside))
        return;
    WalkTiles(
        inside, dst, pitch, tileWidth, tileHeight, [this](int32_t, int32_t) { return tile; },
        [this, pitch](const uint8_t* src, int32_t srcPitch, uint8_t* d, int32_t w, int32_t h) {
            BlitBehind(src, srcPitch, d, pitch, w, h, key);
        });
}

void SolidSurfPPattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}

void PriorityPattern::Draw(const RectXYWH&, uint8_t*, int32_t) {}

void PriorityPattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}

void PriorityPattern::Changed()
{
    UpdateSprites();
    RedrawSprites();
}

void SetScreenViewOrigin(GameScreen* screen)
{
    if (!screen) return;
    const ScreenGeometry g = CurrentScreenGeometry();
    // Origin (x, y), view offset (-x, -y).
    screen->SetViewOffset(-g.viewOriginX, -g.viewOriginY);
}
