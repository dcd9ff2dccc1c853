/*
 * Provides patterns that show small 8-bit pictures: percentage bars, a window onto a map, a dial
 * with a pointer, framed text, an outline and dashed vertical lines. The map window and the
 * outline draw straight into the destination; the others keep a picture of their own, and Draw
 * copies the asked part from it after clipping with CutPatternPart. Setters of the bars and the
 * dial only mark the picture stale and call UpdateSprites, and the next Draw repaints it, whereas
 * the text plates repaint at once. The line and triangle routines at the end write into a buffer
 * the caller supplies, and the dial uses the line for its pointer.
 */
#include "engine/vss/cockpit_patterns.h"

#include "common/byte_io.h"
#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/res_fatal.h"
#include "engine/mem_res/rle.h"
#include "engine/mem_res/shared_managers.h"
#include "engine/system/fatal.h"
#include "engine/vos/geometry.h"
#include "engine/vss/blitters.h"
#include "engine/vss/font.h"
#include "engine/vss/spr_pattern_part.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Passed to the fatal errors as the place they come from.
constexpr const char* kSurfPatModule = ".\\surf_pat";
// The largest side of a dial: pointer and radius beyond this are broken.
constexpr int64_t kMaxDialSide = 4096;

constexpr uint8_t kBarRed = 0xEB;
constexpr uint8_t kBarYellow = 0xE5;
constexpr uint8_t kBarGreen = 0xE3;
// Not 0, so BlitTransparent draws the gap rows too instead of letting the background through.
constexpr uint8_t kBarGap = 0xEF;
constexpr uint8_t kBarEdge = 1;

// A buffer of at least width x height bytes, cleared to 0; it is allocated
// anew only when it is missing or too small.
void PrepareBarBuffer(PoolBytes* pixels, int32_t width, int32_t height, int32_t* bufferWidth, int32_t* bufferHeight)
{
    // Computed in 64 bits so that two large sides cannot overflow.
    const int64_t need = int64_t{width} * height;
    if (need <= 0) return;
    // Only the area counts: a 40 x 10 buffer also serves a 20 x 20 bar. The stored sides record
    // the capacity, while rows are always laid out by the bar's current width.
    if (!*pixels || int64_t{*bufferWidth} * *bufferHeight < need) {
        // The old block is let go first, so the two are not held at the same time.
        pixels->reset();
        *pixels = AllocPoolBytes(static_cast<size_t>(need));
        *bufferWidth = width;
        *bufferHeight = height;
    }
    // A reused buffer still holds the previous bar, and the painting code does not write the
    // unfilled part.
    if (*pixels) std::memset(pixels->get(), 0, static_cast<size_t>(need));
}

// (((span x 65536 / 100) x value + 0x8000) >> 16, the first division
// truncating.
int32_t BarLength(int32_t span, int32_t value)
{
    // A span of 50 at 33 per cent: 50 x 65536 / 100 = 32768, times 33 is 1081344, plus 0x8000 is
    // 1114112, which shifts down to 17.
    const int64_t perCent = (int64_t{span} * 65536) / 100;
    return static_cast<int32_t>((perCent * value + 0x8000) >> 16);
}

int32_t ClampPercent(int32_t v) { return std::clamp(v, 0, 100); }

} // namespace

// ---------------------------------------------------------------------------
// LifeBarPattern

void LifeBarPattern::SetSize(int32_t w, int32_t h)
{
    // Callers give the size of the bar inside its frame, and the fields hold it with one pixel
    // more on each side: 40 x 6 is stored as 42 x 8.
    if (w == width - 2 && h == height - 2) return;
    width = w + 2;
    height = h + 2;
    dirty = 1;
    UpdateSprites();
}

void LifeBarPattern::SetValue(int32_t v)
{
    // Clamped before the comparison, so 130 on a bar already at 100 causes no repaint.
    v = ClampPercent(v);
    if (v == value) return;
    value = v;
    dirty = 1;
    UpdateSprites();
}

void LifeBarPattern::Render()
{
    // Cleared even when nothing can be painted, so an empty bar is not tried again until a setter
    // marks it.
    dirty = 0;
    if (width <= 0 || height <= 0) return;
    PrepareBarBuffer(&pixels, width, height, &bufferWidth, &bufferHeight);
    if (!pixels) return;
    // Each threshold belongs to the colour above it: a value equal to lowThreshold is yellow, and
    // one equal to highThreshold is green, given that low is below high.
    const uint8_t colour = value < lowThreshold ? kBarRed : value < highThreshold ? kBarYellow : kBarGreen;
    const int32_t length = std::min(BarLength(width - 2, value), width - 2);
    // Small values can round to nothing: 1 per cent of 40 pixels is 0.4, so the bar stays clear.
    if (length <= 0) return;
    // Starts at row 1 and column 1 and stops before the last row, which leaves the one-pixel frame
    // at 0.
    for (int32_t row = 1; row <= height - 2; ++row)
        std::memset(pixels.get() + static_cast<size_t>(row) * width + 1, colour, static_cast<size_t>(length));
}

void LifeBarPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    // Repainting waits until here, so several changes between two draws cost one repaint.
    if (dirty) Render();
    RectXYWH inside;
    if (!pixels || !CutPatternPart(part, width, height, &dst, pitch, &inside)) return;
    // An opaque copy, so the frame and the unfilled part cover the background with colour 0.
    BlitOpaque(pixels.get() + static_cast<size_t>(inside.y) * width + inside.x, width, dst, pitch, inside.w, inside.h);
}

void LifeBarPattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}

// ---------------------------------------------------------------------------
// VLifeBarPattern

void VLifeBarPattern::SetSize(int32_t w, int32_t h)
{
    // Here the size is the whole bar, with nothing added for a frame.
    if (w == width && h == height) return;
    width = w;
    height = h;
    dirty = 1;
    UpdateSprites();
}

void VLifeBarPattern::SetValue(int32_t v)
{
    value = ClampPercent(value);
    if (v == value) return;
    value = v;
    dirty = 1;
    UpdateSprites();
}

void VLifeBarPattern::Render()
{
    dirty = 0;
    if (width <= 0 || height <= 0) return;
    PrepareBarBuffer(&pixels, width, height, &bufferWidth, &bufferHeight);
    if (!pixels) return;
    uint8_t* p = pixels.get();
    // The bottom row is kept out of the span, and clamping the value keeps the length within 0 to
    // height - 1. Height 61 at 50 per cent gives 30.
    const int32_t length = std::min(BarLength(height - 1, ClampPercent(value)), height - 1);
    // The colour follows the length in pixels, not the value: at height 61 the limits are 12 and
    // 30, so a length of 30 is already green.
    const uint8_t colour = length < height / 5 ? kBarRed : length < height / 2 ? kBarYellow : kBarGreen;
    auto rowAt = [&](int32_t row) { return p + static_cast<size_t>(row) * width; };
    // Paints one full row with an edge pixel at both ends; at width 1 both ends are the same
    // pixel.
    auto barRow = [&](int32_t row) {
        uint8_t* r = rowAt(row);
        std::memset(r, colour, static_cast<size_t>(width));
        r[0] = kBarEdge;
        r[width - 1] = kBarEdge;
    };
    // Painted at any value, so an empty bar still shows its base row.
    std::memset(rowAt(height - 1), kBarGap, static_cast<size_t>(width));
    // Upwards from the row above the bottom: bar rows, then a gap row.
    const int32_t barRows = style ? 2 : 1;
    // A length of 30 gives 15 segments of two rows without style, or 9 segments of three rows with
    // it. With style, lengths below 3 give -1, and the loop does not run.
    const int32_t segments = style ? length / 3 - 1 : length / 2;
    int32_t row = height - 2;
    for (int32_t s = 0; s < segments && row >= 0; ++s) {
        for (int32_t i = 0; i < barRows && row >= 0; ++i) barRow(row--);
        // The row is tested before each painted row because a segment may reach the top of the
        // buffer part way through.
        if (row >= 0) std::memset(rowAt(row--), kBarGap, static_cast<size_t>(width));
    }
}

void VLifeBarPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    if (dirty) Render();
    RectXYWH inside;
    if (!pixels || !CutPatternPart(part, width, height, &dst, pitch, &inside)) return;
    // Rows above the bar are still 0 and let the background show.
    BlitTransparent(pixels.get() + static_cast<size_t>(inside.y) * width + inside.x, width, dst, pitch, inside.w,
                    inside.h);
}

void VLifeBarPattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}

// ---------------------------------------------------------------------------
// StaticMapPattern

StaticMapPattern::StaticMapPattern(int32_t windowW, int32_t windowH, int32_t mapW, int32_t mapH,
                                   const uint8_t* map, int32_t resolution)
    : windowWidth(windowW), windowHeight(windowH), resolutionFlag(resolution), mapWidth(mapW), mapHeight(mapH),
      mapPixels(map)
{
}

void StaticMapPattern::CenterOn(int32_t x, int32_t y)
{
    // Half the window is rounded down, and the origin may leave the map: x = 30 in a window 101
    // wide gives 30 - 50 = -20. Draw copes with that.
    originX = x - static_cast<int32_t>(static_cast<uint32_t>(windowWidth) >> 1);
    originY = y - static_cast<int32_t>(static_cast<uint32_t>(windowHeight) >> 1);
    UpdateSprites();
}

void StaticMapPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    if (!CutPatternPart(part, windowWidth, windowHeight, &dst, pitch, &inside)) return;
    // The quick way, for a window wholly on the map. A window that touches the right or bottom
    // edge fails the strict comparison and takes the way below, which gives the same pixels: on a
    // map 640 wide, a window of 200 at 440 does so.
    if (mapPixels && originX >= 0 && originY >= 0 && int64_t{originX} + windowWidth < mapWidth &&
        int64_t{originY} + windowHeight < mapHeight) {
        const uint8_t* src = mapPixels + (static_cast<size_t>(originY) + inside.y) * mapWidth + originX + inside.x;
        BlitOpaque(src, mapWidth, dst, pitch, inside.w, inside.h);
        return;
    }
    // Whatever lies off the map, or the whole part when there is no map, shows as colour 0.
    FillBlock(dst, pitch, inside.w, inside.h, 0);
    RectXYWH onMap;
    // The part in map coordinates, so that intersecting it with the map rectangle leaves what can
    // be copied.
    const RectXYWH moved{originX + inside.x, originY + inside.y, inside.w, inside.h};
    if (!mapPixels || !IntersectRects(moved, RectXYWH{0, 0, mapWidth, mapHeight}, &onMap)) return;
    // The destination is shifted by what was cut off: with the part starting at map column -20,
    // the copy starts at map column 0 and 20 pixels into the row.
    BlitOpaque(mapPixels + static_cast<size_t>(onMap.y) * mapWidth + onMap.x, mapWidth,
               dst + static_cast<ptrdiff_t>(onMap.y - moved.y) * pitch + (onMap.x - moved.x), pitch, onMap.w,
               onMap.h);
}

void StaticMapPattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = windowWidth;
    *outHeight = windowHeight;
}

// ---------------------------------------------------------------------------
// CirclePattern

CirclePattern::CirclePattern(const char* resourceName, uint8_t lineColour)
{
    // A null name becomes an empty string, which can also be printed by the error messages below.
    const char* name = resourceName ? resourceName : "";
    FileResource file;
    file.Open(name, FileResource::kMemoryMode);
    vorn::ByteReader r(file.data, file.size);
    const int32_t radius = r.i32();
    const int32_t pointer = r.i32();
    // Summed in 64 bits before the range check. A radius of 20 and a pointer of 12 give a dial 64
    // pixels wide.
    const int64_t dialSide = 2 * (int64_t{radius} + pointer);
    if (!r.ok() || radius < 0 || pointer < 0 || dialSide > kMaxDialSide)
        ResourceFatal(kSurfPatModule, __LINE__, "Broken dial %s!", name);

    // The sprite resource behind the two words, loaded as the shared loader
    // does, on a copy of its own.
    const uint32_t spriteSize = file.size - 8;
    // At least one byte is asked for, even if nothing follows the two words.
    PoolBytes sprite = AllocPoolBytes(std::max<uint32_t>(spriteSize, 1));
    // Must come before the Close, since the bytes are read from the file's own data.
    std::memcpy(sprite.get(), file.data + 8, spriteSize);
    file.Close(true);
    SpriteResRecord face;
    ArrangeSpriteResource(face, sprite.get(), spriteSize, name);
    // Holds the bytes until the constructor ends, which covers the frame reads below.
    PoolBytes faceBlock(sprite.release()); // the record's block from here on
    if (face.frameCount == 0) ResourceFatal(kSurfPatModule, __LINE__, "Broken dial %s!", name);

    innerRadius = radius;
    side = static_cast<int32_t>(dialSide);
    // The side is at most 4096 here, so the area is at most 16777216 and fits 32 bits.
    blockArea = static_cast<uint32_t>(side) * static_cast<uint32_t>(side);
    // Room for two pictures of the dial: the clean face and the copy that gets the pointer.
    block = AllocPoolBytes(std::max<size_t>(size_t{blockArea} * 2, 1));
    // Where the face does not reach, the dial stays 0 and is see-through when drawn.
    std::memset(block.get(), 0, size_t{blockArea} * 2);

    // Frame 0 unpacked as a picture of its own size, then copied centred into
    // the clean buffer (only what lies on it).
    const SpriteFrameHeader h = face.CheckedFrame(0);
    const int32_t fw = h.width, fh = h.height;
    // A face larger than the largest dial is broken (and would ask for up to
    // 4 GB to be unpacked into).
    constexpr uint64_t kLargestFace = uint64_t{kMaxDialSide} * kMaxDialSide;
    if (uint64_t{h.unpackedSize} > kLargestFace || uint64_t(fw) * uint64_t(fh) > kLargestFace)
        ResourceFatal(kSurfPatModule, __LINE__, "Broken dial %s!", name);
    // Sized for both uses: the unpacked data and the fw x fh pixels the copy below reads. It
    // starts as zeros.
    std::vector<uint8_t> picture(std::max<size_t>(size_t(fw) * fh, h.unpackedSize));
    // A face without pixels is accepted and leaves the dial blank.
    if (!picture.empty()) {
        RleResult ok = UnpackRleFrame(face.FrameData(0), picture.data(), picture.size(), h, 0);
        if (ok != RleResult::Ok) ResourceFatal(kSurfPatModule, __LINE__, "Broken dial %s!", name);
        // Negative for a face larger than the dial: 70 pixels on a side of 64 give -3, and the
        // copy then starts at the face's column 3.
        const int32_t x0 = (side - fw) >> 1, y0 = (side - fh) >> 1;
        RectXYWH onDial;
        if (IntersectRects(RectXYWH{x0, y0, fw, fh}, RectXYWH{0, 0, side, side}, &onDial)) {
            BlitOpaque(picture.data() + static_cast<size_t>(onDial.y - y0) * fw + (onDial.x - x0), fw,
                       Clean() + static_cast<size_t>(onDial.y) * side + onDial.x, side, onDial.w, onDial.h);
        }
    }
    // While the angle is negative Draw shows nothing, not even the face, so the dial appears with
    // its first angle.
    angle = -1;
    colour = lineColour;
    dirty = 1;
}

void CirclePattern::SetAngle(int32_t a)
{
    // Compares the angle as given, before it is wrapped.
    if (a == angle) return;
    dirty = 1;
    angle = WrapAngle256(a);
    UpdateSprites();
}

void CirclePattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    if (angle < 0 || !block) return;
    if (dirty) {
        // Starting again from the clean face removes the previous pointer.
        std::memcpy(Drawn(), Clean(), blockArea);
        const int32_t c = side >> 1, r = innerRadius, a = angle;
        int32_t x0, y0, x1, y1;
        // A full turn is 256 steps: 0 points right, 64 up, 128 left and 192 down. These four are
        // set directly; with side 64 and inner radius 20, angle 0 runs from (51,32) to (62,32).
        switch (a) {
        case 0: x0 = c + r - 1; y0 = c; x1 = side - 2; y1 = c; break;
        case 64: x0 = c; y0 = c - r + 1; x1 = c; y1 = 1; break;
        case 128: x0 = c - r + 1; y0 = c; x1 = 1; y1 = c; break;
        case 192: x0 = c; y0 = c + r - 1; x1 = c; y1 = side - 2; break;
        default: {
            // Folds the angle into the first quarter turn, and the signs are put back below: 100
            // becomes 28, 150 becomes 22 and 200 becomes 56.
            const int32_t q = a < 64 ? a : a < 128 ? 128 - a : a < 192 ? a - 128 : 256 - a;
            // The products are 16.16 fixed point; adding 0x8000 before the shift rounds to the
            // nearest pixel.
            int32_t dx0 = static_cast<int32_t>((int64_t{r} * Cosine(q) + 0x8000) >> 16);
            int32_t dy0 = static_cast<int32_t>((int64_t{r} * Sine(q) + 0x8000) >> 16);
            // The outer end uses c - 1 to stay off the rim of the picture.
            int32_t dx1 = static_cast<int32_t>((int64_t{c - 1} * Cosine(q) + 0x8000) >> 16);
            int32_t dy1 = static_cast<int32_t>((int64_t{c - 1} * Sine(q) + 0x8000) >> 16);
            if (a > 64 && a < 192) {
                dx0 = -dx0;
                dx1 = -dx1;
            }
            // Rows count downwards, so the upper half of the turn needs a negative y.
            if (a <= 128) {
                dy0 = -dy0;
                dy1 = -dy1;
            }
            x0 = c + dx0;
            y0 = c + dy0;
            x1 = c + dx1;
            y1 = c + dy1;
            break;
        }
        }
        // Both ends must lie on the dial (the end always does unless the dial
        // has no room at all).
        auto inside = [this](int32_t x, int32_t y) { return x >= 0 && x < side && y >= 0 && y < side; };
        // DrawLine does no clipping, so an end outside would write beyond the dial's picture.
        if (!inside(x0, y0) || !inside(x1, y1)) {
            char text[160];
            std::snprintf(text, sizeof text, "Out of borders! A=%X,DX=%i,DY=%i,(%i,%i)-(%i,%i)\r\n",
                          static_cast<unsigned>(a), side, side, x0, y0, x1, y1);
            FatalError(text, kSurfPatModule, __LINE__);
        }
        DrawLine(Drawn(), side, x0, y0, x1, y1, colour);
        dirty = 0;
    }
    RectXYWH in;
    if (!CutPatternPart(part, side, side, &dst, pitch, &in)) return;
    BlitTransparent(Drawn() + static_cast<size_t>(in.y) * side + in.x, side, dst, pitch, in.w, in.h);
}

void CirclePattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = side;
    *outHeight = side;
}

// ---------------------------------------------------------------------------
// BkgTextPattern

BkgTextPattern::BkgTextPattern(int32_t w, int32_t h, int32_t background, Font* textFont)
    : width(w), height(h), font(textFont), backgroundColour(background)
{
    // Without a positive size there is no picture, and painting, text and drawing all do nothing.
    if (width > 0 && height > 0) pixels = AllocPoolBytes(static_cast<size_t>(width) * height);
    PaintPlate();
}

void BkgTextPattern::PaintPlate()
{
    if (!pixels) return;
    uint8_t* p = pixels.get();
    // The whole plate gets the edge colour first, and the background then covers all but the
    // outermost pixels. A plate only one or two pixels wide or high stays all edge.
    std::memset(p, kBarEdge, static_cast<size_t>(width) * height);
    for (int32_t y = 1; y < height - 1 && width > 2; ++y)
        std::memset(p + static_cast<size_t>(y) * width + 1, static_cast<uint8_t>(backgroundColour),
                    static_cast<size_t>(width - 2));
}

void BkgTextPattern::SetText(const char* text)
{
    // Wipes the old text first; a null text or a missing font therefore leaves an empty plate.
    PaintPlate();
    if (text && font && pixels) {
        const int32_t th = font->TextHeight(text), tw = font->TextWidth(text);
        // Text too large for the plate is left out whole, not cut. The check also keeps the
        // centring offsets from being negative: text 33 wide on a plate of 80 starts at column 23.
        if (th <= height && tw <= width) {
            const int32_t column = (width - tw) / 2, row = (height - th) / 2;
            font->DrawText(pixels.get() + static_cast<size_t>(row) * width + column, width, text, 1);
        }
    }
    UpdateSprites();
}

void BkgTextPattern::SetFont(Font* newFont, const char* text)
{
    // With the font already in use the text argument is ignored too, so new text for the same font
    // must go through SetText.
    if (newFont == font) return;
    font = newFont;
    SetText(text);
}

void BkgTextPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    if (!pixels || !CutPatternPart(part, width, height, &dst, pitch, &inside)) return;
    BlitOpaque(pixels.get() + static_cast<size_t>(inside.y) * width + inside.x, width, dst, pitch, inside.w, inside.h);
}

void BkgTextPattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}

// Shows the same plate blended at level. Pixels of 0 on it, such as a background of 0, let the
// destination through unless the level is 0xFF.
void BkgTextPatternA::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    if (!pixels || !CutPatternPart(part, width, height, &dst, pitch, &inside)) return;
    BlitTranslucent(pixels.get() + static_cast<size_t>(inside.y) * width + inside.x, width, dst, pitch, inside.w,
                    inside.h, level);
}

// ---------------------------------------------------------------------------
// TargetPattern

TargetPattern::TargetPattern(uint8_t c) : colour(c) {}

void TargetPattern::SetSize(int32_t w, int32_t h)
{
    width = w;
    height = h;
    // No picture is kept, so there is nothing to mark stale.
    UpdateSprites();
}

void TargetPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    if (width <= 0 || height <= 0) return;
    // Brackets: a piece of a quarter of the side at each end of every edge;
    // the outline: two halves that meet.
    const int32_t across = mode == 0 ? width / 4 : width / 2;
    const int32_t down = mode == 0 ? height / 4 : height / 2;
    // At width 40 the brackets cover columns 0 to 9 and 30 to 39. For the outline the second half
    // starts where the first ends, so an odd width of 41 is split into 20 and 21 with no hole.
    const int32_t acrossFar = mode == 0 ? width - across : across;
    const int32_t downFar = mode == 0 ? height - down : down;
    const uint32_t fill = 0x01010101u * (colour & 0xFF);

    // The run [from, to) of a row or column, clipped to the part's extent
    // [lo, hi) on that axis; drawn at its place relative to the part.
    auto run = [&](int32_t from, int32_t to, int32_t lo, int32_t hi, const auto& put) {
        // A part that starts at column 5 and is 20 wide cuts the run 0 to 10 down to 5 to 10,
        // drawn at place 0 with length 5.
        from = std::max(from, lo);
        to = std::min(to, hi);
        if (to > from) put(from - lo, to - from);
    };
    const int32_t px1 = part.x + part.w, py1 = part.y + part.h;
    // Draws the two horizontal pieces of an edge; dst is taken as the part's first pixel, so the
    // row counts from the part's top.
    auto row = [&](int32_t rowInPart) {
        uint8_t* r = dst + static_cast<ptrdiff_t>(rowInPart) * pitch;
        auto put = [&](int32_t at, int32_t n) { FillBlock(r + at, pitch, n, 1, fill); };
        run(0, across, part.x, px1, put);
        run(acrossFar, width, part.x, px1, put);
    };
    auto column = [&](int32_t columnInPart) {
        uint8_t* c = dst + columnInPart;
        // A vertical piece is a block one pixel wide and n rows high.
        auto put = [&](int32_t at, int32_t n) { FillBlock(c + static_cast<ptrdiff_t>(at) * pitch, pitch, 1, n, fill); };
        run(0, down, part.y, py1, put);
        run(downFar, height, part.y, py1, put);
    };
    if (part.w <= 0 || part.h <= 0) return;
    // An edge is drawn only by the parts that touch it, so the outline comes out whole however the
    // pattern is split into parts.
    if (part.y == 0) row(0);
    if (py1 == height) row(part.h - 1);
    if (part.x == 0) column(0);
    if (px1 == width) column(part.w - 1);
}

void TargetPattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}

// ---------------------------------------------------------------------------
// GunLinePattern

void GunLinePattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    // The picture is rebuilt only on request. The old one is dropped first, so a size without
    // pixels leaves nothing to draw.
    if (renderFlag == 1) {
        pixels.reset();
        renderFlag = 0;
        if (width > 0 && height > 0) {
            const size_t size = static_cast<size_t>(width) * height;
            pixels = AllocPoolBytes(size);
            std::memset(pixels.get(), 0, size);
            for (int32_t y = 0; y < height; ++y) {
                // Two rows painted, four left clear: at height 8 rows 0, 1, 6 and 7 get a pixel at
                // both sides.
                if (y % 6 > 1) continue;
                uint8_t* r = pixels.get() + static_cast<size_t>(y) * width;
                r[0] = static_cast<uint8_t>(colour);
                r[width - 1] = static_cast<uint8_t>(colour);
            }
        }
    }
    RectXYWH inside;
    if (!pixels || !CutPatternPart(part, width, height, &dst, pitch, &inside)) return;
    BlitTransparent(pixels.get() + static_cast<size_t>(inside.y) * width + inside.x, width, dst, pitch, inside.w,
                    inside.h);
}

void GunLinePattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}

// ---------------------------------------------------------------------------
// Drawing routines

namespace {

// Calls plot(x, y) for every pixel of the line from (x0, y0) to (x1, y1),
// y0 <= y1, in the order the line is drawn.
template <typename Plot>
void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot&& plot)
{
    // Bresenham's method in integers: one step along the longer axis per pixel, with error
    // deciding when to step along the other. Both ends are plotted, and a line of no length gives
    // one pixel.
    const int32_t dx = std::abs(x1 - x0), dy = y1 - y0;
    const int32_t stepX = x1 < x0 ? -1 : 1;
    int32_t x = x0, y = y0;
    if (dx >= dy) {
        int32_t error = 2 * dy - dx;
        for (int32_t i = 0; i <= dx; ++i) {
            plot(x, y);
            // A tie stays on the row: (0,0) to (4,2) plots (0,0), (1,0), (2,1), (3,1), (4,2).
            if (error > 0) {
                ++y;
                error -= 2 * dx;
            }
            error += 2 * dy;
            x += stepX;
        }
    } else {
        // The steep case, with the axes exchanged, plots one pixel on each row.
        int32_t error = 2 * dx - dy;
        for (int32_t i = 0; i <= dy; ++i) {
            plot(x, y);
            if (error > 0) {
                x += stepX;
                error -= 2 * dy;
            }
            error += 2 * dx;
            ++y;
        }
    }
}

} // namespace

void DrawLine(uint8_t* buffer, int32_t pitch, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour)
{
    // WalkLine only walks downwards. Exchanging the ends also makes a line between different rows
    // cover the same pixels whichever end is given first.
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // Nothing is clipped, so both ends must lie in the buffer.
    WalkLine(x0, y0, x1, y1, [&](int32_t x, int32_t y) { buffer[static_cast<ptrdiff_t>(y) * pitch + x] = colour; });
}

namespace {

// The x range an edge covers on each row of the triangle, from the top row on.
struct EdgeRows {
    std::vector<int32_t> lo;
    std::vector<int32_t> hi;
};

// Plots the edge from (xa, ya) to (xb, yb), ya <= yb, and records for every
// row it crosses the leftmost and rightmost of its pixels there.
void TraceTriangleEdge(int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t top, EdgeRows* rows, uint8_t* buffer,
                       int32_t pitch, uint8_t colour)
{
    const int32_t count = static_cast<int32_t>(rows->lo.size());
    auto plot = [&](int32_t x, int32_t y) {
        const int32_t i = y - top;
        // Rows past the limit are neither plotted nor recorded; x is not checked, so the caller
        // must keep it within the buffer.
        if (i < 0 || i >= count) return;
        buffer[static_cast<ptrdiff_t>(y) * pitch + x] = colour;
        // A flat edge puts many pixels on one row, and the smallest and largest x keep its whole
        // extent.
        rows->lo[i] = std::min(rows->lo[i], x);
        rows->hi[i] = std::max(rows->hi[i], x);
    };
    WalkLine(xa, ya, xb, yb, plot);
}

} // namespace

void FillTriangle(const TrianglePoint points[3], uint8_t* buffer, int32_t pitch, int32_t rowLimit, uint8_t colour)
{
    // Sorted as a copy by y, which leaves the caller's points alone and gives each edge below its
    // upper end first, as WalkLine needs.
    TrianglePoint p[3] = {points[0], points[1], points[2]};
    std::sort(p, p + 3, [](const TrianglePoint& a, const TrianglePoint& b) { return a.y < b.y; });
    const int32_t top = p[0].y;
    // The limit counts from the triangle's top row, not from the buffer's: a triangle on rows 10
    // to 29 with a limit of 15 is filled on rows 10 to 24.
    const int32_t rows = std::min(p[2].y - top + 1, rowLimit);
    if (rows <= 0) return;
    // The long edge top-bottom on one side, the two short ones on the other.
    EdgeRows longEdge{std::vector<int32_t>(rows, INT32_MAX), std::vector<int32_t>(rows, INT32_MIN)};
    // Copies the starting values, a low bound of INT32_MAX and a high one of INT32_MIN, which the
    // first pixel on a row replaces.
    EdgeRows shortEdges = longEdge;
    TraceTriangleEdge(p[0].x, p[0].y, p[2].x, p[2].y, top, &longEdge, buffer, pitch, colour);
    TraceTriangleEdge(p[0].x, p[0].y, p[1].x, p[1].y, top, &shortEdges, buffer, pitch, colour);
    TraceTriangleEdge(p[1].x, p[1].y, p[2].x, p[2].y, top, &shortEdges, buffer, pitch, colour);
    for (int32_t i = 0; i < rows; ++i) {
        // Taking the outermost pixels of both sides works whichever side the middle corner is on,
        // and also when all three points share a row.
        const int32_t from = std::min(longEdge.lo[i], shortEdges.lo[i]);
        const int32_t to = std::max(longEdge.hi[i], shortEdges.hi[i]);
        // A row that no edge had reached would still hold the starting values, with from above to.
        if (from > to) continue;
        // Both ends belong to the span, so 3 to 7 is five bytes.
        std::memset(buffer + static_cast<ptrdiff_t>(top + i) * pitch + from, colour, static_cast<size_t>(to - from + 1));
    }
}
