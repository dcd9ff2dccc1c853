// A sprite is a rectangle on a sprite system's screen that shows a pattern.
// Its size normally follows the pattern's; its position, priority and
// visibility are its own, and every change tells its sprite system so that the
// next update redraws the old and the new place. A CSprite is placed by a hot
// spot and an alignment around an anchor instead of by its top-left corner.
#pragma once

#include "engine/system/cell_grid.h"
#include "engine/vss/rect.h"

#include <cstdint>

class VSS_System;
class VSS_Pattern;

// Sprite::flags, kept by the sprite system.
enum : uint32_t {
    kSpriteHidePending = 0x01, // became hidden since the last update
    kSpriteShowPending = 0x02, // became visible since the last update
    kSpriteNew = 0x04,         // added since the last update
    kSpriteRemoved = 0x08,     // taken out, dropped at the next update
    kSpriteOnList = 0x10,      // on the dirty list
};

class Sprite : public GridMember {
public:
    // showCounter: 0 visible, -1 hidden. The size comes from the pattern.
    Sprite(VSS_Pattern* pattern, int32_t showCounter, int32_t linkCapacity);
    // Fatal while the sprite belongs to a sprite system.
    ~Sprite() override;

    // Writes the sprite's rectangle into the grid member's, clipped to its
    // sprite system's grid, so that a sprite reaching past the grid is still
    // found in the cells it covers.
    void UpdateGridRect() override;
    // Takes width and height from the pattern, then redraws.
    virtual void UpdateSize();
    // Redraws a part of the sprite (relative to its top-left).
    virtual void InvalidateRect(const RectXYWH& rect);
    virtual void SetX(int32_t x, int relative);
    virtual void SetY(int32_t y, int relative);
    virtual void GetPosition(int32_t* outX, int32_t* outY);
    // Stores the size and redraws, changed or not.
    virtual void SetSize(int32_t newWidth, int32_t newHeight);
    // Show counter + 1, visible from 0. Returns 1 when it was visible already.
    virtual int Show();
    // Show counter - 1, hidden below 0. Returns 1 when it was visible.
    virtual int Hide();
    virtual int IsHidden();
    virtual int32_t GetPriority();

    // Shows another pattern (or none) and returns the previous one. The size
    // follows the new pattern unless keepSize is set or there is none.
    VSS_Pattern* SetPattern(VSS_Pattern* newPattern, int keepSize);
    // Redraws only when the position changes.
    void SetPosition(int32_t newX, int32_t newY, int relative);

    RectXYWH Rect() const { return {x, y, width, height}; }

    int32_t showCounter = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t priority = 0;
    int32_t sequence = 0;
    VSS_System* owner = nullptr;
    uint32_t flags = 0;
    // Kept by the sprite system: where the sprite is to be drawn and where it
    // was drawn at the last update.
    RectXYWH recorded;
    RectXYWH lastDrawn;
    Sprite* dirtyLink = nullptr;
    int32_t deleteOnRemoval = 0;
    Sprite* treeLeft = nullptr;
    Sprite* treeRight = nullptr;
    VSS_Pattern* pattern = nullptr;
    Sprite* patternNext = nullptr;
    Sprite* patternPrev = nullptr;
};

// Alignment per axis: 0 left or top, 1 centre, 2 right or bottom; other
// values leave the axis alone.
class CSprite : public Sprite {
public:
    using Sprite::Sprite;
    ~CSprite() override = default;

    // Moves the sprite so that its hot spot lands on (x, y), or by (x, y).
    void SetX(int32_t newX, int relative) override;
    void SetY(int32_t newY, int relative) override;
    // The hot spot's position.
    void GetPosition(int32_t* outX, int32_t* outY) override;
    // Takes the pattern's size and places the sprite around the anchor by its
    // alignments, then redraws.
    void UpdateSize() override;
    // Absolute: the hot spot lands on (x, y); relative: moves by (x, y). The
    // anchor follows the displacement.
    virtual void MoveTo(int32_t newX, int32_t newY, int relative);
    // Places the sprite around the anchor for each axis whose alignment
    // changes, without redrawing it; set it before adding the sprite.
    void SetAlignment(uint8_t horizontal, uint8_t vertical);

    int32_t anchorX = 0;
    int32_t anchorY = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    uint8_t alignH = 0;
    uint8_t alignV = 0;
};
