// The game's smaller pattern classes, each adding a drawing mode to a base:
//   SprPattern_SH  another sprite pattern drawn translucently at a level
//   MapPatternSH   a bitmap drawn as a shadow at a level (0x30 to start with)
//   MapPatternA    a bitmap blended at a level
//   SolidPattern   a plain block of one colour
#pragma once

#include "engine/vss/map_pattern.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/vss_pattern.h"

#include <cstdint>

class SprPattern_SH : public VSS_Pattern {
public:
    SprPattern_SH() = default;
    SprPattern_SH(SprPatternBase* shown, uint8_t shownLevel) : level(shownLevel), pattern(shown) {}

    // The shown pattern's translucent draw at the level.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    // The shown pattern's size.
    void GetSize(int32_t* width, int32_t* height) override;

    uint8_t level = 0;
    SprPatternBase* pattern = nullptr; // not owned; it must outlive this one
};

class MapPatternSH : public MapPattern {
public:
    MapPatternSH(int32_t width, int32_t height, const char* name) : MapPattern(width, height, name) {}
    // The part through the shadow blit stub at the level.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;

    uint8_t level = 0x30;
};

class MapPatternA : public MapPattern {
public:
    MapPatternA(int32_t width, int32_t height, const char* name) : MapPattern(width, height, name) {}
    // The part blended at the level.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;

    uint8_t level = 0;
};

// Its users fill the fields in place.
class SolidPattern : public VSS_Pattern {
public:
    // The part's width and height filled with the colour, whatever part.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    uint32_t colour = 0; // the colour byte in all four bytes
    int32_t width = 0;
    int32_t height = 0;
};
