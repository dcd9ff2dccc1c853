// The base of every pattern: a picture that sprites show. It knows its size,
// draws any part of itself into pixel memory and keeps the list of the sprites
// that show it, so that a change of the picture can redraw them.
#pragma once

#include "engine/vss/rect.h"

#include <cstdint>

class Sprite;

class VSS_Pattern {
public:
    VSS_Pattern() = default;
    VSS_Pattern(const VSS_Pattern&) = delete;
    VSS_Pattern& operator=(const VSS_Pattern&) = delete;

    // Every sprite showing the pattern re-reads its size and is redrawn.
    virtual void UpdateSprites();
    // Every sprite showing the pattern redraws this part (relative to the
    // pattern's top-left).
    virtual void UpdateSpritesRect(const RectXYWH& rect);
    // Every sprite showing the pattern redraws its whole recorded place, which
    // also becomes its sprite system's covered rectangle.
    virtual void RedrawSprites();
    // A pattern is deleted once no sprite shows it. Sprites that still do are
    // let go (they show nothing until given another pattern) and redrawn.
    virtual ~VSS_Pattern();
    // Draws the part (XYWH relative to the pattern) with its top-left at dst.
    virtual void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) = 0;
    virtual void GetSize(int32_t* width, int32_t* height) = 0;
    virtual void Changed();

    // Head of the list of sprites showing the pattern, linked through
    // Sprite::patternNext and Sprite::patternPrev.
    Sprite* sprites = nullptr;
};
