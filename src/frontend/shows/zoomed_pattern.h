// Patterns that grow and shrink without scaling a pixel: ZoomedPattern shows
// a picture at any size up to its own by keeping its four corners and leaving
// out the middle, ZoomedPatternA the same blended at a level, ZoomedFrame a
// frame of any size built from a small picture of corners, edges and tiles.
// Each has a current size, a change of it per step and limits; the slide
// show opens its subtitle boxes with them.
//
// Frame description (read whole, little-endian): ten signed 32-bit words L,
// Tw, R, T, Th, B, the two horizontal and the two vertical margins, then the
// name of the frame picture: raw pixels, L + Tw + R columns by T + Th + B
// rows. A description or picture that does not fit is the fatal error
// "Broken frame data <name>!".
#pragma once

#include "engine/mem_res/pool_block.h"
#include "engine/vss/vss_pattern.h"

#include <cstdint>

class ZoomedPattern : public VSS_Pattern {
public:
    // The first frame of the sprite resource, colour 0 where it has no pixel.
    explicit ZoomedPattern(const char* spriteName);

    // A width or height above 0 becomes the current one (no limit applied);
    // the steps are stored either way.
    void SetZoom(int32_t width, int32_t height, int32_t widthStep, int32_t heightStep);
    void SetZoomLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);
    // Adds the steps, keeps the size inside the limits, redraws on a change.
    void Step();

    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* width, int32_t* height) override;

    int32_t currentWidth = 0;
    int32_t currentHeight = 0;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    int32_t widthStep = 0;
    int32_t heightStep = 0;
    int32_t minWidth = 2;
    int32_t minHeight = 2;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;

protected:
    virtual void Blit(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t w, int32_t h);

    PoolBytes pixels_;
};

class ZoomedPatternA : public ZoomedPattern {
public:
    using ZoomedPattern::ZoomedPattern;
    uint8_t level = 0;

protected:
    void Blit(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t w, int32_t h) override;
};

class ZoomedFrame : public VSS_Pattern {
public:
    // Builds the pieces for the inner size plus the margins.
    ZoomedFrame(const char* descriptionName, int32_t innerWidth, int32_t innerHeight);

    // An inner width or height above 0 becomes the current one with the
    // margins, at least the corners and one middle pixel.
    void SetZoom(int32_t innerWidth, int32_t innerHeight, int32_t widthStep, int32_t heightStep);
    void SetZoomLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);
    void Step();

    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* width, int32_t* height) override;

    int32_t left = 0, tileWidth = 0, right = 0;
    int32_t top = 0, tileHeight = 0, bottom = 0;
    int32_t marginsX = 0, marginsY = 0;
    int32_t builtMiddleWidth = 0, builtMiddleHeight = 0;
    int32_t middleWidth = 0, middleHeight = 0;
    int32_t currentWidth = 0, currentHeight = 0;
    int32_t builtWidth = 0, builtHeight = 0;
    int32_t widthStep = 0, heightStep = 0;
    int32_t minWidth = 2, minHeight = 2;
    int32_t maxWidth = 0, maxHeight = 0;

private:
    void Follow();

    PoolBytes pieces_;
    // Offsets of the eight pieces in pieces_.
    size_t topLeft_ = 0, topRight_ = 0, bottomLeft_ = 0, bottomRight_ = 0;
    size_t topEdge_ = 0, bottomEdge_ = 0, leftEdge_ = 0, rightEdge_ = 0;
};
