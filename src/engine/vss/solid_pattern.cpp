/*
 * Fills the part of a fixed-size rectangle that is left after clipping with one translucent
 * colour, taken from the colour field's low byte.
 */
#include "engine/vss/solid_pattern.h"

#include "engine/vss/blitters.h"
#include "engine/vss/spr_pattern_part.h"

void SolidPatternA::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    if (ClipPatternPart(&p, &dst, pitch, width, height))
        FillTranslucent(dst, pitch, p.w, p.h, static_cast<uint8_t>(colour), level);
}

void SolidPatternA::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}
