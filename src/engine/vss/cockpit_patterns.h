// The patterns of the in-mission status bar, its small map, the help window
// and the life bars over units. Each renders its picture itself from a few
// values, keeps it, and renders again only after a change:
//   LifeBarPattern     a horizontal bar of a percentage with a border
//   VLifeBarPattern    a vertical bar of segments
//   StaticMapPattern   a window onto a larger bitmap (the small map)
//   CirclePattern      a dial with a turning pointer line
//   BkgTextPattern     a text centred on a plate (BkgTextPatternA: blended)
//   TargetPattern      corner brackets or a full outline
//   GunLinePattern     two dashed columns
// and two drawing routines for plain byte buffers, DrawLine and FillTriangle.
// Colours are palette indices of the game's palettes.
#pragma once

#include "engine/mem_res/pool_block.h"
#include "engine/vss/vss_pattern.h"

#include <cstdint>

class Font;

class LifeBarPattern : public VSS_Pattern {
public:
    LifeBarPattern() = default;

    // w x h inside a one-pixel border; nothing when unchanged.
    void SetSize(int32_t w, int32_t h);
    // v clamped to 0..100; nothing when unchanged.
    void SetValue(int32_t v);
    // Renders when dirty, then an opaque copy of the part.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    int32_t dirty = 1;
    int32_t value = 0;
    int32_t width = 1; // with the border
    int32_t height = 1;
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;
    int32_t highThreshold = 50;
    int32_t lowThreshold = 20;
    PoolBytes pixels;

private:
    void Render();
};

class VLifeBarPattern : public VSS_Pattern {
public:
    VLifeBarPattern() = default;

    void SetSize(int32_t w, int32_t h);
    // Nothing when v equals the value (a stored value outside 0..100 is first
    // clamped); a value outside 0..100 is drawn as the nearest bound.
    void SetValue(int32_t v);
    // Renders when dirty, then a transparent copy of the part.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    int32_t dirty = 1;
    int32_t value = 0;
    int32_t width = 1;
    int32_t height = 1;
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;
    int32_t style = 0; // 1: segments of three rows, 0: of two
    PoolBytes pixels;

private:
    void Render();
};

class StaticMapPattern : public VSS_Pattern {
public:
    StaticMapPattern(int32_t windowWidth, int32_t windowHeight, int32_t mapWidth, int32_t mapHeight,
                     const uint8_t* mapPixels, int32_t resolutionFlag);

    // Puts the window's centre on the map position.
    void CenterOn(int32_t x, int32_t y);
    // The window's part of the map; colour 0 where it reaches past the map.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t resolutionFlag = 0; // the owner's, not used here
    int32_t originX = 0;        // the map position of the window's top left
    int32_t originY = 0;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    const uint8_t* mapPixels = nullptr; // not owned
};

class CirclePattern : public VSS_Pattern {
public:
    // The dial resource: u32 inner radius r, u32 pointer length p, then a
    // sprite resource whose frame 0 is the face, centred on a square of side
    // 2 (r + p). A resource whose sizes do not fit is a fatal error naming it.
    CirclePattern(const char* resourceName, uint8_t colour);

    // Nothing for the angle already set.
    void SetAngle(int32_t a);
    // The face with the pointer at the angle, transparently. Nothing is drawn
    // before the first angle is set.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    int32_t side = 0;
    int32_t innerRadius = 0;
    int32_t angle = -1; // 0..255; -1 until the first SetAngle
    PoolBytes block;    // the drawn buffer, then the clean one, side x side each
    uint32_t blockArea = 0;
    uint8_t colour = 0;
    int32_t dirty = 1;

    uint8_t* Drawn() const { return block.get(); }
    uint8_t* Clean() const { return block.get() + static_cast<size_t>(side) * side; }
};

class BkgTextPattern : public VSS_Pattern {
public:
    // The empty plate: the background colour inside a border of colour 1.
    BkgTextPattern(int32_t width, int32_t height, int32_t backgroundColour, Font* font);

    // The empty plate again, and the text centred on it when it fits.
    void SetText(const char* text);
    // Nothing for the same font; otherwise SetText (text) with the new one.
    void SetFont(Font* newFont, const char* text);
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    PoolBytes pixels;
    int32_t width = 0;
    int32_t height = 0;
    Font* font = nullptr; // not owned
    int32_t backgroundColour = 0;

protected:
    void PaintPlate();
};

class BkgTextPatternA : public BkgTextPattern {
public:
    using BkgTextPattern::BkgTextPattern;
    // The plate blended at the level.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;

    uint8_t level = 0;
};

class TargetPattern : public VSS_Pattern {
public:
    explicit TargetPattern(uint8_t colour);

    void SetSize(int32_t w, int32_t h);
    // The outline's pieces that lie in the part, in the colour; every other
    // pixel is left as it is.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    int32_t width = 10;
    int32_t height = 10;
    uint32_t colour = 0;
    int32_t mode = 0; // 0 corner brackets, any other a full outline
};

class GunLinePattern : public VSS_Pattern {
public:
    GunLinePattern() = default;

    // Renders when the render flag is 1, then a transparent copy of the part.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    int32_t width = 0;
    int32_t height = 0;
    uint32_t colour = 0;
    int32_t renderFlag = 0; // 1: render at the next draw
    PoolBytes pixels;
};

// A line of one colour between two points, both included (Bresenham, the
// points taken in order of y). The caller keeps both points in the buffer.
void DrawLine(uint8_t* buffer, int32_t pitch, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);

struct TrianglePoint {
    int32_t x = 0;
    int32_t y = 0;
};
// Fills the triangle, its edges included, from the top row on, over at most
// rowLimit rows. The caller keeps the columns within the buffer's pitch.
void FillTriangle(const TrianglePoint points[3], uint8_t* buffer, int32_t pitch, int32_t rowLimit, uint8_t colour);
