// A generated ground for the rotated-view tests: square tiles, each an
// opaque MapPatternNT shown by one sprite of a ground layer, every tile
// with its border, a hue of its own, diagonal shading and its column and row
// drawn in. Every pixel is a function of its ground position (GroundColour),
// so a test can tell what any view pixel must show. The tiles may lie at
// negative ground positions. With it comes a camera path that stands, moves
// by whole and by fractions of pixels, turns slowly and fast, and stays far
// enough inside the ground that the view never sees past it.
#pragma once

#include "engine/vss/map_pattern.h"
#include "engine/vss/rect.h"
#include "engine/vss/rotate_screen.h"
#include "platform/display.h"

#include <cstdint>
#include <memory>
#include <vector>

class Sprite;
class VSS_System;

namespace testsupport {

struct GroundLayout {
    int32_t firstColumn = -4;
    int32_t firstRow = -4;
    int32_t columns = 16;
    int32_t rows = 16;
    int32_t tileSize = 64;
};

// Colours the ground uses: 1 the labels, 2 the tile borders, 32 to 95 eight
// hues of eight shades; 0 never appears.
uint8_t GroundColour(int32_t x, int32_t y, int32_t tileSize);
void GroundPalette(platform::PaletteEntry out[256]);

class GeneratedGround {
public:
    explicit GeneratedGround(const GroundLayout& layout = {});
    // Removes the tiles from their layer if they are still in one.
    ~GeneratedGround();
    GeneratedGround(const GeneratedGround&) = delete;
    GeneratedGround& operator=(const GeneratedGround&) = delete;

    const GroundLayout& Layout() const { return layout_; }
    // The ground's extent in ground pixels.
    RectXYWH Bounds() const;
    // The grid rectangle (in cells of 1 << cellShift pixels, with a cell of
    // room around it) that a sprite system needs to hold the whole ground.
    RectXYWH GridRect(int32_t cellShift) const;
    uint8_t Colour(int32_t x, int32_t y) const { return GroundColour(x, y, layout_.tileSize); }

    // One sprite per tile, added to the layer at the priority under the
    // layer's lock.
    void AddTo(VSS_System* layer, int32_t priority = 0);
    // Takes the sprites out again; the layer deletes them at its next update.
    void Remove();

private:
    GroundLayout layout_;
    std::vector<std::vector<uint8_t>> pixels_;
    std::vector<std::unique_ptr<MapPatternNT>> patterns_;
    std::vector<Sprite*> sprites_;
    VSS_System* layer_ = nullptr;
};

// frames cameras that keep their world point at (screenX, screenY) of the
// view and stay at least margin pixels inside bounds.
std::vector<ViewCamera> MakeCameraPath(const RectXYWH& bounds, int32_t margin, int32_t screenX, int32_t screenY,
                                       int frames);

} // namespace testsupport
