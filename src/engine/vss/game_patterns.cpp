/*
 * Most draws here cut the wanted part to the pattern's bounds, then pass what is left to a blitter
 * with the pattern's level or colour. SprPattern_SH has no pixels and forwards the part uncut to
 * the pattern it holds.
 */
#include "engine/vss/game_patterns.h"

#include "engine/vss/blitters.h"
#include "engine/vss/spr_pattern_part.h"

void SprPattern_SH::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    if (pattern) pattern->DrawTranslucent(part, dst, pitch, level);
}

void SprPattern_SH::GetSize(int32_t* width, int32_t* height)
{
    if (pattern) {
        pattern->GetSize(width, height);
    } else {
        *width = 0;
        *height = 0;
    }
}

void MapPatternSH::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src = nullptr;
    // width is the bitmap's full row and serves as source pitch; p.w is just the run left after
    // cutting.
    if (Part(&p, &dst, pitch, &src)) ShadowBlitStub(src, width, dst, pitch, p.w, p.h, level);
}

void MapPatternA::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src = nullptr;
    if (Part(&p, &dst, pitch, &src)) BlitTranslucent(src, width, dst, pitch, p.w, p.h, level);
}

void SolidPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    if (CutPatternPart(part, width, height, &dst, pitch, &inside)) FillBlock(dst, pitch, inside.w, inside.h, colour);
}

void SolidPattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}
