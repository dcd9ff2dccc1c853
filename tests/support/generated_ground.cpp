/*
 * Defines the ground as a pure function of position and uses it twice: called directly for the
 * colour a pixel must have, and baked into tile pictures that sprites show in a layer.
 * GroundColour splits a position into tile and offset, then picks border, label or shaded hue. The
 * constructor fills the tile pictures from it, AddTo hangs sprites on them, and Remove takes these
 * out again, which has to happen while the layer still exists. MakeCameraPath needs just the
 * bounds.
 */
#include "support/generated_ground.h"

#include "engine/vos/geometry.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace testsupport {

namespace {

constexpr uint8_t kLabelColour = 1;
constexpr uint8_t kBorderColour = 2;

// Rounds the quotient down where C++ division rounds towards zero, so that tiles keep their full
// width across the origin. FloorDiv(-1, 64) gets q = 0 with remainder -1 and opposite signs,
// giving -1; FloorDiv(-64, 64) divides evenly and stays -1.
int32_t FloorDiv(int32_t a, int32_t b)
{
    int32_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Lifts a negative remainder into 0 to b - 1, for a positive b: Mod(-5, 8) is -5 + 8 = 3.
int32_t Mod(int32_t a, int32_t b)
{
    int32_t r = a % b;
    return r < 0 ? r + b : r;
}

// 3 x 5 glyphs of the label characters, one row per byte, bit 2 leftmost.
const uint8_t* LabelGlyph(char c)
{
    static const uint8_t kDigits[10][5] = {
        {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
        {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    };
    static const uint8_t kMinus[5] = {0, 0, 7, 0, 0};
    static const uint8_t kComma[5] = {0, 0, 0, 2, 4};
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    if (c == '-') return kMinus;
    return kComma;
}

// The tile's label "column,row", drawn doubled from (4, 4) of the tile.
bool InLabel(int32_t column, int32_t row, int32_t lx, int32_t ly)
{
    constexpr int32_t kLeft = 4, kTop = 4, kScale = 2, kAdvance = 4 * kScale;
    if (ly < kTop || ly >= kTop + 5 * kScale || lx < kLeft) return false;
    // Two 32-bit numbers of at most 11 characters and the comma take 23 characters, so neither
    // to_chars call can run out of room.
    char text[32];
    char* end = std::to_chars(text, text + 15, column).ptr;
    *end++ = ',';
    end = std::to_chars(end, text + 31, row).ptr;
    const int n = static_cast<int>(end - text);
    // A character takes 8 pixels, 6 drawn and 2 of gap. In tile (-4, 12) with lx = 13 and ly = 8
    // the index is 9 / 8 = 1, the '4'; gx is 1 / 2 = 0 and gy is 4 / 2 = 2, whose row 7 has bit 2
    // set, so the pixel is lit.
    int32_t index = (lx - kLeft) / kAdvance;
    if (index >= n) return false;
    int32_t gx = ((lx - kLeft) % kAdvance) / kScale;
    if (gx >= 3) return false;
    int32_t gy = (ly - kTop) / kScale;
    return (LabelGlyph(text[index])[gy] >> (2 - gx)) & 1;
}

} // namespace

uint8_t GroundColour(int32_t x, int32_t y, int32_t tileSize)
{
    const int32_t column = FloorDiv(x, tileSize);
    const int32_t row = FloorDiv(y, tileSize);
    const int32_t lx = x - column * tileSize;
    const int32_t ly = y - row * tileSize;
    // A tile draws just its left and top edges; the other two come from the neighbours' first
    // column and row.
    if (lx == 0 || ly == 0) return kBorderColour;
    if (InLabel(column, row, lx, ly)) return kLabelColour;
    // The factors 5 and 3 give tiles that share an edge different hues. For x = -1, y = 10 and
    // 64-pixel tiles the column is -1, lx is 63, the hue is Mod(-5, 8) = 3 and the shade is (73 >>
    // 3) & 7 = 1, so the colour is 32 + 24 + 1 = 57.
    const int32_t hue = Mod(column * 5 + row * 3, 8);
    const int32_t shade = ((lx + ly) >> 3) & 7;
    return static_cast<uint8_t>(32 + hue * 8 + shade);
}

void GroundPalette(platform::PaletteEntry out[256])
{
    static const uint8_t kHues[8][3] = {
        {60, 140, 60}, {90, 160, 70}, {140, 120, 70}, {70, 110, 160},
        {120, 150, 90}, {150, 90, 80}, {80, 140, 140}, {130, 130, 130},
    };
    for (int i = 0; i < 256; ++i) out[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    out[0] = {255, 0, 255}; // never part of the ground: shows stale or empty buffer cells
    out[kLabelColour] = {250, 250, 250};
    out[kBorderColour] = {30, 30, 30};
    for (int hue = 0; hue < 8; ++hue) {
        for (int shade = 0; shade < 8; ++shade) {
            int f = 70 + shade * 6; // percent
            out[32 + hue * 8 + shade] = {static_cast<uint8_t>(kHues[hue][0] * f / 100),
                                         static_cast<uint8_t>(kHues[hue][1] * f / 100),
                                         static_cast<uint8_t>(kHues[hue][2] * f / 100)};
        }
    }
}

GeneratedGround::GeneratedGround(const GroundLayout& layout) : layout_(layout)
{
    const int32_t t = layout_.tileSize;
    for (int32_t r = 0; r < layout_.rows; ++r) {
        for (int32_t c = 0; c < layout_.columns; ++c) {
            const int32_t x0 = (layout_.firstColumn + c) * t;
            const int32_t y0 = (layout_.firstRow + r) * t;
            std::vector<uint8_t> pixels(static_cast<size_t>(t) * t);
            for (int32_t y = 0; y < t; ++y)
                for (int32_t x = 0; x < t; ++x) pixels[static_cast<size_t>(y) * t + x] = GroundColour(x0 + x, y0 + y, t);
            auto pattern = std::make_unique<MapPatternNT>(t, t, nullptr);
            // The pointer stays valid although the vector moves into pixels_: moving a vector
            // hands over its heap buffer, also when pixels_ grows.
            pattern->pixels = pixels.data();
            pixels_.push_back(std::move(pixels));
            patterns_.push_back(std::move(pattern));
        }
    }
}

GeneratedGround::~GeneratedGround()
{
    Remove();
}

RectXYWH GeneratedGround::Bounds() const
{
    const int32_t t = layout_.tileSize;
    return {layout_.firstColumn * t, layout_.firstRow * t, layout_.columns * t, layout_.rows * t};
}

RectXYWH GeneratedGround::GridRect(int32_t cellShift) const
{
    const RectXYWH b = Bounds();
    const int32_t cell = 1 << cellShift;
    const int32_t x0 = FloorDiv(b.x, cell) - 1;
    const int32_t y0 = FloorDiv(b.y, cell) - 1;
    // The last pixel, not the edge after it, decides the last cell; + 2 makes an exclusive end
    // with one spare cell. The default ground with 64-pixel cells runs from -5 to 13, 18 cells for
    // 16 tiles.
    const int32_t x1 = FloorDiv(b.x + b.w - 1, cell) + 2;
    const int32_t y1 = FloorDiv(b.y + b.h - 1, cell) + 2;
    return {x0, y0, x1 - x0, y1 - y0};
}

void GeneratedGround::AddTo(VSS_System* layer, int32_t priority)
{
    // Taking out the old sprites first keeps a second call from showing the ground twice.
    Remove();
    layer_ = layer;
    const int32_t t = layout_.tileSize;
    layer->Lock();
    for (int32_t r = 0; r < layout_.rows; ++r) {
        for (int32_t c = 0; c < layout_.columns; ++c) {
            Sprite* s = new Sprite(patterns_[static_cast<size_t>(r) * layout_.columns + c].get(), 0, 4);
            s->SetPosition((layout_.firstColumn + c) * t, (layout_.firstRow + r) * t, 0);
            layer->AddSprite(priority, s);
            sprites_.push_back(s);
        }
    }
    layer->Unlock();
}

void GeneratedGround::Remove()
{
    // layer_ is cleared at the end, so a repeated call, such as the destructor's after an explicit
    // Remove, does nothing.
    if (!layer_) return;
    layer_->Lock();
    for (Sprite* s : sprites_) layer_->RemoveSprite(s, 1);
    layer_->Unlock();
    sprites_.clear();
    layer_ = nullptr;
}

std::vector<ViewCamera> MakeCameraPath(const RectXYWH& bounds, int32_t margin, int32_t screenX, int32_t screenY,
                                       int frames)
{
    std::vector<ViewCamera> path;
    ViewCamera cam;
    cam.x = IntToFixed(bounds.x + bounds.w / 2);
    cam.y = IntToFixed(bounds.y + bounds.h / 2);
    cam.angle = 0;
    cam.screenX = screenX;
    cam.screenY = screenY;
    const int32_t left = bounds.x + margin, right = bounds.x + bounds.w - margin;
    const int32_t top = bounds.y + margin, bottom = bounds.y + bounds.h - margin;
    int32_t heading = 1; // +1 forward, -1 backward along the view's up direction
    for (int f = 0; f < frames; ++f) {
        Fixed dx = 0, dy = 0;
        int32_t turn = 0;
        Fixed forward = 0;
        // Twelve frames per phase, so the programme repeats after 96. Frame 40 falls in phase 40 /
        // 12 = 3, the slow turn while moving.
        switch ((f / 12) % 8) {
        case 0: break;                                  // standing
        case 1: dx = IntToFixed(3); break;              // whole pixels to the right
        case 2: dx = 0x4000; dy = -0x2800; break;       // fractions of a pixel
        case 3: turn = 1; forward = IntToFixed(2); break;
        case 4: dx = 0x58000; dy = -0x34000; break;     // 5.5 right, 3.25 up
        case 5: turn = -3; break;
        case 6: forward = IntToFixed(4); break;
        case 7: turn = 7; forward = 0x1B333; break;     // 1.7 px
        }
        cam.angle = WrapAngle256(cam.angle + turn);
        // Up the view is the direction angle + 64 in the world.
        dx = WrapAdd(dx, FixedMul(forward * heading, Cosine(cam.angle + 64)));
        dy = WrapSub(dy, FixedMul(forward * heading, Sine(cam.angle + 64)));
        Fixed nx = WrapAdd(cam.x, dx), ny = WrapAdd(cam.y, dy);
        // A step past the limits is mirrored: the camera moves back by the same amount, and later
        // forward motion runs the other way. The clamp catches a mirrored step that would leave
        // elsewhere. It needs left <= right and top <= bottom, so margin may be at most half of
        // either side.
        if (FixedToInt(nx) < left || FixedToInt(nx) > right || FixedToInt(ny) < top || FixedToInt(ny) > bottom) {
            heading = -heading;
            nx = WrapSub(cam.x, dx);
            ny = WrapSub(cam.y, dy);
            nx = std::clamp(nx, IntToFixed(left), IntToFixed(right));
            ny = std::clamp(ny, IntToFixed(top), IntToFixed(bottom));
        }
        cam.x = nx;
        cam.y = ny;
        path.push_back(cam);
    }
    return path;
}

} // namespace testsupport
