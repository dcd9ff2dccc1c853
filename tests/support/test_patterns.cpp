/*
 * Backs two drawable patterns with plain 8-bit pixels and shares one clipping step between them. A
 * Draw call hands its part to ClipPart, which logs the request, cuts it to the pattern and moves
 * the destination pointer, so the blit that follows works on the clipped rectangle only. One
 * pattern fills with a single byte, the other copies from a buffer that Resize generates from a
 * seed.
 */
#include "support/test_patterns.h"

#include "engine/vss/blitters.h"

#include <algorithm>

namespace testsupport {

// The log entry is made before clipping, so parts wholly outside are recorded too. For a part at x
// -2 and 5 wide on a pattern 4 wide, inside starts at x 0 with width 3 and dst moves 2 pixels
// right.
bool LoggingPattern::ClipPart(const RectXYWH& part, uint8_t** dst, int32_t pitch, RectXYWH* inside)
{
    if (logging) parts.push_back(part);
    if (!IntersectRects(part, RectXYWH{0, 0, width_, height_}, inside)) return false;
    *dst += static_cast<ptrdiff_t>(inside->y - part.y) * pitch + (inside->x - part.x);
    return true;
}

SolidPattern::SolidPattern(int32_t w, int32_t h, uint8_t colour) : colour_(colour)
{
    width_ = w;
    height_ = h;
}

void SolidPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    if (!ClipPart(part, &dst, pitch, &inside)) return;
    // The multiplication repeats the colour in all four bytes: colour 7 gives 0x07070707.
    FillBlock(dst, pitch, inside.w, inside.h, 0x01010101u * colour_);
}

void SolidPattern::SetSize(int32_t w, int32_t h)
{
    width_ = w;
    height_ = h;
}

PicturePattern::PicturePattern(int32_t w, int32_t h, uint32_t seed) : seed_(seed)
{
    Resize(w, h);
}

void PicturePattern::Resize(int32_t w, int32_t h)
{
    width_ = std::max(0, w);
    height_ = std::max(0, h);
    // Whatever Paint drew before is lost here, since every pixel is generated anew.
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            uint32_t v = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^
                         (seed_ * 83492791u);
            v ^= v >> 13;
            v *= 0x5bd1e995u;
            v ^= v >> 15;
            // The second branch yields 1 to 255, never the transparent 0: v = 12 leaves 2 after
            // division by 5 and becomes 13.
            pixels_[static_cast<size_t>(y) * width_ + x] = (v % 5 == 0) ? 0 : static_cast<uint8_t>(1 + v % 255);
        }
    }
}

void PicturePattern::Paint(const RectXYWH& part, uint8_t colour)
{
    RectXYWH inside;
    if (!IntersectRects(part, RectXYWH{0, 0, width_, height_}, &inside)) return;
    for (int32_t y = inside.y; y < inside.y + inside.h; ++y) {
        std::fill_n(pixels_.begin() + static_cast<ptrdiff_t>(y) * width_ + inside.x, inside.w, colour);
    }
}

void PicturePattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    if (!ClipPart(part, &dst, pitch, &inside)) return;
    BlitTransparent(pixels_.data() + static_cast<size_t>(inside.y) * width_ + inside.x, width_, dst, pitch, inside.w,
                    inside.h);
}

} // namespace testsupport
