// Patterns over a raw bitmap of width x height bytes, row by row: MapPattern
// draws it transparently (colour 0 left out), MapPatternNT opaquely. The
// pixels come whole from a resource, or are supplied later by the owner.
#pragma once

#include "engine/vss/vss_pattern.h"

#include <cstdint>

class MapPattern : public VSS_Pattern {
public:
    // With a name the resource becomes the pixels; with none (null) the
    // owner supplies them later and keeps them.
    MapPattern(int32_t width, int32_t height, const char* name);
    // Frees the pixels unless they are external.
    ~MapPattern() override;

    // Sets the pattern's size and pixels. Without a name the external flag is
    // set and the pixels stay unset. With a name the resource is read whole;
    // it should hold width x height bytes: what it lacks reads as colour 0,
    // what it holds beyond is never drawn.
    static void Load(MapPattern* pattern, int32_t width, int32_t height, const char* name);

    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    int32_t external = 0; // the pixels belong to someone else
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;

protected:
    // The part cut to the bitmap; false when nothing is left.
    bool Part(RectXYWH* part, uint8_t** dst, int32_t pitch, const uint8_t** src) const;
};

class MapPatternNT : public MapPattern {
public:
    using MapPattern::MapPattern;
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
};
