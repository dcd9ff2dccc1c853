// A translucent rectangle of one colour. It has no constructor of its own:
// its users set the fields.
#pragma once

#include "engine/vss/vss_pattern.h"

#include <cstdint>

class SolidPatternA : public VSS_Pattern {
public:
    // Blends the colour's low byte over the part at the level; colour 0
    // draws nothing.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;

    uint32_t colour = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t level = 0;
};
