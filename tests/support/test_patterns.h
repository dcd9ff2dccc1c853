// Patterns for the sprite-system tests: a solid rectangle of one colour and a
// picture with transparent holes, both able to change size and content, and
// both logging the parts they are asked to draw.
#pragma once

#include "engine/vss/vss_pattern.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

class LoggingPattern : public VSS_Pattern {
public:
    void GetSize(int32_t* w, int32_t* h) override
    {
        *w = width_;
        *h = height_;
    }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    // Every part asked for, in order (also parts reaching past the pattern,
    // of which only the inside is drawn), while logging is on.
    std::vector<RectXYWH> parts;
    bool logging = true;

protected:
    // The part clipped to the pattern; false when nothing is left. dst moves
    // with the clipped part's top-left.
    bool ClipPart(const RectXYWH& part, uint8_t** dst, int32_t pitch, RectXYWH* inside);

    int32_t width_ = 0;
    int32_t height_ = 0;
};

// Every pixel the one colour (0 too: the copy is opaque).
class SolidPattern : public LoggingPattern {
public:
    SolidPattern(int32_t w, int32_t h, uint8_t colour);
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    // Neither tells the sprites; the caller does (UpdateSprites, ...).
    void SetSize(int32_t w, int32_t h);
    void SetColour(uint8_t colour) { colour_ = colour; }
    uint8_t Colour() const { return colour_; }

private:
    uint8_t colour_ = 0;
};

// Pixels made from a seed, about one in five 0 (transparent); drawn with
// BlitTransparent.
class PicturePattern : public LoggingPattern {
public:
    PicturePattern(int32_t w, int32_t h, uint32_t seed);
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    // New size and new pixels from the seed; the caller tells the sprites.
    void Resize(int32_t w, int32_t h);
    // Paints a part (clipped to the picture) in one colour.
    void Paint(const RectXYWH& part, uint8_t colour);
    uint8_t Pixel(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

private:
    uint32_t seed_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace testsupport
