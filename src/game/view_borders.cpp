/*
 * Frames a shrunk mission view with bevelled edges and plain fills, draws a one-line load meter,
 * and computes red-tinted palettes. Borders and meter keep their sprites, patterns and pixels in
 * one structure of the current mission, and the sprites go on the screen layer of its view.
 * Creation comes first and does nothing without that layer; the sizing and placing calls then find
 * no sprites and return. Patterns point into the pixel vectors held beside them, so those buffers
 * must last as long as the patterns use them.
 */
#include "game/view_borders.h"

#include "engine/vss/game_patterns.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "game/command_line.h"
#include "game/screen_geometry.h"
#include "game/view_borders_state.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"

#include <algorithm>

namespace {

constexpr uint8_t kSolidBorderColour = 0xF5;
constexpr int32_t kMeterWidth = 110;

VSS_System* ScreenLayer()
{
    SattView* view = CurrentMission().view;
    return view ? view->screenLayer : nullptr;
}

ViewBorderSprites& Borders() { return CurrentMission().Get<ViewBorderSprites>(); }

// Sides 0 and 1 (top and bottom) include the 8-pixel corners at both ends; the other two span only
// the view's height. A 320 x 200 view gets edges of 336 x 8 and 8 x 200.
int32_t EdgeWidth(int side, int32_t w) { return side < 2 ? w + 16 : 8; }
int32_t EdgeHeight(int side, int32_t h) { return side < 2 ? 8 : h; }

} // namespace

const ViewBorderSprites* CurrentViewBorders() { return &Borders(); }

// Shades run in steps of 2 from 0xFE on the outermost pixel to 0xF0 next to the view. The corners
// belong to the top and bottom edges and are mitred, so their shade follows whichever outer border
// is nearer.
std::vector<uint8_t> BorderEdgePixels(int side, int32_t w, int32_t h)
{
    const int32_t ew = EdgeWidth(side, w);
    const int32_t eh = EdgeHeight(side, h);
    std::vector<uint8_t> pixels(static_cast<size_t>(ew) * static_cast<size_t>(eh));
    for (int32_t r = 0; r < eh; ++r) {
        for (int32_t j = 0; j < ew; ++j) {
            int32_t v = 0;
            switch (side) {
            case 0: // top, row 0 outermost
                // Left of the diagonal the shade depends on the column, as in the left edge: row
                // 3, column 1 gives 0xFC, matching column 1 of side 2. The right end mirrors this,
                // counting from the last column, w + 15.
                if (j < r)
                    v = 0xFE - 2 * j;
                else if (j > w + 15 - r)
                    v = 0xFE - 2 * (w + 15 - j);
                else
                    v = 0xFE - 2 * r;
                break;
            case 1: // bottom, row 0 innermost
                if (j < 8 - r)
                    v = 0xFE - 2 * j;
                else if (j > w + 7 + r)
                    v = 0xFE - 2 * (w + 15 - j);
                else
                    v = 0xF0 + 2 * r;
                break;
            case 2: v = 0xFE - 2 * j; break; // left, column 0 outermost
            default: v = 0xF0 + 2 * j; break; // right, column 0 innermost
            }
            pixels[static_cast<size_t>(r) * static_cast<size_t>(ew) + static_cast<size_t>(j)] =
                static_cast<uint8_t>(v);
        }
    }
    return pixels;
}

void CreateViewBorders()
{
    VSS_System* layer = ScreenLayer();
    if (!layer) return;
    ViewBorderSprites& b = Borders();
    for (int side = 0; side < 4; ++side) {
        // A 1 x 1 placeholder, parked at the hidden position until SetViewBorders supplies pixels
        // and a size.
        auto edge = std::make_unique<MapPatternNT>(1, 1, nullptr);
        auto* edgeSprite = new Sprite(edge.get(), 0, 4);
        layer->AddSprite(kBorderEdgePriority, edgeSprite);
        edgeSprite->SetPosition(kHiddenBorderX, kHiddenBorderY, 0);
        b.edges[side] = std::move(edge);
        b.edgeSprites[side] = edgeSprite;

        auto solid = std::make_unique<SolidPattern>();
        // The multiplication repeats the colour in all four bytes: 0xF5F5F5F5.
        solid->colour = 0x01010101u * kSolidBorderColour;
        solid->width = 1;
        solid->height = 1;
        auto* solidSprite = new Sprite(solid.get(), 0, 4);
        layer->AddSprite(kBorderSolidPriority, solidSprite);
        solidSprite->SetPosition(kHiddenBorderX, kHiddenBorderY, 0);
        b.solids[side] = std::move(solid);
        b.solidSprites[side] = solidSprite;
    }
}

void SetViewBorders(int32_t w, int32_t h)
{
    ViewBorderSprites& b = Borders();
    // Nothing was created, for instance because the mission had no view, so there is nothing to
    // place.
    if (!b.edgeSprites[0]) return;
    const ScreenGeometry& g = GameGeometry();
    const int32_t W = g.viewWidth;
    const int32_t H = g.viewHeight;
    // The margins on each side: a 480 x 360 view on a 640 x 480 screen gives ox = 80 and oy = 60.
    const int32_t ox = (W - w) / 2;
    const int32_t oy = (H - h) / 2;
    if (w >= W) {
        for (int side = 0; side < 4; ++side) {
            b.edgeSprites[side]->SetPosition(kHiddenBorderX, kHiddenBorderY, 0);
            b.solidSprites[side]->SetPosition(kHiddenBorderX, kHiddenBorderY, 0);
        }
        return;
    }
    for (int side = 0; side < 4; ++side) {
        b.edgePixels[side] = BorderEdgePixels(side, w, h);
        MapPatternNT* edge = b.edges[side].get();
        // The vector was just replaced, so its old buffer is gone and the pattern must be pointed
        // at the new one before it is used again.
        edge->pixels = b.edgePixels[side].data();
        edge->width = EdgeWidth(side, w);
        edge->height = EdgeHeight(side, h);
        edge->Changed();
    }
    // Positions count from the top left corner of the shrunk view, which is why the top and left
    // edges lie at -8.
    b.edgeSprites[0]->SetPosition(-8, -8, 0);
    b.edgeSprites[1]->SetPosition(-8, h, 0);
    b.edgeSprites[2]->SetPosition(-8, 0, 0);
    b.edgeSprites[3]->SetPosition(w, 0, 0);

    // With the 480 x 360 view on 640 x 480, top and bottom are 640 x 60 at (-80, -60) and (-80,
    // 360); left and right are 80 x 360 at (-80, 0) and (480, 0).
    const int32_t sizes[4][2] = {{W, oy}, {W, oy}, {ox, H - 2 * oy}, {ox, H - 2 * oy}};
    const int32_t places[4][2] = {{-ox, -oy}, {-ox, h}, {-ox, 0}, {w, 0}};
    for (int side = 0; side < 4; ++side) {
        SolidPattern* solid = b.solids[side].get();
        solid->width = sizes[side][0];
        solid->height = sizes[side][1];
        solid->UpdateSprites();
        b.solidSprites[side]->SetPosition(places[side][0], places[side][1], 0);
    }
}

void DeleteViewBorders()
{
    ViewBorderSprites& b = Borders();
    VSS_System* layer = ScreenLayer();
    for (int side = 0; side < 4; ++side) {
        // The sprite goes before its pattern, since it was built on a raw pointer to it. Without a
        // layer it is deleted directly. Clearing the pointers lets a second call find nothing to
        // do.
        if (b.solidSprites[side]) {
            if (layer) layer->RemoveSprite(b.solidSprites[side], 1);
            else delete b.solidSprites[side];
        }
        b.solidSprites[side] = nullptr;
        b.solids[side].reset();
        // The edge sprite is deleted too, not only taken out.
        if (b.edgeSprites[side]) {
            if (layer) layer->RemoveSprite(b.edgeSprites[side], 1);
            else delete b.edgeSprites[side];
        }
        b.edgeSprites[side] = nullptr;
        b.edges[side].reset();
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        std::vector<uint8_t>().swap(b.edgePixels[side]);
    }
}

void FillLoadMeter(uint8_t* pixels, int32_t total, int32_t done)
{
    int64_t n = 0;
    if (total > 0) {
        // The share is a 16.16 fixed-point number, worked out in 64 bits so the product cannot
        // overflow. For 1 of 4, q is 16384 and 13.75 cells round to 14.
        const int64_t q = (static_cast<int64_t>(done) * 65536) / total;
        n = (q * kLoadMeterCells + 32768) / 65536;
        // A negative done, or one above total, ends at an empty or a full meter.
        n = std::clamp<int64_t>(n, 0, kLoadMeterCells);
    }
    std::fill(pixels, pixels + kMeterWidth, uint8_t{0});
    // A cell is one coloured pixel followed by one left at 0, so 55 cells fill the 110 pixels.
    for (int32_t k = 0; k < kLoadMeterCells; ++k) pixels[2 * k] = k < n ? 0xE3 : 0xE7;
}

void CreateLoadProgress()
{
    if (!Options().loadMeter) return;
    VSS_System* layer = ScreenLayer();
    if (!layer) return;
    ViewBorderSprites& b = Borders();
    b.meterPixels.assign(kMeterWidth, 0);
    b.meter = std::make_unique<MapPatternNT>(1, 1, nullptr);
    // Later updates write into this buffer in place; resizing the vector would leave the pattern
    // with a stale pointer.
    b.meter->pixels = b.meterPixels.data();
    b.meter->width = kMeterWidth;
    b.meter->height = 1;
    b.meterSprite = new Sprite(b.meter.get(), 0, 4);
    layer->AddSpriteBehind(kLoadMeterPriority, b.meterSprite);
    // Starts the meter with no cell lit.
    SetLoadProgress(1, 0);
}

void SetLoadProgress(int32_t total, int32_t done)
{
    if (!Options().loadMeter) return;
    ViewBorderSprites& b = Borders();
    if (!b.meter) return;
    FillLoadMeter(b.meterPixels.data(), total, done);
    b.meter->Changed();
}

void PlaceLoadProgress()
{
    if (!Options().loadMeter) return;
    ViewBorderSprites& b = Borders();
    if (!b.meterSprite) return;
    const ScreenGeometry& g = GameGeometry();
    b.meterSprite->SetPosition(g.viewOriginX, g.viewOriginY + g.screenHeight - 1, 0);
}

void DeleteLoadProgress()
{
    if (!Options().loadMeter) return;
    ViewBorderSprites& b = Borders();
    if (b.meterSprite) {
        if (VSS_System* layer = ScreenLayer()) layer->RemoveSprite(b.meterSprite, 1);
        else delete b.meterSprite;
    }
    b.meterSprite = nullptr;
    b.meter.reset();
    std::vector<uint8_t>().swap(b.meterPixels);
}

void MakeTintPalette(int32_t level, const uint8_t* source, uint8_t* destination)
{
    // At level 100 red rises by 170 while green and blue drop by 21.
    const int32_t up = level * 170 / 100;
    const int32_t down = (level * 85 / 4) / 100;
    for (int i = 0; i < 256; ++i) {
        int32_t r = source[3 * i] + up;
        int32_t g = source[3 * i + 1] - down;
        int32_t b = source[3 * i + 2] - down;
        // Pulls the colour back into range by trading two steps of red for one each of green and
        // blue. At level 100, (100, 10, 10) becomes (270, -11, -11) and, after 11 rounds, (248, 0,
        // 0).
        while (r > 255 || g < 0 || b < 0) {
            r -= 2;
            g += 1;
            b += 1;
        }
        // Adds a rounded sixteenth of red to all three components, green and blue using the
        // already raised red. (248, 0, 0) becomes (264, 17, 17), and the cap below makes it (255,
        // 17, 17).
        const int32_t r2 = r + ((r * 4096 + 32768) >> 16);
        const int32_t g2 = g + ((r2 * 4096 + 32768) >> 16);
        const int32_t b2 = b + ((r2 * 4096 + 32768) >> 16);
        destination[3 * i] = static_cast<uint8_t>(std::min(r2, 255));
        destination[3 * i + 1] = static_cast<uint8_t>(std::min(g2, 255));
        destination[3 * i + 2] = static_cast<uint8_t>(std::min(b2, 255));
    }
}
